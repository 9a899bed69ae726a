// The solid brushes of a real map's world, read straight from the file's lumps and measured
// exactly: the independent answer that the level tests hold traces and slides against.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "ZarnMathLIB.h"

namespace q3test {

// The brushes of the world itself (model 0) as indices into the file's brush lump; the other
// models' brushes (doors, platforms) move and are in no leaf.
struct BrushRange {
  size_t first = 0, count = 0;
};
BrushRange WorldBrushRange(const std::vector<uint8_t>& file);

// Every solid world brush as the convex solid its sides bound, in the axes GetQ3BSP_INFO loads
// the level in (file (x, y, z) -> (x, z, -y)). The faces are built by clipping each side's plane
// with the others, so distances are exact at edges and corners too, where pushing every side out
// by a radius reaches farther than the radius.
class WorldSolids {
 public:
  explicit WorldSolids(const std::filesystem::path& map);

  size_t size() const { return solids_.size(); }

  // How deep a sphere of radius r at c reaches into the nearest solid: r minus the exact distance
  // from c to the solid (r or more when c is inside one); negative when it is clear of all.
  // `which` receives the solid's index in the brush lump.
  double Overlap(VECTOR c, double r, size_t* which = nullptr) const;

 private:
  struct Point {
    double x, y, z;
  };
  struct Plane {
    Point n;
    double d;
  };
  struct Face {
    size_t plane;
    std::vector<Point> polygon;  // convex, wound anticlockwise about the plane's normal
  };
  struct Solid {
    size_t brush;
    std::vector<Plane> planes;
    std::vector<Face> faces;  // one per side that bounds the solid
    Point lo, hi;
  };
  static double Distance(const Solid& s, Point c);

  std::vector<Solid> solids_;
};

}  // namespace q3test
