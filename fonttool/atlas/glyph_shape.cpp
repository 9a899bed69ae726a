/*
 * Flattens quadratic and cubic Bézier segments into straight edges appended to `out`. The chord
 * count comes from a bound on the curve's second derivative, so each chord stays within kFlatness
 * of the curve. Each segment ends exactly at `to`, so consecutive segments join without gaps.
 */
#include "glyph_shape.h"

#include <algorithm>
#include <cmath>

namespace runefold::atlas {
namespace {

// Edges needed so that chords stay within kFlatness of a curve whose second derivative is at
// most `bend`: the chord error over a parameter step h is at most h^2 * bend / 8.
int Steps(double bend) {
  const double n = std::ceil(std::sqrt(bend / (8.0 * kFlatness)));
  // A non-finite count (from huge coordinates) falls back to one edge, and the count is capped at
  // 256 edges.
  return std::clamp(static_cast<int>(std::isfinite(n) ? n : 1.0), 1, 256);
}

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

void AddQuadratic(std::vector<Edge>& out, Point from, Point control, Point to) {
  // A quadratic's second derivative is the constant 2(from - 2 control + to), so this is its exact
  // size.
  const double bend = 2.0 * Length(from.x - 2 * control.x + to.x, from.y - 2 * control.y + to.y);
  const int n = Steps(bend);
  Point previous = from;
  for (int k = 1; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    const double u = 1.0 - t;
    // The last point is `to` itself, so rounding in the formula cannot open a gap at the joint.
    const Point p = k == n ? to
                           : Point{u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                                   u * u * from.y + 2 * u * t * control.y + t * t * to.y};
    out.push_back({previous, p});
    previous = p;
  }
}

void AddCubic(std::vector<Edge>& out, Point from, Point c1, Point c2, Point to) {
  const double d1 = Length(from.x - 2 * c1.x + c2.x, from.y - 2 * c1.y + c2.y);
  const double d2 = Length(c1.x - 2 * c2.x + to.x, c1.y - 2 * c2.y + to.y);
  // A cubic's second derivative blends 6 times its two second differences, so 6 times the larger
  // of them bounds it.
  const int n = Steps(6.0 * std::max(d1, d2));
  Point previous = from;
  for (int k = 1; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    const double u = 1.0 - t;
    const Point p = k == n ? to
                           : Point{u * u * u * from.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * to.x,
                                   u * u * u * from.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * to.y};
    out.push_back({previous, p});
    previous = p;
  }
}

}  // namespace runefold::atlas
