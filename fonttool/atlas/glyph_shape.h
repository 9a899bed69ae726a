#pragma once
// A glyph's outline as straight edges, in pixels with y pointing up (the font's own
// orientation), origin at the pen position on the baseline. Curves are split into edges that
// stay within kFlatness of the curve, so distances measured to the edges are that close to the
// true outline.
#include <vector>

namespace runefold::atlas {

inline constexpr double kFlatness = 1.0 / 64.0;

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Edge {
  Point a;
  Point b;
};

struct GlyphShape {
  std::vector<Edge> edges;  // closed contours, each edge directed as its contour runs
  bool evenOdd = false;     // fill rule: non-zero winding unless the outline says even-odd
};

// Adds a quadratic or cubic Bezier curve as edges to `out`, starting at `from`.
void AddQuadratic(std::vector<Edge>& out, Point from, Point control, Point to);
void AddCubic(std::vector<Edge>& out, Point from, Point c1, Point c2, Point to);

}  // namespace runefold::atlas
