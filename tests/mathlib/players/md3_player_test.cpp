// MD3 players through the exports: the load order of the player's files, skins, the animation
// table, animation selection, weapons, release and the slot table.
#include <cstring>

#include "ZarnMathLIB.h"
#include "players/md3_animation.h"
#include "players/md3_animation_cfg.h"
#include "players/md3_player.h"
#include "players/md3_skin.h"
#include "players/md3_tags.h"
#include "players_test_support.h"

namespace zarn {
namespace {

using test::BuildMd3;
using test::Md3MeshFixture;
using test::Md3Fixture;
using test::TempDir;

// The animation lines of a standard player: 6 for both halves, 7 torso, 12 legs, with the
// torso's first animation (7th line) at 90 and the legs' first (14th line) at 150.
constexpr const char* kAnimationCfg =
    "// animation config file\r\n"
    "sex m\r\n"
    "headoffset 0 0 0\r\n"
    "0\t30\t0\t25\t\t// BOTH_DEATH1\r\n"
    "29\t1\t0\t25\t\t// BOTH_DEAD1\r\n"
    "30\t30\t0\t25\t\t// BOTH_DEATH2\r\n"
    "59\t1\t0\t25\t\t// BOTH_DEAD2\r\n"
    "60\t30\t0\t25\t\t// BOTH_DEATH3\r\n"
    "89\t1\t0\t25\t\t// BOTH_DEAD3\r\n"
    "90\t40\t0\t20\t\t// TORSO_GESTURE\n"
    "130\t6\t0\t15\t\t// TORSO_ATTACK\t(MUST NOT CHANGE)\n"
    "136\t6\t0\t15\t\t// TORSO_ATTACK2\n"
    "142\t5\t0\t20\t\t// TORSO_DROP\n"
    "147\t1\t0\t20\t\t// TORSO_RAISE\n"
    "148\t1\t0\t15\t\t// TORSO_STAND\n"
    "149\t1\t0\t15\t\t// TORSO_STAND2\n"
    "150\t3\t3\t20\t\t// LEGS_WALKCR\n"
    "153\t12\t12\t20\t\t// LEGS_WALK\n"
    "165\t9\t9\t15\t\t// LEGS_RUN\n"
    "174\t10\t10\t18\t\t// LEGS_BACK\n"
    "184\t10\t10\t15\t\t// LEGS_SWIM\n"
    "194\t8\t0\t15\t\t// LEGS_JUMP\n"
    "202\t8\t0\t20\t\t// LEGS_LAND\n"
    "210\t9\t0\t15\t\t// LEGS_JUMPB\n"
    "219\t6\t0\t20\t\t// LEGS_LANDB\n"
    "225\t10\t10\t10\t\t// LEGS_IDLE\n"
    "235\t10\t10\t10\t\t// LEGS_IDLECR\n"
    "245\t7\t7\t18\t\t// LEGS_TURN\n";

Md3Fixture Part(const std::string& mesh, std::vector<std::string> tags) {
  Md3Fixture fixture;
  fixture.meshes[0].name = mesh;
  fixture.tags = std::move(tags);
  return fixture;
}

// A complete player directory: parts, default skins, animation table.
void WritePlayer(const TempDir& dir) {
  dir.Write("head.md3", BuildMd3(Part("h_head", {"tag_head"})));
  dir.Write("upper.md3", BuildMd3(Part("u_torso", {"tag_head", "tag_weapon", "tag_torso"})));
  dir.Write("lower.md3", BuildMd3(Part("l_legs", {"tag_torso"})));
  dir.Write("head_default.skin", "h_head,models/players/x/head.tga\r\ntag_head,\r\n");
  dir.Write("upper_default.skin", "u_torso,models/players/x/body.tga\ntag_head,\ntag_weapon,\n");
  dir.Write("lower_default.skin", "l_legs,legs.tga");
  dir.Write("animation.cfg", kAnimationCfg);
}

class Md3Players : public ::testing::Test {
 protected:
  void SetUp() override { InitMathLIB(); }
  static ZARN_MD3_SKIN Sentinel() {
    ZARN_MD3_SKIN s;
    std::memset(&s, 0x5A, sizeof(s));
    return s;
  }
  static std::vector<ZARN_MD3_ANIMATION> Animations(int32_t part) {
    std::vector<ZARN_MD3_ANIMATION> records(25);
    std::memset(records.data(), 0x5A, records.size() * sizeof(ZARN_MD3_ANIMATION));
    EXPECT_EQ(GetModelMD3DataANI(0, part, records.data()), 25);
    return records;
  }
};

TEST_F(Md3Players, LoadsPartsSkinsAnimationsAndLinks) {
  TempDir dir;
  WritePlayer(dir);
  ZARN_MD3_SKIN legs = Sentinel(), torso = Sentinel(), head = Sentinel();
  EXPECT_EQ(GetModelMD3(dir.path().c_str(), &legs, &torso, &head), 0);
  EXPECT_STREQ(legs.textureName, "l_legs,legs.tga");  // no "/": the whole line
  EXPECT_STREQ(torso.textureName, "body.tga");
  EXPECT_STREQ(head.textureName, "head.tga");  // the carriage return is not part of the name
  EXPECT_EQ(head.materialCount, 1);
  EXPECT_EQ(head.reserved[0], 0x5A);  // the bytes between are never written
  for (int32_t part : {1, 2, 3}) EXPECT_EQ(GetModelMD3numMESH(0, part), 1) << part;
  EXPECT_EQ(GetModelMD3numMESH(0, 4), 0);
  EXPECT_EQ(GetModelMD3numMESH(0, 5), 0);
  EXPECT_EQ(GetModelMD3numAnim(0, 123, 1), 1);

  Md3Player* player = Md3Slot(0);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->parts[kMd3Torso].animations.size(), 13u);
  EXPECT_EQ(player->parts[kMd3Legs].animations.size(), 18u);
  EXPECT_TRUE(player->parts[kMd3Head].animations.empty());
  EXPECT_EQ(LinkedMd3Part(player->parts[kMd3Legs], "TAG_TORSO"), kMd3Torso);
  EXPECT_EQ(LinkedMd3Part(player->parts[kMd3Torso], "tag_head"), kMd3Head);
  EXPECT_EQ(player->textures.size(), 3u);

