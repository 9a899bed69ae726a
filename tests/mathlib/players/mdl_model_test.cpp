// MDL models through the exports and the in-memory builder: loads with their texture and
// sequence-group files, the model array, strips and fans, and damaged files.
#include <cmath>

#include "ZarnMathLIB.h"
#include "players/mdl_mesh.h"
#include "players/mdl_model.h"
#include "players_test_support.h"

namespace zarn {
namespace {

using test::BuildMdl;
using test::MdlFixture;
using test::TempDir;

class MdlModels : public ::testing::Test {
 protected:
  // The array is library-wide and never released; each test starts from an empty one.
  void SetUp() override { Mdls() = MdlStore{}; }
  void TearDown() override { Mdls() = MdlStore{}; }

  // Builds a sequence group file: a 4-byte tag, the int 10, a 64-byte name, then a length field,
  // then animBytes zero bytes; 4 + 4 + 64 + 4 = 76, so the length field equals the file's full
  // size.
  static std::vector<uint8_t> GroupFile(size_t animBytes) {
    test::Bytes b;
    b.Field("IDSQ", 4).Put<int32_t>(10).Field("group", 64).Put<int32_t>(int32_t(76 + animBytes));
    for (size_t i = 0; i < animBytes; ++i) b.Put<uint8_t>(0);
    return b.data();
  }
};

// Each successful load returns the number of models now held: 1 after the first, 2 after the
// second.
TEST_F(MdlModels, LoadReturnsTheNewCountAndWritesTheCounts) {
  TempDir dir;
  dir.Write("a.mdl", BuildMdl(MdlFixture{}));
  int32_t textures = -1, meshes = -1;
  EXPECT_EQ(GetmodelMDL(dir.File("a.mdl").c_str(), &textures, &meshes), 1);
  EXPECT_EQ(textures, 1);
  EXPECT_EQ(meshes, 0);  // no sub-model chosen yet
  EXPECT_EQ(GetmodelMDLEx(dir.File("a.mdl").c_str(), &textures, &meshes), 2);

  int32_t w = 0, h = 0;
  std::vector<uint8_t> image(4 * 4 * 3, 0xEE);
  // On success the texture export returns the model index and writes the size; a model index or
  // texture index that is not held gives -1.
  EXPECT_EQ(GetModelMDLtex(1, 0, &w, &h, image.data()), 1);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  // Texel 0 averages palette entry 0 four times: (0, 0, 0); texel 1 entry 1: blue 30.
  EXPECT_EQ(image[3], 30);
  // Each texel takes three bytes, so bytes 3 to 5 are texel 1, written 30, 20, 10 in that order.
  EXPECT_EQ(image[4], 20);
  EXPECT_EQ(image[5], 10);
  EXPECT_EQ(GetModelMDLtex(2, 0, &w, &h, image.data()), -1);
  EXPECT_EQ(GetModelMDLtex(0, 1, &w, &h, image.data()), -1);
}

TEST_F(MdlModels, StripsAndFansComeOutAsLitVertices) {
  MdlFixture fixture;
  fixture.boneX = 10.0f;
  MdlModel model;
  // Builds straight from memory, with no texture file and no group files, so the export's store is
  // not involved.
  ASSERT_TRUE(BuildMdlModel(MdlBytes(BuildMdl(fixture)), std::nullopt, {}, true, model));
  std::vector<LITVERTEX> strips(8), fans(8);
  // The reserved field is preloaded so the check further down can show that writing a mesh leaves
  // it alone.
  for (auto& v : strips) v.reserved = 0xABCD;
  int32_t stripVertices = 0, fanVertices = 0;
  ASSERT_TRUE(WriteMdlMesh(model, 0, strips.data(), fans.data(), stripVertices, fanVertices));
  // The fixture's mesh has one 5-vertex strip and one 4-vertex fan.
  EXPECT_EQ(stripVertices, 5);
  EXPECT_EQ(fanVertices, 4);
  // Strip vertex 1 is file vertex 1 (1, 2, 3) moved by the bone to (11, 2, 3), handed out as
  // (x, z, y).
  EXPECT_FLOAT_EQ(strips[1].x, 11.0f);
  EXPECT_FLOAT_EQ(strips[1].y, 3.0f);
  EXPECT_FLOAT_EQ(strips[1].z, 2.0f);
  EXPECT_FLOAT_EQ(strips[1].tu, 2.0f / 4.0f);   // s = 2 texels of a 4-texel-wide texture
  // tv runs from the bottom: t = 1 texel of a 4-texel-high texture gives 1 - 0.25.
  EXPECT_FLOAT_EQ(strips[1].tv, 1.0f - 1.0f / 4.0f);
  EXPECT_EQ(strips[1].reserved, 0xABCDu);
  // The normal faces the light: ambient + shade = 224 of 255.
  EXPECT_EQ(strips[1].color >> 24, 0xFFu);
  // Alpha is 0xFF, and the red and blue bytes match, so the shade is grey.
  EXPECT_NEAR(double(strips[1].color & 0xFF), 224.0, 1.0);
  EXPECT_EQ((strips[1].color >> 16) & 0xFF, strips[1].color & 0xFF);
  EXPECT_FLOAT_EQ(fans[3].x, 12.0f);  // file vertex 5 (2, 2, 2)

  TempDir dir;
  dir.Write("a.mdl", BuildMdl(fixture));
  ASSERT_EQ(GetmodelMDL(dir.File("a.mdl").c_str(), nullptr, nullptr), 1);
  int32_t stripCount = 99, fanCount = 99;
  EXPECT_EQ(GetModelMDLmesh(0, 0, strips.data(), fans.data(), &stripCount, &fanCount), 0);
  // The export reports each vertex count minus one: 5 - 1 = 4 and 4 - 1 = 3.
  EXPECT_EQ(stripCount, 4);  // vertex counts minus 1
  EXPECT_EQ(fanCount, 3);
  // A sub-model index the model lacks still returns the model index, with both counts set to 0.
  EXPECT_EQ(GetModelMDLmesh(0, 1, strips.data(), fans.data(), &stripCount, &fanCount), 0);
  EXPECT_EQ(stripCount, 0);
  EXPECT_EQ(fanCount, 0);
  stripCount = 99;
  // A model index that is not held returns -1 and leaves the counts as they were.
  EXPECT_EQ(GetModelMDLmesh(1, 0, strips.data(), fans.data(), &stripCount, &fanCount), -1);
  EXPECT_EQ(stripCount, 99);
}

// The bone's x channel stores 0 then 10: half way through frame 0 the bone stands at 5, unless
// the sequence moves the model along x through its motion bone.
TEST_F(MdlModels, PoseInterpolatesStoredFramesAndHoldsTheMotionAxis) {
  MdlFixture fixture;
  fixture.frames = 2;
  fixture.xFrames = {0, 10};
  fixture.boneX = 1.0f;
  for (int32_t motion : {0, 1}) {
    fixture.motionType = motion;
    MdlModel model;
    ASSERT_TRUE(BuildMdlModel(MdlBytes(BuildMdl(fixture)), std::nullopt, {}, true, model));
    // Half way from stored frame 0 to stored frame 1, where the x channel moves from 0 to 10.
    model.frame = 0.5f;
    std::vector<LITVERTEX> strips(8), fans(8);
    int32_t n = 0, m = 0;
    ASSERT_TRUE(WriteMdlMesh(model, 0, strips.data(), fans.data(), n, m));
    // Without motion the bone's x is 1 + 5 = 6, putting vertex 0 at 6 and vertex 1 (file x = 1) at
    // 7. With the motion axis held, the bone's x drops to 0 and the vertices keep their file x.
    EXPECT_FLOAT_EQ(strips[0].x, motion ? 0.0f : 6.0f) << motion;  // file vertex 0 at the origin
    EXPECT_FLOAT_EQ(strips[1].x, motion ? 1.0f : 7.0f) << motion;
  }
}

TEST_F(MdlModels, ChromeTexturesTakeCoordinatesFromTheViewer) {
  MdlFixture fixture;
  fixture.boneX = 10.0f;
  fixture.textureFlags = int32_t(kMdlChrome);
  MdlModel model;
  ASSERT_TRUE(BuildMdlModel(MdlBytes(BuildMdl(fixture)), std::nullopt, {}, true, model));
  std::vector<LITVERTEX> strips(8), fans(8);
  int32_t n = 0, m = 0;
  ASSERT_TRUE(WriteMdlMesh(model, 0, strips.data(), fans.data(), n, m));
  // Bone at (10, 0, 0): towards the viewer is -x, up = (0, 0, -1), right = (0, -1, 0); the
  // normal (0, 0, 1) gives s = 0 and t = 32 texels.
  EXPECT_FLOAT_EQ(strips[0].tu, 0.0f);
  // Chrome coordinates are texel counts divided by the texture size with no clamping: t = 32 on a
  // 4-texel texture gives tv = 1 - 8 = -7.
  EXPECT_FLOAT_EQ(strips[0].tv, 1.0f - 32.0f / 4.0f);
}

TEST_F(MdlModels, TextureFileSuppliesMissingTextures) {
  TempDir dir;
  MdlFixture bare;
  bare.withTexture = false;
  dir.Write("man.mdl", BuildMdl(bare));
  int32_t textures = -1;
  // Without a texture of its own and with no companion file, the load returns 0, leaves the count
  // unwritten and holds no model.
  EXPECT_EQ(GetmodelMDL(dir.File("man.mdl").c_str(), &textures, nullptr), 0);
  EXPECT_EQ(textures, -1);
  EXPECT_EQ(Mdls().count, 0);
  // The companion is the model's name with "T" added before the extension; once it exists, the
  // same load takes its texture from it.
  dir.Write("manT.mdl", BuildMdl(MdlFixture{}));
  EXPECT_EQ(GetmodelMDL(dir.File("man.mdl").c_str(), &textures, nullptr), 1);
  EXPECT_EQ(textures, 1);
}

TEST_F(MdlModels, SequenceGroupFilesAreReadByTheFullLoadOnly) {
  TempDir dir;
  MdlFixture grouped;
  // Two groups, with the sequence in group 1, so the full load needs g01.mdl next to g.mdl.
  grouped.groups = 2;
  grouped.sequenceGroup = 1;
  dir.Write("g.mdl", BuildMdl(grouped));
  EXPECT_EQ(GetmodelMDL(dir.File("g.mdl").c_str(), nullptr, nullptr), 0);
  // The load without group files succeeds where the full load failed, and holds model 0.
  EXPECT_EQ(GetmodelMDLEx(dir.File("g.mdl").c_str(), nullptr, nullptr), 1);
  // The group file's animation data must cover at least one bone's 12 bytes, so 4 bytes are
  // refused.
  dir.Write("g01.mdl", GroupFile(4));  // too short for one bone's 12 bytes
  EXPECT_EQ(GetmodelMDL(dir.File("g.mdl").c_str(), nullptr, nullptr), 0);
  dir.Write("g01.mdl", GroupFile(12));
  EXPECT_EQ(GetmodelMDL(dir.File("g.mdl").c_str(), nullptr, nullptr), 2);
  std::vector<LITVERTEX> strips(8), fans(8);
  int32_t a = 0, b = 0;
  for (int32_t model : {0, 1}) {
    // Both the model loaded without groups and the one loaded with them give the same 4-vertex
    // strip count.
    EXPECT_EQ(GetModelMDLmesh(model, 0, strips.data(), fans.data(), &a, &b), model);
    EXPECT_EQ(a, 4);
  }
}

TEST_F(MdlModels, SixthLoadIsRefused) {
  TempDir dir;
  dir.Write("a.mdl", BuildMdl(MdlFixture{}));
  // The store holds at most five models; loads one to five return counts 1 to 5.
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(GetmodelMDLEx(dir.File("a.mdl").c_str(), nullptr, nullptr), i);
  int32_t textures = -1;
  // The refused sixth load returns 0, leaves the texture count unwritten and keeps the count at 5.
  EXPECT_EQ(GetmodelMDLEx(dir.File("a.mdl").c_str(), &textures, nullptr), 0);
  EXPECT_EQ(textures, -1);
  EXPECT_EQ(Mdls().count, 5);
  EXPECT_EQ(GetmodelMDL("/nonexistent/x.mdl", nullptr, nullptr), 0);
}

TEST_F(MdlModels, LargeTexturesAreResampledAtLoad) {
  MdlFixture fixture;
  fixture.textureWidth = 100;
  fixture.textureHeight = 300;
  TempDir dir;
  dir.Write("big.mdl", BuildMdl(fixture));
  ASSERT_EQ(GetmodelMDL(dir.File("big.mdl").c_str(), nullptr, nullptr), 1);
  int32_t w = 0, h = 0;
  // One byte larger than 128 x 256 x 3, so the last byte shows that nothing past the image is
  // written.
  std::vector<uint8_t> image(128 * 256 * 3 + 1, 0x77);
  EXPECT_EQ(GetModelMDLtex(0, 0, &w, &h, image.data()), 0);
  // Width 100 comes out as 128 and height 300 as 256.
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 256);
  EXPECT_EQ(image.back(), 0x77);  // exactly width x height x 3 bytes
}

// Every truncation, and each field pointed outside the file or its counts, fails the load.
TEST_F(MdlModels, DamagedFilesAreRefused) {
  const auto good = BuildMdl(MdlFixture{});
  MdlModel model;
  ASSERT_TRUE(BuildMdlModel(MdlBytes(good), std::nullopt, {}, true, model));
  // Every length from 0 bytes to one byte short of the file must fail.
  for (size_t n = 0; n < good.size(); ++n) {
    MdlModel m;
    EXPECT_FALSE(BuildMdlModel(MdlBytes(std::span<const uint8_t>(good.data(), n)), std::nullopt, {},
                               true, m))
        << n;
  }
  // The header and the structures it leads to are read back from the good file, so each case's
  // offset follows the fixture's layout.
  MdlHeader h;
  std::memcpy(&h, good.data(), sizeof(h));
  MdlBone bone;
  std::memcpy(&bone, good.data() + h.boneOffset, sizeof(bone));
  MdlBodyPart part;
  std::memcpy(&part, good.data() + h.bodyPartOffset, sizeof(part));
  MdlSubModel sub;
  std::memcpy(&sub, good.data() + part.modelOffset, sizeof(sub));
  MdlMesh mesh;
  std::memcpy(&mesh, good.data() + sub.meshOffset, sizeof(mesh));
  MdlTexture texture;
  std::memcpy(&texture, good.data() + h.textureOffset, sizeof(texture));

  // Commands start with a 2-byte run length, then 8 bytes per vertex, beginning with the vertex
  // index and then the normal index. After the 5-vertex strip and the 4-vertex fan comes the end
  // mark, which the "commands without an end mark" case overwrites with 2.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    // Most fields are 4-byte ints; skin entries and command fields take 2 bytes, and vertex bone
    // entries take 1.
    size_t bytes = 4;
  } cases[] = {
      {"version", offsetof(MdlHeader, version), 11},
      {"bone parent after the bone", size_t(h.boneOffset) + offsetof(MdlBone, parent), 0},
      {"bone controller that does not exist", size_t(h.boneOffset) + offsetof(MdlBone, controller), 0},
      {"bone count beyond the file", offsetof(MdlHeader, boneCount), 1 << 20},
      {"negative sequence count", offsetof(MdlHeader, sequenceCount), -1},
      {"blend count 5", size_t(h.sequenceOffset) + offsetof(MdlSequence, blendCount), 5},
      {"sequence group past the groups", size_t(h.sequenceOffset) + offsetof(MdlSequence, group), 1},
      {"animation past the file", size_t(h.sequenceOffset) + offsetof(MdlSequence, animOffset),
       int32_t(good.size())},
      {"101 textures", offsetof(MdlHeader, textureCount), 101},
      {"texture wider than its pixels", size_t(h.textureOffset) + offsetof(MdlTexture, width), 1000},
      {"zero texture height", size_t(h.textureOffset) + offsetof(MdlTexture, height), 0},
      {"skin entry past the textures", size_t(h.skinOffset), 1, 2},
      {"mesh skin reference past the skins", size_t(sub.meshOffset) + offsetof(MdlMesh, skinRef), 1},
      {"vertex bone past the bones", size_t(sub.vertexBoneOffset), 1, 1},
      {"command vertex past the vertices", size_t(mesh.commandOffset) + 2, 6, 2},
      {"command normal past the normals", size_t(mesh.commandOffset) + 4, 1, 2},
      {"command run past the file", size_t(mesh.commandOffset), 30000, 2},
      {"commands without an end mark", size_t(mesh.commandOffset) + 2 + 5 * 8 + 2 + 4 * 8, 2, 2},
      {"mesh count beyond the file", size_t(part.modelOffset) + offsetof(MdlSubModel, meshCount), 1 << 24},
      {"body part models past the file", size_t(h.bodyPartOffset) + offsetof(MdlBodyPart, modelOffset), -8},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    // Only the first c.bytes bytes of the value are copied, which are its low bytes on a
    // little-endian host.
    std::memcpy(bytes.data() + c.at, &c.value, c.bytes);
    MdlModel m;
    EXPECT_FALSE(BuildMdlModel(MdlBytes(bytes), std::nullopt, {}, true, m)) << c.what;
  }
}

