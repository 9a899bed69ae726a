// Loading hand-made levels: what each loader converts, what the caller receives, entity origins,
// patches and the level's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_level_load.h"
#include "level/q3_patches.h"
#include "level_test_support.h"

namespace {

using q3test::SampleRoom;
using q3test::TempLevelFile;
using q3test::LevelCopies;

// The tessellation level the loads here ask for, so the patches show it was stored.
constexpr int32_t kTessellation = 5;

// The exports load into one shared level context, so each test frees it afterwards and the next
// test starts with nothing loaded.
class LevelLoading : public ::testing::Test {
 protected:
  void TearDown() override { GetQ3BSP_Free(); }
};

TEST_F(LevelLoading, InfoConvertsToEngineAxesAndCopiesInFileOrder) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  LevelCopies c(file);
  // LevelCopies(file) sizes every output array from the built level's own lists, so each array
  // holds exactly the records the load copies out.
  ASSERT_EQ(c.Load(tmp.path(), 1, kTessellation), 1);

  // Vertex positions (x, y, z) -> (x, z, -y), texture v negated, normal kept.
  const Q3BSP_VERTEX& v = c.vertices[1];  // file (128, -256, 0)
  EXPECT_FLOAT_EQ(v.position[0], 128);
  EXPECT_FLOAT_EQ(v.position[1], 0);
  EXPECT_FLOAT_EQ(v.position[2], 256);
  // The patch's 3 x 5 grid starts at vertex 18: index 19 is row 0, column 1 (u 1), and index 22 is
  // row 1, column 1, whose v of 1 comes out as -1.
  const Q3BSP_VERTEX& pv = c.vertices[19];  // second patch vertex: u 1, v 0
  EXPECT_FLOAT_EQ(pv.texture[0], 1);
  EXPECT_FLOAT_EQ(c.vertices[22].texture[1], -1);  // row 1: v = 1 becomes -1
  EXPECT_FLOAT_EQ(v.normal[2], 1);
  EXPECT_EQ(v.colour[0], 255);

  // Planes: normal converted, distance kept. The split (1,0,0) stays; floor top (0,0,1) -> (0,1,0).
  EXPECT_FLOAT_EQ(c.planes[0].normal[0], 1);
  EXPECT_FLOAT_EQ(c.planes[0].distance, 128);
  const Q3BSP_PLANE& zUp = c.planes[5];  // floor brush, axis z, +z side
  EXPECT_FLOAT_EQ(zUp.normal[1], 1);
  EXPECT_FLOAT_EQ(zUp.normal[2], 0);
  const Q3BSP_PLANE& yUp = c.planes[3];  // floor brush, +y side -> (0, 0, -1)
  EXPECT_FLOAT_EQ(yUp.normal[2], -1);

  // Leaves: boxes converted with integer negation, corners kept (min may exceed max).
  EXPECT_EQ(c.leaves[0].minimum[0], -256);
  EXPECT_EQ(c.leaves[0].minimum[1], -16);
  EXPECT_EQ(c.leaves[0].minimum[2], 256);
  EXPECT_EQ(c.leaves[0].maximum[2], -256);
  // Nodes as stored.
  EXPECT_EQ(c.nodes[0].minimum[1], -256);
  EXPECT_EQ(c.nodes[0].maximum[2], 256);
  // Kept exactly as the file stores it; the negative value names a leaf, not a node.
  EXPECT_EQ(c.nodes[0].children[0], -2);

  EXPECT_EQ(c.faces[3].type, 2);
  EXPECT_EQ(c.leafFaces, file.leafFaces);
  EXPECT_EQ(c.visibility, file.visibility);

  // Entities: three origin lines in file order, (x, z, -y), fractions dropped.
  ASSERT_EQ(c.entityCount, 3);
  EXPECT_FLOAT_EQ(c.entities[0].x, 64);
  EXPECT_FLOAT_EQ(c.entities[0].y, 24);
  EXPECT_FLOAT_EQ(c.entities[0].z, 128);
  EXPECT_FLOAT_EQ(c.entities[1].x, 12);
  EXPECT_FLOAT_EQ(c.entities[1].y, 100);
  EXPECT_FLOAT_EQ(c.entities[2].x, -32);
  EXPECT_FLOAT_EQ(c.entities[2].z, -16);

