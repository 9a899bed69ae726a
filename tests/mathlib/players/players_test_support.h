// Builders for hand-made MD3 and MDL files (the player loaders read several files, which the
// tests write into a TempDir of the shared test support).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "players/mdl_file.h"
#include "support/bytes.h"
#include "support/files.h"

namespace zarn::test {

// ---- MD3 --------------------------------------------------------------------------------------
struct Md3VertexFixture {
  // Each vertex is written as three int16 values and two bytes, 8 bytes in all, which is the
  // per-vertex stride BuildMd3 uses for the vertex section.
  int16_t x, y, z;
  uint8_t a, b;
};

// The defaults describe one frame with three vertices and a single triangle.
struct Md3MeshFixture {
  std::string name = "mesh";
  int32_t frames = 1;
  int32_t vertices = 3;
  std::vector<int32_t> triangles = {0, 1, 2};
  std::vector<float> texCoords;           // 2 per vertex; zeros when empty
  std::vector<Md3VertexFixture> frameVertices;  // frames x vertices; generated when empty
};

struct Md3Fixture {
  int32_t version = 15;
  int32_t frames = 1;
  std::vector<std::string> tags;  // names, repeated in every frame
  std::vector<Md3MeshFixture> meshes = {Md3MeshFixture{}};
};

// Sections go out in a fixed order: the file header, one record per frame (ten floats and a
// 16-byte name), tags for every frame, then meshes. Each mesh has a 108-byte header whose offsets
// count from that mesh's own start.
inline std::vector<uint8_t> BuildMd3(const Md3Fixture& fixture) {
  Bytes b;
  b.Field("IDP3", 4).Put<int32_t>(fixture.version).Field("model", 64).Put<int32_t>(0);
  b.Put<int32_t>(fixture.frames).Put<int32_t>(int32_t(fixture.tags.size()));
  b.Put<int32_t>(int32_t(fixture.meshes.size())).Put<int32_t>(0);
  for (int i = 0; i < 4; ++i) b.Put<int32_t>(0);  // offsets: the reader takes sections in order
  for (int32_t f = 0; f < fixture.frames; ++f) {
    for (int i = 0; i < 10; ++i) b.Put<float>(0.0f);
    b.Field("frame", 16);
  }
  for (int32_t f = 0; f < fixture.frames; ++f) {
    for (const std::string& tag : fixture.tags) {
      b.Field(tag, 64);
      // Tag values are f + i, so each frame's tags differ; in frame 1 a tag holds 1 through 12.
      for (int i = 0; i < 12; ++i) b.Put<float>(float(f + i));
    }
  }
  for (const Md3MeshFixture& m : fixture.meshes) {
    const size_t start = b.size();
    const int32_t tris = int32_t(m.triangles.size() / 3);
    // Triangles take 12 bytes each (three int32), texture coordinates 8 per vertex, and vertices 8
    // per vertex per frame. With the defaults (one triangle, three vertices, one frame) this gives
    // triOfs 108, stOfs 120, xyzOfs 144 and end 168.
    const int32_t triOfs = 108, stOfs = triOfs + tris * 12, xyzOfs = stOfs + m.vertices * 8;
    const int32_t end = xyzOfs + m.frames * m.vertices * 8;
    b.Field("IDP3", 4).Field(m.name, 64).Put<int32_t>(0).Put<int32_t>(m.frames).Put<int32_t>(0);
    b.Put<int32_t>(m.vertices).Put<int32_t>(tris).Put<int32_t>(triOfs).Put<int32_t>(108);
    b.Put<int32_t>(stOfs).Put<int32_t>(xyzOfs).Put<int32_t>(end);
    // The header fields add up to 4 + 64 + 40 = 108 bytes; any change in the fields above would
    // shift every hard-coded offset, and this check reports it.
    EXPECT_EQ(b.size() - start, 108u);
    for (int32_t t : m.triangles) b.Put<int32_t>(t);
    for (int32_t v = 0; v < m.vertices * 2; ++v)
      b.Put<float>(m.texCoords.empty() ? 0.0f : m.texCoords[size_t(v)]);
    for (int32_t i = 0; i < m.frames * m.vertices; ++i) {
      // Generated vertex i is (64i, 128, -64i) and i runs across frames, so frame 1 continues the
      // sequence; for example, i = 2 gives (128, 128, -128).
      Md3VertexFixture v = m.frameVertices.empty()
                            ? Md3VertexFixture{int16_t(64 * i), int16_t(128), int16_t(-64 * i), 0, 0}
                            : m.frameVertices[size_t(i)];
      b.Put<int16_t>(v.x).Put<int16_t>(v.y).Put<int16_t>(v.z).Put<uint8_t>(v.a).Put<uint8_t>(v.b);
    }
  }
  return b.data();
}

// ---- MDL --------------------------------------------------------------------------------------
// A one-bone model with one sequence, one texture, one body part with one sub-model and one mesh
// whose triangle commands are given as runs (positive strip, negative fan) of vertex indices.
struct MdlFixture {
  int32_t textureWidth = 4, textureHeight = 4;
  int32_t textureFlags = 0;
  bool withTexture = true;
  int32_t frames = 1;
  float fps = 10.0f;
  int32_t groups = 1;
  int32_t sequenceGroup = 0;
  std::vector<float> vertices = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1, 2, 2, 2};
  std::vector<std::vector<int16_t>> runs = {{0, 1, 2, 3, 4}, {-1, 2, 3, 5}};  // leading sign
  float boneX = 0.0f;  // the bone's rest position x
  std::vector<int16_t> xFrames;  // stored x offsets of the bone per frame (none: rest)
  int32_t motionType = 0;
};

