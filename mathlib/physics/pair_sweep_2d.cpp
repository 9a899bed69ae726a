#include "physics/pair_sweep_2d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zarn::physics {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr SweepBox2D kEverywhere{-kInfinity, -kInfinity, kInfinity, kInfinity};

// Room for the rounding of the search's own test, relative to the sizes it works with: far more
// than the few units in the last place that its handful of float operations can lose.
constexpr float kRoundingRoom = 1e-4f;
// How much larger than its path box a body's fat box is: a share of its size, so the small moves
// of resting contacts stay inside it, and twice its step, so a bounce (the step turned around)
// does too.
constexpr float kFatShare = 0.1875f;
// Boxes more than this many times as wide as the average one (a floor, a wall) are not swept;
// they are paired with every body.
constexpr float kWideFactor = 8.0f;
// A fat box whose width plus height is more than this many times what the body now needs is
// loose.
constexpr float kLooseFactor = 1.5f;
// Every how many resumed steps loose boxes are counted.
constexpr unsigned kLooseCheckEvery = 8;
// How many moved boxes are searched one by one before they go back into the sorted ones.
constexpr size_t kMovedLimit = 32;

bool Overlap(const SweepBox2D& a, const SweepBox2D& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool Inside(const SweepBox2D& inner, const SweepBox2D& outer) {
  return inner.minX >= outer.minX && inner.minY >= outer.minY && inner.maxX <= outer.maxX &&
         inner.maxY <= outer.maxY;
}

bool Finite(const SweepBox2D& b) {
  return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

SweepBox2D Fatten(const SweepBox2D& b, VEC2 step) {
  if (!Finite(b)) return kEverywhere;
  const float grow = kFatShare * std::max(b.maxX - b.minX, b.maxY - b.minY) +
                     2.0f * std::max(std::fabs(step.x), std::fabs(step.y));
  const SweepBox2D fat{b.minX - grow, b.minY - grow, b.maxX + grow, b.maxY + grow};
  return Finite(fat) ? fat : kEverywhere;
}

// A body's half of the pair margin of the search, and room for rounding at coordinates up to size.
float Room(float reach, float size) {
  return reach * kApartMarginScale2D + 0.5f * kApartMarginMin2D + kRoundingRoom * (reach + size + kApartMarginMin2D);
}

}  // namespace

[[gnu::always_inline]] inline SweepBox2D PairSweep2D::BoxAround(const RIGIDBODY2D& body, size_t k, float room) const {
  const VEC2 p = body.position;
  const VEC2 q = p + body.velocity * dt_;
  const SweepBox2D& c = corners_[k];
  return {std::min(p.x, q.x) + c.minX - room, std::min(p.y, q.y) + c.minY - room,
          std::max(p.x, q.x) + c.maxX + room, std::max(p.y, q.y) + c.maxY + room};
}

SweepBox2D PairSweep2D::PathBox(const RIGIDBODY2D& body, size_t k) const {
  const VEC2 p = body.position;
  const VEC2 q = p + body.velocity * dt_;
  const float size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(q.x), std::fabs(q.y)});
  const SweepBox2D box = BoxAround(body, k, Room(reach_[k], size));
  return Finite(box) ? box : kEverywhere;
}

float PairSweep2D::RoomFor(size_t k) const {
  // A body whose box lies anywhere inside its fat box has its origin within the fat box widened
  // by its reach, whatever its turn.
  const SweepBox2D& f = fat_[k];
  const float size = std::max({std::fabs(f.minX), std::fabs(f.maxX), std::fabs(f.minY), std::fabs(f.maxY)});
  return Room(reach_[k], size + reach_[k]);
}

SweepBox2D PairSweep2D::FatBox(const RIGIDBODY2D& body, size_t k) const {
  // Static bodies never move, so their box needs no room to move in (a floor's would be huge).
  const SweepBox2D path = PathBox(body, k);
  return static_[k] ? path : Fatten(path, body.velocity * dt_);
}

