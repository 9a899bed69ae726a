// Loads the real models of the assimp-testmodels package and checks counts, bounds and
// invariants. Skipped when the package is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZarnMathLIB.h"
#include "io/file_image.h"
#include "models/md2_model.h"
#include "models/mesh_model.h"
#include "support/files.h"
#include "support/messages.h"

namespace zarn::test {
namespace {

void ExpectUnitOrZero(float x, float y, float z, const std::string& where) {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length != 0.0f) {
    EXPECT_NEAR(length, 1.0f, 2e-3f) << where;
  }
}

void ExpectInside(const BBOX& box, float x, float y, float z, const std::string& where) {
  EXPECT_TRUE(x >= box.minx && x <= box.maxx && y >= box.miny && y <= box.maxy && z >= box.minz &&
              z <= box.maxz)
      << where;
}

TEST(RealFiles, Md2) {
  const auto files = AssimpModels("MD2", {".md2"});
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels not installed";
  for (const std::string& path : files) {
    MessageCapture capture;
    ASSERT_EQ(GetMD2_MODEL(path.c_str()), 1) << path;
    const Md2Model& model = Md2Staging();
    ASSERT_FALSE(model.frames.empty()) << path;
    const auto& first = model.frames[0];
    ASSERT_GT(first.triangleCount, 0) << path;
    std::vector<ZARN_VERTEX> mesh(size_t(first.triangleCount) * 3), blended(mesh.size());
    std::vector<ZARN_VERTEX> previous;
    for (size_t f = 0; f < model.frames.size(); ++f) {
      int32_t count = 0;
      ASSERT_EQ(GetMD2_MESH(int32_t(f), mesh.data(), &count), 1);
      ASSERT_EQ(count, first.triangleCount * 3);
      for (const ZARN_VERTEX& v : mesh) {
        ExpectUnitOrZero(v.nx, v.ny, v.nz, path);
        EXPECT_TRUE(v.tu >= 0.0f && v.tu <= 1.0f && v.tv >= 0.0f && v.tv <= 1.0f) << path;
      }
      if (!previous.empty()) {
        BBOX box;
        GetMD2_InterpolatedFrame(0.5f, previous.data(), mesh.data(), blended.data(), count, &box);
        for (const ZARN_VERTEX& v : blended) ExpectInside(box, v.x, v.y, v.z, path);
      }
      previous = mesh;
    }
    std::vector<ZARN_MD2_ANIMATION> records(model.frames.size() + 1);
    int32_t count = -1;
    ASSERT_EQ(GetMD2_ANIMATIONS(path.c_str(), records.data(), &count), 1);
    ASSERT_GE(count, 1) << path;
    ASSERT_LE(size_t(count), model.frames.size());
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_GT(std::strlen(records[size_t(i)].name), 0u);
      EXPECT_GE(records[size_t(i)].endFrame, 1);
      EXPECT_LT(size_t(records[size_t(i)].endFrame), model.frames.size());
      if (i > 0) {
        EXPECT_GT(records[size_t(i)].endFrame, records[size_t(i) - 1].endFrame);
      }
    }
    EXPECT_EQ(FreeMD2(), 1);
    EXPECT_TRUE(capture.messages().empty()) << path;
  }
}

// Every object of the staging model: indices in range, unit normals, the mesh inside its box.
void CheckMeshModel(const std::string& path) {
  const MeshModel& model = MeshStaging();
  size_t faces = 0;
  for (size_t j = 0; j < model.objects.size(); ++j) {
    const MeshObject& o = model.objects[j];
    faces += o.faces.size();
    ASSERT_EQ(o.normals.size(), o.positions.size());
    for (const VECTOR& n : o.normals) ExpectUnitOrZero(n.x, n.y, n.z, path);
    std::vector<ZARN_VERTEX2> out(o.faces.size() * 3 + 1);
    int32_t count = -1;
    BBOX box;
    ASSERT_EQ(Get3DS_MESH(0, int32_t(j), out.data(), &count, &box, 0), int32_t(o.faces.size() * 3));
    EXPECT_EQ(count, int32_t(o.faces.size() * 3));
    for (int32_t i = 0; i < count; ++i) ExpectInside(box, out[size_t(i)].x, out[size_t(i)].y, out[size_t(i)].z, path);
  }
  std::vector<POLYGON> polys(faces * 3 + 1);
  int32_t count = -1;
  if (!model.objects.empty()) {
    EXPECT_EQ(Get3DS_MESHPOLY(polys.data(), &count, 0), int32_t(faces * 3)) << path;
  }
  for (size_t m = 0; m < model.materials.size(); ++m) {
    ZARN_3DS_MATERIAL answer;
    char name[256];
    EXPECT_EQ(Get3DS_MATERIAL(0, int32_t(m), &answer, name, 0), 0);
    EXPECT_LT(std::strlen(name), 255u);
  }
}

