/* The engine component's binary interface, as the updater uses it.
 *
 * The installed ZarnX engine is reached through a shared library named in the updater's
 * settings. It stands in for the engine's COM class: one call creates an instance, one reads
 * the installed version through an out-parameter with an HRESULT-style result (negative means
 * failure), and one releases the instance, all with the platform's C calling convention.
 *
 * On Windows the engine is a real COM class instead (engine/zarnx_engine_com.h). */
#ifndef ZARNX_ENGINE_COMPONENT_H
#define ZARNX_ENGINE_COMPONENT_H

#include <stdint.h>

#define ZARNX_ENGINE_CALL
#define ZARNX_ENGINE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ZARNX_HRESULT;
#define ZARNX_S_OK ((ZARNX_HRESULT)0)
#define ZARNX_E_POINTER ((ZARNX_HRESULT)0x80004003)
#define ZARNX_E_FAIL ((ZARNX_HRESULT)0x80004005)
#define ZARNX_SUCCEEDED(hr) ((ZARNX_HRESULT)(hr) >= 0)

typedef struct ZarnXEngine ZarnXEngine;

/* Exported names, looked up at run time. */
#define ZARNX_ENGINE_CREATE_NAME "ZarnXEngine_Create"
#define ZARNX_ENGINE_GET_VERSION_NAME "ZarnXEngine_GetVersion"
#define ZARNX_ENGINE_RELEASE_NAME "ZarnXEngine_Release"

typedef ZARNX_HRESULT(ZARNX_ENGINE_CALL *ZarnXEngineCreateProc)(ZarnXEngine **engine);
typedef ZARNX_HRESULT(ZARNX_ENGINE_CALL *ZarnXEngineGetVersionProc)(ZarnXEngine *engine,
                                                                      float *version);
typedef void(ZARNX_ENGINE_CALL *ZarnXEngineReleaseProc)(ZarnXEngine *engine);

#ifdef __cplusplus
}
#endif

#endif