void PairSweep2D::Build(std::span<const RIGIDBODY2D> bodies, std::span<const ContactShape2D> shapes, float dt) {
  const size_t n = bodies.size();
  dt_ = dt;
  exhaustive_ = false;
  reach_.resize(n);
  corners_.resize(n);
  room_.resize(n);
  static_.resize(n);
  active_.resize(n);
  wideBody_.assign(n, 0);
  moved_.assign(n, 0);
  edgeless_.assign(n, 0);
  fat_.resize(n);
  sorted_.clear();
  wide_.clear();
  movedList_.clear();
  found_.clear();
  extra_.clear();
  added_.clear();
  edgelessList_.clear();
  resumable_ = false;
  float widthSum = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    static_[k] = IsStatic(bodies[k]);
    reach_[k] = shapes[k].reach;
    corners_[k] = {shapes[k].minX, shapes[k].minY, shapes[k].maxX, shapes[k].maxY};
    active_[k] = shapes[k].corners > 0;  // a body without corners touches nothing
    if (!active_[k]) continue;
    fat_[k] = FatBox(bodies[k], k);
    room_[k] = RoomFor(k);
    sorted_.push_back({fat_[k], int32_t(k)});
    widthSum += std::fmin(fat_[k].maxX - fat_[k].minX, 1e30f);
    // Two bodies without an edge are tested whatever their distance: with no relative speed
    // they have no axis, and the search reports that.
    if (!shapes[k].hasEdge) {
      edgelessList_.push_back(int32_t(k));
      edgeless_[k] = 1;
    }
  }

  // The wide boxes go to their own list; the rest is swept along x.
  const float wide = kWideFactor * widthSum / float(sorted_.empty() ? 1 : sorted_.size());
  std::erase_if(sorted_, [&](const Entry& e) {
    if (!(e.box.maxX - e.box.minX <= wide)) {
      wide_.push_back(e.body);
      wideBody_[size_t(e.body)] = 1;
      return true;
    }
    return false;
  });
  std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.box.minX < b.box.minX; });
  sortedWidth_ = 0.0f;
  for (const Entry& e : sorted_) sortedWidth_ = std::max(sortedWidth_, e.box.maxX - e.box.minX);

  auto pair = [&](int32_t i, int32_t j) {
    if (!(static_[size_t(i)] && static_[size_t(j)])) found_.emplace_back(std::min(i, j), std::max(i, j));
  };
  const Entry* const sorted = sorted_.data();
  const Entry* const sortedEnd = sorted + sorted_.size();
  for (const Entry* a = sorted; a != sortedEnd; ++a) {
    const SweepBox2D box = a->box;
    for (const Entry* b = a + 1; b != sortedEnd && b->box.minX <= box.maxX; ++b) {
      if (box.minY <= b->box.maxY && b->box.minY <= box.maxY && !(static_[size_t(a->body)] && static_[size_t(b->body)]))
        found_.emplace_back(std::min(a->body, b->body), std::max(a->body, b->body));
    }
  }
  for (int32_t w : wide_) {
    for (size_t k = 0; k < n; ++k) {
      // Two wide bodies meet twice here; the rows drop the repeat.
      if (active_[k] && int32_t(k) != w && Overlap(fat_[size_t(w)], fat_[k])) pair(w, int32_t(k));
    }
  }
  for (size_t a = 0; a < edgelessList_.size(); ++a) {
    for (size_t b = a + 1; b < edgelessList_.size(); ++b) pair(edgelessList_[a], edgelessList_[b]);
  }

  // Rows by first index (counting sort), each row ascending and without repeats.
  rowStart_.assign(n + 1, 0);
  for (const auto& [i, j] : found_) ++rowStart_[size_t(i) + 1];
  for (size_t k = 0; k < n; ++k) rowStart_[k + 1] += rowStart_[k];
  partners_.resize(found_.size());
  fill_.assign(rowStart_.begin(), rowStart_.end() - 1);
  for (const auto& [i, j] : found_) partners_[fill_[size_t(i)]++] = j;
  size_t out = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t begin = rowStart_[k], end = rowStart_[k + 1];
    // Rows are short: insertion sort.
    for (size_t m = begin + 1; m < end; ++m) {
      const int32_t v = partners_[m];
      size_t at = m;
      for (; at > begin && partners_[at - 1] > v; --at) partners_[at] = partners_[at - 1];
      partners_[at] = v;
    }
    rowStart_[k] = out;
    for (size_t m = begin; m < end; ++m) {
      if (m == begin || partners_[m] != partners_[m - 1]) partners_[out++] = partners_[m];
    }
  }
  rowStart_[n] = out;
  partners_.resize(out);
  builtPairs_ = out;
}

