#pragma once
// Packs glyph rectangles onto pages with a skyline (bottom-left) packer: rectangles go in
// tallest first, each where its top edge ends lowest, the leftmost such place on ties; a
// rectangle that fits no open page opens the next page.
//
// Spacing keeps that many empty pixels between neighbouring rectangles (none is added along the
// page edges). Fixed pages all have the given size; in power-of-two mode the pages' sides are
// powers of two no larger than the given size, and when everything fits one page that page is
// the smallest such size that holds it (least area, then the squarer, then the wider).
#include <span>
#include <string>
#include <vector>

namespace runefold::atlas {

struct PackSize {
  int width = 0;
  int height = 0;
};

struct PackOptions {
  int pageWidth = 1024;
  int pageHeight = 1024;
  int spacingX = 0;
  int spacingY = 0;
  bool powerOfTwo = false;
};

struct PackPlacement {
  int page = 0;  // empty rectangles stay at page 0, (0, 0)
  int x = 0;
  int y = 0;
};

struct PackResult {
  bool ok = false;
  std::string error;
  int pageWidth = 0;
  int pageHeight = 0;
  int pageCount = 0;
  std::vector<PackPlacement> placements;  // one per input rectangle, in input order
};

PackResult PackRects(std::span<const PackSize> sizes, const PackOptions& options);

// Packs into pages of exactly the given size; false when a rectangle is larger than a page.
bool PackOnPages(std::span<const PackSize> sizes, int pageWidth, int pageHeight, int spacingX, int spacingY,
                 int maxPages, std::vector<PackPlacement>& placements, int& pageCount);

}  // namespace runefold::atlas
