// The engine component as a shared library loaded with QLibrary.
#include "core/engine_component.h"

#include <QLibrary>
#include <QString>

#include "engine/zarnx_engine_component.h"

namespace zarnx {

struct EngineComponent::State {
  std::unique_ptr<QLibrary> library;
  ZarnXEngine* instance = nullptr;
  ZarnXEngineGetVersionProc getVersion = nullptr;
  ZarnXEngineReleaseProc release = nullptr;
};

EngineComponent::EngineComponent() : state_(std::make_unique<State>()) {}

EngineComponent::~EngineComponent() {
  if (state_->instance && state_->release) state_->release(state_->instance);
  // The library stays loaded until the process ends; unloading a component that may have
  // started threads of its own is not worth the risk.
}

bool EngineComponent::IsCreated() const { return state_->instance != nullptr; }

bool EngineComponent::Create(const std::filesystem::path& path) {
  if (path.empty()) return false;
  auto library = std::make_unique<QLibrary>(QString::fromStdString(path.string()));
  if (!library->load()) return false;
  auto create = reinterpret_cast<ZarnXEngineCreateProc>(library->resolve(ZARNX_ENGINE_CREATE_NAME));
  auto getVersion =
      reinterpret_cast<ZarnXEngineGetVersionProc>(library->resolve(ZARNX_ENGINE_GET_VERSION_NAME));
  auto release = reinterpret_cast<ZarnXEngineReleaseProc>(library->resolve(ZARNX_ENGINE_RELEASE_NAME));
  if (!create || !getVersion) return false;
  ZarnXEngine* instance = nullptr;
  if (!ZARNX_SUCCEEDED(create(&instance)) || !instance) return false;
  state_->library = std::move(library);
  state_->instance = instance;
  state_->getVersion = getVersion;
  state_->release = release;
  return true;
}

std::optional<float> EngineComponent::Version() const {
  if (!state_->instance) return std::nullopt;
  float version = 0.0f;
  if (!ZARNX_SUCCEEDED(state_->getVersion(state_->instance, &version))) return std::nullopt;
  return version;
}

}  // namespace zarnx
