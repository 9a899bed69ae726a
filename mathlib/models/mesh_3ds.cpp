// 3DS reader: a tree of chunks (2-byte identifier, 4-byte length including the 6-byte header).
// Every child must lie inside its parent; a child that does not is a damaged file. Nesting is
// limited so a hostile file cannot exhaust the stack.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "io/byte_reader.h"
#include "models/mesh_model.h"

namespace zarn {

namespace {

constexpr int kMaxDepth = 32;
constexpr uint64_t kChunkHeader = 6;

// The chunks the reader handles; every other identifier is skipped whatever its length.
enum Chunk : uint16_t {
  kPrimary = 0x4D4D,         // must be the file's first chunk; holds all others
  kVersion = 0x0002,         // 4-byte version; 4 or more draws the version warning
  kEditor = 0x3D3D,          // object information: the mesh version, then primary-level chunks
  kMaterial = 0xAFFF,        // a new material; its sub-chunks follow
  kMaterialName = 0xA000,    // zero-terminated name of the last material
  kDiffuse = 0xA020,         // the last material's colour, in one colour sub-chunk
  kTextureMap = 0xA200,      // its sub-chunks are material sub-chunks
  kMapFileName = 0xA300,     // zero-terminated texture file name of the last material
  kObject = 0x4000,          // a new object: zero-terminated name, then its sub-chunks
  kTriangleMesh = 0x4100,    // its sub-chunks are object sub-chunks
  kVertices = 0x4110,        // count (uint16), then count x 3 floats
  kFaces = 0x4120,           // count (uint16), then count x (3 indices, flags); sub-chunks follow
  kFaceMaterial = 0x4130,    // zero-terminated material name, then the faces using it
  kTextureCoords = 0x4140,   // count (uint16), then count x 2 floats
  kColorFloat = 0x0010,      // the colour sub-chunks: 3 floats,
  kColorBytes = 0x0011,      // 3 bytes,
  kColorBytesGamma = 0x0012, // 3 gamma-corrected bytes,
  kColorFloatGamma = 0x0013, // 3 gamma-corrected floats
};

enum class Level { kPrimary, kMaterial, kObject };

std::string CutName(std::string_view name) {
  return std::string(name.substr(0, std::min(name.size(), kMeshNameMax)));
}

uint8_t ColorByte(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(f * 255.0f));
}

class Reader3ds {
 public:
  Reader3ds(std::span<const uint8_t> data, MeshModel& model, void (*warn)())
      : file_(data), model_(model), warn_(warn) {}

  bool damaged() const { return damaged_; }

  // Reads the chunks in [begin, end) as children of the given level.
  void ReadChildren(uint64_t begin, uint64_t end, Level level, int depth) {
    uint64_t pos = begin;
    // Fewer than six trailing bytes cannot hold a chunk and are ignored.
    while (!damaged_ && end - pos >= kChunkHeader) {
      const uint16_t id = file_.At<uint16_t>(pos);
      const uint32_t length = file_.At<uint32_t>(pos + 2);
      if (length < kChunkHeader || length > end - pos) {
        damaged_ = true;
        return;
      }
      const uint64_t chunkEnd = pos + length;
      pos = Handle(id, pos + kChunkHeader, chunkEnd, level, depth);
    }
  }

 private:
  // Handles one chunk and returns where its parent goes on reading.
  uint64_t Handle(uint16_t id, uint64_t data, uint64_t end, Level level, int depth) {
    if (depth >= kMaxDepth) return end;
    switch (level) {
      case Level::kPrimary: return HandlePrimary(id, data, end, depth);
      case Level::kMaterial: return HandleMaterial(id, data, end, depth);
      case Level::kObject: return HandleObject(id, data, end, depth);
    }
    return end;
  }

  uint64_t HandlePrimary(uint16_t id, uint64_t data, uint64_t end, int depth) {
    switch (id) {
      case kVersion: {
        uint32_t version = 0;
        if (end - data >= 4 && file_.Read(data, version) && version >= 4 && warn_) warn_();
        return end;
      }
      case kEditor: {
        // The first sub-chunk is the mesh version; the rest are read like primary children.
        uint64_t first = data;
        if (end - data >= kChunkHeader) {
          const uint32_t length = file_.At<uint32_t>(data + 2);
          if (length < kChunkHeader || length > end - data) {
            damaged_ = true;
            return end;
          }
          first = data + length;
        }
        ReadChildren(first, end, Level::kPrimary, depth + 1);
        return end;
      }
      case kMaterial:
        model_.materials.emplace_back();
        byName_[std::string()].insert(int32_t(model_.materials.size() - 1));
        ReadChildren(data, end, Level::kMaterial, depth + 1);
        return end;
      case kObject: {
        model_.objects.emplace_back();
        const std::string_view name = FixedName(file_.Slice(data, end - data));
        model_.objects.back().name = CutName(name);
        // A name without its terminator runs to the chunk's end and leaves no sub-chunks.
        const uint64_t after = std::min<uint64_t>(end, data + name.size() + 1);
        ReadChildren(after, end, Level::kObject, depth + 1);
        return end;
      }
      default:
        return end;
    }
  }

