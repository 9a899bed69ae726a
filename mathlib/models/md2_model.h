// MD2 vertex-animated models: the staging model the loader fills, the parser over a file image,
// the animation list derived from frame names, and the per-frame blending the engine runs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ZarnMathLIB/records.h"

namespace zarn {

// One key frame, already in the engine's axes. Only frame 0 carries the texture coordinates
// and triangles, which every frame shares.
struct Md2FrameMesh {
  int32_t vertexCount = 0;
  int32_t triangleCount = 0;
  int32_t texCoordCount = 0;
  std::vector<VECTOR> positions;
  std::vector<VECTOR> normals;
  std::vector<VEC2> texCoords;
  std::vector<std::array<int32_t, 6>> triangles;  // three vertex, then three texture indices
};

struct Md2Animation {
  std::string name;
  int32_t start = 0;
  int32_t end = 0;
};

struct Md2Model {
  std::vector<Md2FrameMesh> frames;
  std::vector<Md2Animation> animations;
};

enum class Md2Status {
  kOk,
  kWrongVersion,  // the header's version is not 8
  kDamaged,       // counts, offsets or indices do not fit the file
};

// Decodes a whole file image. On anything but kOk the model is left untouched.
Md2Status ParseMd2(std::span<const uint8_t> file, Md2Model& model);

// Reads only the frame names (what the animation list needs).
Md2Status ReadMd2FrameNames(std::span<const uint8_t> file, std::vector<std::string>& names);

// Splits a frame name into base name and number: only a digit among the last two characters
// starts the number ("attack123" is attack1 and 23, "pose" is pose and 0).
void SplitMd2FrameName(std::string_view name, std::string& base, int32_t& number);

// The animation list of a model whose frames have these names, in file order.
std::vector<Md2Animation> BuildMd2Animations(std::span<const std::string> frameNames);

// Writes frame f as a triangle list (corners 2, 1, 0 of each triangle) and returns the number
// of vertices written, or -1 (nothing written) when the frame is not loaded.
int32_t WriteMd2Mesh(const Md2Model& model, int32_t frame, ZARN_VERTEX* out);

// Frame timing: elapsed time since lastTick in milliseconds, the frame switch once a period of
// 1000 / fps has passed, and the fraction of the period that elapsed (not clamped).
float Md2FramePast(float now, float* elapsed, float* lastTick, int32_t* currentFrame,
                   int32_t nextFrame, float framesPerSecond);

// The library's MD2 staging model (one per library, replaced by each successful load).
Md2Model& Md2Staging();

}  // namespace zarn
