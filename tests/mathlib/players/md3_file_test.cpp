// MD3 file reading: decoding, the triangle list handed out, and damaged files.
#include <cmath>

#include "players/md3_file.h"
#include "players_test_support.h"

namespace zarn {
namespace {

using test::BuildMd3;
using test::Md3MeshFixture;
using test::Md3Fixture;

// Raw positions are stored in 64ths of a unit: 64, 128 and -32 decode to 1, 2 and -0.5, and 640 to
// 10.
TEST(Md3File, DecodesPositionsNormalsAndTexCoords) {
  Md3Fixture fixture;
  fixture.frames = 2;
  Md3MeshFixture& mesh = fixture.meshes[0];
  mesh.frames = 2;
  mesh.texCoords = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  mesh.frameVertices = {{64, 128, -32, 0, 0},   {0, 0, 0, 64, 0},   {0, 0, 0, 64, 64},
                        {640, 0, 0, 128, 200}, {1, 2, 3, 255, 255}, {-64, -64, -64, 32, 96}};
  Md3Part part;
  ASSERT_EQ(ParseMd3(BuildMd3(fixture), part), Md3Status::kOk);
  ASSERT_EQ(part.meshes.size(), 1u);
  const Md3Mesh& m = part.meshes[0];
  EXPECT_EQ(m.name, "mesh");
  EXPECT_EQ(part.frameCount, 2);
  ASSERT_EQ(m.positions.size(), 6u);
  EXPECT_FLOAT_EQ(m.positions[0].x, 1.0f);
  EXPECT_FLOAT_EQ(m.positions[0].y, 2.0f);
  EXPECT_FLOAT_EQ(m.positions[0].z, -0.5f);
  EXPECT_FLOAT_EQ(m.positions[3].x, 10.0f);  // frame 1, vertex 0
  // Each normal is two angles, a and b, counted in 255ths of a full turn; a is measured from +z
  // and b around it, so a = 0 gives (0, 0, 1).
  const double k = 2.0 * 3.14159265358979323846 / 255.0;
  for (size_t i = 0; i < 6; ++i) {
    const auto& v = fixture.meshes[0].frameVertices[i];
    EXPECT_NEAR(m.normals[i].x, std::sin(v.a * k) * std::cos(v.b * k), 1e-6);
    EXPECT_NEAR(m.normals[i].y, std::sin(v.a * k) * std::sin(v.b * k), 1e-6);
    EXPECT_NEAR(m.normals[i].z, std::cos(v.a * k), 1e-6);
  }
  EXPECT_FLOAT_EQ(m.texCoords[2].y, 0.6f);
}

TEST(Md3File, TriangleListRunsCornersBackwardsAtTheRequestedFrame) {
  Md3Fixture fixture;
  fixture.frames = 2;
  fixture.meshes[0].frames = 2;
  fixture.meshes[0].vertices = 4;
  // Corners are written in reverse: triangle (0, 1, 2) comes out as 2, 1, 0 and (3, 2, 1) as 1, 2,
  // 3; adding frame 1's offset of 4 gives 6, 5, 4, 5, 6, 7.
  fixture.meshes[0].triangles = {0, 1, 2, 3, 2, 1};
  // Vertex i gets texture coordinates (i, i), so each output tu equals its vertex index, which is
  // x minus 4.
  fixture.meshes[0].texCoords = {0, 0, 1, 1, 2, 2, 3, 3};
  Md3Part part;
  ASSERT_EQ(ParseMd3(BuildMd3(fixture), part), Md3Status::kOk);
  ZARN_VERTEX out[6] = {};
  ASSERT_EQ(WriteMd3Triangles(part, 0, 1, out), 6);
  // Generated vertex i of the file sits at x = i: frame 1 starts at i = 4.
  const float expectX[6] = {6, 5, 4, 5, 6, 7};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(out[i].x, expectX[i]) << i;
    EXPECT_FLOAT_EQ(out[i].tu, expectX[i] - 4) << i;
  }
}

TEST(Md3File, IndicesOutsideThePartWriteNothing) {
  Md3Part part;
  ASSERT_EQ(ParseMd3(BuildMd3(Md3Fixture{}), part), Md3Status::kOk);
  ZARN_VERTEX sentinel{};
  sentinel.x = 42.0f;
  ZARN_VERTEX out[3] = {sentinel, sentinel, sentinel};
  // Each pair names a mesh or frame that the default one-mesh part does not have; each must return
  // 0 and leave the sentinel x of 42 in place.
  for (auto [mesh, frame] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    EXPECT_EQ(WriteMd3Triangles(part, mesh, frame, out), 0);
    EXPECT_FLOAT_EQ(out[0].x, 42.0f);
  }
}

TEST(Md3File, RejectsWrongHeaders) {
  Md3Fixture v14;
  v14.version = 14;
  Md3Part part;
  EXPECT_EQ(ParseMd3(BuildMd3(v14), part), Md3Status::kWrongHeader);
  auto bytes = BuildMd3(Md3Fixture{});
  bytes[0] = 'X';
  EXPECT_EQ(ParseMd3(bytes, part), Md3Status::kWrongHeader);
  // A 50-byte buffer counts as a wrong header, while the truncations below, from 108 bytes up,
  // count as damaged.
  EXPECT_EQ(ParseMd3(std::span<const uint8_t>(bytes.data(), 50), part), Md3Status::kWrongHeader);
}

// Every truncation of a good file, and fields that point outside it, are refused without
// touching the part that was there before.
TEST(Md3File, DamagedFilesLeaveThePartAsItWas) {
  Md3Fixture fixture;
  fixture.tags = {"tag_torso"};
  const auto good = BuildMd3(fixture);
  Md3Part part;
  ASSERT_EQ(ParseMd3(good, part), Md3Status::kOk);
  for (size_t n = 108; n < good.size(); ++n) {
    EXPECT_EQ(ParseMd3(std::span<const uint8_t>(good.data(), n), part), Md3Status::kDamaged) << n;
  }
  // After every failed parse the part still holds the one mesh from the good parse.
  EXPECT_EQ(part.meshes.size(), 1u);

  // The lone mesh sits at the end of the file; mesh is its start, and the mesh cases below are
  // offsets from it.
  const size_t mesh = good.size() - (108 + 12 + 3 * 8 + 3 * 8);
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {{"negative frame count", 76, -1},
               {"huge tag count", 80, 0x7FFFFFFF},
               {"mesh count beyond the file", 84, 1000},
               {"negative mesh count", 84, -5},
               {"huge mesh frame count", mesh + 72, 0x40000000},
               {"vertex count beyond the file", mesh + 80, 100000},
               {"triangle offset beyond the file", mesh + 88, 1 << 30},
               {"end offset inside the header", mesh + 104, 0},
               {"negative skin count", mesh + 76, -1},
               {"triangle index past the vertices", mesh + 108 + 4, 3},
               {"negative triangle index", mesh + 108, -1},
               {"vertices inside the mesh header", mesh + 100, 8},
               {"vertices past the mesh end", mesh + 104, 108 + 12 + 24 + 23}};
  for (const Case& c : cases) {
    auto bytes = good;
    // The value goes in as 4 bytes in host byte order, over the field at c.at.
    std::memcpy(bytes.data() + c.at, &c.value, 4);
    Md3Part fresh;
    EXPECT_EQ(ParseMd3(bytes, fresh), Md3Status::kDamaged) << c.what;
    // A refused parse leaves even a fresh part without meshes.
    EXPECT_TRUE(fresh.meshes.empty()) << c.what;
  }
}

TEST(Md3File, TagCountIsCheckedWithoutFrames) {
  Md3Fixture fixture;
  fixture.frames = 0;
  fixture.meshes[0].frames = 0;
  auto bytes = BuildMd3(fixture);
  // With zero frames the tags of all frames take no bytes, yet a huge tag count at offset 80 must
  // still be refused.
  const int32_t huge = 0x20000000;
  std::memcpy(bytes.data() + 80, &huge, 4);
  Md3Part part;
  EXPECT_EQ(ParseMd3(bytes, part), Md3Status::kDamaged);
}

TEST(Md3File, ReadsTagsOfEveryFrame) {
  Md3Fixture fixture;
  fixture.frames = 2;
  fixture.meshes[0].frames = 2;
  fixture.tags = {"tag_head", "tag_weapon"};
  Md3Part part;
  ASSERT_EQ(ParseMd3(BuildMd3(fixture), part), Md3Status::kOk);
  // Tags are kept per frame, frame after frame: 2 frames times 2 names gives 4 entries, and
  // tags[3] is frame 1's tag_weapon, while links has one entry per tag name.
  ASSERT_EQ(part.tags.size(), 4u);
  EXPECT_EQ(part.tagCount, 2);
  EXPECT_EQ(part.tags[3].name, "tag_weapon");
  EXPECT_FLOAT_EQ(part.tags[3].origin.x, 1.0f);  // frame 1
  EXPECT_EQ(part.links.size(), 2u);
}

}  // namespace
}  // namespace zarn
