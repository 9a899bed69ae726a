// Fuzzes the Quake III level loader from memory: both loaders, the patch build, the entity text,
// then every query of the loaded level (visible faces, traces, slide, box and point tests).
// The query points are the input's last 48 bytes (four points, engine axes): no lump of a level
// cut by tools/fuzz/cut_q3_level.py covers them, so the fuzzer can move the points without
// breaking the level, and a real level's header stays intact.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "level/q3_entities.h"
#include "level/q3_level.h"
#include "level/q3_level_load.h"
#include "level/q3_patches.h"
#include "support/level_queries.h"

namespace {

void Queries(zarn::q3::Level& level, const uint8_t* data, size_t size) {
  float coords[12] = {0, 50, 0, 200, 50, 0, 0, -8, 0, -75, 25, 75};
  if (size >= sizeof(coords)) std::memcpy(coords, data + size - sizeof(coords), sizeof(coords));
  const VECTOR points[4] = {{coords[0], coords[1], coords[2]},
                            {coords[3], coords[4], coords[5]},
                            {coords[6], coords[7], coords[8]},
                            {coords[9], coords[10], coords[11]}};
  zarn::test::RunEveryLevelQuery(level, points);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zarn::q3::Level level;
  if (zarn::q3::ParseLevel(bytes, zarn::q3::LoadKind::kRender, level)) {
    zarn::q3::ParseEntityOrigins(level.entityText);
    if (zarn::q3::PatchesFit(level)) zarn::q3::BuildPatches(level, nullptr);
    Queries(level, data, size);
  }
  zarn::q3::Level collision;
  const Q3BSP_INFO info{};
  if (zarn::q3::ParseLevel(bytes, zarn::q3::LoadKind::kCollision, collision, &info)) Queries(collision, data, size);
  return 0;
}