  ZARN_VERTEX out[3];
  EXPECT_EQ(GetModelMD3Data(0, out, 0, 0, 3), 3);
  EXPECT_EQ(GetModelMD3Data(0, out, 0, 0, 0), 0);
  EXPECT_EQ(GetModelMD3Data(51, out, 0, 0, 1), 0);
}

TEST_F(Md3Players, AnimationRecordsSplitBetweenTorsoAndLegs) {
  TempDir dir;
  WritePlayer(dir);
  GetModelMD3(dir.path().c_str(), nullptr, nullptr, nullptr);
  const auto legs = Animations(1);
  const auto torso = Animations(2);
  // BOTH_DEATH1 reaches both halves unchanged.
  for (const auto* list : {&legs, &torso}) {
    EXPECT_STREQ((*list)[0].name, "BOTH_DEATH1");
    EXPECT_EQ((*list)[0].startFrame, 0);
    EXPECT_EQ((*list)[0].endFrame, 30);
  }
  EXPECT_STREQ(torso[6].name, "TORSO_GESTURE");
  EXPECT_STREQ(torso[7].name, "TORSO_ATTACK");  // the words after the name are dropped
  // Legs animations move back by 150 - 90: LEGS_WALK (153) starts at 93.
  EXPECT_STREQ(legs[7].name, "LEGS_WALK");
  EXPECT_EQ(legs[7].startFrame, 93);
  EXPECT_EQ(legs[7].endFrame, 105);
  EXPECT_EQ(legs[7].loopingFrames, 12);
  // Legs and torso records go out without their frames-per-second field.
  int32_t untouched;
  std::memset(&untouched, 0x5A, 4);
  EXPECT_EQ(legs[0].framesPerSecond, untouched);
  EXPECT_EQ(torso[6].framesPerSecond, untouched);
  // Only the records the part has are written.
  EXPECT_EQ(torso[13].startFrame, untouched);
}

TEST(Md3AnimationConfig, LegsOffsetNeedsBothLines) {
  std::vector<ZARN_MD3_ANIMATION> torso, legs;
  ParseMd3AnimationConfig("100 5 0 10 // LEGS_RUN\n", torso, legs);
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].startFrame, 100);  // no 14th line yet: no offset
  EXPECT_TRUE(torso.empty());

  torso.clear();
  legs.clear();
  ParseMd3AnimationConfig("1 2 3 4 x ODD_NAME\n5 6 x 7 // BOTH_X\n8 1 1 1 // BOTH_Y\n", torso, legs);
  EXPECT_TRUE(torso.empty());  // the first name has no mark; the third number of line 2 stops it
}

