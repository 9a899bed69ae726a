// Looking into a loaded Quake III level, for the level tests and the level benchmarks alike:
// frustums as an engine builds them for a camera, and places to put the camera.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"

namespace zarn::test {

// Six planes that accept every point: nothing is culled.
FRUSTUM AcceptAllFrustum();

// A 90-degree view from `eye` along the horizontal part of `forward` (a direction without one
// looks along +x), planes pointing inwards, the near plane 4 units and the far plane `range`
// units ahead.
FRUSTUM HorizontalView(VECTOR eye, VECTOR forward, float range);

// Places in a loaded level: the given points (its entity origins, say), then the box centre of
// every `leafStride`-th leaf.
std::vector<VECTOR> CandidatePlaces(const zarn::q3::Level& level, std::span<const VECTOR> points,
                                    size_t leafStride);

// Those of `places` whose leaf has a cluster: open air, not the inside of a wall or the void.
std::vector<VECTOR> OpenPlaces(const zarn::q3::Level& level, std::span<const VECTOR> places);

}  // namespace zarn::test