TEST(RealFiles, MeshFormats) {
  struct Format {
    const char* folder;
    std::initializer_list<std::string_view> extensions;
    int32_t type;
  } formats[] = {{"3DS", {".3ds"}, 0}, {"OBJ", {".obj"}, 1}, {"ASE", {".ase"}, 2}};
  size_t loaded = 0;
  for (const Format& f : formats) {
    for (const std::string& path : AssimpModels(f.folder, f.extensions)) {
      MessageCapture capture;
      ZARN_3DS_INFO info{-1, -1};
      Get3DS_INFO(path.c_str(), &info, f.type);
      for (const Message& m : capture.messages()) EXPECT_EQ(m.caption, "Warning") << path;
      EXPECT_EQ(size_t(info.objectCount), MeshStaging().objects.size());
      if (info.objectCount > 0) ++loaded;
      std::printf("  %-60s objects %d materials %d\n", path.c_str(), info.objectCount,
                  info.materialCount);
      CheckMeshModel(path);
    }
  }
  if (loaded == 0) GTEST_SKIP() << "assimp-testmodels not installed";
}

TEST(RealFiles, Ms3d) {
  const auto files = AssimpModels("MS3D", {".ms3d"});
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels not installed";
  for (const std::string& path : files) {
    const char* p = path.c_str();
    ZARN_MS3D_INFO info;
    ASSERT_EQ(GetMSD3_Info(p, &info), 1) << path;
    ASSERT_GT(info.vertexCount, 0);
    std::vector<ZARN_MS3D_VERTEX> vertices(size_t(info.vertexCount));
    std::vector<ZARN_MS3D_TRIANGLE> triangles(size_t(info.triangleCount));
    std::vector<ZARN_MS3D_GROUP> groups(size_t(info.groupCount));
    std::vector<ZARN_MS3D_MATERIAL> materials(size_t(info.materialCount));
    ASSERT_EQ(GetMSD3_Vertex(p, vertices.data()), 1);
    ASSERT_EQ(GetMSD3_Triangles(p, triangles.data()), 1);
    ASSERT_EQ(GetMSD3_Meshes(p, groups.data()), 1);
    ASSERT_EQ(GetMSD3_Material(p, materials.data()), 1);
    for (const auto& t : triangles) {
      for (int32_t i : t.indices) EXPECT_TRUE(i >= 0 && i < info.vertexCount) << path;
      for (int k = 0; k < 3; ++k) ExpectUnitOrZero(t.normals[3 * k], t.normals[3 * k + 1], t.normals[3 * k + 2], path);
    }
    int32_t total = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
      EXPECT_TRUE(groups[g].materialIndex >= -1 && groups[g].materialIndex < info.materialCount);
      std::vector<int32_t> indices(size_t(groups[g].triangleCount) + 1, -5);
      ASSERT_EQ(GetMSD3_MesheINDICES(p, int32_t(g), indices.data()), 1);
      EXPECT_EQ(indices.back(), -5);
      for (size_t i = 0; i + 1 < indices.size(); ++i)
        EXPECT_TRUE(indices[i] >= 0 && indices[i] < info.triangleCount) << path;
      total += groups[g].triangleCount;
    }
    EXPECT_EQ(total, info.triangleCount) << path;
    for (int32_t m = 0; m < info.materialCount; ++m) {
      char name[128];
      ASSERT_EQ(GetMSD3_Texture(p, m, name), 1);
      EXPECT_LT(std::strlen(name), 128u);
    }
  }
}

TEST(RealFiles, PathsAcceptEitherSeparator) {
  const auto files = AssimpModels("MS3D", {".ms3d"});
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels not installed";
  std::string backslashed = files[0];
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  ZARN_MS3D_INFO info;
  EXPECT_EQ(GetMSD3_Info(backslashed.c_str(), &info), 1);
}

}  // namespace
}  // namespace zarn::test
