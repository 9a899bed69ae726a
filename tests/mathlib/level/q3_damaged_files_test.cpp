// Damaged and hostile level files: the load either fails for the reason the damage gives (and
// keeps the previous level) or the queries skip the bad references. Either way nothing is read
// outside the file or the arrays (the asan preset runs these too).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_level_load.h"
#include "level/q3_patches.h"
#include "level/q3_point_tests.h"
#include "level/q3_trace.h"
#include "level_test_support.h"
#include "support/level_queries.h"

namespace {

using q3test::BspFile;
using zarn::q3::LevelLoad;
using zarn::q3::LevelStatus;
using Bytes = std::vector<uint8_t>;
using enum zarn::q3::Lump;

void SetLump(Bytes& b, int lump, int32_t offset, int32_t length) { q3test::WriteLumpEntry(b, lump, {offset, length}); }
int32_t LumpOffset(const Bytes& b, int lump) { return q3test::ReadLumpEntry(b, lump).offset; }
int32_t LumpLength(const Bytes& b, int lump) { return q3test::ReadLumpEntry(b, lump).length; }

// Cameras and segment ends all over the room, and one far outside it.
constexpr VECTOR kQueryPoints[] = {{0, 50, 0}, {200, 50, 0}, {0, -8, 0}, {-75, 25, 75}, {1e9f, -1e9f, 0}};

struct DamageCase {
  const char* name;
  std::function<void(BspFile&)> editLevel;  // may be empty
  std::function<void(Bytes&)> editBytes;    // may be empty
  LevelLoad expected;                       // what the render load with patches reports
};

constexpr LevelLoad kLoads{};
LevelLoad Outside(int lumpNumber) { return {LevelStatus::kLumpOutsideFile, lumpNumber}; }
constexpr LevelLoad kVisibilityDamaged{LevelStatus::kVisibilityDamaged, kVisibility};
constexpr LevelLoad kTreeUnsound{LevelStatus::kTreeUnsound, kNodes};

class DamagedLevel : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLevel, LoadsOrFailsAndNeverReadsOutOfBounds) {
  const DamageCase& c = GetParam();
  BspFile file = q3test::SampleRoom();
  if (c.editLevel) c.editLevel(file);
  Bytes bytes = file.Build();
  if (c.editBytes) c.editBytes(bytes);

  const bool loads = c.expected.status == LevelStatus::kOk;
  q3test::TempLevelFile damaged(bytes);
  zarn::q3::Level level;
  const LevelLoad result = zarn::q3::LoadLevelFile(damaged.path(), zarn::q3::LoadKind::kRender, level, true);
  EXPECT_EQ(result.status, c.expected.status);
  EXPECT_EQ(result.lump, c.expected.lump);
  if (result) {
    EXPECT_EQ(zarn::q3::BuildPatches(level, nullptr), zarn::q3::PatchResult::kOk);
    zarn::test::RunEveryLevelQuery(level, kQueryPoints);
  }
  // The collision load reads the same lumps but builds no patches.
  zarn::q3::Level collision;
  const LevelLoad collisionResult = zarn::q3::ParseLevel(bytes, zarn::q3::LoadKind::kCollision, collision);
  EXPECT_EQ(collisionResult, c.expected.status == LevelStatus::kPatchesTooLarge ? kLoads : c.expected);
  if (collisionResult) zarn::test::RunEveryLevelQuery(collision, kQueryPoints);

  // Through the exports: a failed load keeps the level that was there.
  q3test::TempLevelFile good(q3test::SampleRoom().Build());
  ASSERT_TRUE(q3test::LoadThroughExport(good.path()));
  EXPECT_EQ(q3test::LoadThroughExport(damaged.path()), loads);
  if (!loads) {
    const VECTOR above{0, 100, 0}, below{0, -100, 0};
    Q3BSP_TRACE t{};
    EXPECT_EQ(GetQ3BSP_CollisionLine(&above, &below, &t), 1) << "the room should still be loaded";
  }
  GetQ3BSP_Free();
}

