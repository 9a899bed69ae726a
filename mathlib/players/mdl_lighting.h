// Studio-model lighting: one light shared by every model, seen from each bone's own space, and
// the chrome texture coordinates that follow the viewer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "players/mdl_pose.h"

namespace zarn {

struct MdlLight {
  float ambient = 32.0f;
  float shade = 192.0f;
  float direction[3] = {0.0f, 0.0f, -1.0f};
  float colour[3] = {1.0f, 1.0f, 1.0f};
  float lambert = 1.5f;
};

const MdlLight& MdlLightState();

// The light direction in each bone's space (the bone's rotation undone).
void MdlBoneLights(std::span<const MdlBoneMatrix> bones, const float direction[3],
                   std::vector<std::array<float, 3>>& out);

// 0..1: ambient plus shade, less the part of the shade the normal turns away from the light
// (flat-shaded textures take ambient + 0.8 shade), clamped and scaled to 0..1.
float MdlIllumination(const float normal[3], const float light[3], bool flatShaded,
                      const MdlLight& state);

struct MdlChromeAxes {
  float up[3];
  float right[3];
};

// Per bone, the up and right vectors of the direction from the bone to the viewer (at the
// model's origin, right vector +y), in the bone's own space.
void MdlChromeFrames(std::span<const MdlBoneMatrix> bones, std::vector<MdlChromeAxes>& out);

// ((n . up) + 1) * 32 and ((n . right) + 1) * 32, truncated.
void MdlChromeCoords(const float normal[3], const MdlChromeAxes& axes, int32_t& s, int32_t& t);

}  // namespace zarn
