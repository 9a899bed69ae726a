// The OpenArena levels, whichever of Debian's OpenArena data packages are installed (unzipped by
// tools/extract-openarena.sh), one test of each kind per map: the map loads with counts matching
// its lumps, both exports report every entity origin that an independent reading of the entity
// text finds, and the visible-face walks agree from open places in the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_visibility.h"
#include "level_test_support.h"

namespace {

namespace fs = std::filesystem;
using q3test::ReadLumpEntry;

class OpenArenaMap : public q3test::OpenArenaMapTest {
 protected:
  void SetUp() override {
    q3test::OpenArenaMapTest::SetUp();
    if (IsSkipped()) return;
    const auto bytes = zarn::test::ReadFileBytes(GetParam());
    ASSERT_TRUE(bytes.has_value()) << GetParam();
    bytes_ = *bytes;
    path_ = GetParam().string();
  }

  // Bytes of a lump as the file holds them.
  const uint8_t* LumpData(int lump) const { return bytes_.data() + ReadLumpEntry(bytes_, lump).offset; }

  std::vector<uint8_t> bytes_;
  std::string path_;
};

TEST_P(OpenArenaMap, LoadsWithCountsMatchingItsLumps) {
  q3test::LevelCopies c(bytes_, path_.c_str());
  ASSERT_EQ(c.Load(path_.c_str(), 1), 1);
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  EXPECT_EQ(level.vertices.size(), c.vertices.size());
  EXPECT_EQ(level.faces.size(), c.faces.size());
  EXPECT_EQ(level.leaves.size(), c.leaves.size());
  EXPECT_EQ(level.leafFaces.size(), c.leafFaces.size());
  EXPECT_EQ(level.nodes.size(), c.nodes.size());
  EXPECT_EQ(level.planes.size(), c.planes.size());
  EXPECT_EQ(level.textures.size(), q3test::LevelCopies::Count<zarn::q3::Texture>(bytes_, q3test::kTextureLump));
  EXPECT_EQ(level.brushes.size(), q3test::LevelCopies::Count<zarn::q3::Brush>(bytes_, q3test::kBrushLump));
  EXPECT_EQ(level.brushSides.size(), q3test::LevelCopies::Count<zarn::q3::BrushSide>(bytes_, q3test::kBrushSideLump));
  EXPECT_EQ(level.leafBrushes.size(), q3test::LevelCopies::Count<int32_t>(bytes_, q3test::kLeafBrushLump));
  if (!c.visibility.empty()) {
    int32_t header[2];  // cluster count, bytes per cluster
    std::memcpy(header, LumpData(q3test::kVisibilityLump), sizeof(header));
    EXPECT_EQ(level.clusterCount, header[0]);
    EXPECT_EQ(level.visibility.size(), static_cast<size_t>(header[0]) * static_cast<size_t>(header[1]));
    EXPECT_EQ(0, std::memcmp(c.visibility.data(), LumpData(q3test::kVisibilityLump) + sizeof(header),
                             level.visibility.size()));
  }

  // The first vertex and the first node as the file has them, converted or not.
  float v0[3];
  std::memcpy(v0, LumpData(q3test::kVertexLump), sizeof(v0));
  EXPECT_EQ(c.vertices[0].position[0], v0[0]);
  EXPECT_EQ(c.vertices[0].position[1], v0[2]);
  EXPECT_EQ(c.vertices[0].position[2], -v0[1]);
  EXPECT_EQ(0, std::memcmp(c.nodes.data(), LumpData(q3test::kNodeLump), sizeof(Q3BSP_NODE)));

  // Patches: one per face of type 2, numbered in face order.
  int32_t expectedPatches = 0;
  for (size_t i = 0; i < c.faces.size(); ++i) {
    if (c.faces[i].type == 2) {
      EXPECT_EQ(c.patchNumbers[i], expectedPatches++);
    }
  }
  EXPECT_EQ(c.patchCount, expectedPatches);

  Q3BSP_INFO info{};
  EXPECT_EQ(GetQ3BSP_SetINFO(path_.c_str(), &info), 1);
}

// The entity text read the way the game reads it, independently of the loader's line reading:
// quoted keys and values in braces, whatever the line breaks. Every key containing "origin"
// gives a position from the first three numbers of its value (integers, fractions dropped).
std::vector<std::array<long, 3>> OriginsOfEntityText(const std::string& text) {
  std::vector<std::string> quoted;
  for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    quoted.push_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  std::vector<std::array<long, 3>> origins;
  for (size_t k = 0; k + 1 < quoted.size(); k += 2) {
    if (quoted[k].find("origin") == std::string::npos) continue;
    std::array<long, 3> xyz{};
    const char* p = quoted[k + 1].c_str();
    for (long& v : xyz) {
      char* end = nullptr;
      v = std::strtol(p, &end, 10);
      p = end;
      while (*p && *p != ' ') ++p;  // past a dropped fraction
    }
    origins.push_back(xyz);
  }
  return origins;
}

// Positions come back in file order from both exports, in their own axes, and the array sized
// from GetQ3BSP_EntitiesPOS's count is filled exactly (guard entries behind it stay untouched).
TEST_P(OpenArenaMap, BothExportsReportEveryOriginOfTheEntityText) {
  const auto entities = ReadLumpEntry(bytes_, q3test::kEntityLump);
  const char* text = reinterpret_cast<const char*>(LumpData(q3test::kEntityLump));
  const auto expected = OriginsOfEntityText(std::string(text, strnlen(text, static_cast<size_t>(entities.length))));
  ASSERT_FALSE(expected.empty()) << "a playable map has spawn points";

  const int32_t counted = GetQ3BSP_EntitiesPOS(path_.c_str(), nullptr, nullptr);
  ASSERT_EQ(static_cast<size_t>(counted), expected.size());
  constexpr size_t kGuard = 4;
  const VECTOR guard{1234.5f, -6789.25f, 42.0f};
  std::vector<VECTOR> level(expected.size() + kGuard, guard), query(expected.size() + kGuard, guard);
  int32_t levelCount = -1, queryCount = -1;
  ASSERT_EQ(GetQ3BSP_INFO(path_.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 8, nullptr,
                          nullptr, &levelCount, level.data()),
            1);
  EXPECT_EQ(GetQ3BSP_EntitiesPOS(path_.c_str(), &queryCount, query.data()), counted);
  EXPECT_EQ(levelCount, counted);
  EXPECT_EQ(queryCount, counted);
  for (size_t i = 0; i < expected.size(); ++i) {
    const float x = static_cast<float>(expected[i][0]), y = static_cast<float>(expected[i][1]),
                z = static_cast<float>(expected[i][2]);
    EXPECT_TRUE(level[i].x == x && level[i].y == z && level[i].z == -y) << "origin " << i;
    EXPECT_TRUE(query[i].x == -x && query[i].y == z && query[i].z == -y) << "origin " << i;
  }
  for (size_t i = expected.size(); i < level.size(); ++i) {
    EXPECT_EQ(std::memcmp(&level[i], &guard, sizeof(VECTOR)), 0) << "written past the count at " << i;
    EXPECT_EQ(std::memcmp(&query[i], &guard, sizeof(VECTOR)), 0) << "written past the count at " << i;
  }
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

TEST_P(OpenArenaMap, VisibleFacesAreReportedOnceAndBothWalksAgree) {
  constexpr size_t kCameras = 12;
  const std::vector<VECTOR> origins = q3test::LoadWithOrigins(GetParam());
  zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  // Every entity origin and every leaf centre in the open, of which a spread across the list.
  const std::vector<VECTOR> open = zarn::test::OpenPlaces(level, zarn::test::CandidatePlaces(level, origins, 1));
  if (open.empty()) {
    GTEST_SKIP() << GetParam().filename() << ": none of its " << origins.size() << " entity origins and "
                 << level.leaves.size() << " leaf centres lies in a leaf with a cluster";
  }
  std::vector<VECTOR> cameras;
  for (size_t k = 0; k < kCameras && k < open.size(); ++k) cameras.push_back(open[k * open.size() / kCameras]);

  std::vector<int32_t> list(level.faces.size());
  const std::set<int32_t> onlyUnreachable = FacesOnlyInUnreachableLeaves(level);
  bool culledSomewhere = false;  // a view from one place or another leaves some face out
  for (size_t i = 0; i < cameras.size(); ++i) {
    const VECTOR eye = cameras[i];
    const int32_t leaf = zarn::q3::FindLeaf(level, eye);
    const float yaw = 0.7f * static_cast<float>(i);
    for (const bool culls : {false, true}) {
      SCOPED_TRACE(std::string(culls ? "view" : "accept-all") + " frustum from camera " + std::to_string(i));
      const FRUSTUM fr = culls ? zarn::test::HorizontalView(eye, {std::cos(yaw), 0, std::sin(yaw)}, 4000)
                               : zarn::test::AcceptAllFrustum();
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
        culledSomewhere = culledSomewhere || listed.size() < level.faces.size();
      }
    }
  }
  EXPECT_TRUE(culledSomewhere);
}

INSTANTIATE_TEST_SUITE_P(Installed, OpenArenaMap, ::testing::ValuesIn(q3test::MapsToTest()), q3test::MapTestName);

}  // namespace
