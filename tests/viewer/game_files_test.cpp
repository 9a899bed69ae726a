// The files the viewer reads itself: shader scripts, skin files, entity text, MD3 tags and the
// level lumps the library does not hand out. Small fixtures for the rules and for damage; the
// installed archives for the real thing.
#include <gtest/gtest.h>

#include <cstring>

#include "bsp_extras.h"
#include "game_files.h"
#include "level_entities.h"
#include "md3_file.h"
#include "shader_scripts.h"
#include "test_support.h"

namespace viewer {
namespace {

TEST(ShaderScripts, FirstTexturedStageAndItsBlending) {
  ShaderScripts scripts;
  scripts.Parse(R"(// comment { not a brace
textures/base/lit
{
  surfaceparm metalsteps
  { map $lightmap }
  { map textures/base/lit.tga
    blendFunc GL_DST_COLOR GL_ZERO }
}
textures/base/glow { { map textures/base/glow.jpg
 blendfunc add } }
textures/base/grate { cull none { map textures/base/grate.tga
  alphaFunc GE128 } }
textures/base/glass /* a block
comment */ { { map textures/base/glass.tga
  blendfunc blend } }
textures/base/hidden { surfaceparm nodraw }
textures/skies/night { skyparms - 512 - { map textures/skies/clouds.tga } }
textures/base/anim { { animMap 5 textures/base/a1.tga textures/base/a2.tga } }
)");
  struct Case {
    const char* name;
    const char* image;
    Blend blend;
    bool sky, noDraw;
  };
  const Case cases[] = {
      {"textures/base/lit", "textures/base/lit.tga", Blend::kOpaque, false, false},  // blended onto its lightmap
      {"TEXTURES/Base/Glow", "textures/base/glow.jpg", Blend::kAdd, false, false},
      {"textures/base/grate", "textures/base/grate.tga", Blend::kAlphaTest, false, false},
      {"textures/base/glass", "textures/base/glass.tga", Blend::kAlpha, false, false},
      {"textures/base/hidden", "", Blend::kOpaque, false, true},
      {"textures/skies/night", "textures/skies/clouds.tga", Blend::kOpaque, true, false},
      {"textures/base/anim", "textures/base/a1.tga", Blend::kOpaque, false, false},
      {"textures/base/plain", "textures/base/plain", Blend::kOpaque, false, false},  // no shader: its own image
  };
  for (const Case& c : cases) {
    const SurfaceLook look = scripts.Look(c.name);
    EXPECT_EQ(look.image, c.image) << c.name;
    EXPECT_EQ(look.blend, c.blend) << c.name;
    EXPECT_EQ(look.sky, c.sky) << c.name;
    EXPECT_EQ(look.noDraw, c.noDraw) << c.name;
  }
}

// Stages past the lit base are layers with their blend factors, as the real scripts write them.
TEST(ShaderScripts, LayersKeepTheirBlendFactors) {
  using namespace blend_factor;
  ShaderScripts scripts;
  scripts.Parse(R"(textures/ctf/pad
{
  { map textures/ctf/pad.tga
    rgbGen identity }
  { map textures/ctf/pad_fx.tga
    blendfunc add
    tcMod rotate 360 }
  { map textures/ctf/pad.tga
    blendfunc blend }
  { map $lightmap
    blendfunc gl_dst_color gl_one_minus_dst_alpha }
}
textures/sfx/launch
{
  { map $lightmap }
  { map textures/sfx/launch.tga
    blendFunc filter }
  { map textures/sfx/glow.jpg
    blendFunc GL_ONE GL_ONE }
}
textures/decal/logo { nopicmip { clampmap textures/decal/logo.jpg
  blendFunc filter } }
textures/flag/red { cull none { map textures/flag/red.tga
  blendFunc GL_ONE GL_ZERO
  alphaFunc GE128 }
  { map $lightmap
  blendFunc GL_DST_COLOR GL_ZERO } }
textures/odd/unknown { { map textures/odd/u.tga
  blendFunc GL_NOTHING GL_ONE } }
)");
  struct Case {
    const char* name;
    const char* image;
    Blend blend;
    uint32_t source, destination;
    bool lit;
    std::vector<SurfaceLayer> layers;
  };
  const Case cases[] = {
      // Drawn as it is, the glow added, the pad over it by its alpha, the light multiplied in.
      {"textures/ctf/pad", "textures/ctf/pad.tga", Blend::kOpaque, kOne, kZero, false,
       {{"textures/ctf/pad_fx.tga", false, kOne, kOne},
        {"textures/ctf/pad.tga", false, kSrcAlpha, kOneMinusSrcAlpha},
        {"", true, kDstColour, kOneMinusDstAlpha}}},
      // The lightmap and the picture filtered onto it make the lit base; the glow is added.
      {"textures/sfx/launch", "textures/sfx/launch.tga", Blend::kOpaque, kOne, kZero, true,
       {{"textures/sfx/glow.jpg", false, kOne, kOne}}},
      {"textures/decal/logo", "textures/decal/logo.jpg", Blend::kAlpha, kDstColour, kZero, false, {}},
      // GL_ONE GL_ZERO written out is no blending; the lightmap multiplied on makes it lit.
      {"textures/flag/red", "textures/flag/red.tga", Blend::kAlphaTest, kOne, kZero, true, {}},
      // An unknown factor leaves the stage unblended.
      {"textures/odd/unknown", "textures/odd/u.tga", Blend::kOpaque, kOne, kZero, true, {}},
  };
  for (const Case& c : cases) {
    const SurfaceLook look = scripts.Look(c.name);
    EXPECT_EQ(look.image, c.image) << c.name;
    EXPECT_EQ(look.blend, c.blend) << c.name;
    EXPECT_EQ(look.source, c.source) << c.name;
    EXPECT_EQ(look.destination, c.destination) << c.name;
    EXPECT_EQ(look.lit, c.lit) << c.name;
    EXPECT_EQ(look.layers, c.layers) << c.name;
  }
}

TEST(ShaderScripts, DamagedScriptsKeepWhatCameBefore) {
  ShaderScripts scripts;
  scripts.Parse("textures/a/b { { map textures/a/b.tga } }\ntextures/a/c { { map textures/a/c.tga ");
  scripts.Parse("}}}} { textures/x");
  scripts.Parse("");
  EXPECT_EQ(scripts.Look("textures/a/b").image, "textures/a/b.tga");
  EXPECT_EQ(scripts.Look("textures/a/c").image, "textures/a/c");  // unfinished: not taken
}

TEST(SkinFile, LinesEndAtCarriageReturnOrLineFeed) {
  const auto skin = ReadSkinFile("u_torso,models/players/a/body.tga\rtag_head,\r\nh_Head,models/players/a/h.tga  \nplain");
  ASSERT_EQ(skin.size(), 2u);
  EXPECT_EQ(skin[0], (std::pair<std::string, std::string>{"u_torso", "models/players/a/body.tga"}));
  EXPECT_EQ(skin[1], (std::pair<std::string, std::string>{"h_head", "models/players/a/h.tga"}));
}

TEST(LevelEntities, OriginsConvertedAndBrokenBlocksSkipped) {
  const auto entities = ParseLevelEntities(
      "{\n\"classname\" \"worldspawn\"\n}\n"
      "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"64 -128 24\"\n\"angle\" \"90\"\n}\n"
      "{\n\"classname\" \"weapon_rocketlauncher\"\n\"origin\" \"1 2\"\n}\n"
      "{\n\"classname\" \"item_health\"\n\"origin\" \"8 16 32\"\n}\n"
      "{\n\"classname\" \"light\"\n\"origin\" \"0 0 0\"\n");
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_TRUE(IsPlayerStart(entities[0]));
  EXPECT_FLOAT_EQ(entities[0].origin.x, 64);
  EXPECT_FLOAT_EQ(entities[0].origin.y, 24);
  EXPECT_FLOAT_EQ(entities[0].origin.z, 128);
  EXPECT_NEAR(entities[0].yaw, 1.5707963f, 1e-6f);
  EXPECT_TRUE(IsItem(entities[1]));
}

// A one-frame MD3 file with one tag and one mesh, written the way the format lays it out.
std::vector<uint8_t> SmallMd3(int32_t triangles) {
  std::vector<uint8_t> b(108 + 112 + 108, 0);
  auto put = [&b](size_t at, const void* p, size_t n) { std::memcpy(b.data() + at, p, n); };
  auto int32 = [&put](size_t at, int32_t v) { put(at, &v, 4); };
  put(0, "IDP3", 4);
  int32(4, 15);
  int32(76, 1);    // frames
  int32(80, 1);    // tags
  int32(84, 1);    // meshes
  int32(96, 108);  // tag offset
  int32(100, 220); // mesh offset
  put(108, "tag_torso", 9);
  const float tag[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  put(108 + 64, tag, sizeof(tag));
  put(220 + 4, "l_legs", 6);
  int32(220 + 84, triangles);
  int32(220 + 104, 108);  // the mesh ends right after its header
  return b;
}

TEST(Md3File, TagsAndMeshesRead) {
  Md3File file;
  ASSERT_TRUE(ReadMd3File(SmallMd3(2), file));
  ASSERT_EQ(file.meshes.size(), 1u);
  EXPECT_EQ(file.meshes[0].name, "l_legs");
  EXPECT_EQ(file.meshes[0].triangleCount, 2);
  const Md3Tag* tag = file.Tag("TAG_TORSO", 0);
  ASSERT_NE(tag, nullptr);
  EXPECT_FLOAT_EQ(tag->origin[2], 3);
  EXPECT_EQ(file.Tag("tag_torso", 1), nullptr);  // no such frame
  EXPECT_EQ(file.Tag("tag_head", 0), nullptr);
}

TEST(Md3File, DamageIsRefused) {
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  };
  const Case cases[] = {
      {"version", 4, 14},          {"frame count", 76, 1 << 30}, {"tag count", 80, -1},
      {"tag offset", 96, 1 << 20}, {"mesh end", 220 + 104, 0},   {"triangle count", 220 + 84, 1 << 28},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = SmallMd3(1);
    std::memcpy(b.data() + c.at, &c.value, 4);
    Md3File file;
    EXPECT_FALSE(ReadMd3File(b, file)) << c.what;
  }
  std::vector<uint8_t> cut = SmallMd3(1);
  cut.resize(200);
  Md3File file;
  EXPECT_FALSE(ReadMd3File(cut, file));
}

TEST(BspExtras, LumpsOutsideTheFileReadAsEmpty) {
  std::vector<uint8_t> file(8 + 17 * 8 + 72, 0);
  auto entry = [&file](int lump, int32_t offset, int32_t length) {
    std::memcpy(file.data() + 8 + lump * 8, &offset, 4);
    std::memcpy(file.data() + 12 + lump * 8, &length, 4);
  };
  entry(1, 8 + 17 * 8, 72);          // one texture
  std::memcpy(file.data() + 8 + 17 * 8, "textures/a/b", 12);
  entry(11, 8 + 17 * 8, 1 << 30);    // mesh vertices past the end
  entry(14, -4, 49152);              // lightmaps before the start
  entry(0, 8 + 17 * 8, 0x7FFFFFFF);  // entity text that would wrap an offset
  BspExtras extras;
  ASSERT_TRUE(ReadBspExtras(file, extras));
  ASSERT_EQ(extras.textures.size(), 1u);
  EXPECT_EQ(extras.textures[0].name, "textures/a/b");
  EXPECT_TRUE(extras.meshVertices.empty());
  EXPECT_EQ(extras.lightmapCount, 0);
  EXPECT_TRUE(extras.entityText.empty());
  file.resize(40);
  EXPECT_FALSE(ReadBspExtras(file, extras));
}

TEST(GameFiles, NamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* name : {"../etc", "a/b", "", "A B", "x.."}) EXPECT_FALSE(IsPlainName(name)) << name;
  for (const char* name : {"sarge", "oa_dm1", "pul1duel-oa"}) EXPECT_TRUE(IsPlainName(name)) << name;
  PakFiles none;
  EXPECT_EQ(ExtractPlayer(none, "../../tmp", "/tmp"), "");
}

TEST(GameFiles, InstalledArchivesHoldTheLevelsAndPlayers) {
  ZARN_REQUIRE_GAME();
  const Game& game = *testing::InstalledGame();
  const auto maps = MapNames(game.files());
  const auto players = PlayerNames(game.files());
  EXPECT_NE(std::find(maps.begin(), maps.end(), "oa_dm1"), maps.end());
  EXPECT_NE(std::find(players.begin(), players.end(), "sarge"), players.end());
  EXPECT_GT(game.shaders().size(), 100u);
}

}  // namespace
}  // namespace viewer
