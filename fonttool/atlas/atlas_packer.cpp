/*
 * Places rectangles on pages. PackRects settles the page size and hands the rectangles to
 * PackOnPages, which sorts them and feeds them one at a time to one Skyline per page, opening
 * pages in order as earlier ones fill. Each Skyline keeps the top outline of what it holds as a
 * left-to-right run of nodes that always spans its whole width, so a placement only has to look at
 * the nodes under the rectangle. Placements are written through output references into one vector
 * shared by every page and indexed by input position. Each PackOnPages call reassigns that vector,
 * so a failed power-of-two try leaves nothing behind.
 */
#include "atlas_packer.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace runefold::atlas {
namespace {

// One page's top outline: nodes_ holds segments sorted by x, each with the height y already filled
// beneath it, and together the segments tile [0, width_) without gaps.
class Skyline {
 public:
  Skyline(int width, int height) : width_(width), height_(height) { nodes_.push_back({0, 0, width}); }

  // Picks the node where the rectangle's top edge ends lowest, and the strict < keeps the first,
  // leftmost such node on ties. On success x and y get the top-left corner and the outline is
  // raised; on false nothing is written.
  bool Insert(int w, int h, int& x, int& y) {
    std::size_t best = nodes_.size();
    int bestTop = 0;
    int bestY = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const int restY = Rest(i, w, h);
      if (restY < 0) continue;
      if (best == nodes_.size() || restY + h < bestTop) {
        best = i;
        bestTop = restY + h;
        bestY = restY;
      }
    }
    if (best == nodes_.size()) return false;
    x = nodes_[best].x;
    y = bestY;
    Place(best, w, bestTop);
    return true;
  }

 private:
  struct Node {
    int x;
    int y;
    int width;
  };

  // The y at which a w x h rectangle rests with its left edge at node i, or -1 when it does not fit.
  int Rest(std::size_t i, int w, int h) const {
    // Walks the nodes under the rectangle's width from node i, and the resting height is the
    // highest of them; e.g. nodes at y 10, 4, 7 of width 5 each and w = 12 give 10. The walk stops
    // once the width is covered, so nodes beyond it cannot lift the rectangle.
    if (nodes_[i].x + w > width_) return -1;
    int y = 0;
    int remaining = w;
    for (std::size_t k = i; remaining > 0 && k < nodes_.size(); ++k) {
      y = std::max(y, nodes_[k].y);
      if (y + h > height_) return -1;
      remaining -= nodes_[k].width;
    }
    return y;
  }

  void Place(std::size_t at, int w, int top) {
    const int x = nodes_[at].x;
    // The new node goes in front of node `at` and starts at its x; e.g. on {0,0,100} a 30-wide
    // rectangle topping at 20 adds {0,20,30}, and the trim below turns the old node into
    // {30,0,70}.
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), Node{x, top, w});
    // Cut away what the new node covers of the nodes to its right.
    for (std::size_t k = at + 1; k < nodes_.size();) {
      const int coveredTo = nodes_[k - 1].x + nodes_[k - 1].width;
      if (nodes_[k].x >= coveredTo) break;
      const int cut = coveredTo - nodes_[k].x;
      nodes_[k].x += cut;
      nodes_[k].width -= cut;
      // A node with width left ends the overlap. After an erase k stays put, so the next node is
      // compared with the new node again.
      if (nodes_[k].width > 0) break;
      nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Neighbours at the same height are merged, which keeps the node list short for Rest; e.g.
    // {0,20,30} and {30,20,40} become {0,20,70}.
    for (std::size_t k = 0; k + 1 < nodes_.size();) {
      if (nodes_[k].y == nodes_[k + 1].y) {
        nodes_[k].width += nodes_[k + 1].width;
        nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(k + 1));
      } else {
        ++k;
      }
    }
  }

  int width_;
  int height_;
  std::vector<Node> nodes_;
};

// The largest power of two not above v, for v of at least 1; e.g. 1000 gives 512. Comparing with v
// / 2 keeps p * 2 from overflowing.
int FloorPowerOfTwo(int v) {
  int p = 1;
  while (p <= v / 2) p *= 2;
  return p;
}

}  // namespace

