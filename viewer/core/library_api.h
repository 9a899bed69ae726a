// The library as the viewer sees it: every export it uses, bound by name at run time the way the
// engine's script front end binds them, with the client helper's decltype binding.
#pragma once

#include <string>
#include <vector>

#include "ZarnMathLIB.h"
#include "zarn_client/library.h"

namespace viewer {

#define ZARN_VIEWER_EXPORTS(X)                                                                          \
  X(InitMathLIB) X(FreeMathLIB) X(LoadTGA) X(MatrixMultiply) X(CalculateFrustum) X(GetQ3BSP_INFO)       \
  X(GetQ3BSP_EntitiesPOS) X(GetQ3BSP_Free) X(GetQ3BSP_Faces2) X(GetQ3BSP_CollisionLine) X(GetQ3BSP_CollisionSphere)             \
  X(GetQ3BSP_CollisionSphereSlide) X(GetQ3BSP_SimpleCollision) X(MakeBezierPatch) X(MakeBezierPatchFill) \
  X(GetModelMD3) X(GetModelMD3Data) X(GetModelMD3numMESH) X(GetModelMD3numAnim) X(GetModelMD3DataANI)   \
  X(GetModelMD3ani) X(GetModelMD3free) X(GetMD2_MODEL) X(GetMD2_MESH) X(GetMD2_ANIMATIONS) X(FreeMD2)   \
  X(GetMD2_InterpolatedFrame) X(ZarnQUATERNIONFromMatrixRotation) X(ZarnQUATERNIONSlerp)                \
  X(ZarnQUATERNIONToMatrixRotation) X(GetShadowVERTEX2) X(RenderBboard)

struct ZarnApi {
  ZARN_VIEWER_EXPORTS(ZARN_CLIENT_POINTER)
};

// Loads the library (path from $ZARN_MATHLIB, else the one this build made, else the loader's
// search) and binds every export the viewer uses. Call InitMathLIB once it is bound.
class BoundLibrary {
 public:
  BoundLibrary();
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;

  // True when the library was found and exports every name the viewer needs.
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  // Why ok() is false, in one line.
  const std::string& error() const { return error_; }
  const ZarnApi& api() const { return api_; }

 private:
  std::string path_;
  zarn::client::Library library_;
  ZarnApi api_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace viewer
