/*
 * Parses an MD2 byte image into per-frame meshes and an animation list, and turns a parsed frame
 * back into a flat vertex array. ReadHeader does the version and frame-table checks for both
 * ParseMd2 and ReadMd2FrameNames. ParseMd2 builds into a local model and moves it into the
 * caller's only when every check has passed. Texture coordinates and triangles live only in frame
 * 0 and are shared by all frames; WriteMd2Mesh combines them with the chosen frame's positions and
 * normals. Frame names are split into a base and a number to group frames into animations.
 */
#include "models/md2_model.h"

#include "io/byte_reader.h"
#include "models/md2_normals.h"
#include "io/text_scanner.h"

namespace zarn {

namespace {

constexpr uint64_t kHeaderSize = 68;
constexpr uint64_t kTexCoordSize = 4;
constexpr uint64_t kTriangleSize = 12;
constexpr uint64_t kFrameHeaderSize = 40;  // scale, translate, 16-byte name
constexpr uint64_t kCompressedVertexSize = 4;

struct Md2Header {
  int32_t ident, version, skinWidth, skinHeight, frameSize, skinCount, vertexCount,
      texCoordCount, triangleCount, commandCount, frameCount, skinOffset, texCoordOffset,
      triangleOffset, frameOffset, commandOffset, endOffset;
};
// Seventeen int32 fields are read in one block at offset 0, so the struct must match the 68-byte
// layout exactly.
static_assert(sizeof(Md2Header) == kHeaderSize);

// Header and frame-table checks shared by the full load and the animation list.
Md2Status ReadHeader(const ByteReader& file, Md2Header& h) {
  int32_t version = 0;
  // The version at byte 4 is read on its own first, so a wrong version reports kWrongVersion
  // rather than damage; a file under 8 bytes is damaged.
  if (!file.Read(4, version)) return Md2Status::kDamaged;
  if (version != 8) return Md2Status::kWrongVersion;
  if (!file.Read(0, h)) return Md2Status::kDamaged;
  // Negative counts or offsets are rejected before the uint64_t casts below, where they would turn
  // into huge values.
  if (h.frameCount < 0 || h.vertexCount < 0 || h.frameOffset < 0 || h.frameSize < 0)
    return Md2Status::kDamaged;
  const uint64_t frameBytes = kFrameHeaderSize + kCompressedVertexSize * uint64_t(h.vertexCount);
  // Each frame stride must hold the 40-byte frame header plus 4 bytes per vertex: 100 vertices
  // need a frameSize of at least 440.
  if (h.frameCount > 0 && uint64_t(h.frameSize) < frameBytes) return Md2Status::kDamaged;
  if (!file.HasArray(uint64_t(h.frameOffset), uint64_t(h.frameCount), uint64_t(h.frameSize)))
    return Md2Status::kDamaged;
  return Md2Status::kOk;
}

std::string FrameName(const ByteReader& file, uint64_t frameStart) {
  // The frame name follows the six scale and translate floats, at byte 24 of the frame.
  return std::string(FixedName(file.Slice(frameStart + 24, 16)));
}

}  // namespace

Md2Status ReadMd2FrameNames(std::span<const uint8_t> data, std::vector<std::string>& names) {
  const ByteReader file(data);
  Md2Header h{};
  if (const Md2Status s = ReadHeader(file, h); s != Md2Status::kOk) return s;
  std::vector<std::string> read;
  read.reserve(size_t(h.frameCount));
  for (int32_t f = 0; f < h.frameCount; ++f)
    read.push_back(FrameName(file, uint64_t(h.frameOffset) + uint64_t(f) * uint64_t(h.frameSize)));
  // names is assigned only on success; on error it keeps its old contents.
  names = std::move(read);
  return Md2Status::kOk;
}

Md2Status ParseMd2(std::span<const uint8_t> data, Md2Model& model) {
  const ByteReader file(data);
  Md2Header h{};
  if (const Md2Status s = ReadHeader(file, h); s != Md2Status::kOk) return s;
  if (h.texCoordCount < 0 || h.triangleCount < 0 || h.texCoordOffset < 0 || h.triangleOffset < 0)
    return Md2Status::kDamaged;
  if (!file.HasArray(uint64_t(h.texCoordOffset), uint64_t(h.texCoordCount), kTexCoordSize) ||
      !file.HasArray(uint64_t(h.triangleOffset), uint64_t(h.triangleCount), kTriangleSize))
    return Md2Status::kDamaged;

  // Everything is built in a local model and moved into model at the end, so any return before
  // that leaves the caller's model untouched.
  Md2Model loaded;
  loaded.frames.resize(size_t(h.frameCount));
  std::vector<std::string> names;
  names.reserve(size_t(h.frameCount));
  const float skinWidth = float(h.skinWidth);
  const float skinHeight = float(h.skinHeight);

  for (int32_t f = 0; f < h.frameCount; ++f) {
    const uint64_t at = uint64_t(h.frameOffset) + uint64_t(f) * uint64_t(h.frameSize);
    const float s0 = file.At<float>(at), s1 = file.At<float>(at + 4), s2 = file.At<float>(at + 8);
    const float t0 = file.At<float>(at + 12), t1 = file.At<float>(at + 16),
                t2 = file.At<float>(at + 20);
    names.push_back(FrameName(file, at));
    Md2FrameMesh& mesh = loaded.frames[size_t(f)];
    mesh.vertexCount = h.vertexCount;
    mesh.triangleCount = h.triangleCount;
    mesh.texCoordCount = h.texCoordCount;
    // Small per-frame blocks: a load then reuses freed heap memory instead of mapping and
    // faulting in one large block each time.
    mesh.positions.reserve(size_t(h.vertexCount));
    mesh.normals.reserve(size_t(h.vertexCount));
    // The vertex block starts right after the frame header; ReadHeader's stride check keeps all
    // vertexCount entries inside the frame.
    const uint8_t* v = data.data() + at + kFrameHeaderSize;
    for (int32_t i = 0; i < h.vertexCount; ++i, v += kCompressedVertexSize) {
      // A normal index past the table aborts the whole load as damaged.
      if (v[3] >= kMd2NormalCount) return Md2Status::kDamaged;
      // File (x, y, z) becomes the engine's (x, z, -y).
      mesh.positions.push_back(
          {float(v[0]) * s0 + t0, float(v[2]) * s2 + t2, -(float(v[1]) * s1 + t1)});
      const VECTOR& n = kMd2Normals[v[3]];
      mesh.normals.push_back({n.x, n.z, -n.y});
    }
  }

  // Texture coordinates and triangles are read only when there is a frame to hold them.
  if (h.frameCount > 0) {
    Md2FrameMesh& first = loaded.frames[0];
    first.texCoords.resize(size_t(h.texCoordCount));
    for (int32_t i = 0; i < h.texCoordCount; ++i) {
      const uint64_t at = uint64_t(h.texCoordOffset) + uint64_t(i) * kTexCoordSize;
      first.texCoords[size_t(i)] = {float(file.At<int16_t>(at)) / skinWidth,
                                    float(file.At<int16_t>(at + 2)) / skinHeight};
    }
    first.triangles.resize(size_t(h.triangleCount));
    for (int32_t i = 0; i < h.triangleCount; ++i) {
      const uint64_t at = uint64_t(h.triangleOffset) + uint64_t(i) * kTriangleSize;
      auto& tri = first.triangles[size_t(i)];
      // Six int16 values: three vertex indices, then three texture-coordinate indices, each
      // checked against its own count.
      for (int k = 0; k < 6; ++k) {
        tri[size_t(k)] = file.At<int16_t>(at + 2 * uint64_t(k));
        const int32_t limit = k < 3 ? h.vertexCount : h.texCoordCount;
        if (tri[size_t(k)] < 0 || tri[size_t(k)] >= limit) return Md2Status::kDamaged;
      }
    }
  }

  loaded.animations = BuildMd2Animations(names);
  model = std::move(loaded);
  return Md2Status::kOk;
}

void SplitMd2FrameName(std::string_view name, std::string& base, int32_t& number) {
  const size_t length = name.size();
  for (size_t p = 0; p < length; ++p) {
    // Only a digit in the last two characters starts the number, so "run12" splits into "run" and
    // 12. A name with no such digit keeps its whole text and gets number 0.
    if (!IsDigit(name[p]) || p + 2 < length) continue;
    int32_t value = 0;
    for (size_t q = p; q < length && IsDigit(name[q]); ++q) value = value * 10 + (name[q] - '0');
    base.assign(name.substr(0, p));
    number = value;
    return;
  }
  base.assign(name);
  number = 0;
}

std::vector<Md2Animation> BuildMd2Animations(std::span<const std::string> frameNames) {
  std::vector<Md2Animation> list;
  std::string current;
  int32_t start = 0;
  const int32_t count = int32_t(frameNames.size());
  std::string base;
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    SplitMd2FrameName(frameNames[size_t(i)], base, number);
    // Consecutive names with the same base form one entry. It is written when the base changes or
    // at the last name, with end set to the current index i; a first frame numbered 1 at index i
    // gives start i.
    if (base != current || i == count - 1) {
      if (!current.empty()) list.push_back({current, start, i});
      start = number + i - 1;
    }
    current = base;
  }
  return list;
}

