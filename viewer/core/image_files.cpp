/*
 * Turns loosely named images from the archives or from disk into QImages. Candidates expands a
 * name into the name as given, then its .tga, .jpg and .png forms. Each candidate that exists is
 * read and handed to Decode, which sends .tga bytes to the library's two-call LoadTGA and anything
 * else to Qt's loaders. The first candidate that decodes to a non-null image is returned; when
 * none does, the result is a null image.
 */
#include "image_files.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pak_files.h"

namespace viewer {
namespace {

constexpr int32_t kMaxSide = 8192;

std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  // A dot before the last slash belongs to a folder name, so "a.b/c" is kept whole.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && PakName(s.substr(s.size() - n)) == suffix;
}

QImage Decode(const ZarnApi& api, const std::string& name, const std::vector<uint8_t>& bytes) {
  if (EndsWith(name, ".tga")) return DecodeTga(api, bytes);
  QImage image;
  // loadFromData takes an int length, so the size is capped at INT32_MAX.
  image.loadFromData(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)));
  return image;
}

// The names to try for a loosely named image, the given name first.
std::vector<std::string> Candidates(const std::string& name) {
  const std::string base = WithoutExtension(name);
  std::vector<std::string> out{name};
  for (const char* ext : {".tga", ".jpg", ".png"}) {
    // The form equal to the given name is skipped, so "x.tga" yields x.tga, x.jpg, x.png with no
    // repeat.
    if (base + ext != name) out.push_back(base + ext);
  }
  return out;
}

}  // namespace

QImage DecodeTga(const ZarnApi& api, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return {};
  const int32_t count = static_cast<int32_t>(bytes.size());
  ZARN_IMAGE header{};
  // The zeroed header has capacity 0, so this call only reports the size;
  // ZARN_TGA_E_BUFFERTOOSMALL is the expected answer and accepted.
  const int32_t first = api.LoadTGA(&header, bytes.data(), count);
  if (first != ZARN_TGA_OK && first != ZARN_TGA_E_BUFFERTOOSMALL) return {};
  // required must be exactly 4 bytes per pixel, so the block below holds it, and 8192 a side
  // bounds it at 256 MiB.
  if (header.width <= 0 || header.height <= 0 || header.width > kMaxSide || header.height > kMaxSide ||
      header.required != header.width * header.height * 4) {
    return {};
  }
  // One block: the 32-byte header followed by the pixels, as the library's callers pass it.
  std::vector<uint32_t> block(sizeof(ZARN_IMAGE) / 4 + static_cast<size_t>(header.width) * header.height);
  auto* image = reinterpret_cast<ZARN_IMAGE*>(block.data());
  image->capacity = header.required;
  // The second call, with capacity set, decodes the pixels into the block.
  if (api.LoadTGA(image, bytes.data(), count) != ZARN_TGA_OK) return {};
  // The pixels are B, G, R, A bytes, top row first: Qt's ARGB32 on a little-endian machine.
  QImage out(image->width, image->height, QImage::Format_ARGB32);
  for (int y = 0; y < image->height; ++y) {
    std::memcpy(out.scanLine(y), ZARN_IMAGE_PIXELS(image) + static_cast<size_t>(y) * image->width,
                static_cast<size_t>(image->width) * 4);
  }
  return out;
}

QImage LoadGameImage(const ZarnApi& api, const PakFiles& files, const std::string& name) {
  for (const std::string& candidate : Candidates(PakName(name))) {
    if (!files.Contains(candidate)) continue;
    // Each archive image is read with a 64 MiB limit.
    if (const auto bytes = files.Read(candidate, size_t{64} << 20)) {
      QImage image = Decode(api, candidate, *bytes);
      if (!image.isNull()) return image;
    }
  }
  return {};
}

QImage LoadImageFile(const ZarnApi& api, const std::string& path) {
  for (const std::string& candidate : Candidates(path)) {
    std::error_code ec;
    // The error_code form skips an unreadable path instead of throwing.
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    std::ifstream in(candidate, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QImage image = Decode(api, candidate, bytes);
    if (!image.isNull()) return image;
  }
  return {};
}

}  // namespace viewer
