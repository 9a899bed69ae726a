/*
 * Wraps one FreeType library and one face, both owned by FontFace and released in its destructor.
 * Open builds the object and turns FreeType failures into readable messages. The accessors read
 * the face record in font units, and LoadOutline loads a glyph into the face's single glyph slot.
 * OutlineShape walks such an outline through ShapeBuilder's callbacks to produce a GlyphShape of
 * straight edges in pixels.
 */
#include "font_face.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <filesystem>

namespace runefold::atlas {

std::unique_ptr<FontFace> FontFace::Open(const std::string& path, int index, std::string& error) {
  std::unique_ptr<FontFace> face(new FontFace);
  if (FT_Init_FreeType(&face->library_) != 0) {
    error = "FreeType could not start";
    return nullptr;
  }
  if (const FT_Error failed = FT_New_Face(face->library_, path.c_str(), index, &face->face_)) {
    // Cleared so the destructor does not call FT_Done_Face on it.
    face->face_ = nullptr;
    // A wrong path and a file of another kind need different fixes, so they read differently.
    std::error_code status;
    // The error_code overloads report problems through status instead of throwing, so a path that
    // cannot be checked reads as missing.
    if (!std::filesystem::exists(path, status))
      error = "there is no file \"" + path + "\"";
    else if (std::filesystem::is_directory(path, status))
      error = "\"" + path + "\" is a folder, not a font file";
    else if (failed == FT_Err_Cannot_Open_Resource)
      error = "cannot open \"" + path + "\"";
    else if (failed == FT_Err_Unknown_File_Format)
      error = "\"" + path + "\" is not a font file";
    else if (failed == FT_Err_Invalid_Argument && index > 0)
      error = "\"" + path + "\" has no face " + std::to_string(index);
    else
      error = "\"" + path + "\" is a damaged font file";
    return nullptr;
  }
  // Bitmap-only faces and a zero em size are refused, because metrics are scaled by units_per_EM.
  if (!FT_IS_SCALABLE(face->face_) || face->face_->units_per_EM == 0) {
    error = "\"" + path + "\" holds no scalable font";
    return nullptr;
  }
  return face;
}

FontFace::~FontFace() {
  // The face goes first, since it was created from the library.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

std::string FontFace::Family() const { return face_->family_name ? face_->family_name : ""; }
std::string FontFace::Style() const { return face_->style_name ? face_->style_name : ""; }
bool FontFace::Bold() const { return (face_->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool FontFace::Italic() const { return (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }
int FontFace::UnitsPerEm() const { return face_->units_per_EM; }
int FontFace::Ascender() const { return face_->ascender; }
int FontFace::Descender() const { return face_->descender; }
int FontFace::LineSpacing() const { return face_->height; }

unsigned FontFace::GlyphIndex(char32_t code) const { return FT_Get_Char_Index(face_, code); }

int FontFace::AdvanceUnits(unsigned glyph) const {
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE gives the advance in font units rather than scaled pixels; a failed lookup
  // gives 0.
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return static_cast<int>(advance);
}

std::vector<std::uint8_t> FontFace::Table(const char (&tag)[5]) const {
  const FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
  FT_ULong length = 0;
  // The first call, with no buffer, only asks for the length; a missing table or a failed read
  // gives an empty vector.
  if (FT_Load_Sfnt_Table(face_, t, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<std::uint8_t> bytes(length);
  if (FT_Load_Sfnt_Table(face_, t, 0, bytes.data(), &length) != 0) return {};
  return bytes;
}

bool FontFace::SetPixelSize(int pixels) {
  return pixels > 0 && FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) == 0;
}

FT_Outline* FontFace::LoadOutline(unsigned glyph, bool lightHinting) {
  const FT_Int32 flags = FT_LOAD_NO_BITMAP | (lightHinting ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
  if (FT_Load_Glyph(face_, glyph, flags) != 0) return nullptr;
  if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // Points into the face's glyph slot, which the next load overwrites.
  return &face_->glyph->outline;
}

namespace {

struct ShapeBuilder {
  GlyphShape shape;
  Point current;
  Point start;
  bool open = false;

  // FreeType vectors are 26.6 fixed point, so dividing by 64 gives pixels, e.g. 96 becomes 1.5.
  static Point P(const FT_Vector* v) { return {v->x / 64.0, v->y / 64.0}; }
  void Close() {
    // Adds the closing edge unless the contour already ends where it started.
    if (open && (current.x != start.x || current.y != start.y)) shape.edges.push_back({current, start});
    open = false;
  }
  static ShapeBuilder& Of(void* user) { return *static_cast<ShapeBuilder*>(user); }
  static int MoveTo(const FT_Vector* to, void* user) {
    ShapeBuilder& b = Of(user);
    b.Close();
    b.current = b.start = P(to);
    b.open = true;
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    ShapeBuilder& b = Of(user);
    const Point p = P(to);
    // Skipping repeated points avoids zero-length edges.
    if (p.x != b.current.x || p.y != b.current.y) b.shape.edges.push_back({b.current, p});
    b.current = p;
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    ShapeBuilder& b = Of(user);
    AddQuadratic(b.shape.edges, b.current, P(control), P(to));
    b.current = P(to);
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    ShapeBuilder& b = Of(user);
    AddCubic(b.shape.edges, b.current, P(c1), P(c2), P(to));
    b.current = P(to);
    return 0;
  }
};

}  // namespace

GlyphShape OutlineShape(const FT_Outline& outline) {
  ShapeBuilder builder;
  // Zero-initialised, so shift and delta are 0 and coordinates arrive unscaled.
  FT_Outline_Funcs funcs{};
  funcs.move_to = &ShapeBuilder::MoveTo;
  funcs.line_to = &ShapeBuilder::LineTo;
  funcs.conic_to = &ShapeBuilder::ConicTo;
  funcs.cubic_to = &ShapeBuilder::CubicTo;
  FT_Outline copy = outline;  // decomposing only reads it
  if (FT_Outline_Decompose(&copy, &funcs, &builder) != 0) return {};
  // MoveTo closes only earlier contours, so the last one is closed here.
  builder.Close();
  builder.shape.evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
  return builder.shape;
}

}  // namespace runefold::atlas
