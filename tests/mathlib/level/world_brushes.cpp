/*
 * Reads a level file's lumps into typed records, takes the world's brush range from model 0, and
 * rebuilds each solid world brush as planes in engine axes, clipped face polygons and a bounding
 * box. Overlap then measures a sphere against these solids, using the box and the side planes as
 * cheap tests before the exact face and edge distance in Distance. The constructor is the only
 * writer of solids_.
 */
#include "world_brushes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "level_test_support.h"
#include "support/files.h"

namespace q3test {
namespace {

// A record of the models lump: bounds, then the model's faces and brushes.
struct ModelRecord {
  float minimum[3], maximum[3];
  int32_t firstFace, faceCount;
  int32_t firstBrush, brushCount;
};
// The records are copied byte for byte out of the file, so this layout must be exactly six floats
// and four int32s (24 + 16 = 40 bytes).
static_assert(sizeof(ModelRecord) == 40);

template <class Record>
std::vector<Record> ReadLump(const std::vector<uint8_t>& file, int lump) {
  // A lump that runs past the file, or has a negative offset or length, gives no records.
  const LumpEntry e = ReadLumpEntry(file, lump);
  std::vector<Record> records;
  // Both fields are checked non-negative before the casts, so their sum cannot wrap around from a
  // negative value.
  if (e.offset < 0 || e.length < 0 || static_cast<size_t>(e.offset) + static_cast<size_t>(e.length) > file.size()) {
    return records;
  }
  // Integer division drops a trailing partial record: a 100-byte models lump gives two 40-byte
  // records.
  records.resize(static_cast<size_t>(e.length) / sizeof(Record));
  // The copy is skipped for an empty result, which may have no buffer to copy into.
  if (!records.empty()) std::memcpy(records.data(), file.data() + e.offset, records.size() * sizeof(Record));
  return records;
}

// Bit 1 of a texture's contents marks its brushes as solid; brushes without it are not collected.
constexpr int32_t kSolidContents = 1;
constexpr double kFarAway = 1e6;  // beyond any map's extent: the starting square of each face

}  // namespace

BrushRange WorldBrushRange(const std::vector<uint8_t>& file) {
  const std::vector<ModelRecord> models = ReadLump<ModelRecord>(file, kModelLump);
  // A missing models lump or negative fields give an empty range, so no brushes are collected.
  if (models.empty() || models[0].firstBrush < 0 || models[0].brushCount < 0) return {};
  return {static_cast<size_t>(models[0].firstBrush), static_cast<size_t>(models[0].brushCount)};
}

WorldSolids::WorldSolids(const std::filesystem::path& map) {
  const auto bytes = zarn::test::ReadFileBytes(map);
  // An unreadable file leaves solids_ empty, and size() returns 0.
  if (!bytes) return;
  const auto textures = ReadLump<TextureRecord>(*bytes, kTextureLump);
  const auto planes = ReadLump<Q3BSP_PLANE>(*bytes, kPlaneLump);
  const auto brushes = ReadLump<BrushRecord>(*bytes, kBrushLump);
  const auto sides = ReadLump<SideRecord>(*bytes, kBrushSideLump);
  const BrushRange world = WorldBrushRange(*bytes);
  // The end is clamped to the brushes actually read, so a range running past the brush lump is cut
  // short.
  for (size_t b = world.first; b < std::min(world.first + world.count, brushes.size()); ++b) {
    const BrushRecord& brush = brushes[b];
    // Brushes are skipped when the texture index is bad, the texture is not solid, there are no
    // sides, or the side range leaves the lump.
    if (brush.texture < 0 || static_cast<size_t>(brush.texture) >= textures.size()) continue;
    if (!(textures[static_cast<size_t>(brush.texture)].contents & kSolidContents) || brush.sideCount <= 0) continue;
    if (brush.firstSide < 0 || static_cast<size_t>(brush.firstSide) + static_cast<size_t>(brush.sideCount) > sides.size()) {
      continue;
    }
    // lo starts at +kFarAway and hi at -kFarAway, so the first face vertex sets both bounds.
    Solid solid{b, {}, {}, {kFarAway, kFarAway, kFarAway}, {-kFarAway, -kFarAway, -kFarAway}};
    for (int32_t s = 0; s < brush.sideCount; ++s) {
      const int32_t p = sides[static_cast<size_t>(brush.firstSide + s)].plane;
      // A side with a bad plane index is dropped, and the solid is bounded by the remaining sides.
      if (p < 0 || static_cast<size_t>(p) >= planes.size()) continue;
      const Q3BSP_PLANE& pl = planes[static_cast<size_t>(p)];
      // File (x, y, z) -> (x, z, -y); the distance is unchanged.
      solid.planes.push_back({{pl.normal[0], pl.normal[2], -pl.normal[1]}, pl.distance});
    }
    // Each side's face: a large square on its plane, clipped by every other side.
    for (size_t i = 0; i < solid.planes.size(); ++i) {
      const Point n = solid.planes[i].n;
      // The helper axis is x unless the normal is close to x, so the cross product below never
      // comes from two nearly parallel vectors.
      const Point a = std::abs(n.x) < 0.6 ? Point{1, 0, 0} : Point{0, 1, 0};
      Point u{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
      const double ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      u = {u.x / ul, u.y / ul, u.z / ul};
      // v = n × u, which makes u, v, n right-handed. The corners below, taken in the order
      // (-1,-1), (1,-1), (1,1), (-1,1), are therefore wound anticlockwise about n.
      const Point v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
      const double d = solid.planes[i].d;
      std::vector<Point> poly;
      for (const auto& [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        poly.push_back({n.x * d + kFarAway * (su * u.x + sv * v.x), n.y * d + kFarAway * (su * u.y + sv * v.y),
                        n.z * d + kFarAway * (su * u.z + sv * v.z)});
      }
      // Each other side cuts the polygon to its inner half (side <= 0). The loop stops early once
      // the polygon is empty.
      for (size_t j = 0; j < solid.planes.size() && !poly.empty(); ++j) {
        if (j == i) continue;
        const Plane& cut = solid.planes[j];
        auto side = [&cut](Point p) { return cut.n.x * p.x + cut.n.y * p.y + cut.n.z * p.z - cut.d; };
        std::vector<Point> kept;
        for (size_t k = 0; k < poly.size(); ++k) {
          const Point p = poly[k], q = poly[(k + 1) % poly.size()];
          const double sp = side(p), sq = side(q);
          // A vertex lying on the cutting plane is kept. Because the crossing test below is
          // strict, no extra point is added for it.
          if (sp <= 0) kept.push_back(p);
          if ((sp < 0 && sq > 0) || (sp > 0 && sq < 0)) {
            // With sp = 2 and sq = -6, t = 2 / 8 = 0.25, so the new point lies a quarter of the
            // way from p to q.
            const double t = sp / (sp - sq);
            kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)});
          }
        }
        poly = std::move(kept);
      }
      for (const Point& p : poly) {
        solid.lo = {std::min(solid.lo.x, p.x), std::min(solid.lo.y, p.y), std::min(solid.lo.z, p.z)};
        solid.hi = {std::max(solid.hi.x, p.x), std::max(solid.hi.y, p.y), std::max(solid.hi.z, p.z)};
      }
      // A side that is clipped away entirely adds no face, but its plane stays in planes and still
      // counts in the inside tests.
      if (!poly.empty()) solid.faces.push_back({i, std::move(poly)});
    }
    if (!solid.faces.empty()) solids_.push_back(std::move(solid));
  }
}

