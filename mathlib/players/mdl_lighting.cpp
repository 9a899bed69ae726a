/*
 * Computes per-vertex brightness and chrome texture coordinates for a posed studio model. A single
 * fixed MdlLight serves every model. MdlBoneLights and MdlChromeFrames carry the light and the
 * viewer direction into each bone's space once per pose, so MdlIllumination and MdlChromeCoords
 * can use the file's normals without transforming them.
 */
#include "players/mdl_lighting.h"

#include <cmath>

namespace zarn {

namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector stays zero: its chrome coordinate is then the texture's middle.
void Normalize(float v[3]) {
  const float length = std::sqrt(Dot(v, v));
  if (length > 0.0f) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

// The transposed rotation takes a model-space direction into the bone's space.
void InverseRotate(const MdlBoneMatrix& m, const float in[3], float out[3]) {
  // This undoes the rotation only while the bone's 3x3 part is a pure rotation.
  for (int c = 0; c < 3; ++c) out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c];
}

// Truncation toward zero of a value known to be small; NaN (from damaged normals) gives 0.
int32_t Truncate(float v) {
  if (!(v > -1.0e6f && v < 1.0e6f)) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

const MdlLight& MdlLightState() {
  // Being const, the light keeps its default values for every caller.
  static const MdlLight light;
  return light;
}

void MdlBoneLights(std::span<const MdlBoneMatrix> bones, const float direction[3],
                   std::vector<std::array<float, 3>>& out) {
  out.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) InverseRotate(bones[i], direction, out[i].data());
}

float MdlIllumination(const float normal[3], const float light[3], bool flatShaded,
                      const MdlLight& state) {
  float illumination = state.ambient;
  if (flatShaded) {
    illumination += state.shade * 0.8f;
  } else {
    float c = Dot(normal, light);
    // Only the upper end is clamped; any negative c leaves k below its value at c = 0.
    if (c > 1.0f) c = 1.0f;
    illumination += state.shade;
    const float lambert = state.lambert < 1.0f ? 1.0f : state.lambert;
    // With lambert 1.5, c = 1 gives k = 1 and removes all the shade, leaving ambient 32 / 255. c =
    // -0.5 gives k = 0 and keeps the full shade.
    const float k = (lambert - 1.0f + c) / lambert;
    if (k > 0.0f) illumination -= state.shade * k;
    if (!(illumination > 0.0f)) illumination = 0.0f;
  }
  if (illumination > 255.0f) illumination = 255.0f;
  return illumination / 255.0f;
}

void MdlChromeFrames(std::span<const MdlBoneMatrix> bones, std::vector<MdlChromeAxes>& out) {
  static constexpr float kViewerRight[3] = {0.0f, 1.0f, 0.0f};
  out.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    // The negated translation points from the bone's origin to the model's origin, where the
    // viewer is taken to be.
    float toViewer[3] = {-bones[i].m[0][3], -bones[i].m[1][3], -bones[i].m[2][3]};
    Normalize(toViewer);
    float up[3], right[3];
    // Example: toViewer (1, 0, 0) gives up (0, 0, 1) and right (0, -1, 0).
    Cross(toViewer, kViewerRight, up);
    Normalize(up);
    Cross(toViewer, up, right);
    Normalize(right);
    InverseRotate(bones[i], up, out[i].up);
    InverseRotate(bones[i], right, out[i].right);
  }
}

void MdlChromeCoords(const float normal[3], const MdlChromeAxes& axes, int32_t& s, int32_t& t) {
  // A normal along up gives 64 and one against it gives 0, so both coordinates span 0..64.
  s = Truncate((Dot(normal, axes.up) + 1.0f) * 32.0f);
  t = Truncate((Dot(normal, axes.right) + 1.0f) * 32.0f);
}

}  // namespace zarn
