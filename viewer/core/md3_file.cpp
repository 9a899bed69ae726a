/*
 * Parses what the viewer needs from an MD3 file itself: each frame's tags and each mesh's name and
 * counts, and also the mesh-to-image lines of a skin file. ReadMd3File resets out, checks the
 * magic and version, and bounds the frame, tag and mesh counts. It checks every offset and length
 * against the buffer before reading, and returns false at the first failed check. Tag lookup and
 * skin mesh names both go through PakName, so names match without regard to case and with
 * backslashes as slashes.
 */
#include "md3_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "pak_files.h"

namespace viewer {
namespace {

constexpr size_t kMd3HeaderBytes = 108;
constexpr size_t kTagBytes = 112;
constexpr size_t kMeshHeaderBytes = 108;
constexpr int32_t kMaxFrames = 4096;
constexpr int32_t kMaxTags = 64;
constexpr int32_t kMaxMeshes = 256;

// Reads four bytes in host byte order; every caller has already checked that at + 4 lies within
// the buffer.
int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

float FloatAt(const std::vector<uint8_t>& b, size_t at) {
  float v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Names are 64-byte fields; strnlen stops at the first zero or after 64 bytes, so an unterminated
// name is cut rather than overrun.
std::string NameAt(const std::vector<uint8_t>& b, size_t at) {
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, 64));
}

}  // namespace

// Tags are stored frame by frame, so frame f's tags are entries f * tagCount onward; e.g. with 3
// tags, frame 2 holds entries 6 to 8.
const Md3Tag* Md3File::Tag(const std::string& name, int32_t frame) const {
  if (frame < 0 || frame >= frameCount) return nullptr;
  const std::string key = PakName(name);
  for (int32_t t = 0; t < tagCount; ++t) {
    const Md3Tag& tag = tags[static_cast<size_t>(frame) * static_cast<size_t>(tagCount) + static_cast<size_t>(t)];
    if (PakName(tag.name) == key) return &tag;
  }
  return nullptr;
}

bool ReadMd3File(const std::vector<uint8_t>& b, Md3File& out) {
  out = Md3File{};
  if (b.size() < kMd3HeaderBytes || std::memcmp(b.data(), "IDP3", 4) != 0 || Int32At(b, 4) != 15) return false;
  // Fixed header positions: frame count at 76, tag count at 80, mesh count at 84, tag table offset
  // at 96, first mesh offset at 100.
  const int32_t frames = Int32At(b, 76), tags = Int32At(b, 80), meshes = Int32At(b, 84);
  const int32_t tagOffset = Int32At(b, 96), meshOffset = Int32At(b, 100);
  if (frames < 1 || frames > kMaxFrames || tags < 0 || tags > kMaxTags || meshes < 0 || meshes > kMaxMeshes) {
    return false;
  }
  // The tag table size in 64 bits is at most 4096 * 64 * 112 bytes, so it cannot overflow before
  // it is compared with the buffer.
  const uint64_t tagBytes = uint64_t(frames) * uint64_t(tags) * kTagBytes;
  if (tagOffset < 0 || uint64_t(tagOffset) + tagBytes > b.size()) return false;
  out.frameCount = frames;
  out.tagCount = tags;
  for (uint64_t k = 0; k < uint64_t(frames) * uint64_t(tags); ++k) {
    const size_t at = static_cast<size_t>(tagOffset + k * kTagBytes);
    Md3Tag tag;
    tag.name = NameAt(b, at);
    // Within each 112-byte tag, the name is at 0, the origin at 64, and the nine axis floats run
    // from 76 to the end.
    for (int i = 0; i < 3; ++i) tag.origin[i] = FloatAt(b, at + 64 + 4 * i);
    for (int i = 0; i < 9; ++i) tag.axis[i / 3][i % 3] = FloatAt(b, at + 76 + 4 * i);
    out.tags.push_back(std::move(tag));
  }
  // A negative mesh offset puts at at the end of the buffer, so any mesh then fails the header
  // check below.
  uint64_t at = meshOffset < 0 ? b.size() : uint64_t(meshOffset);
  for (int32_t m = 0; m < meshes; ++m) {
    if (at + kMeshHeaderBytes > b.size()) return false;
    const size_t h = static_cast<size_t>(at);
    Md3Mesh mesh;
    mesh.name = NameAt(b, h + 4);
    mesh.vertexCount = Int32At(b, h + 80);
    mesh.triangleCount = Int32At(b, h + 84);
    // end is the mesh's length in bytes and the step to the next mesh header; it must be positive
    // and stay within the buffer, so the loop always advances.
    const int32_t end = Int32At(b, h + 104);
    // Every triangle takes 12 bytes of the file, so a count beyond that is damage.
    if (mesh.triangleCount < 0 || mesh.vertexCount < 0 || uint64_t(mesh.triangleCount) * 12 > b.size() ||
        end <= 0 || at + uint64_t(end) > b.size()) {
      return false;
    }
    out.meshes.push_back(std::move(mesh));
    at += uint64_t(end);
  }
  return true;
}

bool ReadMd3File(const std::string& path, Md3File& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadMd3File(bytes, out);
}

std::vector<std::pair<std::string, std::string>> ReadSkinFile(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  // The <= test reads a last line that has no newline; "\r\n" yields an empty line between the two
  // characters, and that line has no comma and is skipped.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t comma = line.find(',');
    if (comma != std::string::npos) {
      // The image is everything after the first comma with trailing spaces and tabs removed;
      // leading spaces stay, and lines with an empty image are dropped.
      std::string image = line.substr(comma + 1);
      while (!image.empty() && (image.back() == ' ' || image.back() == '\t')) image.pop_back();
      if (!image.empty()) out.emplace_back(PakName(line.substr(0, comma)), image);
    }
    start = end + 1;
  }
  return out;
}

}  // namespace viewer