  // One patch face: its number is written, other faces' entries are not.
  EXPECT_EQ(c.patchCount, 1);
  // Every entry starts at -7, so this shows that face 3 alone received a patch number (0) and the
  // other four entries were left untouched.
  EXPECT_EQ(c.patchNumbers, (std::vector<int32_t>{-7, -7, -7, 0, -7}));
}

TEST_F(LevelLoading, PatchesHoldTheirSubPatchControlPoints) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  LevelCopies c(file);
  ASSERT_EQ(c.Load(tmp.path(), 1, kTessellation), 1);
  // TheLevelContext().level is the level the export just loaded, so its patch list can be checked
  // directly.
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  ASSERT_EQ(level.patches.size(), 1u);
  const zarn::q3::Patch& p = level.patches[0];
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 5);
  EXPECT_EQ(p.lightmap, 3);
  ASSERT_EQ(p.subPatchCount, 2);  // ((3-1)/2) * ((5-1)/2)
  ASSERT_EQ(p.subPatches.size(), 2u);
  EXPECT_EQ(level.facePatches[3].type, 2);
  EXPECT_EQ(level.facePatches[3].patch, 0);
  EXPECT_EQ(level.facePatches[0].type, 0);
  // Sub-patch 1 starts at row 2: its point (row r, column c) is patch vertex (2 + r) * 3 + c.
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) {
      const zarn::q3::ControlPoint& cp = p.subPatches[1].points[r * 3 + col];
      const Q3BSP_VERTEX& v = c.vertices[static_cast<size_t>(18 + (2 + r) * 3 + col)];
      EXPECT_FLOAT_EQ(cp.position[0], v.position[0]);
      EXPECT_FLOAT_EQ(cp.position[2], v.position[2]);
      EXPECT_FLOAT_EQ(cp.texture[1], -static_cast<float>(2 + r));
      EXPECT_FLOAT_EQ(cp.lightmap[0], 0.5f * static_cast<float>(col));
    }
  }
  // The tessellation passed to Load is stored in each sub-patch, but no tessellated vertices exist
  // yet after the load.
  EXPECT_EQ(p.subPatches[1].tessellation, kTessellation);
  EXPECT_TRUE(p.subPatches[1].vertices.empty());
}

TEST(LevelPatches, SubPatchCountFollowsTheGridInBothDirections) {
  struct Case {
    int32_t width, height, expected;
  };
  // The patch's 15 vertices are the last of the level: a 4 x 4 grid would run past the vertex array.
  for (const Case& k : {Case{3, 5, 2}, Case{5, 3, 2}, Case{3, 3, 1}, Case{1, 9, 0}, Case{4, 4, 0},
                        Case{-3, 5, 0}, Case{5, -3, 0}}) {
    q3test::BspFile file = SampleRoom();
    file.faces[3].patchSize[0] = k.width;
    file.faces[3].patchSize[1] = k.height;
    zarn::q3::Level level;
    // ParseLevel works on the bytes in memory, with no temporary file, so each case gets its own
    // level without touching the shared context.
    ASSERT_TRUE(zarn::q3::ParseLevel(file.Build(), zarn::q3::LoadKind::kRender, level));
    EXPECT_EQ(zarn::q3::SubPatchCount(level, level.faces[3]), k.expected) << k.width << "x" << k.height;
  }
}

// The second load after a free reports 1 again, not 2, so freeing clears the patch list rather
// than adding to it.
TEST_F(LevelLoading, LoadFreeLoadReportsTheSamePatchCount) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  LevelCopies first(file), second(file);
  ASSERT_EQ(first.Load(tmp.path(), 1, kTessellation), 1);
  EXPECT_EQ(GetQ3BSP_Free(), 1);
  ASSERT_EQ(second.Load(tmp.path(), 1, kTessellation), 1);
  EXPECT_EQ(first.patchCount, 1);
  EXPECT_EQ(second.patchCount, 1);
}

