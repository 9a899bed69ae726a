// Little-endian byte builder for hand-made binary fixtures: values as they lie in memory, fixed
// text fields, and patches of values written earlier (offsets filled in once they are known).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zarn::test {

class Bytes {
 public:
  template <class T>
  Bytes& Put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    data_.insert(data_.end(), p, p + sizeof(T));
    return *this;
  }
  // A fixed-length text field, zero-padded (no terminator when the text fills it).
  Bytes& Field(std::string_view text, size_t length) {
    for (size_t i = 0; i < length; ++i) data_.push_back(i < text.size() ? uint8_t(text[i]) : 0);
    return *this;
  }
  Bytes& Text(std::string_view text) {
    data_.insert(data_.end(), text.begin(), text.end());
    return *this;
  }
  Bytes& Append(std::span<const uint8_t> more) {
    data_.insert(data_.end(), more.begin(), more.end());
    return *this;
  }
  // Overwrites sizeof(T) bytes at `at`, which must already be written.
  template <class T>
  void Patch(size_t at, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(data_.data() + at, &v, sizeof(T));
  }
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }
  std::vector<uint8_t>& data() { return data_; }

 private:
  std::vector<uint8_t> data_;
};

inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace zarn::test
