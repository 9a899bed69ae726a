/*
 * Builds single-channel signed distance fields from a glyph outline made of straight edges.
 * BoundaryEdges splits each edge wherever other edges cross it. It keeps only the pieces that have
 * inside on one side and outside on the other, judged by WindingNumber at points just beside each
 * piece. SignedDistanceField measures each pixel centre's distance to those kept pieces. It then
 * takes the sign from a per-row scan of the full, untrimmed outline under the same fill rule, so
 * overlapping contours add no interior distances.
 */
#include "distance_field.h"

#include <algorithm>
#include <cmath>

namespace runefold::atlas {
namespace {

bool Inside(int winding, bool evenOdd) { return evenOdd ? (winding & 1) != 0 : winding != 0; }

// Positive when b lies left of the directed line from o through a; e.g. o=(0,0), a=(1,0), b=(0,1)
// gives 1.
double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Parameters along `e` (strictly between its ends) where `other` crosses or touches it.
void Crossings(const Edge& e, const Edge& other, std::vector<double>& out) {
  const double rx = e.b.x - e.a.x, ry = e.b.y - e.a.y;
  const double sx = other.b.x - other.a.x, sy = other.b.y - other.a.y;
  const double denom = rx * sy - ry * sx;
  if (std::abs(denom) < 1e-12) return;  // parallel: a shared stretch is sorted out by the side test
  const double qx = other.a.x - e.a.x, qy = other.a.y - e.a.y;
  // Solves e.a + t·r = other.a + u·s with cross products: t is the meeting point's place along e,
  // u its place along other.
  const double t = (qx * sy - qy * sx) / denom;
  const double u = (qx * ry - qy * rx) / denom;
  constexpr double kEnd = 1e-9;
  // An edge that merely ends on e still cuts it; cuts at e's own ends add nothing, as 0 and 1 are
  // already there.
  if (t > kEnd && t < 1.0 - kEnd && u >= -kEnd && u <= 1.0 + kEnd) out.push_back(t);
}

double SegmentDistanceSquared(Point p, const Edge& e) {
  const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = 0.0;
  // Example: edge (0,0)-(10,0) and p=(4,3) project to t=0.4 and give 9; a zero-length edge keeps
  // t=0 and measures to a.
  if (lengthSquared > 0.0) t = std::clamp(((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / lengthSquared, 0.0, 1.0);
  const double ex = e.a.x + t * dx - p.x, ey = e.a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

}  // namespace

int WindingNumber(const std::vector<Edge>& edges, Point p) {
  int winding = 0;
  for (const Edge& e : edges) {
    // Half-open in y, so a vertex shared by two edges is crossed once; upward edges with p on
    // their left add 1, downward ones with p on their right subtract 1.
    if (e.a.y <= p.y) {
      if (e.b.y > p.y && Cross(e.a, e.b, p) > 0) ++winding;
    } else if (e.b.y <= p.y && Cross(e.a, e.b, p) < 0) {
      --winding;
    }
  }
  return winding;
}

std::vector<Edge> BoundaryEdges(const GlyphShape& shape) {
  const std::vector<Edge>& edges = shape.edges;
  std::vector<Edge> kept;
  kept.reserve(edges.size());
  std::vector<double> cuts;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    cuts.assign({0.0, 1.0});
    const double minX = std::min(e.a.x, e.b.x), maxX = std::max(e.a.x, e.b.x);
    const double minY = std::min(e.a.y, e.b.y), maxY = std::max(e.a.y, e.b.y);
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const Edge& o = edges[k];
      if (k == i || std::max(o.a.x, o.b.x) < minX || std::min(o.a.x, o.b.x) > maxX ||
          std::max(o.a.y, o.b.y) < minY || std::min(o.a.y, o.b.y) > maxY)
        continue;
      Crossings(e, o, cuts);
    }
    std::sort(cuts.begin(), cuts.end());
    const double length = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    if (length == 0.0) continue;
    // A point just to each side of every piece's middle tells whether the piece separates
    // inside from outside.
    const double nx = -(e.b.y - e.a.y) / length * 1e-4, ny = (e.b.x - e.a.x) / length * 1e-4;
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      if (cuts[c + 1] - cuts[c] < 1e-12) continue;
      const double tm = (cuts[c] + cuts[c + 1]) / 2;
      const Point m{e.a.x + tm * (e.b.x - e.a.x), e.a.y + tm * (e.b.y - e.a.y)};
      const bool left = Inside(WindingNumber(edges, {m.x + nx, m.y + ny}), shape.evenOdd);
      const bool right = Inside(WindingNumber(edges, {m.x - nx, m.y - ny}), shape.evenOdd);
      // Both sides alike means the piece runs through filled area, as where contours overlap, or
      // through empty space, so it bounds nothing.
      if (left == right) continue;
      const Point p0{e.a.x + cuts[c] * (e.b.x - e.a.x), e.a.y + cuts[c] * (e.b.y - e.a.y)};
      const Point p1{e.a.x + cuts[c + 1] * (e.b.x - e.a.x), e.a.y + cuts[c + 1] * (e.b.y - e.a.y)};
      kept.push_back({p0, p1});
    }
  }
  return kept;
}

std::vector<std::uint8_t> SignedDistanceField(const GlyphShape& shape, const FieldGrid& grid, double range) {
  const int w = std::max(0, grid.width), h = std::max(0, grid.height);
  std::vector<std::uint8_t> field(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  if (w == 0 || h == 0) return field;
  // A NaN range fails the comparison too and becomes 1.
  if (!(range > 0.0)) range = 1.0;
  const double reach = range / 2.0;  // beyond this the field is clamped anyway

  // Nearest squared distance per pixel: each boundary edge visits only the pixels within reach.
  std::vector<float> nearest(field.size(), static_cast<float>(reach * reach));
  // Starting every pixel at reach² leaves out-of-reach pixels at 0 or 255, so each edge visits
  // only the centres inside its box widened by reach.
  for (const Edge& e : BoundaryEdges(shape)) {
    const double minX = std::min(e.a.x, e.b.x) - reach, maxX = std::max(e.a.x, e.b.x) + reach;
    const double minY = std::min(e.a.y, e.b.y) - reach, maxY = std::max(e.a.y, e.b.y) + reach;
    // Column i's centre is left + i + 0.5, so ceil and floor pick the first and last centres
    // within [minX, maxX]; rows count down from top, so maxY bounds j0.
    const int i0 = std::max(0, static_cast<int>(std::ceil(minX - grid.left - 0.5)));
    const int i1 = std::min(w - 1, static_cast<int>(std::floor(maxX - grid.left - 0.5)));
    const int j0 = std::max(0, static_cast<int>(std::ceil(grid.top - 0.5 - maxY)));
    const int j1 = std::min(h - 1, static_cast<int>(std::floor(grid.top - 0.5 - minY)));
    for (int j = j0; j <= j1; ++j) {
      const double y = grid.top - j - 0.5;
      float* row = &nearest[static_cast<std::size_t>(j) * static_cast<std::size_t>(w)];
      for (int i = i0; i <= i1; ++i) {
        const auto d = static_cast<float>(SegmentDistanceSquared({grid.left + i + 0.5, y}, e));
        row[i] = std::min(row[i], d);
      }
    }
  }

  // Inside or outside, row by row: the winding number changes only where an edge crosses the
  // row's centre line.
  struct Crossing {
    double x;
    int direction;
  };
  std::vector<Crossing> crossings;
  for (int j = 0; j < h; ++j) {
    const double y = grid.top - j - 0.5;
    crossings.clear();
    int total = 0;
    // The original edges decide inside, not the trimmed ones; up and down both need differing y,
    // so the division below never divides by 0.
    for (const Edge& e : shape.edges) {
      const bool up = e.a.y <= y && e.b.y > y;
      const bool down = e.b.y <= y && e.a.y > y;
      if (!up && !down) continue;
      const double x = e.a.x + (y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
      crossings.push_back({x, up ? 1 : -1});
      total += up ? 1 : -1;
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    // The winding number at x counts the crossings to its right.
    int leftOf = 0;
    std::size_t next = 0;
    for (int i = 0; i < w; ++i) {
      const double x = grid.left + i + 0.5;
      while (next < crossings.size() && crossings[next].x <= x) leftOf += crossings[next++].direction;
      const bool inside = Inside(total - leftOf, shape.evenOdd);
      const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i);
      const double d = std::sqrt(static_cast<double>(nearest[at])) * (inside ? 1.0 : -1.0);
      // Example with range 8: 2 px inside gives round(191.25) = 191, the outline itself
      // round(127.5) = 128, and 4 px or more outside gives 0.
      const double value = std::round(255.0 * (0.5 + d / range));
      field[at] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
    }
  }
  return field;
}

}  // namespace runefold::atlas