const DamageCase kCases[] = {
    {"TruncatedHeader", {}, [](Bytes& b) { b.resize(100); }, {LevelStatus::kHeaderTruncated}},
    {"EmptyFile", {}, [](Bytes& b) { b.clear(); }, {LevelStatus::kHeaderTruncated}},
    {"LumpOffsetPastTheEnd", {}, [](Bytes& b) { SetLump(b, kFaces, static_cast<int32_t>(b.size()), 104); },
     Outside(kFaces)},
    {"LumpRunsPastTheEnd", {}, [](Bytes& b) { SetLump(b, kVertices, LumpOffset(b, kVertices), 1 << 30); },
     Outside(kVertices)},
    {"NegativeOffset", {}, [](Bytes& b) { SetLump(b, kPlanes, -16, 16); }, Outside(kPlanes)},
    {"NegativeLength", {}, [](Bytes& b) { SetLump(b, kLeaves, LumpOffset(b, kLeaves), -48); },
     Outside(kLeaves)},
    {"OffsetPlusLengthOverflows", {}, [](Bytes& b) { SetLump(b, kNodes, 0x7FFFFFF0, 0x7FFFFFF0); },
     Outside(kNodes)},
    // The lightmaps take most of the room, so the cut falls in them; they are only counted, and
    // the visibility lump behind them is the first the loader misses.
    {"FileCutInTheMiddle", {}, [](Bytes& b) { b.resize(b.size() / 2); }, Outside(kVisibility)},
    {"LengthsNotMultiplesOfRecords", {},
     [](Bytes& b) {
       for (int n : {kPlanes, kNodes, kLeaves, kLeafFaces, kLeafBrushes, kBrushes,
                     kBrushSides, kVertices, kFaces}) {
         SetLump(b, n, LumpOffset(b, n), LumpLength(b, n) - 3);
       }
     },
     kLoads},
    {"VisibilityLongerThanItsLump", [](BspFile& f) { f.clusterCount = 1000; }, {}, kVisibilityDamaged},
    {"VisibilityNegativeCounts", [](BspFile& f) { f.bytesPerCluster = -1; }, {}, kVisibilityDamaged},
    {"VisibilityHugeProduct", [](BspFile& f) { f.clusterCount = f.bytesPerCluster = 0x10000; }, {}, kVisibilityDamaged},
    {"VisibilityLumpShorterThanItsHeader", {},
     [](Bytes& b) { SetLump(b, kVisibility, LumpOffset(b, kVisibility), 5); }, kVisibilityDamaged},
    {"EntitiesWithoutTerminator", {},
     [](Bytes& b) { SetLump(b, kEntities, LumpOffset(b, kEntities), LumpLength(b, kEntities) - 1); },
     kLoads},
    {"NodeCycle", [](BspFile& f) { f.nodes[0].children[1] = 0; }, {}, kTreeUnsound},
    {"SharedSubtree",
     [](BspFile& f) {
       Q3BSP_NODE n = f.nodes[0];
       f.nodes[0].children[0] = 1;
       f.nodes[0].children[1] = 1;
       f.nodes.push_back(n);
     },
     {}, kTreeUnsound},
    {"TreeTooDeep",
     [](BspFile& f) {
       f.nodes.clear();
       for (int i = 0; i < 1100; ++i) {
         Q3BSP_NODE n{};
         n.children[0] = i + 1;
         n.children[1] = -1;
         f.nodes.push_back(n);
       }
       f.nodes.back().children[0] = -2;
     },
     {}, kTreeUnsound},
    {"DeepButAllowedTree",
     [](BspFile& f) {
       f.nodes.clear();
       for (int i = 0; i < 1000; ++i) {
         Q3BSP_NODE n{};
         n.children[0] = i + 1;
         n.children[1] = -1;
         f.nodes.push_back(n);
       }
       f.nodes.back().children[0] = -2;
     },
     {}, kLoads},
    {"NodeChildOutOfRange", [](BspFile& f) { f.nodes[0].children[0] = 99; }, {}, kLoads},
    {"LeafIndexOutOfRange", [](BspFile& f) { f.nodes[0].children[1] = -50; }, {}, kLoads},
    {"NodePlaneOutOfRange", [](BspFile& f) { f.nodes[0].plane = 1000; }, {}, kLoads},
    {"NodePlaneNegative", [](BspFile& f) { f.nodes[0].plane = -1; }, {}, kLoads},
    {"LeafFaceRangeOutOfRange", [](BspFile& f) { f.leaves[0].firstLeafFace = 3; f.leaves[0].leafFaceCount = 100; }, {}, kLoads},
    {"LeafFaceRangeOverflows",
     [](BspFile& f) { f.leaves[1].firstLeafFace = 0x7FFFFFFF; f.leaves[1].leafFaceCount = 0x7FFFFFFF; }, {}, kLoads},
    {"LeafFaceNamesNoFace", [](BspFile& f) { f.leafFaces[0] = 500; f.leafFaces[1] = -3; }, {}, kLoads},
    {"LeafBrushRangeOutOfRange", [](BspFile& f) { f.leaves[0].leafBrushCount = 40; }, {}, kLoads},
    {"LeafBrushNamesNoBrush", [](BspFile& f) { f.leafBrushes[0] = 77; f.leafBrushes[3] = -1; }, {}, kLoads},
    {"BrushSidesOutOfRange", [](BspFile& f) { f.brushes[0].firstSide = 15; f.brushes[1].sideCount = -2; }, {}, kLoads},
    {"BrushTextureOutOfRange", [](BspFile& f) { f.brushes[0].texture = 9; f.brushes[1].texture = -1; }, {}, kLoads},
    {"SidePlaneOutOfRange", [](BspFile& f) { f.sides[2].plane = 4000; f.sides[7].plane = -5; }, {}, kLoads},
    {"SidePlaneJustPastTheEnd", [](BspFile& f) { f.sides[0].plane = static_cast<int32_t>(f.planes.size()); }, {}, kLoads},
    {"FaceVerticesOutOfRange", [](BspFile& f) { f.faces[0].firstVertex = 30; f.faces[2].vertexCount = 1 << 30; }, {}, kLoads},
    {"PatchGridOutOfRange", [](BspFile& f) { f.faces[3].patchSize[0] = 1000; f.faces[3].patchSize[1] = 1000; }, {}, kLoads},
    {"PatchGridOverflows", [](BspFile& f) { f.faces[3].patchSize[0] = 0x40000000; f.faces[3].patchSize[1] = 0x40000000; }, {}, kLoads},
    {"PatchSizeMostNegative",
     [](BspFile& f) { f.faces[3].patchSize[0] = INT32_MIN; f.faces[3].patchSize[1] = INT32_MIN; }, {}, kLoads},
    {"ManyPatchesOnTheSameVertices",
     [](BspFile& f) {
       for (int i = 0; i < 40; ++i) f.faces.push_back(f.faces[3]);
     },
     {}, {LevelStatus::kPatchesTooLarge, kFaces}},
    {"CameraClusterOutOfRange", [](BspFile& f) { f.leaves[0].cluster = 1 << 20; f.leaves[1].cluster = -(1 << 20); }, {}, kLoads},
    {"NoNodesAtAll", [](BspFile& f) { f.nodes.clear(); }, {}, kLoads},
    {"NoPlanesAtAll", [](BspFile& f) { f.planes.clear(); }, {}, kLoads},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedLevel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A point test that meets a side naming a missing plane ends there with the brush's answer so far.
TEST(DamagedLevelPointTest, BadPlaneEndsThePointInsideTest) {
  BspFile file = q3test::SampleRoom();
  zarn::q3::Level level;
  // Floor brush sides: +x, -x, +y, -y, +z, -z. Point (0,-8,0) engine is behind all of them.
  file.sides[4].plane = 999;  // the +z side (engine +y, the floor's top)
  ASSERT_TRUE(zarn::q3::ParseLevel(file.Build(), zarn::q3::LoadKind::kRender, level));
  EXPECT_TRUE(zarn::q3::PointInsideBrush(level, {0, -8, 0}));   // behind the four sides before it
  EXPECT_FALSE(zarn::q3::PointInsideBrush(level, {0, -8, 300}));  // in front of the -y side before it
  // The traces no longer use the floor, but the wall still stops them.
  Q3BSP_TRACE t{};
  zarn::q3::Trace(level, t, {0, 100, 0}, {0, -100, 0}, 0);
  EXPECT_EQ(t.fraction, 1.0f);
  zarn::q3::Trace(level, t, {0, 50, 0}, {200, 50, 0}, 0);
  EXPECT_LT(t.fraction, 1.0f);
}

}  // namespace