int32_t WriteMd2Mesh(const Md2Model& model, int32_t frame, ZARN_VERTEX* out) {
  // A valid frame means frames is non-empty, so frames[0] below exists.
  if (frame < 0 || size_t(frame) >= model.frames.size() || !out) return -1;
  const Md2FrameMesh& mesh = model.frames[size_t(frame)];
  const Md2FrameMesh& first = model.frames[0];
  // After FreeMD2 the arrays are gone while the counts remain.
  if (mesh.positions.size() != size_t(mesh.vertexCount) ||
      first.triangles.size() != size_t(first.triangleCount))
    return -1;
  const size_t vertexCount = mesh.positions.size();
  const size_t texCount = first.texCoords.size();
  int32_t written = 0;
  for (const auto& tri : first.triangles) {
    // Corners are written 2, 1, 0, reversing each triangle's order. Three vertices go out per
    // triangle, so the result is 3 * triangleCount.
    for (int corner = 2; corner >= 0; --corner) {
      const auto vi = size_t(tri[size_t(corner)]);
      const auto ti = size_t(tri[size_t(corner) + 3]);
      // Indices were checked at load; frames of one model share the vertex count.
      if (vi >= vertexCount || ti >= texCount) return -1;
      ZARN_VERTEX& v = out[written++];
      const VECTOR& p = mesh.positions[vi];
      const VECTOR& n = mesh.normals[vi];
      v.x = p.x; v.y = p.y; v.z = p.z;
      v.nx = n.x; v.ny = n.y; v.nz = n.z;
      v.tu = first.texCoords[ti].x;
      v.tv = first.texCoords[ti].y;
    }
  }
  return written;
}

float Md2FramePast(float now, float* elapsed, float* lastTick, int32_t* currentFrame,
                   int32_t nextFrame, float framesPerSecond) {
  const float last = lastTick ? *lastTick : 0.0f;
  const float passed = now - last;
  if (elapsed) *elapsed = passed;
  // period is milliseconds per frame: 10 frames per second gives 100. If 150 ms have passed, the
  // call returns 1.5, moves currentFrame to nextFrame and resets lastTick.
  const float period = 1000.0f / framesPerSecond;
  if (passed >= period) {
    if (currentFrame) *currentFrame = nextFrame;
    if (lastTick) *lastTick = now;
  }
  return passed / period;
}

}  // namespace zarn
