// The broad phase of the 2D world step: the pairs of bodies whose paths over the step may come
// close enough for the contact search to find anything, walked in the step's own order (i
// ascending, then j ascending), so the step gives exactly what testing every pair gives.
//
// Each body gets a box around its path over the step (from its position to its position plus
// velocity x dt), widened by the radius of its corners plus the margin with which the contact
// search calls two bounding circles clearly apart, plus room for rounding. Bodies whose boxes do
// not meet are clearly apart for the search too, which then finds no contact. Candidate pairs
// come from a sort-and-sweep over somewhat larger ("fat") boxes. A contact changes the two
// bodies' positions and velocities; a body whose new path leaves its fat box gets a new one, and
// the later pairs it may now reach join the walk. Boxes that are not finite cover the plane.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "physics/contact_2d.h"

namespace zarn::physics {

struct SweepBox2D {
  float minX, minY, maxX, maxY;
};

class PairSweep2D {
 public:
  // Boxes and candidate pairs for the bodies as they stand, with the shapes of ShapeOf. May
  // throw std::bad_alloc (nothing has been walked then).
  void Build(std::span<const RIGIDBODY2D> bodies, std::span<const ContactShape2D> shapes, float dt);

  // Takes up the last step's pairs and fat boxes again when they still cover the bodies as they
  // stand: as many bodies, the same ones static, with corners and without edges, and only a few
  // whose path left its fat box (those get a new one and their pairs here). A settled world then
  // needs no new sweep. False when Build is needed. May throw std::bad_alloc.
  bool Resume(std::span<const RIGIDBODY2D> bodies, std::span<const ContactShape2D> shapes, float dt);

  // After a Walk: the pairs added on the way join the rows, for the next step's Resume. May
  // throw std::bad_alloc.
  void Settle();

  // Calls touch(i, j) for every candidate pair in order; touch returns true when it changed the
  // two bodies (a contact), whose boxes are then brought up to date.
  template <class Touch>
  void Walk(std::span<const RIGIDBODY2D> bodies, Touch touch) {
    const auto n = static_cast<int32_t>(rowStart_.size()) - 1;
    for (int32_t i = 0; i < n; ++i) {
      size_t k = rowStart_[size_t(i)];
      const size_t rowEnd = rowStart_[size_t(i) + 1];
      for (;;) {
        // The next partner of i from the sweep's rows or from the pairs added on the way (a
        // pair may be in both, or in the added ones twice: it is walked once).
        const int32_t fromSweep = k < rowEnd ? partners_[k] : INT32_MAX;
        const int32_t fromExtra =
            !extra_.empty() && int32_t(extra_.front() >> 32) == i ? int32_t(uint32_t(extra_.front())) : INT32_MAX;
        const int32_t j = fromSweep < fromExtra ? fromSweep : fromExtra;
        if (j == INT32_MAX) break;
        k += fromSweep == j;
        while (!extra_.empty() && extra_.front() == Key(i, j)) PopExtra();
        if (!touch(i, j)) continue;
        const uint64_t done = Key(i, j);
        Refit(bodies, i, done);
        Refit(bodies, j, done);
        if (exhaustive_) {
          // No memory for more pairs: every later pair is tested from here on.
          resumable_ = false;
          for (int32_t b = j + 1; b < n; ++b) touch(i, b);
          for (int32_t a = i + 1; a < n; ++a)
            for (int32_t b = a + 1; b < n; ++b) touch(a, b);
          return;
        }
      }
    }
  }

 private:
  struct Entry {
    SweepBox2D box;
    int32_t body;
  };

  static uint64_t Key(int32_t i, int32_t j) { return (uint64_t(uint32_t(i)) << 32) | uint32_t(j); }
  // The box of body k's corners along its path, widened by room.
  SweepBox2D BoxAround(const RIGIDBODY2D& body, size_t k, float room) const;
  // The box around the path of body k as it stands now (BoxAround with the room it needs).
  SweepBox2D PathBox(const RIGIDBODY2D& body, size_t k) const;
  // The largest room (PathBox's widening) that body k's path box can need while it stays in its
  // fat box.
  float RoomFor(size_t k) const;
  // The fat box of body k as it stands now: its path box with room to move in.
  SweepBox2D FatBox(const RIGIDBODY2D& body, size_t k) const;
  // Body k has moved: when its path leaves its fat box, a new fat box, and the pairs after
  // `done` that it may now reach.
  void Refit(std::span<const RIGIDBODY2D> bodies, int32_t k, uint64_t done);
  // Adds pair (k, m) when the rows do not list it: to the walk when it comes after `done`, and
  // to the rows at Settle in any case (a later step needs it even when this one is past it).
  void Consider(int32_t k, int32_t m, uint64_t done);
  // Puts the moved bodies' boxes back in sorted_ in order.
  void Resort();
  void PopExtra();

  float dt_ = 0.0f;
  bool exhaustive_ = false;
  bool resumable_ = false;         // the rows and fat boxes hold for the bodies after Settle
  size_t builtPairs_ = 0;          // the rows' size at the last Build
  unsigned resumes_ = 0;           // steps resumed, for the occasional loose-box count
  std::vector<float> reach_;       // per body, its corners' radius
  std::vector<SweepBox2D> corners_; // per body, the box of its corners about its origin
  std::vector<float> room_;        // per body, RoomFor: the most room its path box can need
  std::vector<uint8_t> static_;    // per body
  std::vector<uint8_t> active_;    // per body: has corners, so it can touch something
  std::vector<uint8_t> wideBody_;  // per body: kept in wide_ rather than sorted_
  std::vector<uint8_t> edgeless_;  // per body: has corners but no edge
  std::vector<uint8_t> moved_;     // per body: its fat box is in moved_list_, not in sorted_
  std::vector<SweepBox2D> fat_;    // per body
  std::vector<Entry> sorted_;      // the fat boxes by minX (the wide ones apart)
  float sortedWidth_ = 0.0f;       // the widest box in sorted_
  std::vector<int32_t> wide_;      // bodies much wider than the rest (a floor), never in sorted_
  std::vector<int32_t> movedList_; // bodies whose fat box changed since sorted_ was ordered
  std::vector<size_t> rowStart_;   // per body, where its partners start in partners_
  std::vector<int32_t> partners_;  // per row, ascending
  std::vector<uint64_t> extra_;    // pairs added on the way still to walk: a heap, the first on top
  std::vector<uint64_t> added_;    // every pair added since the rows were last settled
  std::vector<Entry> resorted_;    // Resort scratch
  // Build scratch.
  std::vector<std::pair<int32_t, int32_t>> found_;
  std::vector<int32_t> edgelessList_;
  std::vector<size_t> fill_;
  std::vector<int32_t> escaped_;
  std::vector<int32_t> merged_;
};

}  // namespace zarn::physics
