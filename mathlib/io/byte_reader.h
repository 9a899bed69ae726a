// Bounds-checked little-endian reading of a file image held in memory. Every loader reads through
// these so that no count, offset or size taken from a file can move a read outside the image:
// ranges are checked in 64-bit arithmetic, so count x size products cannot wrap either.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/assert.h"

namespace zarn {

static_assert(std::endian::native == std::endian::little,
              "file records are copied as they are stored (little-endian)");

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  uint64_t size() const { return data_.size(); }
  std::span<const uint8_t> data() const { return data_; }

  // True when [offset, offset + length) lies inside the image.
  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }

  // True when count records of stride bytes starting at offset lie inside the image. Counts are
  // at most 2^32 and strides small, so the product fits in 64 bits.
  bool HasArray(uint64_t offset, uint64_t count, uint64_t stride) const {
    if (count > 0xFFFFFFFFull || stride > 0xFFFFFFFFull) return false;
    return Has(offset, count * stride);
  }

  // Reads a trivially copyable value at offset; false (out untouched) when it does not fit.
  template <class T>
  bool Read(uint64_t offset, T& out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Has(offset, sizeof(T))) return false;
    std::memcpy(&out, data_.data() + offset, sizeof(T));
    return true;
  }

  // Unchecked read for callers that have already checked the whole range with Has/HasArray.
  template <class T>
  T At(uint64_t offset) const {
    ZARN_ASSERT(Has(offset, sizeof(T)));
    T out;
    std::memcpy(&out, data_.data() + offset, sizeof(T));
    return out;
  }

  std::span<const uint8_t> Slice(uint64_t offset, uint64_t length) const {
    if (!Has(offset, length)) return {};
    return data_.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
  }

 private:
  std::span<const uint8_t> data_;
};

// Sequential reading with a sticky failure flag: once a read would leave the image, every
// further read returns zeros and ok() stays false, so a parser checks once per record.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> data, uint64_t pos = 0) : reader_(data), pos_(pos) {
    if (pos > reader_.size()) ok_ = false;
  }

  bool ok() const { return ok_; }
  uint64_t pos() const { return pos_; }
  uint64_t remaining() const { return ok_ ? reader_.size() - pos_ : 0; }
  const ByteReader& reader() const { return reader_; }

  template <class T>
  T Get() {
    T out{};
    if (ok_ && reader_.Read(pos_, out)) {
      pos_ += sizeof(T);
    } else {
      ok_ = false;
      out = T{};
    }
    return out;
  }

  bool Skip(uint64_t length) {
    if (ok_ && reader_.Has(pos_, length)) {
      pos_ += length;
    } else {
      ok_ = false;
    }
    return ok_;
  }

  // True when count records of stride bytes follow the cursor.
  bool HasArray(uint64_t count, uint64_t stride) const {
    return ok_ && reader_.HasArray(pos_, count, stride);
  }

  std::span<const uint8_t> Take(uint64_t length) {
    if (!ok_ || !reader_.Has(pos_, length)) {
      ok_ = false;
      return {};
    }
    auto s = reader_.Slice(pos_, length);
    pos_ += length;
    return s;
  }

 private:
  ByteReader reader_;
  uint64_t pos_ = 0;
  bool ok_ = true;
};

// A fixed-length name field: the text up to its first NUL, or the whole field when the file
// left no NUL in it.
inline std::string_view FixedName(std::span<const uint8_t> field) {
  const auto* chars = reinterpret_cast<const char*>(field.data());
  const void* nul = std::memchr(chars, 0, field.size());
  return {chars, nul ? static_cast<size_t>(static_cast<const char*>(nul) - chars) : field.size()};
}

// Copies text into a fixed char array, cutting it so the terminating NUL always fits.
template <size_t N>
void CopyName(char (&dst)[N], std::string_view text) {
  static_assert(N > 0);
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(dst, text.data(), n);
  std::memset(dst + n, 0, N - n);
}

}  // namespace zarn
