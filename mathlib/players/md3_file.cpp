#include "players/md3_file.h"

#include <array>
#include <cmath>
#include <cstring>

#include "io/byte_reader.h"

namespace zarn {

namespace {

// The two normal bytes are angles in steps of 2 pi / 255; their sines and cosines are tabled
// once so decoding a frame costs no trigonometry.
struct NormalAngles {
  std::array<float, 256> sin{};
  std::array<float, 256> cos{};
  NormalAngles() {
    constexpr double kStep = 0.024639942381096416;
    for (int i = 0; i < 256; ++i) {
      sin[i] = static_cast<float>(std::sin(i * kStep));
      cos[i] = static_cast<float>(std::cos(i * kStep));
    }
  }
};

const NormalAngles& Angles() {
  static const NormalAngles angles;
  return angles;
}

bool ParseMesh(const ByteReader& r, uint64_t start, Md3Mesh& mesh, uint64_t& next, Md3ArrayPool* pool) {
  if (!r.Has(start, kMd3MeshHeaderSize)) return false;
  mesh.name = std::string(FixedName(r.Slice(start + 4, 64)));
  const uint64_t fields = start + 4 + 64 + 4;  // after identifier, name and flags
  const int32_t frames = r.At<int32_t>(fields);
  const int32_t skins = r.At<int32_t>(fields + 4);
  const int32_t vertices = r.At<int32_t>(fields + 8);
  const int32_t triangles = r.At<int32_t>(fields + 12);
  const int32_t triangleOffset = r.At<int32_t>(fields + 16);
  // fields + 20 is the skin offset: the skins follow the header directly.
  const int32_t texCoordOffset = r.At<int32_t>(fields + 24);
  const int32_t vertexOffset = r.At<int32_t>(fields + 28);
  const int32_t endOffset = r.At<int32_t>(fields + 32);
  if (frames < 0 || skins < 0 || vertices < 0 || triangles < 0 || triangleOffset < 0 ||
      texCoordOffset < 0 || vertexOffset < 0) {
    return false;
  }
  // Each mesh must move the reader on by at least its header, so the mesh count is bounded by
  // the file's size.
  if (endOffset < static_cast<int32_t>(kMd3MeshHeaderSize)) return false;
  if (!r.HasArray(start + kMd3MeshHeaderSize, uint64_t(skins), kMd3SkinSize)) return false;
  const uint64_t triAt = start + uint64_t(triangleOffset);
  const uint64_t stAt = start + uint64_t(texCoordOffset);
  const uint64_t xyzAt = start + uint64_t(vertexOffset);
  const uint64_t frameVertices = uint64_t(frames) * uint64_t(vertices);
  if (!r.HasArray(triAt, uint64_t(triangles), 12) || !r.HasArray(stAt, uint64_t(vertices), 8) ||
      !r.HasArray(xyzAt, frameVertices, 8)) {
    return false;
  }
  // A mesh's arrays lie inside the mesh. Otherwise every mesh could decode the same bytes again
  // and the decoded size would grow with the square of the file's.
  const uint64_t end = start + uint64_t(endOffset);
  if (start + kMd3MeshHeaderSize + uint64_t(skins) * kMd3SkinSize > end ||
      triAt + uint64_t(triangles) * 12 > end || stAt + uint64_t(vertices) * 8 > end ||
      xyzAt + frameVertices * 8 > end || triAt < start + kMd3MeshHeaderSize ||
      stAt < start + kMd3MeshHeaderSize || xyzAt < start + kMd3MeshHeaderSize) {
    return false;
  }

  mesh.vertexCount = vertices;
  mesh.frameCount = frames;
  // Empty arrays have no storage to copy into, so zero counts copy nothing.
  mesh.triangles.resize(size_t(triangles) * 3);
  if (triangles) std::memcpy(mesh.triangles.data(), r.data().data() + triAt, size_t(triangles) * 12);
  for (int32_t index : mesh.triangles) {
    if (index < 0 || index >= vertices) return false;
  }
  mesh.texCoords.resize(size_t(vertices));
  if (vertices) std::memcpy(mesh.texCoords.data(), r.data().data() + stAt, size_t(vertices) * 8);

  const NormalAngles& angles = Angles();
  // A player's frames are most of its load time: arrays from the pool where there is one, then
  // one pass of plain stores.
  const size_t count = size_t(frameVertices);
  mesh.positions = pool ? pool->Take(count) : std::vector<VECTOR>(count);
  mesh.normals = pool ? pool->Take(count) : std::vector<VECTOR>(count);
  VECTOR* position = mesh.positions.data();
  VECTOR* normal = mesh.normals.data();
  const uint8_t* src = r.data().data() + xyzAt;
  for (size_t i = 0; i < count; ++i, src += 8) {
    int16_t x, y, z;
    std::memcpy(&x, src, 2);
    std::memcpy(&y, src + 2, 2);
    std::memcpy(&z, src + 4, 2);
    position[i] = {x / 64.0f, y / 64.0f, z / 64.0f};
    const uint8_t a = src[6], b = src[7];
    normal[i] = {angles.sin[a] * angles.cos[b], angles.sin[a] * angles.sin[b], angles.cos[a]};
  }
  next = start + uint64_t(endOffset);
  return true;
}

}  // namespace

std::vector<VECTOR> Md3ArrayPool::Take(size_t count) {
  // The smallest spare array that holds count elements.
  size_t best = spare_.size();
  for (size_t k = 0; k < spare_.size(); ++k) {
    if (spare_[k].capacity() >= count && (best == spare_.size() || spare_[k].capacity() < spare_[best].capacity()))
      best = k;
  }
  if (best == spare_.size()) return std::vector<VECTOR>(count);
  std::vector<VECTOR> array = std::move(spare_[best]);
  spare_[best] = std::move(spare_.back());
  spare_.pop_back();
  bytes_ -= array.capacity() * sizeof(VECTOR);
  array.resize(count);  // within the old size nothing is written
  return array;
}

void Md3ArrayPool::Give(std::vector<VECTOR>& array) {
  const size_t bytes = array.capacity() * sizeof(VECTOR);
  if (bytes > 0 && bytes_ + bytes <= kMd3PoolBytes) {
    try {
      spare_.push_back(std::move(array));
      bytes_ += bytes;
    } catch (...) {
      // No room to keep it: it is released below.
    }
  }
  std::vector<VECTOR>().swap(array);
}

void Md3ArrayPool::GiveMeshes(Md3Part& part) {
  for (Md3Mesh& mesh : part.meshes) {
    Give(mesh.positions);
    Give(mesh.normals);
  }
}

Md3Status ParseMd3(std::span<const uint8_t> image, Md3Part& part, Md3ArrayPool* pool) {
  const ByteReader r(image);
  if (!r.Has(0, kMd3HeaderSize) || std::memcmp(image.data(), "IDP3", 4) != 0 ||
      r.At<int32_t>(4) != 15) {
    return Md3Status::kWrongHeader;
  }
  const int32_t frames = r.At<int32_t>(76);
  const int32_t tags = r.At<int32_t>(80);
  const int32_t meshes = r.At<int32_t>(84);
  if (frames < 0 || tags < 0 || meshes < 0) return Md3Status::kDamaged;

  // The sections are taken in the order they are stored, right after the header.
  uint64_t at = kMd3HeaderSize;
  if (!r.HasArray(at, uint64_t(frames), kMd3FrameSize)) return Md3Status::kDamaged;
  at += uint64_t(frames) * kMd3FrameSize;
  const uint64_t tagRecords = uint64_t(frames) * uint64_t(tags);
  // The tag count sizes the link table even when there are no frames to hold the tags.
  if (!r.HasArray(at, tagRecords, kMd3TagSize) || !r.HasArray(at, uint64_t(tags), kMd3TagSize))
    return Md3Status::kDamaged;
  if (uint64_t(meshes) > (r.size() - at - tagRecords * kMd3TagSize) / kMd3MeshHeaderSize)
    return Md3Status::kDamaged;

  Md3Part fresh;
  fresh.frameCount = frames;
  fresh.tagCount = tags;
  fresh.tags.resize(size_t(tagRecords));
  for (Md3Tag& tag : fresh.tags) {
    tag.name = std::string(FixedName(r.Slice(at, 64)));
    std::memcpy(&tag.origin, image.data() + at + 64, 12);
    std::memcpy(tag.axes, image.data() + at + 76, 36);
    at += kMd3TagSize;
  }
  fresh.links.assign(size_t(tags), -1);
  fresh.meshes.resize(size_t(meshes));
  for (Md3Mesh& mesh : fresh.meshes) {
    if (!ParseMesh(r, at, mesh, at, pool)) {
      if (pool) pool->GiveMeshes(fresh);
      return Md3Status::kDamaged;
    }
  }
  if (pool) pool->GiveMeshes(part);
  part = std::move(fresh);
  return Md3Status::kOk;
}

int32_t WriteMd3Triangles(const Md3Part& part, int32_t meshIndex, int32_t frame, ZARN_VERTEX* out) {
  if (!out || meshIndex < 0 || size_t(meshIndex) >= part.meshes.size()) return 0;
  const Md3Mesh& mesh = part.meshes[size_t(meshIndex)];
  if (frame < 0 || frame >= mesh.frameCount) return 0;
  const size_t base = size_t(frame) * size_t(mesh.vertexCount);
  // A released player keeps its counts but not its arrays.
  if (mesh.positions.size() < base + size_t(mesh.vertexCount)) return 0;
  const bool textured = mesh.texCoords.size() == size_t(mesh.vertexCount);
  const size_t corners = mesh.triangles.size();
  for (size_t t = 0; t < corners; t += 3) {
    for (int c = 2; c >= 0; --c) {
      const size_t v = size_t(mesh.triangles[t + size_t(c)]);
      const VECTOR& p = mesh.positions[base + v];
      const VECTOR& n = mesh.normals[base + v];
      out->x = p.x;
      out->y = p.y;
      out->z = p.z;
      out->nx = n.x;
      out->ny = n.y;
      out->nz = n.z;
      if (textured) {
        out->tu = mesh.texCoords[v].x;
        out->tv = mesh.texCoords[v].y;
      }
      ++out;
    }
  }
  return static_cast<int32_t>(corners);
}

}  // namespace zarn
