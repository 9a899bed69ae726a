// The OpenArena levels (extracted from the Debian packages by tools/extract-openarena.sh):
// every map loads with counts matching its lumps, the visible-face walks agree, and the traces
// through the tree find what testing every solid brush directly finds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "ZarnMathLIB.h"
#include "formats/q3_level.h"
#include "formats/q3_level_load.h"
#include "formats/q3_trace.h"
#include "formats/q3_visibility.h"
#include "level_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Lumps {
  int32_t offset[17];
  int32_t length[17];
};

Lumps ReadLumps(const std::vector<uint8_t>& bytes) {
  Lumps l{};
  for (int i = 0; i < 17; ++i) {
    std::memcpy(&l.offset[i], bytes.data() + 8 + i * 8, 4);
    std::memcpy(&l.length[i], bytes.data() + 12 + i * 8, 4);
  }
  return l;
}

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(zarn::q3::ReadWholeFile(p.string().c_str(), bytes));
  return bytes;
}

// A 90-degree view looking along `forward` (horizontal), planes pointing inwards.
FRUSTUM ViewFrustum(VECTOR eye, float yaw) {
  const VECTOR f{std::cos(yaw), 0, std::sin(yaw)}, r{-std::sin(yaw), 0, std::cos(yaw)}, u{0, 1, 0};
  auto plane = [&eye](VECTOR n, float offset) {
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / len, n.y / len, n.z / len};
    return PLANE{n.x, n.y, n.z, -(n.x * eye.x + n.y * eye.y + n.z * eye.z) + offset};
  };
  FRUSTUM fr;
  fr.planes[0] = plane({f.x - r.x, f.y - r.y, f.z - r.z}, 0);
  fr.planes[1] = plane({f.x + r.x, f.y + r.y, f.z + r.z}, 0);
  fr.planes[2] = plane({f.x + u.x, f.y + u.y, f.z + u.z}, 0);
  fr.planes[3] = plane({f.x - u.x, f.y - u.y, f.z - u.z}, 0);
  fr.planes[4] = plane({-f.x, -f.y, -f.z}, 4000);
  fr.planes[5] = plane(f, -4);
  return fr;
}

class OpenArena : public ::testing::Test {
 protected:
  void SetUp() override {
    maps_ = q3test::OpenArenaMaps();
    if (maps_.empty()) GTEST_SKIP() << "no OpenArena maps in " << q3test::OpenArenaMapsDir();
  }
  void TearDown() override { GetQ3BSP_Free(); }
  std::vector<fs::path> maps_;
};

