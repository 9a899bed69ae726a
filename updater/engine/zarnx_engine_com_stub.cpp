// A minimal engine COM class for tests: it reports one installed version, 1.0, unless the
// environment variable ZARNX_ENGINE_VERSION names another one, or "fail" to make the version
// read fail as a broken installation would. Reached through DllGetClassObject.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/zarnx_engine_com.h"

namespace {

LONG g_objects = 0;

class Engine final : public IZarnXEngine {
 public:
  Engine() { ::InterlockedIncrement(&g_objects); }
  ~Engine() { ::InterlockedDecrement(&g_objects); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZarnXEngine)) {
      *out = static_cast<IZarnXEngine*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE get_Version(float* version) override {
    if (!version) return E_POINTER;
    float value = 1.0f;
    if (const char* text = std::getenv("ZARNX_ENGINE_VERSION")) {
      if (std::strcmp(text, "fail") == 0) return E_FAIL;
      char* end = nullptr;
      const float parsed = std::strtof(text, &end);
      if (end != text) value = parsed;
    }
    *version = value;
    return S_OK;
  }

 private:
  LONG refs_ = 1;
};

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }   // one static factory
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* engine = new (std::nothrow) Engine;
    if (!engine) return E_OUTOFMEMORY;
    const HRESULT result = engine->QueryInterface(iid, out);
    engine->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_ZarnXEngine)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