bool PairSweep2D::Resume(std::span<const RIGIDBODY2D> bodies, std::span<const ContactShape2D> shapes, float dt) {
  const size_t n = bodies.size();
  if (!resumable_ || rowStart_.size() != n + 1) return false;
  resumable_ = false;
  dt_ = dt;
  exhaustive_ = false;
  extra_.clear();
  added_.clear();
  for (size_t k = 0; k < n; ++k) {
    const bool active = shapes[k].corners > 0;
    if (static_[k] != IsStatic(bodies[k]) || active_[k] != active || edgeless_[k] != (active && !shapes[k].hasEdge))
      return false;
    if (reach_[k] != shapes[k].reach) {
      reach_[k] = shapes[k].reach;
      room_[k] = RoomFor(k);
    }
    corners_[k] = {shapes[k].minX, shapes[k].minY, shapes[k].maxX, shapes[k].maxY};
  }
  escaped_.clear();
  size_t loose = 0;
  // Boxes grow loose slowly: looking every few steps is enough.
  const bool looseCheck = ++resumes_ % kLooseCheckEvery == 0;
  for (size_t k = 0; k < n; ++k) {
    if (!active_[k]) continue;
    const SweepBox2D path = PathBox(bodies[k], k);
    if (!Inside(path, fat_[k])) {
      escaped_.push_back(int32_t(k));
    } else if (looseCheck && Finite(fat_[k])) {
      // A box fattened for a fast fall stays around a body that has come to rest, with pairs
      // that can no longer touch: when many are far larger than they now need be, sweep afresh.
      const SweepBox2D need = static_[k] ? path : Fatten(path, bodies[k].velocity * dt);
      loose += (fat_[k].maxX - fat_[k].minX) + (fat_[k].maxY - fat_[k].minY) >
               kLooseFactor * ((need.maxX - need.minX) + (need.maxY - need.minY));
    }
  }
  // Much has moved, or many boxes have grown loose: a new sweep is cheaper.
  if (escaped_.size() > n / 8 + 1 || loose > n / 4 + 1) return false;
  for (int32_t k : escaped_) Refit(bodies, k, 0);  // every pair is still to come
  return !exhaustive_;
}

void PairSweep2D::Settle() {
  resumable_ = false;
  extra_.clear();  // walked to the end: nothing is left to walk
  if (!added_.empty()) {
    std::sort(added_.begin(), added_.end());
    const size_t n = rowStart_.size() - 1;
    merged_.clear();
    size_t e = 0;
    for (size_t i = 0; i < n; ++i) {
      const size_t begin = rowStart_[i], end = rowStart_[i + 1];
      rowStart_[i] = merged_.size();
      size_t k = begin;
      for (;;) {
        const int32_t fromRow = k < end ? partners_[k] : INT32_MAX;
        const int32_t fromAdded = e < added_.size() && (added_[e] >> 32) == i ? int32_t(uint32_t(added_[e])) : INT32_MAX;
        const int32_t j = std::min(fromRow, fromAdded);
        if (j == INT32_MAX) break;
        merged_.push_back(j);
        k += fromRow == j;
        while (e < added_.size() && added_[e] == Key(int32_t(i), j)) ++e;
      }
    }
    rowStart_[n] = merged_.size();
    partners_.swap(merged_);
    added_.clear();
  }
  if (!movedList_.empty()) Resort();
  // Pairs only join between sweeps: when they have grown much, the next step sweeps afresh.
  resumable_ = partners_.size() <= builtPairs_ + builtPairs_ / 8 + 16;
}