// Returns 0 when c is behind every plane. Otherwise it returns the least, over all faces, of the
// perpendicular distance (used only when the foot lies inside the face) and the distance to the
// nearest point on each edge.
double WorldSolids::Distance(const Solid& s, Point c) {
  bool inside = true;
  for (const Plane& p : s.planes) inside = inside && p.n.x * c.x + p.n.y * c.y + p.n.z * c.z - p.d <= 0;
  if (inside) return 0;
  auto sub = [](Point a, Point b) { return Point{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto dot = [](Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  double best = std::numeric_limits<double>::infinity();
  for (const Face& face : s.faces) {
    const std::vector<Point>& poly = face.polygon;
    // The foot of c on the face's plane when it falls inside the polygon (wound anticlockwise
    // about the side's normal)...
    const Point n = s.planes[face.plane].n;
    const double h = dot(c, n) - s.planes[face.plane].d;
    const Point foot{c.x - h * n.x, c.y - h * n.y, c.z - h * n.z};
    bool within = poly.size() >= 3;
    for (size_t k = 0; k < poly.size() && within; ++k) {
      const Point e = sub(poly[(k + 1) % poly.size()], poly[k]);
      const Point w = sub(foot, poly[k]);
      const Point x{e.y * w.z - e.z * w.y, e.z * w.x - e.x * w.z, e.x * w.y - e.y * w.x};
      // For an anticlockwise polygon, the foot is inside only when every edge-to-foot cross
      // product points along n.
      within = dot(x, n) >= 0;
    }
    if (within) best = std::min(best, std::abs(h));
    // ...else the nearest point of its edges.
    for (size_t k = 0; k < poly.size(); ++k) {
      const Point a = poly[k], b = poly[(k + 1) % poly.size()];
      const Point ab = sub(b, a);
      const double len2 = dot(ab, ab);
      // t is clamped to [0, 1] so the nearest point stays on the segment. A zero-length edge uses
      // its start point.
      const double t = len2 > 0 ? std::clamp(dot(sub(c, a), ab) / len2, 0.0, 1.0) : 0.0;
      const Point q{a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z};
      best = std::min(best, std::sqrt(dot(sub(c, q), sub(c, q))));
    }
  }
  return best;
}

double WorldSolids::Overlap(VECTOR centre, double r, size_t* which) const {
  const Point c{centre.x, centre.y, centre.z};
  // With no solids, or none near enough, the result stays -infinity and which is left untouched.
  double deepest = -std::numeric_limits<double>::infinity();
  for (const Solid& s : solids_) {
    if (c.x < s.lo.x - r || c.y < s.lo.y - r || c.z < s.lo.z - r || c.x > s.hi.x + r || c.y > s.hi.y + r ||
        c.z > s.hi.z + r) {
      continue;
    }
    // No point of the solid is nearer than its farthest side plane, so only a centre within r of
    // every side needs the exact distance.
    double farthest = -std::numeric_limits<double>::infinity();
    // farthest is the largest signed distance to any side. It is positive when c is outside and is
    // never more than the true distance.
    for (const Plane& p : s.planes) farthest = std::max(farthest, p.n.x * c.x + p.n.y * c.y + p.n.z * c.z - p.d);
    double overlap = r - farthest;
    // Only 0 < farthest < r needs the exact distance. For example, with r = 10 and farthest = 4, a
    // corner 6 away gives an overlap of 4.
    if (farthest < r && farthest > 0) overlap = r - Distance(s, c);
    // Inside, with r = 10 and the nearest side 3 away (farthest = -3), the overlap is 13.
    if (farthest <= 0) overlap = r - farthest;  // inside: the depth past the nearest side, and the radius
    // The comparison is strict, so on a tie which keeps the first solid found.
    if (overlap > deepest) {
      deepest = overlap;
      if (which) *which = s.brush;
    }
  }
  return deepest;
}

}  // namespace q3test