TEST_F(OpenArena, EveryMapLoadsWithCountsMatchingItsLumps) {
  for (const fs::path& map : maps_) {
    SCOPED_TRACE(map.filename().string());
    const std::vector<uint8_t> bytes = ReadFile(map);
    const Lumps l = ReadLumps(bytes);
    std::vector<Q3BSP_VERTEX> vertices(static_cast<size_t>(l.length[10]) / 44);
    std::vector<Q3BSP_FACE> faces(static_cast<size_t>(l.length[13]) / 104);
    std::vector<Q3BSP_LEAF> leaves(static_cast<size_t>(l.length[4]) / 48);
    std::vector<int32_t> leafFaces(static_cast<size_t>(l.length[5]) / 4);
    std::vector<Q3BSP_NODE> nodes(static_cast<size_t>(l.length[3]) / 36);
    std::vector<Q3BSP_PLANE> planes(static_cast<size_t>(l.length[2]) / 16);
    std::vector<uint8_t> vis(static_cast<size_t>(l.length[16]));
    std::vector<int32_t> patchNumbers(faces.size(), -1);
    std::vector<VECTOR> entities(4096);
    int32_t patchCount = -1, entityCount = -1;
    ASSERT_EQ(GetQ3BSP_INFO(map.string().c_str(), vertices.data(), faces.data(), leaves.data(), leafFaces.data(),
                            nodes.data(), planes.data(), vis.data(), 1, 8, &patchCount, patchNumbers.data(),
                            &entityCount, entities.data()),
              1);
    const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
    EXPECT_EQ(level.vertices.size(), vertices.size());
    EXPECT_EQ(level.faces.size(), faces.size());
    EXPECT_EQ(level.leaves.size(), leaves.size());
    EXPECT_EQ(level.leafFaces.size(), leafFaces.size());
    EXPECT_EQ(level.nodes.size(), nodes.size());
    EXPECT_EQ(level.planes.size(), planes.size());
    EXPECT_EQ(level.textures.size(), static_cast<size_t>(l.length[1]) / 72);
    EXPECT_EQ(level.brushes.size(), static_cast<size_t>(l.length[8]) / 12);
    EXPECT_EQ(level.brushSides.size(), static_cast<size_t>(l.length[9]) / 8);
    EXPECT_EQ(level.leafBrushes.size(), static_cast<size_t>(l.length[6]) / 4);
    if (l.length[16] > 0) {
      int32_t visHeader[2];
      std::memcpy(visHeader, bytes.data() + l.offset[16], 8);
      EXPECT_EQ(level.clusterCount, visHeader[0]);
      EXPECT_EQ(level.visibility.size(), static_cast<size_t>(visHeader[0]) * static_cast<size_t>(visHeader[1]));
      EXPECT_EQ(0, std::memcmp(vis.data(), bytes.data() + l.offset[16] + 8, level.visibility.size()));
    }

    // The first vertex and the first node as the file has them, converted or not.
    float v0[3];
    std::memcpy(v0, bytes.data() + l.offset[10], 12);
    EXPECT_EQ(vertices[0].position[0], v0[0]);
    EXPECT_EQ(vertices[0].position[1], v0[2]);
    EXPECT_EQ(vertices[0].position[2], -v0[1]);
    EXPECT_EQ(0, std::memcmp(nodes.data(), bytes.data() + l.offset[3], 36));

    // Patches: one per face of type 2, numbered in face order.
    int32_t expectedPatches = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      if (faces[i].type == 2) {
        EXPECT_EQ(patchNumbers[i], expectedPatches++);
      }
    }
    EXPECT_EQ(patchCount, expectedPatches);

    // Entity origins: every origin line, lying in or just around the world's box.
    const char* text = reinterpret_cast<const char*>(bytes.data() + l.offset[0]);
    const std::string entityText(text, strnlen(text, static_cast<size_t>(l.length[0])));
    int32_t originLines = 0;
    for (size_t pos = 0, end; pos < entityText.size(); pos = end + 1) {
      end = entityText.find('\n', pos);
      if (end == std::string::npos) end = entityText.size();
      const std::string line = entityText.substr(pos, end - pos);
      const size_t first = line.find_first_not_of(" \t\r");
      if (first != std::string::npos && line.substr(first, line.find_first_of(" \t\r", first) - first).find("origin") != std::string::npos) {
        ++originLines;
      }
    }
    EXPECT_EQ(entityCount, originLines);
    const Q3BSP_NODE& root = nodes[0];
    for (int32_t i = 0; i < entityCount; ++i) {
      const VECTOR& e = entities[static_cast<size_t>(i)];
      EXPECT_TRUE(e.x >= root.minimum[0] - 1024 && e.x <= root.maximum[0] + 1024 && e.y >= root.minimum[2] - 1024 &&
                  e.y <= root.maximum[2] + 1024 && -e.z >= root.minimum[1] - 1024 && -e.z <= root.maximum[1] + 1024)
          << "entity " << i << " at " << e.x << " " << e.y << " " << e.z;
    }

    Q3BSP_INFO info{};
    EXPECT_EQ(GetQ3BSP_SetINFO(map.string().c_str(), &info), 1);
  }
}

// Loads the map and returns places to look from: its entity origins, then the box centres of
// some leaves (for maps whose entity text ends early).
std::vector<VECTOR> CameraPlaces(const fs::path& map) {
  std::vector<VECTOR> positions(4096);
  int32_t count = 0;
  EXPECT_TRUE(GetQ3BSP_INFO(map.string().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                            8, nullptr, nullptr, &count, positions.data()));
  positions.resize(static_cast<size_t>(count));
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  for (size_t i = 0; i < level.leaves.size(); i += 37) {
    const Q3BSP_LEAF& l = level.leaves[i];
    positions.push_back({0.5f * static_cast<float>(l.minimum[0] + l.maximum[0]),
                         0.5f * static_cast<float>(l.minimum[1] + l.maximum[1]),
                         0.5f * static_cast<float>(l.minimum[2] + l.maximum[2])});
  }
  return positions;
}

// Faces that no leaf reachable from node 0 holds.
std::set<int32_t> FacesOnlyInUnreachableLeaves(const zarn::q3::Level& level) {
  std::vector<bool> reached(level.leaves.size());
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    const int32_t n = stack.back();
    stack.pop_back();
    for (int32_t c : level.nodes[static_cast<size_t>(n)].children) {
      if (c >= 0) stack.push_back(c);
      else reached[static_cast<size_t>(-(c + 1))] = true;
    }
  }
  std::set<int32_t> inReached, inOthers;
  for (size_t i = 0; i < level.leaves.size(); ++i) {
    const Q3BSP_LEAF& l = level.leaves[i];
    for (int32_t k = 0; k < l.leafFaceCount; ++k) {
      (reached[i] ? inReached : inOthers).insert(level.leafFaces[static_cast<size_t>(l.firstLeafFace + k)]);
    }
  }
  std::set<int32_t> result;
  for (int32_t f : inOthers) {
    if (!inReached.count(f)) result.insert(f);
  }
  return result;
}

