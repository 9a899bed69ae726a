#include <gtest/gtest.h>

#include "ZarnMathLIB.h"
#include "models/ms3d_model.h"
#include "support/bytes.h"
#include "support/files.h"
#include "support/messages.h"

namespace zarn::test {
namespace {

struct Ms3dFixture {
  int32_t version = 4;
  int8_t bone = -1;
  float t[3] = {0.0f, 0.25f, 1.0f};
  uint16_t corner = 2;
  int8_t groupMaterial = 0;
  std::string texture = "skin.bmp";

  std::vector<uint8_t> Build() const {
    Bytes b;
    b.Text("MS3D000000").Put(version);
    b.Put(uint16_t(3));
    const float xyz[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int v = 0; v < 3; ++v) {
      b.Put(uint8_t(0)).Put(xyz[v][0]).Put(xyz[v][1]).Put(xyz[v][2]);
      b.Put(v == 0 ? bone : int8_t(v)).Put(uint8_t(1));
    }
    b.Put(uint16_t(5));
    for (int tri = 0; tri < 5; ++tri) {
      b.Put(uint16_t(0)).Put(uint16_t(0)).Put(uint16_t(1)).Put(corner);
      for (int k = 0; k < 9; ++k) b.Put(float(k));
      b.Put(0.1f).Put(0.2f).Put(0.3f);
      b.Put(t[0]).Put(t[1]).Put(t[2]);
      b.Put(uint8_t(1)).Put(uint8_t(0));
    }
    b.Put(uint16_t(2));
    b.Put(uint8_t(0)).Field("five", 32).Put(uint16_t(5));
    for (uint16_t i : {4, 3, 2, 1, 0}) b.Put(i);
    b.Put(groupMaterial);
    b.Put(uint8_t(0)).Field("none", 32).Put(uint16_t(0)).Put(int8_t(-1));
    b.Put(uint16_t(1));
    b.Field("mat", 32);
    for (int k = 0; k < 16; ++k) b.Put(float(k) / 16.0f);
    b.Put(32.0f).Put(1.0f).Put(int8_t(0));
    b.Field(texture, 128).Field("", 128);
    b.Text("trailing joints are not read");
    return b.data();
  }
  std::string Write(const std::string& name) const { return WriteTemp(name, Build()); }
};

TEST(Ms3d, EveryExportRejectsAnUnacceptedHeader) {
  struct Case {
    int32_t version;
    std::string id;
    uint8_t expected;
  } cases[] = {{2, "MS3D000000", 0}, {5, "MS3D000000", 0}, {3, "MS3D000000", 1},
               {4, "MS3D000000", 1}, {4, "MS3D000001", 0}};
  for (const Case& c : cases) {
    Ms3dFixture f;
    f.version = c.version;
    auto bytes = f.Build();
    std::memcpy(bytes.data(), c.id.data(), 10);
    const std::string path = WriteTemp("header.ms3d", bytes);
    ZARN_MS3D_INFO info{-1, -1, -1, -1};
    ZARN_MS3D_VERTEX v[3];
    ZARN_MS3D_TRIANGLE t[5];
    ZARN_MS3D_GROUP g[2];
    int32_t idx[5];
    ZARN_MS3D_MATERIAL m[1];
    char name[128] = "x";
    const char* p = path.c_str();
    MessageCapture capture;
    EXPECT_EQ(GetMSD3_Info(p, &info), c.expected) << c.version;
    EXPECT_EQ(GetMSD3_Vertex(p, v), c.expected);
    EXPECT_EQ(GetMSD3_Triangles(p, t), c.expected);
    EXPECT_EQ(GetMSD3_Meshes(p, g), c.expected);
    EXPECT_EQ(GetMSD3_MesheINDICES(p, 0, idx), c.expected);
    EXPECT_EQ(GetMSD3_Material(p, m), c.expected);
    EXPECT_EQ(GetMSD3_Texture(p, 0, name), c.expected);
    EXPECT_TRUE(capture.messages().empty());
    if (!c.expected) {
      EXPECT_EQ(info.groupCount, -1);
      EXPECT_STREQ(name, "x");
    }
  }
  EXPECT_EQ(GetMSD3_Info(ProcessTempDir().File("none.ms3d").c_str(), nullptr), 0);
}

TEST(Ms3d, RecordsAreWrittenAsTheFileHoldsThem) {
  const std::string path = Ms3dFixture{}.Write("model.ms3d");
  ZARN_MS3D_INFO info;
  ASSERT_EQ(GetMSD3_Info(path.c_str(), &info), 1);
  EXPECT_EQ(info.groupCount, 2);
  EXPECT_EQ(info.materialCount, 1);
  EXPECT_EQ(info.vertexCount, 3);
  EXPECT_EQ(info.triangleCount, 5);

  ZARN_MS3D_VERTEX v[3];
  std::memset(v, 0xAB, sizeof(v));
  ASSERT_EQ(GetMSD3_Vertex(path.c_str(), v), 1);
  EXPECT_EQ(uint8_t(v[0].boneIndex), 0xFF);
  for (uint8_t r : v[0].reserved) EXPECT_EQ(r, 0xAB);
  EXPECT_EQ(v[2].boneIndex, 2);
  EXPECT_FLOAT_EQ(v[1].x, 1.0f);
  EXPECT_FLOAT_EQ(v[2].y, 1.0f);

  ZARN_MS3D_TRIANGLE t[5];
  ASSERT_EQ(GetMSD3_Triangles(path.c_str(), t), 1);
  EXPECT_FLOAT_EQ(t[4].t[0], 1.0f);
  EXPECT_FLOAT_EQ(t[4].t[1], 0.75f);
  EXPECT_FLOAT_EQ(t[4].t[2], 0.0f);
  EXPECT_FLOAT_EQ(t[4].s[1], 0.2f);
  EXPECT_FLOAT_EQ(t[4].normals[8], 8.0f);
  EXPECT_EQ(t[4].indices[2], 2);

  ZARN_MS3D_GROUP g[2];
  ASSERT_EQ(GetMSD3_Meshes(path.c_str(), g), 1);
  EXPECT_EQ(g[0].materialIndex, 0);
  EXPECT_EQ(g[0].triangleCount, 5);
  EXPECT_EQ(g[1].materialIndex, -1);
  EXPECT_EQ(g[1].triangleCount, 0);

  int32_t idx[7];
  std::fill(std::begin(idx), std::end(idx), -9);
  ASSERT_EQ(GetMSD3_MesheINDICES(path.c_str(), 0, idx), 1);
  EXPECT_EQ(idx[0], 4);
  EXPECT_EQ(idx[4], 0);
  EXPECT_EQ(idx[5], -9);  // exactly five written
  for (int32_t group : {-1, 2, 100}) {
    EXPECT_EQ(GetMSD3_MesheINDICES(path.c_str(), group, idx), 1);
    EXPECT_EQ(idx[5], -9);
  }

  ZARN_MS3D_MATERIAL m[1];
  std::memset(m, 0xCD, sizeof(m));
  ASSERT_EQ(GetMSD3_Material(path.c_str(), m), 1);
  EXPECT_FLOAT_EQ(m[0].ambient[1], 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(m[0].emissive[3], 15.0f / 16.0f);
  EXPECT_FLOAT_EQ(m[0].shininess, 32.0f);
  EXPECT_EQ(uint32_t(m[0].reserved), 0xCDCDCDCDu);
  if (sizeof(void*) == 8) {
    EXPECT_EQ(m[0].textureName, 0);
  }

  char name[128];
  ASSERT_EQ(GetMSD3_Texture(path.c_str(), 0, name), 1);
  EXPECT_STREQ(name, "skin.bmp");
  std::strcpy(name, "kept");
  EXPECT_EQ(GetMSD3_Texture(path.c_str(), 1, name), 1);
  EXPECT_EQ(GetMSD3_Texture(path.c_str(), -1, name), 1);
  EXPECT_STREQ(name, "kept");

  // A name that fills its 128 bytes is cut so the terminator fits the caller's 128 bytes.
  Ms3dFixture full;
  full.texture = std::string(128, 'n');
  ASSERT_EQ(GetMSD3_Texture(full.Write("full.ms3d").c_str(), 0, name), 1);
  EXPECT_EQ(std::strlen(name), 127u);
}

TEST(Ms3d, DamagedFilesAreRejected) {
  Ms3dFixture badCorner;
  badCorner.corner = 3;
  Ms3dFixture badMaterial;
  badMaterial.groupMaterial = 1;
  for (const auto& f : {badCorner, badMaterial}) {
    ZARN_MS3D_INFO info{-1, -1, -1, -1};
    EXPECT_EQ(GetMSD3_Info(f.Write("bad.ms3d").c_str(), &info), 0);
    EXPECT_EQ(info.vertexCount, -1);
  }
  const auto good = Ms3dFixture{}.Build();
  const size_t end = good.size() - std::strlen("trailing joints are not read");
  for (size_t length = 0; length < end; ++length) {
    Ms3dLayout layout;
    EXPECT_FALSE(ParseMs3d(std::span(good).first(length), layout)) << length;
  }
}

}  // namespace
}  // namespace zarn::test