// Header space is reserved first and the sections are appended after it. Records whose offsets are
// known only later (texture, body part, sub-model, mesh, sequence, header) are written with zeros
// and patched afterwards.
inline std::vector<uint8_t> BuildMdl(const MdlFixture& s) {
  Bytes b;
  b.data().resize(sizeof(MdlHeader));
  MdlHeader h{};
  std::memcpy(h.id, "IDST", 4);
  h.version = 10;

  h.boneCount = 1;
  h.boneOffset = int32_t(b.size());
  MdlBone bone{};
  bone.parent = -1;
  for (int32_t& c : bone.controller) c = -1;
  bone.value[0] = s.boneX;
  for (float& v : bone.scale) v = 1.0f;
  b.Put(bone);

  h.sequenceCount = 1;
  h.sequenceOffset = int32_t(b.size());
  // animOffset and motionType are set only after the mesh data, so the sequence is patched at this
  // position near the end.
  const size_t sequenceAt = b.size();
  MdlSequence seq{};
  seq.fps = s.fps;
  seq.frameCount = s.frames;
  seq.blendCount = 1;
  seq.group = s.sequenceGroup;
  b.Put(seq);

  h.groupCount = s.groups;
  h.groupOffset = int32_t(b.size());
  for (int32_t g = 0; g < s.groups; ++g) b.Field("group", 104);

  if (s.withTexture) {
    h.textureCount = 1;
    h.textureOffset = int32_t(b.size());
    MdlTexture t{};
    t.flags = s.textureFlags;
    t.width = s.textureWidth;
    t.height = s.textureHeight;
    // The texture's pixelOffset depends on the skin table that follows it, so the record is
    // patched once that table is written.
    const size_t textureAt = b.size();
    b.Put(t);
    h.skinRefCount = 1;
    h.skinFamilyCount = 1;
    h.skinOffset = int32_t(b.size());
    b.Put<int16_t>(0);
    t.pixelOffset = int32_t(b.size());
    b.Patch(textureAt, t);
    for (int32_t i = 0; i < s.textureWidth * s.textureHeight; ++i) b.Put<uint8_t>(uint8_t(i % 4));
    // A palette of 256 RGB triples (768 bytes) follows the index pixels.
    for (int i = 0; i < 256; ++i) b.Put<uint8_t>(uint8_t(i * 10)).Put<uint8_t>(uint8_t(i * 20)).Put<uint8_t>(uint8_t(i * 30));
  }

  h.bodyPartCount = 1;
  h.bodyPartOffset = int32_t(b.size());
  const size_t partAt = b.size();
  MdlBodyPart part{};
  part.modelCount = 1;
  b.Put(part);
  part.modelOffset = int32_t(b.size());
  b.Patch(partAt, part);
  const size_t modelAt = b.size();
  MdlSubModel model{};
  b.Put(model);
  model.meshCount = 1;
  model.meshOffset = int32_t(b.size());
  const size_t meshAt = b.size();
  MdlMesh mesh{};
  b.Put(mesh);
  // The defaults give 18 floats, hence six vertices.
  const int32_t vertexCount = int32_t(s.vertices.size() / 3);
  model.vertexCount = vertexCount;
  model.vertexOffset = int32_t(b.size());
  for (float v : s.vertices) b.Put<float>(v);
  model.vertexBoneOffset = int32_t(b.size());
  // Every vertex, and the single normal (0, 0, 1), is bound to bone 0.
  for (int32_t i = 0; i < vertexCount; ++i) b.Put<uint8_t>(0);
  model.normalCount = 1;
  model.normalOffset = int32_t(b.size());
  b.Put<float>(0.0f).Put<float>(0.0f).Put<float>(1.0f);
  model.normalBoneOffset = int32_t(b.size());
  b.Put<uint8_t>(0);
  mesh.commandOffset = int32_t(b.size());
  for (const auto& run : s.runs) {
    // A run whose first value is negative is written with a negative count; {-1, 2, 3, 5} gives -4
    // and {0, 1, 2, 3, 4} gives 5.
    const int16_t count = run.front() < 0 ? int16_t(-int16_t(run.size())) : int16_t(run.size());
    b.Put<int16_t>(count);
    for (int16_t v : run) {
      // The sign is dropped here, so each entry uses the magnitude of v.
      b.Put<int16_t>(int16_t(v < 0 ? -v : v)).Put<int16_t>(0);
      b.Put<int16_t>(int16_t(2 * (v < 0 ? -v : v))).Put<int16_t>(1);  // s, t texels
    }
  }
  // A zero count ends the command list.
  b.Put<int16_t>(0);
  b.Patch(meshAt, mesh);
  b.Patch(modelAt, model);

  // Group-0 animation: every channel at its rest value, or x from one span of stored values.
  seq.animOffset = int32_t(b.size());
  seq.motionType = s.motionType;
  if (s.sequenceGroup == 0) {
    // Six uint16 channel offsets come first. The value 12 points just past those 12 bytes, to the
    // span written below, and 0 leaves a channel at its rest value.
    b.Put<uint16_t>(s.xFrames.empty() ? 0 : 12);
    for (int c = 1; c < 6; ++c) b.Put<uint16_t>(0);
    if (!s.xFrames.empty()) {
      // A single span covers every value, with stored count equal to frames covered, so xFrames
      // must hold at most 255 values.
      b.Put<uint8_t>(uint8_t(s.xFrames.size())).Put<uint8_t>(uint8_t(s.xFrames.size()));
      for (int16_t v : s.xFrames) b.Put<int16_t>(v);
    }
  } else {
    seq.animOffset = 76;  // inside the group file, right after its header
  }
  b.Patch(sequenceAt, seq);
  // The recorded length is the size of the whole built file.
  h.length = int32_t(b.size());
  b.Patch(0, h);
  return b.data();
}

}  // namespace zarn::test
