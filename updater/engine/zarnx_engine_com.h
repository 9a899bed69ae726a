/* The engine's COM class as the Windows updater uses it: one interface with one property, the
 * installed version as a single-precision number through an out-parameter, with an HRESULT.
 * The class is created from the registered class identifier, or, for a copy of the engine that
 * is not registered (tests, a portable install), through the class factory of its DLL. */
#ifndef ZARNX_ENGINE_COM_H
#define ZARNX_ENGINE_COM_H

#include <objbase.h>
#include <unknwn.h>

/* {6B1E6C52-3F0A-4C8E-9B7D-2A5E41D0C7A1} */
static const CLSID CLSID_ZarnXEngine = {
    0x6b1e6c52, 0x3f0a, 0x4c8e, {0x9b, 0x7d, 0x2a, 0x5e, 0x41, 0xd0, 0xc7, 0xa1}};
/* {0D6F3A27-8E41-4B5C-A2E9-7C13B84F5D60} */
static const IID IID_IZarnXEngine = {
    0x0d6f3a27, 0x8e41, 0x4b5c, {0xa2, 0xe9, 0x7c, 0x13, 0xb8, 0x4f, 0x5d, 0x60}};

#ifdef __cplusplus
struct IZarnXEngine : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Version(float* version) = 0;
};
#endif

#endif