// With makePatches 0 both patch outputs keep their starting values (-1 and -7), and the shared
// level holds no patches.
TEST_F(LevelLoading, WithoutPatchesThePatchOutputsAreNotWritten) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  LevelCopies c(file);
  ASSERT_EQ(c.Load(tmp.path(), 0, kTessellation), 1);
  EXPECT_EQ(c.patchCount, -1);
  EXPECT_EQ(c.patchNumbers[3], -7);
  EXPECT_TRUE(zarn::q3::TheLevelContext().level.patches.empty());
}

// A failed load of a missing path leaves the earlier level in place (same face count). SetINFO and
// EntitiesPOS return 0 for that path.
TEST_F(LevelLoading, MissingFileFailsSilentlyAndKeepsTheLoadedLevel) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  ASSERT_TRUE(q3test::LoadThroughExport(tmp.path()));
  const std::string missing = std::string(tmp.path()) + ".missing";
  EXPECT_FALSE(q3test::LoadThroughExport(missing.c_str()));
  Q3BSP_INFO info{};
  EXPECT_EQ(GetQ3BSP_SetINFO(missing.c_str(), &info), 0);
  int32_t count = 9;
  EXPECT_EQ(GetQ3BSP_EntitiesPOS(missing.c_str(), &count, nullptr), 0);
  EXPECT_EQ(zarn::q3::TheLevelContext().level.faces.size(), file.faces.size());
}

// The engine writes paths with backslashes; every loader accepts either separator, and the
// three level loaders do too.
TEST_F(LevelLoading, BackslashPathsLoadOnEveryLoader) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  std::string backslashed = tmp.path();
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const char* path = backslashed.c_str();
#if !defined(_WIN32)
  // On other platforms every separator must now be a backslash, so a successful load proves the
  // loaders convert them.
  ASSERT_EQ(backslashed.find('/'), std::string::npos);
#endif
  zarn::q3::Level level;
  EXPECT_TRUE(zarn::q3::LoadLevelFile(path, zarn::q3::LoadKind::kRender, level, true));
  EXPECT_TRUE(q3test::LoadThroughExport(path));
  EXPECT_EQ(zarn::q3::TheLevelContext().level.faces.size(), file.faces.size());
  Q3BSP_INFO info{};
  EXPECT_EQ(GetQ3BSP_SetINFO(path, &info), 1);
  int32_t count = 0;
  EXPECT_EQ(GetQ3BSP_EntitiesPOS(path, &count, nullptr), 3);
  EXPECT_EQ(count, 3);
}

// A missing file, a folder, an empty path and a null path each report kNotRead rather than a lump
// or header status.
TEST(LevelLoadStatus, FilesThatCannotBeReadSaySo) {
  TempLevelFile tmp(SampleRoom().Build());
  const std::string folder = std::filesystem::path(tmp.path()).parent_path().string();
  for (const std::string& path : {std::string(tmp.path()) + ".missing", folder, std::string()}) {
    zarn::q3::Level level;
    EXPECT_EQ(zarn::q3::LoadLevelFile(path.c_str(), zarn::q3::LoadKind::kRender, level).status,
              zarn::q3::LevelStatus::kNotRead)
        << path;
  }
  zarn::q3::Level level;
  EXPECT_EQ(zarn::q3::LoadLevelFile(nullptr, zarn::q3::LoadKind::kCollision, level).status,
            zarn::q3::LevelStatus::kNotRead);
}

// Run after a free: EntitiesPOS returns 3 and writes the origins with x negated (file 64 becomes
// -64), while the shared level stays empty, with no faces.
TEST_F(LevelLoading, EntitiesPosUsesItsOwnAxesAndLeavesTheLevelAlone) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  GetQ3BSP_Free();
  int32_t count = 0;
  VECTOR positions[4]{};
  EXPECT_EQ(GetQ3BSP_EntitiesPOS(tmp.path(), &count, positions), 3);
  EXPECT_EQ(count, 3);
  EXPECT_FLOAT_EQ(positions[0].x, -64);
  EXPECT_FLOAT_EQ(positions[0].y, 24);
  EXPECT_FLOAT_EQ(positions[0].z, 128);
  EXPECT_TRUE(zarn::q3::TheLevelContext().level.faces.empty());
}

