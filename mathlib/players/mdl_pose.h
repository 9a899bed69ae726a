// Posing a studio model's skeleton: every bone's rotation and position for a sequence at a
// (fractional) frame, from the run-length coded animation values, with controller offsets,
// blends and the motion-bone rule, concatenated from the root down.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "players/mdl_file.h"

namespace zarn {

// Rotation in the first three columns, position in the fourth; a point p maps to
// (row . (p, 1)) for each of the three rows.
struct MdlBoneMatrix {
  float m[3][4];
};

struct MdlQuat {
  float x = 0, y = 0, z = 0, w = 1;
};

// Rotation about x by angles[0], then y by angles[1], then z by angles[2] (radians).
MdlQuat MdlAngleQuat(const float angles[3]);
// Shortest-arc spherical interpolation; t outside 0..1 is clamped.
MdlQuat MdlSlerp(MdlQuat a, MdlQuat b, float t);
void MdlQuatToMatrix(const MdlQuat& q, MdlBoneMatrix& out);

// The stored values of one animation channel at frames k and k + 1. `at` is where the channel's
// run-length data starts; false when the data leaves the image.
bool DecodeMdlChannel(const ByteReader& r, uint64_t at, int32_t k, int16_t& v0, int16_t& v1);

struct MdlPoseRequest {
  int32_t sequence = 0;  // out of range: sequence 0
  float frame = 0;
  std::array<uint8_t, 4> controllers{};
  std::array<uint8_t, 2> blends{};
};

// One matrix per bone. groupImages[g] is the file holding group g's animations (group 0: the
// main file); an empty span means not loaded, and its sequences show the rest pose.
void PoseMdlSkeleton(const MdlLayout& layout, std::span<const std::span<const uint8_t>> groupImages,
                     const MdlPoseRequest& request, std::vector<MdlBoneMatrix>& out);

}  // namespace zarn
