// Visible faces of the hand-made room: cluster visibility, leaf boxes against the frustum, the
// order of the walks and the callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_visibility.h"
#include "level_test_support.h"

namespace {

// Engine axes: the split plane is x = 128; leaf 0 (cluster 0) lies at x < 128.
const VECTOR kInLeaf0{0, 50, 0};
const VECTOR kInLeaf1{200, 50, 0};

std::vector<int32_t> g_reported;
void ZARN_CALL Record(int32_t face) { g_reported.push_back(face); }
int32_t ZARN_CALL Answer(void) { return 42; }

class LevelVisibility : public ::testing::Test {
 protected:
  void Load(const q3test::BspFile& file) {
    tmp_ = std::make_unique<q3test::TempLevelFile>(file.Build());
    ASSERT_TRUE(q3test::LoadThroughExport(tmp_->path()));
  }
  void SetUp() override { Load(q3test::SampleRoom()); }
  void TearDown() override { GetQ3BSP_Free(); }

  static std::vector<int32_t> List(VECTOR camera, const FRUSTUM& f) {
    std::vector<int32_t> faces(16, -1);
    int32_t count = -1;
    EXPECT_EQ(GetQ3BSP_Faces2(&camera, &f, faces.data(), &count), 0);
    faces.resize(static_cast<size_t>(count));
    return faces;
  }
  static std::vector<int32_t> ByCallback(VECTOR camera, const FRUSTUM& f) {
    g_reported.clear();
    ZarnQ3FaceProc proc = &Record;
    EXPECT_EQ(GetQ3BSP_Process2(&camera, &f, &proc, nullptr), 0);
    return g_reported;
  }
  static std::vector<int32_t> FrontToBack(VECTOR camera, const FRUSTUM& f) {
    g_reported.clear();
    ZarnQ3FaceProc proc = &Record;
    int32_t count = 5;
    GetQ3FrontToBack(&camera, &f, &proc, &count);
    EXPECT_EQ(count, 0);
    return g_reported;
  }

  std::unique_ptr<q3test::TempLevelFile> tmp_;
};

using Faces = std::vector<int32_t>;

TEST_F(LevelVisibility, ListWalksLeavesBackwardsAndReportsSharedFacesOnce) {
  const FRUSTUM all = zarn::test::AcceptAllFrustum();
  // Leaf 1 (faces 1, 2 reversed), then leaf 0 (faces 0, 2, 3 reversed, 2 already reported).
  EXPECT_EQ(List(kInLeaf0, all), (Faces{2, 1, 3, 0}));
  EXPECT_EQ(ByCallback(kInLeaf0, all), (Faces{2, 1, 3, 0}));
}

TEST_F(LevelVisibility, ClusterVisibilityHidesLeavesTheCameraCannotSee) {
  const FRUSTUM all = zarn::test::AcceptAllFrustum();
  EXPECT_EQ(zarn::q3::CameraCluster(zarn::q3::TheLevelContext().level, kInLeaf1), 1);
  EXPECT_EQ(List(kInLeaf1, all), (Faces{2, 1}));
}

TEST_F(LevelVisibility, FrustumCullsLeafBoxes) {
  FRUSTUM f = zarn::test::AcceptAllFrustum();
  f.planes[0] = {-1, 0, 0, 100};  // keeps x < 100: leaf 1 (x >= 128) lies wholly outside
  EXPECT_EQ(List(kInLeaf0, f), (Faces{3, 2, 0}));
  // A frustum behind everything reports nothing.
  f.planes[5] = {0, 1, 0, -1000};
  EXPECT_TRUE(List(kInLeaf0, f).empty());
}

TEST_F(LevelVisibility, FrontToBackVisitsTheCameraSideFirst) {
  const FRUSTUM all = zarn::test::AcceptAllFrustum();
  EXPECT_EQ(FrontToBack(kInLeaf0, all), (Faces{3, 2, 0, 1}));
  EXPECT_EQ(FrontToBack(kInLeaf1, all), (Faces{2, 1}));
}

TEST_F(LevelVisibility, FrontToBackTestsOnlyTheFirstBoxOnEachPath) {
  // Node 0's box passes, so leaf 1 is not tested again although its own box is outside.
  FRUSTUM f = zarn::test::AcceptAllFrustum();
  f.planes[0] = {-1, 0, 0, 100};
  EXPECT_EQ(FrontToBack(kInLeaf0, f), (Faces{3, 2, 0, 1}));
  f.planes[5] = {0, 1, 0, -1000};
  EXPECT_TRUE(FrontToBack(kInLeaf0, f).empty());
}

TEST_F(LevelVisibility, LevelWithoutVisibilityDataShowsEveryLeaf) {
  q3test::BspFile file = q3test::SampleRoom();
  file.hasVisibility = false;
  Load(file);
  EXPECT_EQ(List(kInLeaf1, zarn::test::AcceptAllFrustum()), (Faces{2, 1, 3, 0}));
}

TEST_F(LevelVisibility, CameraWithoutLeafSeesEveryCluster) {
  q3test::BspFile file = q3test::SampleRoom();
  file.nodes[0].children[0] = 5;  // the front side now leads to a node that does not exist
  Load(file);
  EXPECT_EQ(zarn::q3::FindLeaf(zarn::q3::TheLevelContext().level, kInLeaf1), -1);
  EXPECT_EQ(zarn::q3::CameraCluster(zarn::q3::TheLevelContext().level, kInLeaf1), -1);
  EXPECT_EQ(List(kInLeaf1, zarn::test::AcceptAllFrustum()), (Faces{2, 1, 3, 0}));
}

TEST_F(LevelVisibility, LeafClustersOutsideTheVisibilityRowAreHidden) {
  q3test::BspFile file = q3test::SampleRoom();
  file.leaves[1].cluster = -9;  // byte -1 of the camera's row
  Load(file);
  EXPECT_EQ(List(kInLeaf0, zarn::test::AcceptAllFrustum()), (Faces{3, 2, 0}));
}

TEST_F(LevelVisibility, NullCallbacksAreNotCalled) {
  const FRUSTUM all = zarn::test::AcceptAllFrustum();
  ZarnQ3FaceProc none = nullptr;
  EXPECT_EQ(GetQ3BSP_Process2(&kInLeaf0, &all, &none, nullptr), 0);
  EXPECT_EQ(GetQ3BSP_Process2(&kInLeaf0, &all, nullptr, nullptr), 0);
  int32_t count = 3;
  GetQ3FrontToBack(&kInLeaf0, &all, nullptr, &count);
  EXPECT_EQ(count, 0);
}

TEST(LevelCallbacks, ProcessCountsDownAndCallProcessReturnsTheAnswer) {
  g_reported.clear();
  ZarnQ3FaceProc proc = &Record;
  EXPECT_EQ(GetQ3BSP_Process(nullptr, 3, &proc), 0);
  EXPECT_EQ(g_reported, (Faces{2, 1, 0}));
  g_reported.clear();
  EXPECT_EQ(GetQ3BSP_Process(nullptr, 0, &proc), 0);
  EXPECT_TRUE(g_reported.empty());
  ZarnQ3CallProc call = &Answer;
  EXPECT_EQ(Call_Process(&call), 42);
}

}  // namespace