TEST(Md3AnimationConfig, WordsAfterTheNameAreComments) {
  std::vector<ZARN_MD3_ANIMATION> torso, legs;
  ParseMd3AnimationConfig("95\t6\t6\t24\t\t// LEGS_WALKCR 96 103\r\n124 10 10 15 // LEGS_WALK 124\n",
                          torso, legs);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_STREQ(legs[1].name, "LEGS_WALK");
  EXPECT_EQ(legs[1].startFrame, 124);
}

TEST(Md3AnimationConfig, KeepsAtMostTheListLimit) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "0 1 0 1 // BOTH_A\n";
  std::vector<ZARN_MD3_ANIMATION> torso, legs;
  ParseMd3AnimationConfig(text, torso, legs);
  EXPECT_EQ(torso.size(), 1024u);
  // Only the 25 records the export announces are ever copied out.
  Md3Part part;
  part.animations = torso;
  std::vector<ZARN_MD3_ANIMATION> records(26);
  records[25].startFrame = -7;
  CopyMd3Animations(part, sizeof(ZARN_MD3_ANIMATION), records.data());
  EXPECT_STREQ(records[24].name, "BOTH_A");
  EXPECT_EQ(records[25].startFrame, -7);
}

TEST_F(Md3Players, SelectionFollowsTheCodeTable) {
  TempDir dir;
  WritePlayer(dir);
  GetModelMD3(dir.path().c_str(), nullptr, nullptr, nullptr);
  Md3Player* p = Md3Slot(0);
  ASSERT_NE(p, nullptr);
  const struct {
    int32_t legs, torso, result, legsAnimation, torsoAnimation;
  } cases[] = {
      {14, 11, 93, 7, 11},    // LEGS_WALK (153 - 60 after the offset) and TORSO_STAND
      {0, 11, 148, 0, 11},    // legs BOTH_DEATH1; the torso's start is the result
      {3, 2, 30, 3, 2},       // BOTH_DEAD2 on legs, BOTH_DEATH2 on the torso
      {5, 40, 40, 5, -1},     // torso code outside 0..12: T itself
      {24, 99, 185, 17, -1},  // LEGS_TURN: 245 - 60
      {-1, -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    p->parts[kMd3Legs].currentAnimation = -1;
    p->parts[kMd3Torso].currentAnimation = -1;
    EXPECT_EQ(GetModelMD3ani(0, c.legs, c.torso), c.result) << c.legs << " " << c.torso;
    EXPECT_EQ(p->parts[kMd3Legs].currentAnimation, c.legsAnimation) << c.legs;
    EXPECT_EQ(p->parts[kMd3Torso].currentAnimation, c.torsoAnimation) << c.torso;
  }
  EXPECT_EQ(p->parts[kMd3Legs].currentFrame, 185);
  // A name the part lacks changes nothing and answers the animation count.
  EXPECT_EQ(SelectMd3Animation(p->parts[kMd3Torso], "LEGS_WALK"), 13);
  EXPECT_EQ(SelectMd3Animation(p->parts[kMd3Torso], "torso_drop"), 142);
  EXPECT_EQ(GetModelMD3ani(7, 14, 11), -1);
}

TEST_F(Md3Players, LoadStopsAtTheFirstMissingOrWrongFile) {
  TempDir dir;
  WritePlayer(dir);
  Md3Fixture v14 = Part("u_torso", {});
  v14.version = 14;
  dir.Write("upper.md3", BuildMd3(v14));
  std::filesystem::remove(dir.File("lower.md3"));  // never reached
  ZARN_MD3_SKIN legs = Sentinel();
  GetModelMD3(dir.path().c_str(), &legs, nullptr, nullptr);
  EXPECT_EQ(GetModelMD3numMESH(0, 3), 1);
  EXPECT_EQ(GetModelMD3numMESH(0, 2), 0);
  EXPECT_EQ(GetModelMD3numMESH(0, 1), 0);
  EXPECT_EQ(legs.materialCount, Sentinel().materialCount);

  TempDir noSkin;
  WritePlayer(noSkin);
  std::filesystem::remove(noSkin.File("head_default.skin"));
  GetModelMD3(noSkin.path().c_str(), &legs, nullptr, nullptr);
  EXPECT_EQ(GetModelMD3numMESH(0, 1), 1);
  EXPECT_EQ(legs.materialCount, Sentinel().materialCount);  // answers come after all skins
  EXPECT_TRUE(Md3Slot(0)->parts[kMd3Legs].animations.empty());
}

TEST_F(Md3Players, EitherSeparatorNamesTheDirectory) {
  TempDir dir;
  WritePlayer(dir);
  std::string windowsStyle = dir.path();
  for (char& c : windowsStyle) c = c == '/' ? '\\' : c;
  GetModelMD3(windowsStyle.c_str(), nullptr, nullptr, nullptr);
  EXPECT_EQ(GetModelMD3numMESH(0, 1), 1);
}

TEST_F(Md3Players, WeaponReadsModelAndShaderList) {
  TempDir dir;
  WritePlayer(dir);
  GetModelMD3(dir.path().c_str(), nullptr, nullptr, nullptr);
  Md3Fixture gun;
  gun.meshes = {Md3MeshFixture{}, Md3MeshFixture{}};
  dir.Write("gun.md3", BuildMd3(gun));
  ZARN_MD3_SKIN skin = Sentinel();
  EXPECT_EQ(GetModelMD3weapon(0, dir.path().c_str(), "gun", &skin), 0);  // no shader list yet
  EXPECT_EQ(GetModelMD3numMESH(0, 4), 0);
  dir.Write("gun.shader", "models/weapons/gun.tga\r\nmodels/weapons/flash.tga\nextra.tga\n");
  EXPECT_EQ(GetModelMD3weapon(0, dir.path().c_str(), "gun", &skin), 1);
  EXPECT_STREQ(skin.textureName, "models/weapons/gun.tga");
  EXPECT_EQ(skin.materialCount, 2);
  EXPECT_EQ(GetModelMD3numMESH(0, 4), 2);
  const Md3Player* p = Md3Slot(0);
  EXPECT_EQ(p->parts[kMd3Weapon].meshes[1].material, 1);
  EXPECT_EQ(LinkedMd3Part(p->parts[kMd3Torso], "tag_weapon"), kMd3Weapon);
  EXPECT_EQ(GetModelMD3weapon(3, dir.path().c_str(), "gun", &skin), 0);  // empty slot
}

TEST_F(Md3Players, ReleaseOnceThenReportAlreadyReleased) {
  TempDir dir;
  WritePlayer(dir);
  GetModelMD3(dir.path().c_str(), nullptr, nullptr, nullptr);
  GetModelMD3speed(0, 3);
  EXPECT_FLOAT_EQ(Md3Slot(0)->speed, 3.0f);
  EXPECT_EQ(GetModelMD3free(0), 0);
  EXPECT_EQ(GetModelMD3free(0), 1);
  ZARN_VERTEX out[3];
  EXPECT_EQ(GetModelMD3Data(0, out, 0, 0, 1), 0);
  EXPECT_EQ(GetModelMD3numMESH(0, 1), 1);  // counts survive
  EXPECT_EQ(GetModelMD3free(9), 1);
  EXPECT_EQ(GetModelMD3mesh(0, 1, 2, 3, 4, 5, 6, 7), 0);
}

TEST_F(Md3Players, SlotZeroHoldsTheLatestPlayerUntilTheLibraryStops) {
  TempDir first, second;
  WritePlayer(first);
  WritePlayer(second);
  Md3Fixture two = Part("l_legs", {"tag_torso"});
  two.meshes.push_back(Md3MeshFixture{});
  second.Write("lower.md3", BuildMd3(two));
  EXPECT_EQ(GetModelMD3(first.path().c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetModelMD3(second.path().c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetModelMD3numMESH(0, 1), 2);
  Md3Player* held = Md3Slot(0);
  FreeMathLIB();
  EXPECT_EQ(Md3Slot(0), nullptr);
  EXPECT_EQ(GetModelMD3numMESH(0, 1), 0);
  EXPECT_FALSE(held->released);  // emptied, not destroyed
  InitMathLIB();
}

struct SkinCase {
  const char* name;
  std::vector<std::string> meshes;
  std::string skin;
  std::vector<std::string> materials;  // in the order the lines add them
  std::vector<int32_t> meshMaterials;  // per mesh; -1 untextured
};

class Md3SkinLines : public ::testing::TestWithParam<SkinCase> {};

TEST_P(Md3SkinLines, GiveEveryMeshTheyNameItsOwnMaterial) {
  const SkinCase& c = GetParam();
  Md3Part part;
  for (const std::string& name : c.meshes) part.meshes.emplace_back().name = name;
  ApplyMd3Skin(c.skin, part);
  EXPECT_EQ(part.materials, c.materials);
  for (size_t m = 0; m < part.meshes.size(); ++m) {
    EXPECT_EQ(part.meshes[m].material, c.meshMaterials[m]) << part.meshes[m].name;
    EXPECT_EQ(part.meshes[m].hasTexture, c.meshMaterials[m] >= 0) << part.meshes[m].name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Md3SkinLines,
    ::testing::Values(
        // "body" occurs in "body_2" as well: both meshes take that line's material. A line
        // without a '/' gives its whole text.
        SkinCase{"EveryMatchingMeshGetsItsOwnMaterial",
                 {"body", "body_2", "visor"},
                 "body_2,a/b/second.tga\nbody,first.tga\nnothing here\n",
                 {"second.tga", "second.tga", "body,first.tga"},
                 {2, 1, -1}},
        // The game matches without regard to case, and real players rely on it (neko's model
        // names "Body" and "Hair", its skins "body" and "hair"); file names keep their case.
        SkinCase{"MeshNamesMatchWithoutRegardToCase",
                 {"Body", "hair", "CLAWS"},
                 "body,models/players/neko/Neko.tga\r\nHAIR,models/players/neko/hair.tga\r\ntag_head,\r\n",
                 {"Neko.tga", "hair.tga"},
                 {0, 1, -1}}),
    [](const ::testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

TEST(Md3Skins, MaterialNamesAndCountsAreBounded) {
  Md3Part part;
  part.meshes.resize(2);
  part.meshes[0].name = "a";
  part.meshes[1].name = "a";
  std::string text = "a," + std::string(400, 'n') + "\n";
  for (int i = 0; i < 3000; ++i) text += "a\n";
  ApplyMd3Skin(text, part);
  EXPECT_EQ(part.materials.size(), kMd3MaxMaterials);
  EXPECT_EQ(part.materials[0].size(), 254u);
}

}  // namespace
}  // namespace zarn
