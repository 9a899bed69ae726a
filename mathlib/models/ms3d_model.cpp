/*
 * ParseMs3d walks the image once with a byte cursor, recording where the vertex, triangle, group
 * and material sections start and how many records each holds. It then checks every index the
 * engine will follow before storing the layout. The Write routines and Ms3dTextureName read fields
 * at fixed offsets inside those sections from the layout's file span, so they rely on a layout
 * that ParseMs3d accepted. The span does not own the bytes: the image must outlive the layout.
 */
#include "models/ms3d_model.h"

#include <cstring>

#include "io/byte_reader.h"

namespace zarn {

namespace {

// Record sizes in bytes. A vertex record has its x, y and z floats at 1, 5 and 9 and its bone byte
// at 13.
constexpr uint64_t kVertexSize = 15;
// A triangle record has three uint16 vertex indices at 2, nine normal floats at 8, three s values
// at 44 and three t values at 56.
constexpr uint64_t kTriangleSize = 70;
constexpr uint64_t kMaterialSize = 361;
// The texture name sits in a 128-byte field, 105 bytes into a material record.
constexpr uint64_t kTextureNameOffset = 105;
constexpr uint64_t kNameField = 128;

}  // namespace

bool ParseMs3d(std::span<const uint8_t> data, Ms3dLayout& m) {
  ByteCursor c(data);
  const auto id = c.Take(10);
  const int32_t version = c.Get<int32_t>();
  // ok() is tested first, so the id is compared only when both header reads succeeded.
  if (!c.ok() || std::memcmp(id.data(), "MS3D000000", 10) != 0) return false;
  if (version != 3 && version != 4) return false;

  // Filling a local and moving it at the end leaves m untouched on every false return.
  Ms3dLayout layout;
  layout.file = data;
  layout.vertexCount = c.Get<uint16_t>();
  layout.verticesOffset = c.pos();
  // The count is widened before multiplying: 65535 vertices skip 983025 bytes without overflow.
  c.Skip(kVertexSize * uint64_t(layout.vertexCount));
  layout.triangleCount = c.Get<uint16_t>();
  layout.trianglesOffset = c.pos();
  c.Skip(kTriangleSize * uint64_t(layout.triangleCount));
  const uint16_t groupCount = c.Get<uint16_t>();
  if (!c.ok()) return false;
  layout.groups.reserve(groupCount);
  // The loop stops once the cursor fails; the ok() check after the material count then rejects the
  // file.
  for (uint32_t g = 0; g < groupCount && c.ok(); ++g) {
    Ms3dGroup group;
    c.Skip(1 + 32);  // flags, name
    group.triangleCount = c.Get<uint16_t>();
    group.indicesOffset = c.pos();
    c.Skip(2 * uint64_t(group.triangleCount));
    group.materialIndex = c.Get<int8_t>();
    layout.groups.push_back(group);
  }
  layout.materialCount = c.Get<uint16_t>();
  layout.materialsOffset = c.pos();
  c.Skip(kMaterialSize * uint64_t(layout.materialCount));
  if (!c.ok()) return false;

  // Indices the engine will use to address its own arrays must name existing entries.
  const ByteReader file(data);
  for (int32_t t = 0; t < layout.triangleCount; ++t) {
    // The +2 steps past the record's first two bytes to its three vertex indices.
    const uint64_t at = layout.trianglesOffset + uint64_t(t) * kTriangleSize + 2;
    for (int k = 0; k < 3; ++k) {
      if (file.At<uint16_t>(at + 2 * uint64_t(k)) >= layout.vertexCount) return false;
    }
  }
  for (const Ms3dGroup& g : layout.groups) {
    for (int32_t i = 0; i < g.triangleCount; ++i) {
      if (file.At<uint16_t>(g.indicesOffset + 2 * uint64_t(i)) >= layout.triangleCount) return false;
    }
    // -1 is allowed and means the group has no material; any other value must name an existing
    // material.
    if (g.materialIndex < -1 || g.materialIndex >= layout.materialCount) return false;
  }
  m = std::move(layout);
  return true;
}

void WriteMs3dInfo(const Ms3dLayout& m, ZARN_MS3D_INFO& out) {
  out.groupCount = int32_t(m.groups.size());
  out.materialCount = m.materialCount;
  out.vertexCount = m.vertexCount;
  out.triangleCount = m.triangleCount;
}

void WriteMs3dVertices(const Ms3dLayout& m, ZARN_MS3D_VERTEX* out) {
  const ByteReader file(m.file);
  for (int32_t i = 0; i < m.vertexCount; ++i) {
    const uint64_t at = m.verticesOffset + uint64_t(i) * kVertexSize;
    ZARN_MS3D_VERTEX& v = out[i];
    // Only the bone byte of the first four is written; the other three belong to the caller.
    v.boneIndex = file.At<int8_t>(at + 13);
    v.x = file.At<float>(at + 1);
    v.y = file.At<float>(at + 5);
    v.z = file.At<float>(at + 9);
  }
}

void WriteMs3dTriangles(const Ms3dLayout& m, ZARN_MS3D_TRIANGLE* out) {
  const ByteReader file(m.file);
  for (int32_t i = 0; i < m.triangleCount; ++i) {
    const uint64_t at = m.trianglesOffset + uint64_t(i) * kTriangleSize;
    ZARN_MS3D_TRIANGLE& t = out[i];
    for (int k = 0; k < 9; ++k) t.normals[k] = file.At<float>(at + 8 + 4 * uint64_t(k));
    for (int k = 0; k < 3; ++k) {
      t.s[k] = file.At<float>(at + 44 + 4 * uint64_t(k));
      // The t coordinate is flipped, so a stored 0.25 is written as 0.75.
      t.t[k] = 1.0f - file.At<float>(at + 56 + 4 * uint64_t(k));
      t.indices[k] = file.At<uint16_t>(at + 2 + 2 * uint64_t(k));
    }
  }
}

void WriteMs3dGroups(const Ms3dLayout& m, ZARN_MS3D_GROUP* out) {
  for (size_t g = 0; g < m.groups.size(); ++g) {
    out[g].materialIndex = m.groups[g].materialIndex;
    out[g].triangleCount = m.groups[g].triangleCount;
  }
}

void WriteMs3dGroupIndices(const Ms3dLayout& m, int32_t group, int32_t* out) {
  // A null output or an out-of-range group leaves everything unwritten.
  if (group < 0 || size_t(group) >= m.groups.size() || !out) return;
  const ByteReader file(m.file);
  const Ms3dGroup& g = m.groups[size_t(group)];
  for (int32_t i = 0; i < g.triangleCount; ++i)
    out[i] = file.At<uint16_t>(g.indicesOffset + 2 * uint64_t(i));
}

void WriteMs3dMaterial(const Ms3dLayout& m, int32_t material, ZARN_MS3D_MATERIAL& out) {
  const ByteReader file(m.file);
  // The colours start 32 bytes into the record: ambient, diffuse, specular and emissive, each four
  // floats (16 bytes), with shininess after them at 64.
  const uint64_t at = m.materialsOffset + uint64_t(material) * kMaterialSize + 32;
  float* colors[4] = {out.ambient, out.diffuse, out.specular, out.emissive};
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 4; ++k) colors[c][k] = file.At<float>(at + 16 * uint64_t(c) + 4 * uint64_t(k));
  }
  out.shininess = file.At<float>(at + 64);
}

std::string_view Ms3dTextureName(const Ms3dLayout& m, int32_t material) {
  if (material < 0 || material >= m.materialCount) return {};
  const ByteReader file(m.file);
  const uint64_t at = m.materialsOffset + uint64_t(material) * kMaterialSize + kTextureNameOffset;
  // A name that fills all 128 bytes is cut to 127, leaving room for the caller's terminator.
  const std::string_view name = FixedName(file.Slice(at, kNameField));
  // The caller's buffer holds 128 bytes, terminator included.
  return name.substr(0, name.size() < kNameField ? name.size() : kNameField - 1);
}

}  // namespace zarn