TEST(MdlFillVertex, SwapsAxesAndTracksBounds) {
  const VECTOR positions[3] = {{1, 2, 3}, {-4, 5, -6}, {0, 0, 0}};
  const float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  const int16_t indices[3] = {0, 1, -1};
  LITVERTEX out[3] = {};
  out[2].x = 42;
  VECTOR lo, hi;
  // Each output is (x, -z, y) of its position, with the given colour: (1, 2, 3) becomes (1, -3, 2)
  // and (-4, 5, -6) becomes (-4, 6, 5), which set the bounds checked below.
  EXPECT_EQ(ZarnFillMDLVertex(out, positions, uv, indices, 3, &lo, &hi, int32_t(0xFF102030)), 0);
  EXPECT_FLOAT_EQ(out[0].x, 1);
  EXPECT_FLOAT_EQ(out[0].y, -3);
  EXPECT_FLOAT_EQ(out[0].z, 2);
  EXPECT_EQ(out[0].color, 0xFF102030u);
  EXPECT_FLOAT_EQ(out[1].tu, 0.3f);  // texture pairs by position in the list, not by index
  EXPECT_FLOAT_EQ(out[2].x, 42);     // a negative index names no element: left unwritten
  EXPECT_FLOAT_EQ(lo.x, -4);
  EXPECT_FLOAT_EQ(lo.y, -3);
  EXPECT_FLOAT_EQ(hi.y, 6);
  EXPECT_FLOAT_EQ(hi.z, 5);

  // The bounds are reset at the start of each call, so with no indices they stay at ±9999999
  // instead of keeping the previous call's values.
  ZarnFillMDLVertex(out, positions, uv, indices, 0, &lo, &hi, 0);
  EXPECT_FLOAT_EQ(lo.x, 9999999.0f);
  EXPECT_FLOAT_EQ(hi.z, -9999999.0f);
}

}  // namespace
}  // namespace zarn
