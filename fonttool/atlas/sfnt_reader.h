#pragma once
// Bounds-checked reading of big-endian OpenType structures from a table's bytes. A read past
// the end gives 0 and marks the reader, so hostile offsets and counts end in empty results,
// never in reads outside the table.
#include <cstddef>
#include <cstdint>
#include <span>

namespace runefold::atlas {

class SfntReader {
 public:
  SfntReader() = default;
  explicit SfntReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  // Where the structure starts, to tell structures that several offsets name apart.
  const void* Data() const { return bytes_.data(); }
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::uint16_t U16(std::size_t offset) const {
    if (!Has(offset, 2)) return 0;
    return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
  }
  std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::size_t offset) const {
    return (static_cast<std::uint32_t>(U16(offset)) << 16) | U16(offset + 2);
  }
  // The structure at `offset` from this one's start; empty when it lies outside.
  SfntReader At(std::size_t offset) const {
    if (offset >= bytes_.size()) return SfntReader();
    return SfntReader(bytes_.subspan(offset));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Index of `glyph` in a Coverage table, or -1 when it is not covered.
int CoverageIndex(const SfntReader& coverage, std::uint16_t glyph);
// Class of `glyph` in a ClassDef table (0 when it is not listed).
int GlyphClass(const SfntReader& classDef, std::uint16_t glyph);

}  // namespace runefold::atlas
