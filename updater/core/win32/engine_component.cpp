// The engine's COM class: from its DLL's class factory when the settings name the DLL, from the
// machine's registration otherwise.
#include "core/engine_component.h"

#include <windows.h>

#include "engine/zarnx_engine_com.h"

namespace zarnx {

struct EngineComponent::State {
  HMODULE library = nullptr;
  IZarnXEngine* instance = nullptr;
  bool comStarted = false;
};

namespace {

using GetClassObjectProc = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

IZarnXEngine* FromLibrary(const std::filesystem::path& path, HMODULE& library) {
  library = ::LoadLibraryW(path.wstring().c_str());
  if (!library) return nullptr;
  // Through void*: GetProcAddress's generic pointer type is not the export's own.
  const auto getClassObject = reinterpret_cast<GetClassObjectProc>(
      reinterpret_cast<void*>(::GetProcAddress(library, "DllGetClassObject")));
  if (!getClassObject) return nullptr;
  IClassFactory* factory = nullptr;
  if (FAILED(getClassObject(CLSID_ZarnXEngine, IID_IClassFactory,
                            reinterpret_cast<void**>(&factory))) || !factory)
    return nullptr;
  IZarnXEngine* instance = nullptr;
  const HRESULT created =
      factory->CreateInstance(nullptr, IID_IZarnXEngine, reinterpret_cast<void**>(&instance));
  factory->Release();
  return SUCCEEDED(created) ? instance : nullptr;
}

}  // namespace

EngineComponent::EngineComponent() : state_(std::make_unique<State>()) {}

EngineComponent::~EngineComponent() {
  if (state_->instance) state_->instance->Release();
  // The library stays loaded until the process ends, as COM itself would keep it.
  if (state_->comStarted) ::CoUninitialize();
}

bool EngineComponent::IsCreated() const { return state_->instance != nullptr; }

bool EngineComponent::Create(const std::filesystem::path& path) {
  if (state_->instance) return true;
  if (!state_->comStarted)
    state_->comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  IZarnXEngine* instance = nullptr;
  if (!path.empty()) {
    instance = FromLibrary(path, state_->library);
  } else if (FAILED(::CoCreateInstance(CLSID_ZarnXEngine, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IZarnXEngine, reinterpret_cast<void**>(&instance)))) {
    instance = nullptr;
  }
  state_->instance = instance;
  return instance != nullptr;
}

std::optional<float> EngineComponent::Version() const {
  if (!state_->instance) return std::nullopt;
  float version = 0.0f;
  if (FAILED(state_->instance->get_Version(&version))) return std::nullopt;
  return version;
}

}  // namespace zarnx
