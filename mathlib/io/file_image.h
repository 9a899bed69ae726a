// Opening of the files the loaders are given. Every loader reads its file whole into memory and
// parses the image with bounds-checked readers, so a short or damaged file is seen as such
// instead of leaving stale bytes in the records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zarn {

// The path as the operating system wants it: the engine may write either separator, and on
// systems whose separator is '/' a backslash is turned into one.
std::string NativePath(const char* path);

// A file's bytes in one block. The block is not zero-filled first: the file is read straight
// into it, which keeps large loads to one pass over their memory.
class FileImage {
 public:
  FileImage() = default;
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  operator std::span<const uint8_t>() const { return {data_.get(), size_}; }

 private:
  friend std::optional<FileImage> ReadFileImage(const char* path);
  bool Reserve(size_t capacity);
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The whole file, or nothing when the path is null or the file cannot be opened or read.
std::optional<FileImage> ReadFileImage(const char* path);

// Shows "<before><path><after>" in a message box with the given caption (OK button, no owner).
void ShowPathMessage(const char* caption, const char* before, const char* path, const char* after);

}  // namespace zarn