  uint64_t HandleMaterial(uint16_t id, uint64_t data, uint64_t end, int depth) {
    MeshMaterial& m = model_.materials.back();
    switch (id) {
      case kMaterialName:
        Rename(int32_t(model_.materials.size() - 1),
               CutName(FixedName(file_.Slice(data, end - data))));
        return end;
      case kMapFileName:
        m.textureFile = CutName(FixedName(file_.Slice(data, end - data)));
        return end;
      case kTextureMap:
        ReadChildren(data, end, Level::kMaterial, depth + 1);
        return end;
      case kDiffuse:
        ReadColor(m, data, end);
        return end;
      default:
        return end;
    }
  }

  void Rename(int32_t index, std::string name) {
    MeshMaterial& m = model_.materials[size_t(index)];
    if (auto it = byName_.find(m.name); it != byName_.end()) {
      it->second.erase(index);
      if (it->second.empty()) byName_.erase(it);
    }
    byName_[name].insert(index);
    m.name = std::move(name);
  }

  // The diffuse chunk holds one colour sub-chunk: bytes are kept as they are, floats are turned
  // into bytes so the answer record always holds a colour.
  void ReadColor(MeshMaterial& m, uint64_t data, uint64_t end) {
    if (end - data < kChunkHeader) return;
    const uint16_t id = file_.At<uint16_t>(data);
    const uint32_t length = file_.At<uint32_t>(data + 2);
    if (length < kChunkHeader || length > end - data) {
      damaged_ = true;
      return;
    }
    const auto bytes = file_.Slice(data + kChunkHeader, length - kChunkHeader);
    if ((id == kColorFloat || id == kColorFloatGamma) && bytes.size() >= 12) {
      for (int k = 0; k < 3; ++k) m.color[k] = ColorByte(file_.At<float>(data + 6 + 4 * uint64_t(k)));
      return;
    }
    for (size_t k = 0; k < 3 && k < bytes.size(); ++k) m.color[k] = bytes[k];
  }

  uint64_t HandleObject(uint16_t id, uint64_t data, uint64_t end, int depth) {
    MeshObject& o = model_.objects.back();
    const uint64_t size = end - data;
    switch (id) {
      case kTriangleMesh:
        ReadChildren(data, end, Level::kObject, depth + 1);
        return end;
      case kVertices: {
        const uint16_t count = size >= 2 ? file_.At<uint16_t>(data) : 0;
        if (size < 2 || !file_.HasArray(data + 2, count, 12) || 2 + uint64_t(count) * 12 > size)
          return Damaged(end);
        o.positions.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
          const uint64_t at = data + 2 + 12 * uint64_t(i);
          o.positions[i] = {file_.At<float>(at), file_.At<float>(at + 4), file_.At<float>(at + 8)};
        }
        return end;
      }
      case kFaces: {
        const uint16_t count = size >= 2 ? file_.At<uint16_t>(data) : 0;
        if (size < 2 || 2 + uint64_t(count) * 8 > size) return Damaged(end);
        o.faces.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
          const uint64_t at = data + 2 + 8 * uint64_t(i);
          auto& f = o.faces[i];
          for (int k = 0; k < 3; ++k) {
            f[size_t(k)] = file_.At<uint16_t>(at + 2 * uint64_t(k));
            f[size_t(k) + 3] = f[size_t(k)];  // texture coordinates are per vertex in 3DS
          }
        }
        // The face list's own sub-chunks (face materials) follow and are read at this level.
        return data + 2 + uint64_t(count) * 8;
      }
      case kFaceMaterial: {
        const std::string_view name = FixedName(file_.Slice(data, size));
        o.materialIndex = -1;
        if (auto it = byName_.find(name); it != byName_.end() && !it->second.empty()) {
          o.materialIndex = *it->second.begin();
          if (!model_.materials[size_t(o.materialIndex)].textureFile.empty()) o.hasTexture = true;
        }
        return end;
      }
      case kTextureCoords: {
        const uint16_t count = size >= 2 ? file_.At<uint16_t>(data) : 0;
        if (size < 2 || 2 + uint64_t(count) * 8 > size) return Damaged(end);
        o.texCoords.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
          const uint64_t at = data + 2 + 8 * uint64_t(i);
          o.texCoords[i] = {file_.At<float>(at), file_.At<float>(at + 4)};
        }
        return end;
      }
      default:
        return end;
    }
  }

  uint64_t Damaged(uint64_t end) {
    damaged_ = true;
    return end;
  }

  ByteReader file_;
  MeshModel& model_;
  void (*warn_)();
  // Material indices by name, so a face-material chunk finds the first material of its name in
  // logarithmic time however many materials and face lists a file holds.
  std::map<std::string, std::set<int32_t>, std::less<>> byName_;
  bool damaged_ = false;
};

}  // namespace

MeshStatus Parse3ds(std::span<const uint8_t> data, MeshModel& model, void (*warn)()) {
  model = MeshModel{};
  const ByteReader file(data);
  uint16_t id = 0;
  if (!file.Read(0, id) || id != kPrimary) return MeshStatus::kPrimaryChunkMissing;
  uint32_t length = 0;
  if (!file.Read(2, length) || length < kChunkHeader || length > file.size())
    return MeshStatus::kDamaged;
  MeshModel loaded;
  Reader3ds reader(data, loaded, warn);
  reader.ReadChildren(kChunkHeader, length, Level::kPrimary, 0);
  if (reader.damaged() || !MeshIndicesValid(loaded)) return MeshStatus::kDamaged;
  for (MeshObject& o : loaded.objects) ComputeMeshNormals(o);
  model = std::move(loaded);
  return MeshStatus::kOk;
}

}  // namespace zarn
