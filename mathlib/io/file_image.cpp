#include "io/file_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace zarn {

std::string NativePath(const char* path) {
  std::string native = path ? path : "";
#if !defined(_WIN32)
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
#endif
  return native;
}

bool FileImage::Reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
  if (!grown) return false;
  if (size_) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
  return true;
}

std::optional<FileImage> ReadFileImage(const char* path) {
  if (!path || !*path) return std::nullopt;
  const std::string native = NativePath(path);
  std::FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return std::nullopt;
  FileImage image;
  long reported = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) reported = std::ftell(f);
  std::rewind(f);
  const size_t hint = reported > 0 ? size_t(reported) : 0;
  // A first small read proves the path is a readable file (a folder opens but cannot be read)
  // before the size the system reports is used to size the image in one go.
  uint8_t chunk[16384];
  size_t got = std::fread(chunk, 1, sizeof(chunk), f);
  bool failed = std::ferror(f) != 0 || !image.Reserve(hint > got ? hint : got + 1);
  if (!failed) {
    if (got && got <= sizeof(chunk)) std::memcpy(image.data_.get(), chunk, got);
    image.size_ = got;
    if (got == sizeof(chunk) && hint > image.size_)
      image.size_ += std::fread(image.data_.get() + image.size_, 1, hint - image.size_, f);
    // Whatever the reported size, read on to the real end of the file.
    while (!failed && !std::feof(f) && !std::ferror(f)) {
      got = std::fread(chunk, 1, sizeof(chunk), f);
      if (got == 0) break;
      if (image.size_ + got > image.capacity_ &&
          !image.Reserve(std::max(image.capacity_ * 2, image.size_ + got))) {
        failed = true;
        break;
      }
      std::memcpy(image.data_.get() + image.size_, chunk, got);
      image.size_ += got;
    }
    failed = failed || std::ferror(f) != 0;
  }
  std::fclose(f);
  if (failed) return std::nullopt;
  return image;
}

void ShowPathMessage(const char* caption, const char* before, const char* path, const char* after) {
  std::string text = before;
  text += path ? path : "(null)";
  text += after;
  platform::ShowMessage(caption, text.c_str());
}

}  // namespace zarn
