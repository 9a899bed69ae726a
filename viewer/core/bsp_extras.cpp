/*
 * Reads four lumps of a Quake III level straight from the file's bytes. The header's table of 17
 * offset and length pairs locates each lump, and LumpOf checks an entry against the file size,
 * giving an empty range when it does not fit. ReadBspExtras then copies the texture records, the
 * mesh-vertex indices, the whole lightmaps and the entity text into a BspExtras, while the path
 * overload only reads the file into bytes for it.
 */
#include "bsp_extras.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace viewer {
namespace {

constexpr int kLumpCount = 17;
// 8 leading bytes, then 17 entries of 4-byte offset and 4-byte length: 8 + 136 = 144 bytes.
constexpr size_t kHeaderBytes = 8 + kLumpCount * 8;

int32_t Int32At(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The lump's bytes, or an empty range when its entry points outside the file.
struct Lump {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

Lump LumpOf(const std::vector<uint8_t>& file, int index) {
  // Entry index sits at 8 + index * 8; for lump 14 the offset is at byte 120 and the length at
  // 124.
  const int32_t offset = Int32At(file.data() + 8 + index * 8);
  const int32_t length = Int32At(file.data() + 12 + index * 8);
  // The sum is taken in 64 bits so offset plus length cannot wrap; a zero length also gives the
  // empty range.
  if (offset < 0 || length <= 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) > file.size()) {
    return {};
  }
  return {file.data() + offset, static_cast<size_t>(length)};
}

}  // namespace

bool ReadBspExtras(const std::vector<uint8_t>& file, BspExtras& out) {
  out = BspExtras{};
  if (file.size() < kHeaderBytes) return false;

  const Lump textures = LumpOf(file, 1);
  // Records are 72 bytes: a 64-byte name, flags at 64, contents at 68; a trailing partial record
  // is dropped.
  for (size_t at = 0; at + 72 <= textures.size; at += 72) {
    const char* name = reinterpret_cast<const char*>(textures.data + at);
    BspTexture t;
    // strnlen stops at 64, so a name with no terminating zero ends at its field.
    t.name.assign(name, strnlen(name, 64));
    t.surfaceFlags = Int32At(textures.data + at + 64);
    t.contents = Int32At(textures.data + at + 68);
    out.textures.push_back(std::move(t));
  }

  const Lump meshVertices = LumpOf(file, 11);
  out.meshVertices.resize(meshVertices.size / 4);
  if (!out.meshVertices.empty()) std::memcpy(out.meshVertices.data(), meshVertices.data, out.meshVertices.size() * 4);

  const Lump lightmaps = LumpOf(file, 14);
  // Whole lightmaps only: 100000 bytes / 49152 gives 2, and the remaining bytes are ignored.
  out.lightmapCount = static_cast<int>(lightmaps.size / BspExtras::kLightmapBytes);
  out.lightmaps.assign(lightmaps.data, lightmaps.data + static_cast<size_t>(out.lightmapCount) * BspExtras::kLightmapBytes);

  const Lump entities = LumpOf(file, 0);
  const char* text = reinterpret_cast<const char*>(entities.data);
  // A null data pointer means an empty or damaged lump and gives empty text; otherwise the text
  // ends at the first zero byte or the lump's end.
  out.entityText.assign(text, text ? strnlen(text, entities.size) : 0);
  return true;
}

bool ReadBspExtras(const std::string& path, BspExtras& out) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadBspExtras(bytes, out);
}

}  // namespace viewer
