// Blending of two key frames, run every rendered frame over the whole model: one pass, no
// allocation, the bounding box tracked in the same pass.
#pragma once

#include <cstdint>

#include "ZarnMathLIB/records.h"

namespace zarn {

inline void CopyTexture(const ZARN_VERTEX& to, ZARN_VERTEX& out) {
  out.tu = to.tu;
  out.tv = to.tv;
}
// A 32-byte source gives its single pair to both pairs of a 40-byte vertex.
inline void CopyTexture(const ZARN_VERTEX& to, ZARN_VERTEX2& out) {
  out.tu = out.tu2 = to.tu;
  out.tv = out.tv2 = to.tv;
}
inline void CopyTexture(const ZARN_VERTEX2& to, ZARN_VERTEX2& out) {
  out.tu = to.tu;
  out.tv = to.tv;
  out.tu2 = to.tu2;
  out.tv2 = to.tv2;
}

template <class In, class Out>
void BlendFrames(float t, const In* from, const In* to, Out* out, int32_t count, BBOX* box) {
  BBOX b{9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f};
  if (from && to && out) {
    for (int32_t i = 0; i < count; ++i) {
      const In& a = from[i];
      const In& c = to[i];
      Out& o = out[i];
      o.x = a.x + (c.x - a.x) * t;
      o.y = a.y + (c.y - a.y) * t;
      o.z = a.z + (c.z - a.z) * t;
      o.nx = a.nx + (c.nx - a.nx) * t;
      o.ny = a.ny + (c.ny - a.ny) * t;
      o.nz = a.nz + (c.nz - a.nz) * t;
      CopyTexture(c, o);
      if (o.x < b.minx) b.minx = o.x;
      if (o.x > b.maxx) b.maxx = o.x;
      if (o.y < b.miny) b.miny = o.y;
      if (o.y > b.maxy) b.maxy = o.y;
      if (o.z < b.minz) b.minz = o.z;
      if (o.z > b.maxz) b.maxz = o.z;
    }
  }
  if (box) *box = b;
}

}  // namespace zarn