// Rectangles with a zero or negative side are left out of the order and keep the default
// placement. Each rectangle goes on the first open page that takes it; one that fits none opens a
// new page unless maxPages are open. On false, placements holds a partial result and pageCount
// stays 0, and with nothing to place the result is still one page.
bool PackOnPages(std::span<const PackSize> sizes, int pageWidth, int pageHeight, int spacingX, int spacingY,
                 int maxPages, std::vector<PackPlacement>& placements, int& pageCount) {
  placements.assign(sizes.size(), PackPlacement{});
  pageCount = 0;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].width > 0 && sizes[i].height > 0) order.push_back(i);
  // Tallest first, then widest; input order on ties keeps the result reproducible.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(sizes[b].height, sizes[b].width) < std::tie(sizes[a].height, sizes[a].width);
  });
  // Each rectangle takes its spacing on its right and bottom; the page grows by the same, so
  // the last column and row need none.
  const int areaWidth = pageWidth + spacingX;
  const int areaHeight = pageHeight + spacingY;
  std::vector<Skyline> pages;
  for (std::size_t i : order) {
    const int w = sizes[i].width + spacingX;
    const int h = sizes[i].height + spacingY;
    // Checked on the unpadded size. This is also what makes the Insert on a fresh page below
    // always succeed.
    if (sizes[i].width > pageWidth || sizes[i].height > pageHeight) return false;
    bool placed = false;
    for (std::size_t p = 0; p < pages.size() && !placed; ++p) {
      if (pages[p].Insert(w, h, placements[i].x, placements[i].y)) {
        placements[i].page = static_cast<int>(p);
        placed = true;
      }
    }
    if (!placed) {
      if (static_cast<int>(pages.size()) >= maxPages) return false;
      pages.emplace_back(areaWidth, areaHeight);
      pages.back().Insert(w, h, placements[i].x, placements[i].y);
      placements[i].page = static_cast<int>(pages.size() - 1);
    }
  }
  pageCount = std::max<int>(1, static_cast<int>(pages.size()));
  return true;
}

// Page sides are raised to at least 1 and spacing to at least 0 before anything else.
PackResult PackRects(std::span<const PackSize> sizes, const PackOptions& options) {
  PackResult result;
  int pageWidth = std::max(1, options.pageWidth);
  int pageHeight = std::max(1, options.pageHeight);
  const int sx = std::max(0, options.spacingX);
  const int sy = std::max(0, options.spacingY);
  if (options.powerOfTwo) {
    pageWidth = FloorPowerOfTwo(pageWidth);
    pageHeight = FloorPowerOfTwo(pageHeight);
    // The padded area of all rectangles. A page whose padded area is smaller cannot hold them, so
    // it is never tried; the bound is only necessary, and a candidate that passes may still fail
    // to pack.
    long long area = 0;
    int widest = 0;
    int tallest = 0;
    for (const PackSize& s : sizes) {
      if (s.width <= 0 || s.height <= 0) continue;
      area += static_cast<long long>(s.width + sx) * (s.height + sy);
      widest = std::max(widest, s.width);
      tallest = std::max(tallest, s.height);
    }
    struct Candidate {
      int w;
      int h;
    };
    std::vector<Candidate> candidates;
    for (int w = 1; w <= pageWidth; w *= 2)
      for (int h = 1; h <= pageHeight; h *= 2)
        if (w >= widest && h >= tallest && static_cast<long long>(w + sx) * (h + sy) >= area) candidates.push_back({w, h});
    // Least area first, then the smaller whole ratio of long to short side, then the wider: of 256
    // x 64 (ratio 4) and 128 x 128 (ratio 1) the square comes first, and of 256 x 128 and 128 x
    // 256 the 256-wide one.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      const long long areaA = static_cast<long long>(a.w) * a.h;
      const long long areaB = static_cast<long long>(b.w) * b.h;
      if (areaA != areaB) return areaA < areaB;
      const int skewA = std::max(a.w, a.h) / std::min(a.w, a.h);
      const int skewB = std::max(b.w, b.h) / std::min(b.w, b.h);
      if (skewA != skewB) return skewA < skewB;
      return a.w > b.w;
    });
    // The full size has the largest area of all candidates, so it sorts last and the break skips
    // only it. Each try here allows a single page.
    for (const Candidate& c : candidates) {
      if (c.w == pageWidth && c.h == pageHeight) break;  // the full size is packed below anyway
      if (PackOnPages(sizes, c.w, c.h, sx, sy, 1, result.placements, result.pageCount)) {
        result.ok = true;
        result.pageWidth = c.w;
        result.pageHeight = c.h;
        return result;
      }
    }
  }
  result.pageWidth = pageWidth;
  result.pageHeight = pageHeight;
  // Fixed pages, or power of two when no smaller single page held everything: the full size with
  // up to 4096 pages.
  result.ok = PackOnPages(sizes, pageWidth, pageHeight, sx, sy, 4096, result.placements, result.pageCount);
  if (!result.ok) {
    result.error = "a glyph is larger than a " + std::to_string(pageWidth) + " x " + std::to_string(pageHeight) +
                   " page (or more than 4096 pages are needed)";
    result.pageCount = 0;
  }
  return result;
}

}  // namespace runefold::atlas