TEST_F(OpenArena, VisibleFacesExistAreReportedOnceAndBothWalksAgree) {
  for (const fs::path& map : maps_) {
    SCOPED_TRACE(map.filename().string());
    const std::vector<VECTOR> cameras = CameraPlaces(map);
    zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
    std::vector<int32_t> list(level.faces.size());
    const std::set<int32_t> onlyUnreachable = FacesOnlyInUnreachableLeaves(level);
    size_t checked = 0;
    for (size_t i = 0; i < cameras.size() && checked < 12; ++i) {
      const VECTOR eye = cameras[i];
      const int32_t leaf = zarn::q3::FindLeaf(level, eye);
      if (leaf < 0 || level.leaves[static_cast<size_t>(leaf)].cluster < 0) continue;  // inside a wall
      ++checked;
      for (const bool culls : {false, true}) {
        const FRUSTUM fr = culls ? ViewFrustum(eye, 0.7f * static_cast<float>(i)) : q3test::AcceptAllFrustum();
        int32_t count = -1;
        GetQ3BSP_Faces2(&eye, &fr, list.data(), &count);
        ASSERT_GE(count, 0);
        std::set<int32_t> listed;
        for (int32_t k = 0; k < count; ++k) {
          const int32_t f = list[static_cast<size_t>(k)];
          ASSERT_TRUE(f >= 0 && static_cast<size_t>(f) < level.faces.size()) << f;
          EXPECT_TRUE(listed.insert(f).second) << "face " << f << " reported twice";
        }
        std::vector<int32_t> ordered;
        zarn::q3::FrontToBackFaces(level, eye, fr, {[](void* c, int32_t f) {
                                                      static_cast<std::vector<int32_t>*>(c)->push_back(f);
                                                    },
                                                    &ordered});
        const std::set<int32_t> walked(ordered.begin(), ordered.end());
        EXPECT_EQ(walked.size(), ordered.size()) << "front-to-back reported a face twice";
        // The list walk also visits leaves that the tree does not reach (some compilers keep
        // such leaves); the tree walk cannot. Faces held only by those are set aside.
        std::set<int32_t> comparable;
        for (int32_t f : listed) {
          if (!onlyUnreachable.count(f)) comparable.insert(f);
        }
        // Nothing culls in the accept-all frustum, so both walks report the same set; with a
        // real view the front-to-back walk tests only the first box on each path and may keep
        // more, never less.
        if (!culls) {
          EXPECT_EQ(walked, comparable);
          // The camera's own leaf is always visible from its cluster.
          const Q3BSP_LEAF& own = level.leaves[static_cast<size_t>(leaf)];
          for (int32_t k = 0; k < own.leafFaceCount; ++k) {
            EXPECT_TRUE(listed.count(level.leafFaces[static_cast<size_t>(own.firstLeafFace + k)]));
          }
        } else {
          EXPECT_TRUE(std::includes(walked.begin(), walked.end(), comparable.begin(), comparable.end()));
          EXPECT_LT(listed.size(), level.faces.size());
        }
      }
    }
    EXPECT_GT(checked, 0u);
  }
}

struct BrushRange {
  size_t first, count;
};

// The brushes of the world itself (model 0 of the models lump, 40-byte records with the first
// brush and brush count at 32 and 36); the other models' brushes (doors, platforms) move and
// are in no leaf.
BrushRange WorldBrushes(const fs::path& map) {
  const std::vector<uint8_t> bytes = ReadFile(map);
  const Lumps l = ReadLumps(bytes);
  int32_t range[2];
  std::memcpy(range, bytes.data() + l.offset[7] + 32, 8);
  return {static_cast<size_t>(range[0]), static_cast<size_t>(range[1])};
}

// Every solid brush of the world clipped directly: the answer the tree walk must reproduce.
struct BruteForce {
  Q3BSP_TRACE trace{};
  size_t stopper = 0;  // the brush that set the fraction
};

BruteForce BruteForceTrace(const zarn::q3::Level& level, BrushRange world, VECTOR a, VECTOR b, float offset) {
  BruteForce r;
  r.trace.fraction = 1;
  r.trace.startsOut = 1;
  for (size_t i = world.first; i < world.first + world.count; ++i) {
    if (!level.brushBlocksTraces[i]) continue;
    const float before = r.trace.fraction;
    zarn::q3::ClipToBrush(level, level.brushes[i], r.trace, a, b, offset);
    if (r.trace.fraction < before) r.stopper = i;
  }
  const float f = r.trace.fraction;
  r.trace.end = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
  return r;
}

