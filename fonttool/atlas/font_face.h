#pragma once
// One scalable font face opened with FreeType: its design metrics, character map, raw tables
// and glyph outlines at a pixel size. A face is used from one thread at a time.
#include "glyph_shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace runefold::atlas {

class FontFace {
 public:
  // Opens face `index` of a font file; nullptr and a message in `error` when the file cannot be
  // read or holds no scalable (outline) font.
  static std::unique_ptr<FontFace> Open(const std::string& path, int index, std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  std::string Family() const;
  std::string Style() const;
  bool Bold() const;
  bool Italic() const;

  // Design metrics in font units: em size, ascender (up from the baseline), descender (down,
  // negative) and the distance from one baseline to the next.
  int UnitsPerEm() const;
  int Ascender() const;
  int Descender() const;
  int LineSpacing() const;

  unsigned GlyphIndex(char32_t code) const;  // 0 when the font has no glyph for it
  int AdvanceUnits(unsigned glyph) const;    // unhinted horizontal advance in font units
  std::vector<std::uint8_t> Table(const char (&tag)[5]) const;  // empty when absent

  bool SetPixelSize(int pixels);
  // Loads a glyph's outline at the pixel size, unhinted or with light (vertical-only) hinting,
  // which leaves advances as they are. nullptr when the glyph has no outline.
  FT_Outline* LoadOutline(unsigned glyph, bool lightHinting);
  FT_Library Library() const { return library_; }

 private:
  FontFace() = default;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// The outline as edges in pixels (26.6 coordinates divided by 64), y up.
GlyphShape OutlineShape(const FT_Outline& outline);

}  // namespace runefold::atlas