void PairSweep2D::PopExtra() {
  std::pop_heap(extra_.begin(), extra_.end(), std::greater<>());
  extra_.pop_back();
}

void PairSweep2D::Consider(int32_t k, int32_t m, uint64_t done) {
  if (m == k || (static_[size_t(k)] && static_[size_t(m)])) return;
  const int32_t i = std::min(k, m), j = std::max(k, m);
  const auto row = partners_.begin() + ptrdiff_t(rowStart_[size_t(i)]);
  const auto rowEnd = partners_.begin() + ptrdiff_t(rowStart_[size_t(i) + 1]);
  if (std::binary_search(row, rowEnd, j)) return;
  added_.push_back(Key(i, j));
  if (Key(i, j) <= done) return;
  extra_.push_back(Key(i, j));
  std::push_heap(extra_.begin(), extra_.end(), std::greater<>());
}

void PairSweep2D::Resort() {
  std::erase_if(sorted_, [&](const Entry& e) { return moved_[size_t(e.body)] != 0; });
  resorted_.clear();
  for (int32_t k : movedList_) {
    moved_[size_t(k)] = 0;
    if (!Finite(fat_[size_t(k)])) {  // a box over the whole plane is paired like a floor
      wide_.push_back(k);
      wideBody_[size_t(k)] = 1;
      continue;
    }
    resorted_.push_back({fat_[size_t(k)], k});
    sortedWidth_ = std::max(sortedWidth_, fat_[size_t(k)].maxX - fat_[size_t(k)].minX);
  }
  movedList_.clear();
  const auto byMinX = [](const Entry& a, const Entry& b) { return a.box.minX < b.box.minX; };
  std::sort(resorted_.begin(), resorted_.end(), byMinX);
  const auto middle = sorted_.insert(sorted_.end(), resorted_.begin(), resorted_.end());
  std::inplace_merge(sorted_.begin(), middle, sorted_.end(), byMinX);
}

void PairSweep2D::Refit(std::span<const RIGIDBODY2D> bodies, int32_t k, uint64_t done) {
  // Most moves stay well inside: a box with the most room the fat box allows settles that.
  if (Inside(BoxAround(bodies[size_t(k)], size_t(k), room_[size_t(k)]), fat_[size_t(k)])) return;
  const SweepBox2D path = PathBox(bodies[size_t(k)], size_t(k));
  if (Inside(path, fat_[size_t(k)])) return;
  const SweepBox2D fat = FatBox(bodies[size_t(k)], size_t(k));
  fat_[size_t(k)] = fat;
  room_[size_t(k)] = RoomFor(size_t(k));
  try {
    if (!wideBody_[size_t(k)] && !moved_[size_t(k)]) {
      // Moved boxes are searched one by one; when there are many, sorted_ takes them back.
      if (movedList_.size() >= kMovedLimit) Resort();
      movedList_.push_back(k);
      moved_[size_t(k)] = 1;
    }
    // The boxes that can reach this one start at most the widest box's width to its left.
    const auto first = std::lower_bound(sorted_.begin(), sorted_.end(), fat.minX - sortedWidth_,
                                        [](const Entry& e, float x) { return e.box.minX < x; });
    for (auto e = first; e != sorted_.end() && e->box.minX <= fat.maxX; ++e) {
      if (!moved_[size_t(e->body)] && Overlap(fat, e->box)) Consider(k, e->body, done);
    }
    for (int32_t m : movedList_) {
      if (Overlap(fat, fat_[size_t(m)])) Consider(k, m, done);
    }
    for (int32_t m : wide_) {
      if (Overlap(fat, fat_[size_t(m)])) Consider(k, m, done);
    }
  } catch (...) {
    exhaustive_ = true;
  }
}

}  // namespace zarn::physics