// Distance from p to the box of a brush's axis-aligned sides (compiled brushes carry all six).
float DistanceToBrushBox(const zarn::q3::Level& level, size_t brush, VECTOR p) {
  float lo[3] = {-1e30f, -1e30f, -1e30f}, hi[3] = {1e30f, 1e30f, 1e30f};
  const zarn::q3::Brush& b = level.brushes[brush];
  for (int32_t s = 0; s < b.sideCount; ++s) {
    const Q3BSP_PLANE& pl = level.planes[static_cast<size_t>(level.brushSides[static_cast<size_t>(b.firstSide + s)].plane)];
    for (int axis = 0; axis < 3; ++axis) {
      if (pl.normal[axis] == 1) hi[axis] = pl.distance;
      if (pl.normal[axis] == -1) lo[axis] = -pl.distance;
    }
  }
  const float c[3] = {p.x, p.y, p.z};
  float d2 = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float out = std::max({lo[axis] - c[axis], c[axis] - hi[axis], 0.0f});
    d2 += out * out;
  }
  return std::sqrt(d2);
}

class OpenArenaTraces : public OpenArena, public ::testing::WithParamInterface<const char*> {};

// Random rays and spheres from the map's open places (jittered off the grid so that no start
// lies exactly on a brush face, where the leaf and the brush may disagree).
TEST_P(OpenArenaTraces, TreeWalkMatchesEveryBrushTestedDirectly) {
  const fs::path map = q3test::OpenArenaMapsDir() / GetParam();
  if (!fs::exists(map)) GTEST_SKIP() << map << " not extracted";
  const std::vector<VECTOR> starts = CameraPlaces(map);
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  const BrushRange world = WorldBrushes(map);
  ASSERT_LE(world.first + world.count, level.brushes.size());
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> dir(-1, 1), len(0, 768), radius(1, 40), jitter(-0.37f, 0.37f);
  int hits = 0, startsInside = 0, allSolid = 0, corners = 0;
  for (int i = 0; i < 10000; ++i) {
    const VECTOR s = starts[static_cast<size_t>(i) % starts.size()];
    const VECTOR a{s.x + jitter(rng), s.y + jitter(rng), s.z + jitter(rng)};
    const VECTOR d{dir(rng), dir(rng), dir(rng)};
    const float l = len(rng);
    const VECTOR b{a.x + d.x * l, a.y + d.y * l, a.z + d.z * l};
    const float offset = i % 2 ? radius(rng) : 0.0f;
    Q3BSP_TRACE tree{};
    zarn::q3::Trace(level, tree, a, b, offset);
    const BruteForce brute = BruteForceTrace(level, world, a, b, offset);
    if (offset > 0 && tree.fraction != brute.trace.fraction) {
      // Each side pushed out by the radius also reaches past the brush's edges, beyond the
      // leaves the sphere touches. Only there may the tree stop later: the sphere at the
      // brute-force stop must then be clear of the brush's box.
      ++corners;
      EXPECT_GT(tree.fraction, brute.trace.fraction) << i;
      const VECTOR stop = brute.trace.end;
      EXPECT_GT(DistanceToBrushBox(level, brute.stopper, stop), offset) << "sphere trace " << i;
      continue;
    }
    ASSERT_EQ(tree.fraction, brute.trace.fraction) << "trace " << i << " offset " << offset;
    if (brute.trace.fraction < 1) {
      ++hits;
      EXPECT_EQ(tree.normal.x, brute.trace.normal.x) << i;
      EXPECT_EQ(tree.normal.y, brute.trace.normal.y) << i;
      EXPECT_EQ(tree.normal.z, brute.trace.normal.z) << i;
    }
    if (offset == 0) {
      EXPECT_EQ(tree.startsOut, brute.trace.startsOut) << i;
      EXPECT_EQ(tree.allSolid, brute.trace.allSolid) << i;
    } else {
      // The same reach past the edges: what the tree finds, every brush finds too.
      EXPECT_TRUE(tree.startsOut == 1 || brute.trace.startsOut == 0) << i;
      EXPECT_TRUE(tree.allSolid == 0 || brute.trace.allSolid == 1) << i;
    }
    startsInside += tree.startsOut == 0;
    allSolid += tree.allSolid;
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(startsInside, 0);
  EXPECT_GT(allSolid, 0);
  std::printf("%s: %d hits, %d starting inside, %d all solid, %d sphere corner cases\n", GetParam(), hits,
              startsInside, allSolid, corners);
}

INSTANTIATE_TEST_SUITE_P(Maps, OpenArenaTraces, ::testing::Values("oa_dm1.bsp", "ctf_compromise.bsp"));

}  // namespace