// SetINFO loads the tree and planes with x mirrored: the split normal (1, 0, 0) reads -1, and the
// node's minimum x of 256 comes from negating the file's x. Vertex storage is allocated but left
// zeroed, and no entity text is kept.
TEST_F(LevelLoading, SetInfoConvertsTreeAndPlanesWithMirroredX) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  Q3BSP_INFO info{};
  ASSERT_EQ(GetQ3BSP_SetINFO(tmp.path(), &info), 1);
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  EXPECT_FLOAT_EQ(level.planes[0].normal[0], -1);
  EXPECT_EQ(level.nodes[0].minimum[0], 256);
  EXPECT_EQ(level.nodes[0].minimum[1], -16);
  EXPECT_EQ(level.nodes[0].minimum[2], 256);
  EXPECT_EQ(level.leaves[1].minimum[0], -128);
  EXPECT_EQ(level.lightmapCount, 2);
  EXPECT_EQ(level.vertices.size(), file.vertices.size());
  EXPECT_FLOAT_EQ(level.vertices[1].position[0], 0);  // allocated, not read
  EXPECT_TRUE(level.entityText.empty());
  EXPECT_EQ(level.clusterCount, 2);

  // Without visibility data the record's two visibility values are kept.
  q3test::BspFile noVis = SampleRoom();
  noVis.hasVisibility = false;
  TempLevelFile tmp2(noVis.Build());
  info.clusterCount = 7;
  info.bytesPerCluster = 3;
  ASSERT_EQ(GetQ3BSP_SetINFO(tmp2.path(), &info), 1);
  EXPECT_EQ(zarn::q3::TheLevelContext().level.clusterCount, 7);
  EXPECT_EQ(zarn::q3::TheLevelContext().level.bytesPerCluster, 3);
  EXPECT_FALSE(zarn::q3::TheLevelContext().level.hasVisibility);
}

// Counts the entries in the current folder before and after a load and an entity read, and checks
// that no TempEntities.txt appears there.
TEST_F(LevelLoading, LoadingWritesNothingIntoTheCurrentFolder) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  const auto before = std::distance(std::filesystem::directory_iterator("."), {});
  ASSERT_TRUE(q3test::LoadThroughExport(tmp.path()));
  int32_t count = 0;
  GetQ3BSP_EntitiesPOS(tmp.path(), &count, nullptr);
  EXPECT_FALSE(std::filesystem::exists("TempEntities.txt"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), before);
}

// After a free every query answers as for an empty level: no faces and a count of 0, a line trace
// with no hit and fraction 1, and no point or sphere collision.
TEST_F(LevelLoading, FreeLeavesQueriesAnsweringAnEmptyLevel) {
  const q3test::BspFile file = SampleRoom();
  TempLevelFile tmp(file.Build());
  ASSERT_TRUE(q3test::LoadThroughExport(tmp.path()));
  EXPECT_EQ(GetQ3BSP_Free(), 1);
  const VECTOR camera{0, 50, 0}, below{0, -50, 0};
  const FRUSTUM all = zarn::test::AcceptAllFrustum();
  int32_t count = -1;
  EXPECT_EQ(GetQ3BSP_Faces2(&camera, &all, nullptr, &count), 0);
  EXPECT_EQ(count, 0);
  Q3BSP_TRACE t{};
  EXPECT_EQ(GetQ3BSP_CollisionLine(&camera, &below, &t), 0);
  EXPECT_EQ(t.fraction, 1.0f);
  EXPECT_EQ(GetQ3BSP_SimpleCollision(&below), 0);
  EXPECT_EQ(GetQ3BSP_Collision(&camera, 100.0f), 0);
}

// Both exports are called with null arguments and return fixed values, 1 and -1.
TEST(LevelStubs, PatchAndOldSlidingExportsDoNothing) {
  EXPECT_EQ(GetQ3BSP_PATCH(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(GetQ3BSP_CollisionSliding(nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace
