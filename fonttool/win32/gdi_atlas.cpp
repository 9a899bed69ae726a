/*
 * Packs chosen characters of one GDI font onto PNG pages with a BMFont text descriptor. Each code
 * is mapped to a glyph and its native outline is read into straight edges. Either 4 x 4
 * supersampled coverage or a signed distance field is drawn into a box around the outline; blank
 * glyphs keep only their advance. The packer then places the padded boxes on pages, the pixels are
 * copied into place, and the pages are written before the descriptor. Codes the font lacks are
 * reported after all files are saved.
 */
#include "gdi_atlas.h"

#include "atlas_packer.h"
#include "char_set.h"
#include "distance_field.h"
#include "font_descriptor.h"
#include "glyph_shape.h"
#include "png_file.h"
#include "win_files.h"
#include "win_text.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace runefold::win {
namespace {

using atlas::Edge;
using atlas::GlyphShape;
using atlas::Point;

const char* const kAtlasHelp =
    "Usage: Runefold atlas --output NAME.fnt [options]\n"
    "Packs characters of a font onto PNG pages (NAME_0.png, ...) with a BMFont text descriptor.\n"
    "  --font <face>       Font face (default Arial).\n"
    "  --size <pixels>     Em size in pixels, 4..256 (default 32).\n"
    "  --chars <list>      Named blocks and ranges, e.g. ascii,latin1,U+20AC (default ascii).\n"
    "  --sdf <range>       Signed distance field over that many pixels (1..64); default coverage.\n"
    "  --padding <n>       Empty pixels around each glyph, 0..64 (default 0).\n"
    "  --spacing <n>       Empty pixels between rectangles, 0..64 (default 1).\n"
    "  --page <pixels>     Page width and height, 64..4096 (default 512).\n";

// A FIXED is a signed 16-bit integer part plus an unsigned fraction in 1/65536 steps: value -1
// with fract 32768 gives -0.5.
double Fixed(FIXED f) { return f.value + f.fract / 65536.0; }
Point ToPoint(const POINTFX& p) { return {Fixed(p.x), Fixed(p.y)}; }

// The glyph's outline in pixels (y up, pen at the origin) from GDI's native outline data:
// straight lines, quadratic B-splines (on-curve points implied halfway between off-curve ones)
// and cubic curves.
bool ReadOutline(HDC dc, wchar_t ch, GlyphShape& shape, GLYPHMETRICS& gm) {
  // Each FIXED pair is {fract, value}, so the diagonal entries are 1.0 and the others 0, and the
  // outline comes back untransformed.
  static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  // The first call, with no buffer, returns the size the outline needs; the second call fills the
  // buffer.
  const DWORD size = GetGlyphOutlineW(dc, ch, GGO_NATIVE | GGO_UNHINTED, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) return false;
  if (size == 0) return true;  // a blank glyph
  std::vector<char> buffer(size);
  if (GetGlyphOutlineW(dc, ch, GGO_NATIVE | GGO_UNHINTED, &gm, size, buffer.data(), &kIdentity) == GDI_ERROR) return false;
  std::size_t at = 0;
  // The buffer is a run of contours. Each starts with a TTPOLYGONHEADER whose cb counts the header
  // and all its curve records. A cb that is too small or runs past the buffer fails the glyph.
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    const auto* header = reinterpret_cast<const TTPOLYGONHEADER*>(buffer.data() + at);
    if (header->cb < sizeof(TTPOLYGONHEADER) || at + header->cb > size) return false;
    const Point start = ToPoint(header->pfxStart);
    Point current = start;
    std::size_t c = at + sizeof(TTPOLYGONHEADER);
    // A TTPOLYCURVE already holds one POINTFX. Its fixed part is therefore the struct less that
    // point, and its full size adds cpfx - 1 further points.
    while (c + sizeof(TTPOLYCURVE) - sizeof(POINTFX) <= at + header->cb) {
      const auto* curve = reinterpret_cast<const TTPOLYCURVE*>(buffer.data() + c);
      const std::size_t bytes = sizeof(TTPOLYCURVE) + (curve->cpfx > 0 ? curve->cpfx - 1 : 0) * sizeof(POINTFX);
      if (curve->cpfx == 0 || c + bytes > at + header->cb) return false;
      if (curve->wType == TT_PRIM_LINE) {
        for (WORD k = 0; k < curve->cpfx; ++k) {
          const Point p = ToPoint(curve->apfx[k]);
          shape.edges.push_back({current, p});
          current = p;
        }
      } else if (curve->wType == TT_PRIM_QSPLINE) {
        // The last point ends the curve and each earlier point is a control point. Between two
        // control points, the end point is their midpoint. With controls P0 and P1 and end P2, the
        // curve runs from P0 to mid(P0, P1), then from P1 to P2.
        for (WORD k = 0; k + 1 < curve->cpfx; ++k) {
          const Point control = ToPoint(curve->apfx[k]);
          Point to = ToPoint(curve->apfx[k + 1]);
          if (k + 2 < curve->cpfx) to = {(control.x + to.x) / 2, (control.y + to.y) / 2};
          atlas::AddQuadratic(shape.edges, current, control, to);
          current = to;
        }
      } else if (curve->wType == TT_PRIM_CSPLINE) {
        // Points come in threes: two control points, then the end point.
        for (WORD k = 0; k + 2 < curve->cpfx; k += 3) {
          const Point to = ToPoint(curve->apfx[k + 2]);
          atlas::AddCubic(shape.edges, current, ToPoint(curve->apfx[k]), ToPoint(curve->apfx[k + 1]), to);
          current = to;
        }
      }
      c += bytes;
    }
    // A contour is closed with a straight edge when its last curve does not end at the start
    // point, so the fill below always sees closed loops.
    if (current.x != start.x || current.y != start.y) shape.edges.push_back({current, start});
    at += header->cb;
  }
  return true;
}

