#pragma once
// Single-channel signed distance fields of glyph outlines.
//
// Each pixel holds 0.5 + d / range as a byte (0..255, rounded, clamped), d being the distance in
// pixels from the pixel's centre to the nearest point of the outline, positive inside the glyph.
// So 127.5 is the outline itself, and the field runs from 0 to 255 over `range` pixels across it
// (range / 2 outside to range / 2 inside). Distances are measured to the filled shape's true
// boundary: where contours overlap (as in many fonts made from variable masters), the parts of
// edges that lie inside the shape are left out. Inside and outside follow the outline's fill
// rule, sampled exactly at pixel centres.
#include "glyph_shape.h"

#include <cstdint>
#include <vector>

namespace runefold::atlas {

// The pixels a field covers: column i spans x in [left + i, left + i + 1], row j (from the top)
// spans y in [top - j - 1, top - j], in the shape's coordinates (y up).
struct FieldGrid {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Row-major bytes, top row first.
std::vector<std::uint8_t> SignedDistanceField(const GlyphShape& shape, const FieldGrid& grid, double range);

// Winding number of the outline around `p` (0 outside).
int WindingNumber(const std::vector<Edge>& edges, Point p);

// The parts of the edges that separate inside from outside.
std::vector<Edge> BoundaryEdges(const GlyphShape& shape);

}  // namespace runefold::atlas