struct Box {
  int left = 0, top = 0, width = 0, height = 0;  // top is y up of the image's top edge
};

// Takes the bounds of the edges' end points, widened to whole pixels. For x 0.3..5.2 and y
// -1.5..7.2 this gives left 0, width 6, top 8 and height 10. With no edges the box is empty, which
// marks a blank glyph.
Box PixelBoxOf(const GlyphShape& shape) {
  if (shape.edges.empty()) return {};
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const Edge& e : shape.edges) {
    for (const Point& p : {e.a, e.b}) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  Box b;
  b.left = static_cast<int>(std::floor(x0));
  b.top = static_cast<int>(std::ceil(y1));
  b.width = static_cast<int>(std::ceil(x1)) - b.left;
  b.height = b.top - static_cast<int>(std::floor(y0));
  return b;
}

// Coverage from 4 x 4 samples a pixel: along each sample row the crossings of the outline are
// sorted and the spans inside (by the fill rule) are counted at the sample columns they hold.
std::vector<std::uint8_t> Coverage(const GlyphShape& shape, const Box& box) {
  constexpr int kSamples = 4;
  std::vector<int> counts(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 0);
  std::vector<std::pair<double, int>> crossings;
  for (int row = 0; row < box.height * kSamples; ++row) {
    // Sample rows sit a quarter pixel apart downward from the top, the first 1/8 pixel below it;
    // row / 4 is the pixel row counted from the top.
    const double y = box.top - (row + 0.5) / kSamples;
    crossings.clear();
    for (const Edge& e : shape.edges) {
      // An edge counts when its ends lie on opposite sides of y, with an end exactly at y taken as
      // below, so horizontal edges are skipped.
      if ((e.a.y <= y) == (e.b.y <= y)) continue;
      const double t = (y - e.a.y) / (e.b.y - e.a.y);
      // +1 for an edge rising with y and -1 for a falling one; summed from the left, these give
      // the winding number.
      crossings.emplace_back(e.a.x + t * (e.b.x - e.a.x), e.b.y > e.a.y ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    // The span from each crossing to the next is inside when the running winding is odd under
    // even-odd filling, or non-zero otherwise.
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      const bool inside = shape.evenOdd ? (winding & 1) != 0 : winding != 0;
      if (!inside) continue;
      // Sample columns whose centres lie in [x0, x1).
      const double x0 = (crossings[k].first - box.left) * kSamples - 0.5;
      const double x1 = (crossings[k + 1].first - box.left) * kSamples - 0.5;
      // Sample s has its centre at left + (s + 0.5) / 4. Rounding x0 up, and x1 up minus one,
      // picks the columns whose centres lie at or after the first crossing and before the second,
      // clamped to the box.
      const int first = std::max(0, static_cast<int>(std::ceil(x0)));
      const int last = std::min(box.width * kSamples - 1, static_cast<int>(std::ceil(x1)) - 1);
      for (int s = first; s <= last; ++s)
        ++counts[static_cast<std::size_t>(row / kSamples) * static_cast<std::size_t>(box.width) + static_cast<std::size_t>(s / kSamples)];
    }
  }
  std::vector<std::uint8_t> out(counts.size());
  // Up to 16 samples per pixel scale to 0..255, rounded: 16 gives 255 and 8 gives 128.
  for (std::size_t i = 0; i < counts.size(); ++i) out[i] = static_cast<std::uint8_t>((counts[i] * 255 + 8) / 16);
  return out;
}

struct Glyph {
  char32_t code = 0;
  Box image;  // with the distance field's margin
  std::vector<std::uint8_t> pixels;
  int advance = 0;
};

// An absent option gives the fallback without the range test. A present one must be 1 to 6 ASCII
// digits, which also keeps stoi from overflowing, and must lie in lo..hi.
std::optional<int> IntOption(const std::map<std::string, std::string>& values, const std::string& name, int fallback,
                             int lo, int hi) {
  const auto it = values.find(name);
  if (it == values.end()) return fallback;
  const std::string& text = it->second;
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int v = std::stoi(text);
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

int RunAtlasMode(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
  std::map<std::string, std::string> values;
  // Index 0 is the program and index 1 is "atlas". A help option anywhere stops parsing, unless an
  // earlier option took it as its value.
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    if (name == "-h" || name == "--help") {
      out += kAtlasHelp;
      return 0;
    }
    if (name.rfind("--", 0) != 0) {
      err += "Unexpected argument: " + name + "\nTry Runefold atlas --help.\n";
      return 2;
    }
    name = name.substr(2);
    // Every atlas option takes a value, either as "--name=value" or as the next argument, which is
    // taken even when it begins with "--".
    std::string value;
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      err += "Missing value after '--" + name + "'.\nTry Runefold atlas --help.\n";
      return 2;
    }
    static const char* const kKnown[] = {"font", "size", "chars", "sdf", "padding", "spacing", "page", "output"};
    if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; })) {
      err += "Unknown option '" + name + "'.\nTry Runefold atlas --help.\n";
      return 2;
    }
    // A repeated option keeps its last value.
    values[name] = value;
  }
  auto bad = [&](const std::string& what) {
    err += "Invalid value for --" + what + ".\nTry Runefold atlas --help.\n";
    return 2;
  };
  const auto size = IntOption(values, "size", 32, 4, 256);
  const auto sdf = IntOption(values, "sdf", 0, 1, 64);
  const auto padding = IntOption(values, "padding", 0, 0, 64);
  const auto spacing = IntOption(values, "spacing", 1, 0, 64);
  const auto page = IntOption(values, "page", 512, 64, 4096);
  if (!size) return bad("size");
  if (!sdf) return bad("sdf");
  if (!padding) return bad("padding");
  if (!spacing) return bad("spacing");
  if (!page) return bad("page");
  // The sdf fallback 0 lies outside 1..64 but passes, since it is not range-tested; whether a
  // field is drawn depends only on whether --sdf was given.
  const bool field = values.count("sdf") != 0;
  if (!values.count("output")) {
    err += "Nothing to do: give --output NAME.fnt.\nTry Runefold atlas --help.\n";
    return 2;
  }
  std::vector<char32_t> codes;
  std::string rangeError;
  if (!atlas::AddRanges(values.count("chars") ? values["chars"] : "ascii", codes, &rangeError)) {
    err += "Invalid value for --chars: " + rangeError + "\nTry Runefold atlas --help.\n";
    return 2;
  }
  atlas::Normalize(codes);

  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  // A negative lfHeight asks GDI for a character height, the em, of that many pixels;
  // OUT_TT_ONLY_PRECIS asks for TrueType fonts.
  lf.lfHeight = -*size;  // the em in pixels
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  const std::wstring face = Wide(values.count("font") ? values["font"] : "Arial");
  // At most 31 characters are copied, and lf was zeroed, so the name stays terminated.
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  wchar_t used[LF_FACESIZE] = {};
  // The face GDI actually chose, which may differ from --font; it names the face in the descriptor
  // and the summary.
  GetTextFaceW(dc, LF_FACESIZE, used);

  // A distance field needs room outside the outline: half the range, rounded up, on each side. For
  // example, --sdf 5 gives a 3-pixel margin.
  const int margin = field ? (*sdf + 1) / 2 : 0;
  std::vector<Glyph> glyphs;
  std::vector<char32_t> missing;
  for (char32_t code : codes) {
    if (code > 0xFFFF) {
      missing.push_back(code);  // GDI's outline calls take one UTF-16 unit
      continue;
    }
    const wchar_t ch = static_cast<wchar_t>(code);
    WORD index = 0;
    // With GGI_MARK_NONEXISTING_GLYPHS, a code the font lacks gets index 0xFFFF.
    if (GetGlyphIndicesW(dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || index == 0xFFFF) {
      missing.push_back(code);
      continue;
    }
    GlyphShape shape;
    GLYPHMETRICS gm{};
    if (!ReadOutline(dc, ch, shape, gm)) {
      missing.push_back(code);
      continue;
    }
    Glyph g;
    g.code = code;
    // gmCellIncX is the pen advance in whole pixels, recorded even for blank glyphs.
    g.advance = gm.gmCellIncX;
    const Box box = PixelBoxOf(shape);
    // Blank glyphs such as the space keep an empty image and no pixels, but stay in the list for
    // their advance.
    if (box.width > 0 && box.height > 0) {
      // The box's top is measured with y up, so the margin raises it, and width and height each
      // grow by twice the margin.
      g.image = {box.left - margin, box.top + margin, box.width + 2 * margin, box.height + 2 * margin};
      if (field) {
        const atlas::FieldGrid grid{g.image.left, g.image.top, g.image.width, g.image.height};
        g.pixels = atlas::SignedDistanceField(shape, grid, *sdf);
      } else {
        g.pixels = Coverage(shape, g.image);
      }
    }
    glyphs.push_back(std::move(g));
  }
  // The old font is selected back before the new one is deleted, and the DC is released before
  // packing.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteDC(dc);

  std::vector<atlas::PackSize> sizes;
  // Padding is added on every side of each image. Blank glyphs ask for a 0 x 0 rectangle, kept so
  // that sizes, glyphs and placements share one index.
  for (const Glyph& g : glyphs)
    sizes.push_back(g.image.width > 0 ? atlas::PackSize{g.image.width + 2 * *padding, g.image.height + 2 * *padding}
                                      : atlas::PackSize{0, 0});
  atlas::PackOptions options;
  options.pageWidth = *page;
  options.pageHeight = *page;
  options.spacingX = *spacing;
  options.spacingY = *spacing;
  const atlas::PackResult packed = atlas::PackRects(sizes, options);
  if (!packed.ok) {
    err += "The glyphs do not fit the pages: " + packed.error + "\n";
    return 1;
  }

  const std::string output = values["output"];
  std::string stem = output;
  // Only an exact lower-case ".fnt" ending is cut: "out/Big.fnt" gives folder "out/" and base
  // "Big", and the pages "Big_0.png", ... are written into out/.
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".fnt") == 0) stem.resize(stem.size() - 4);
  const std::size_t slash = stem.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);

  std::vector<std::vector<std::uint8_t>> pages(static_cast<std::size_t>(packed.pageCount),
                                               std::vector<std::uint8_t>(static_cast<std::size_t>(packed.pageWidth) *
                                                                         static_cast<std::size_t>(packed.pageHeight)));
  atlas::FontDescriptor d;
  d.face = Utf8(used);
  d.size = *size;
  // The descriptor's padding adds the distance-field margin to the user padding, since both
  // surround the outline.
  d.padding = {*padding + margin, *padding + margin, *padding + margin, *padding + margin};
  d.spacing = {*spacing, *spacing};
  // lineHeight is the cell height plus the external leading; base is the ascent, the distance from
  // the line's top to the baseline.
  d.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  d.base = tm.tmAscent;
  d.scaleW = packed.pageWidth;
  d.scaleH = packed.pageHeight;
  if (field) d.distanceRange = *sdf;
  for (int p = 0; p < packed.pageCount; ++p) d.pages.push_back(base + "_" + std::to_string(p) + ".png");
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const atlas::PackPlacement& at = packed.placements[i];
    atlas::DescriptorChar c;
    c.id = g.code;
    c.page = at.page;
    c.xadvance = g.advance;
    if (g.image.width > 0) {
      c.x = at.x;
      c.y = at.y;
      c.width = sizes[i].width;
      c.height = sizes[i].height;
      // Offsets run from the pen and the line's top to the padded rectangle. With ascent 29, image
      // top 22 and padding 1, yoffset is 29 - 22 - 1 = 6.
      c.xoffset = g.image.left - *padding;
      c.yoffset = d.base - g.image.top - *padding;
      auto& pixels = pages[static_cast<std::size_t>(at.page)];
      // Pixels land inside the padding, so the padding and the spacing stay zero, as the pages
      // were created.
      for (int y = 0; y < g.image.height; ++y)
        for (int x = 0; x < g.image.width; ++x)
          pixels[static_cast<std::size_t>(at.y + *padding + y) * static_cast<std::size_t>(packed.pageWidth) +
                 static_cast<std::size_t>(at.x + *padding + x)] =
              g.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.image.width) + static_cast<std::size_t>(x)];
    }
    d.chars.push_back(c);
  }
  // Pages are written first and the descriptor last. The first failed write returns 1 and leaves
  // any earlier files in place.
  for (int p = 0; p < packed.pageCount; ++p) {
    const std::string png = RgbaPng(packed.pageWidth, packed.pageHeight, pages[static_cast<std::size_t>(p)]);
    if (const auto error = WriteWholeFile(Wide(folder + d.pages[static_cast<std::size_t>(p)]), png)) {
      err += "The page was not saved.\n" + *error + "\n";
      return 1;
    }
  }
  if (const auto error = WriteWholeFile(Wide(output), atlas::DescriptorText(d))) {
    err += "The descriptor was not saved.\n" + *error + "\n";
    return 1;
  }
  // Missing codes are reported only once all files are saved and do not change the 0 result; the
  // character count includes blank glyphs.
  for (char32_t code : missing) err += "Missing from the font: " + atlas::CharacterName(code) + "\n";
  out += std::to_string(glyphs.size()) + " characters of " + Utf8(used) + " at " + std::to_string(*size) + " pixels on " +
         std::to_string(packed.pageCount) + " page(s)\n";
  return 0;
}

}  // namespace runefold::win
