// The mesh loaders against an independent reader: every real file of the assimp-testmodels
// package that both Assimp and our loader read is loaded by both, and the triangles must agree:
// the same number of faces and of distinct vertex positions, every triangle of ours matched by
// exactly one of Assimp's with the same corners, and the same texture coordinates at them.
// Skipped when the package is not installed.
//
// Triangles are matched as sets, not by position in the file, because Assimp regroups faces
// (one mesh per material or group) and gives every face corner its own vertex where our loaders
// keep the file's shared vertices; counting distinct positions on both sides makes the vertex
// counts comparable.
//
// Tolerances: positions agree within 1e-5 of the model's largest coordinate (both sides read
// the same binary floats or parse the same decimal text, and Assimp's node transforms add a
// rounding or two); texture coordinates within 1e-5, 1e-4 for ASE (decimal text).
//
// The differences documented by each side and accepted here, per format:
// - MD2: frame 0 only (Assimp's default key frame). Assimp keeps the file's axes and turns the
//   scene with its root node, (x, y, z) -> (x, z, -y), the change ours applies to each vertex;
//   the root transform is applied to Assimp's positions. Assimp turns v into 1 - v and reverses
//   each triangle's corners.
// - MS3D: positions as stored on both sides; Assimp and our triangle record both give 1 - t.
// - 3DS: Assimp stores each mesh in its node's frame and places the node (the file's keyframer
//   pose, with the scene turned to y up); ours keeps the vertices as stored, z up. Assimp's
//   positions are placed by their nodes and turned back to z up. Texture coordinates as stored.
// - ASE: likewise placed by their nodes; both sides end with (x, z, -y). Ours scales u, v by the
//   material's tiling, Assimp does not (every file here has tiling 1).
// - OBJ: ours keeps the first three corners of a face with more; Assimp keeps the polygon, so
//   its first three corners are compared. Faces of one or two corners (points, lines) are left
//   out on both sides; files where neither side finds a triangle are passed over.
// - The files of kExceptions, for the reasons given there.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ZarnMathLIB.h"
#include "models/md2_model.h"
#include "models/mesh_model.h"
#include "support/files.h"
#include "support/messages.h"

namespace zarn::test {
namespace {

struct Corner {
  VECTOR p;
  VEC2 uv;
};
struct Tri {
  std::array<Corner, 3> c;
  bool hasUv = false;
};

// One side's reading of a file.
struct Reading {
  std::vector<Tri> tris;
  std::set<std::tuple<float, float, float>> positions;  // distinct positions the faces use
  void Add(const Tri& t) {
    tris.push_back(t);
    for (const Corner& c : t.c) positions.insert({c.p.x, c.p.y, c.p.z});
  }
};

// How Assimp's reading of a format is brought to ours (see the file's opening comment).
struct Conversion {
  bool rootAxes = false;      // apply Assimp's root node transform (MD2's axis change)
  bool placed = false;        // apply every node's transform down from the root
  bool yUpToZUp = false;      // (x, y, z) -> (x, -z, y), undoing Assimp's change to y up
  bool flipV = false;         // v -> 1 - v
  bool reversed = false;      // corners in the opposite order
  float uvTolerance = 1e-5f;
};

VECTOR Transform(const aiMatrix4x4& m, const aiVector3D& v) {
  const aiVector3D r = m * v;
  return {r.x, r.y, r.z};
}

void AddAssimpMesh(const aiMesh& mesh, const aiMatrix4x4& place, const Conversion& conv, Reading& out) {
  const bool hasUv = mesh.HasTextureCoords(0);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices < 3) continue;
    Tri t;
    t.hasUv = hasUv;
    for (int k = 0; k < 3; ++k) {
      const unsigned i = face.mIndices[conv.reversed ? 2 - k : k];
      VECTOR p = Transform(place, mesh.mVertices[i]);
      if (conv.yUpToZUp) p = {p.x, -p.z, p.y};
      VEC2 uv{0, 0};
      if (hasUv) {
        uv = {mesh.mTextureCoords[0][i].x, mesh.mTextureCoords[0][i].y};
        if (conv.flipV) uv.y = 1 - uv.y;
      }
      t.c[size_t(k)] = {p, uv};
    }
    out.Add(t);
  }
}

void AddAssimpNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, const Conversion& conv,
                   Reading& out) {
  const aiMatrix4x4 place = parent * node.mTransformation;
  for (unsigned m = 0; m < node.mNumMeshes; ++m) AddAssimpMesh(*scene.mMeshes[node.mMeshes[m]], place, conv, out);
  for (unsigned c = 0; c < node.mNumChildren; ++c) AddAssimpNode(scene, *node.mChildren[c], place, conv, out);
}

Reading ReadWithAssimp(const std::string& path, const Conversion& conv) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  Reading out;
  if (scene == nullptr || scene->mRootNode == nullptr) return out;
  if (conv.placed) {
    AddAssimpNode(*scene, *scene->mRootNode, aiMatrix4x4(), conv, out);
  } else {
    const aiMatrix4x4 root = conv.rootAxes ? scene->mRootNode->mTransformation : aiMatrix4x4();
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) AddAssimpMesh(*scene->mMeshes[m], root, conv, out);
  }
  return out;
}

Reading ReadMd2(const std::string& path) {
  Reading out;
  if (GetMD2_MODEL(path.c_str()) != 1) return out;
  const Md2FrameMesh& f = Md2Staging().frames.at(0);
  for (const auto& tri : f.triangles) {
    Tri t;
    t.hasUv = true;
    for (size_t k = 0; k < 3; ++k) t.c[k] = {f.positions.at(size_t(tri[k])), f.texCoords.at(size_t(tri[3 + k]))};
    out.Add(t);
  }
  FreeMD2();
  return out;
}

Reading ReadMs3d(const std::string& path) {
  Reading out;
  ZARN_MS3D_INFO info;
  if (GetMSD3_Info(path.c_str(), &info) != 1) return out;
  std::vector<ZARN_MS3D_VERTEX> vertices(size_t(info.vertexCount));
  std::vector<ZARN_MS3D_TRIANGLE> triangles(size_t(info.triangleCount));
  GetMSD3_Vertex(path.c_str(), vertices.data());
  GetMSD3_Triangles(path.c_str(), triangles.data());
  for (const ZARN_MS3D_TRIANGLE& r : triangles) {
    Tri t;
    t.hasUv = true;
    for (size_t k = 0; k < 3; ++k) {
      const ZARN_MS3D_VERTEX& v = vertices.at(size_t(r.indices[k]));
      t.c[k] = {{v.x, v.y, v.z}, {r.s[k], 1 - r.t[k]}};  // the record holds 1 - t
    }
    out.Add(t);
  }
  return out;
}

Reading ReadMesh(const std::string& path, int32_t type) {
  Reading out;
  MessageCapture quiet;
  ZARN_3DS_INFO info{};
  Get3DS_INFO(path.c_str(), &info, type);
  for (const MeshObject& o : MeshStaging().objects) {
    const bool hasUv = !o.texCoords.empty();
    for (const auto& face : o.faces) {
      Tri t;
      t.hasUv = hasUv;
      for (size_t k = 0; k < 3; ++k) {
        t.c[k] = {o.positions.at(size_t(face[k])), hasUv ? o.texCoords.at(size_t(face[3 + k])) : VEC2{0, 0}};
      }
      out.Add(t);
    }
  }
  return out;
}

float LargestCoordinate(const Reading& r) {
  float m = 0;
  for (const Tri& t : r.tris)
    for (const Corner& c : t.c) m = std::max({m, std::fabs(c.p.x), std::fabs(c.p.y), std::fabs(c.p.z)});
  return m;
}

bool Near(VECTOR a, VECTOR b, float tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Matches every triangle of ours with an unused one of theirs whose corners agree in order (up
// to where the cycle starts) and reports what does not match or disagrees in texture.
void ExpectSameTriangles(const Reading& ours, const Reading& theirs, float uvTolerance, const std::string& path) {
  EXPECT_EQ(ours.tris.size(), theirs.tris.size()) << path << ": faces";
  EXPECT_EQ(ours.positions.size(), theirs.positions.size()) << path << ": distinct vertex positions";
  const float tol = 1e-5f * std::max(1.0f, LargestCoordinate(ours));
  // Theirs filed by the cell of their first-sorted corner; a corner may sit near a cell edge,
  // so the neighbouring cells are searched too.
  const float cell = 16 * tol;
  auto key = [&](VECTOR p) {
    return std::tuple<long, long, long>{std::lround(p.x / cell), std::lround(p.y / cell), std::lround(p.z / cell)};
  };
  struct KeyHash {
    size_t operator()(const std::tuple<long, long, long>& k) const {
      return size_t(std::get<0>(k)) * 73856093u ^ size_t(std::get<1>(k)) * 19349663u ^ size_t(std::get<2>(k)) * 83492791u;
    }
  };
  std::unordered_map<std::tuple<long, long, long>, std::vector<size_t>, KeyHash> cells;
  for (size_t i = 0; i < theirs.tris.size(); ++i) cells[key(theirs.tris[i].c[0].p)].push_back(i);
  std::vector<bool> used(theirs.tris.size(), false);
  size_t unmatched = 0, uvDiffering = 0;
  for (const Tri& t : ours.tris) {
    bool found = false;
    for (int start = 0; start < 3 && !found; ++start) {
      const auto [x, y, z] = key(t.c[size_t(start)].p);
      for (long dx = -1; dx <= 1 && !found; ++dx)
        for (long dy = -1; dy <= 1 && !found; ++dy)
          for (long dz = -1; dz <= 1 && !found; ++dz) {
            const auto it = cells.find({x + dx, y + dy, z + dz});
            if (it == cells.end()) continue;
            for (size_t i : it->second) {
              if (used[i]) continue;
              const Tri& u = theirs.tris[i];
              bool same = true;
              for (size_t k = 0; k < 3 && same; ++k) same = Near(t.c[(size_t(start) + k) % 3].p, u.c[k].p, tol);
              if (!same) continue;
              used[i] = found = true;
              if (t.hasUv != u.hasUv) {
                ++uvDiffering;
                break;
              }
              for (size_t k = 0; k < 3 && t.hasUv; ++k) {
                const VEC2 a = t.c[(size_t(start) + k) % 3].uv, b = u.c[k].uv;
                if (std::fabs(a.x - b.x) > uvTolerance || std::fabs(a.y - b.y) > uvTolerance) {
                  if (uvDiffering++ == 0)
                    ADD_FAILURE() << path << ": texture coordinate (" << a.x << ", " << a.y << ") against Assimp's ("
                                  << b.x << ", " << b.y << ")";
                  break;
                }
              }
              break;
            }
          }
    }
    if (!found && unmatched++ == 0) {
      ADD_FAILURE() << path << ": no Assimp triangle at (" << t.c[0].p.x << ", " << t.c[0].p.y << ", " << t.c[0].p.z
                    << ") (" << t.c[1].p.x << ", " << t.c[1].p.y << ", " << t.c[1].p.z << ") (" << t.c[2].p.x
                    << ", " << t.c[2].p.y << ", " << t.c[2].p.z << ")";
    }
  }
  EXPECT_EQ(unmatched, 0u) << path << ": triangles of ours that Assimp does not have, of " << ours.tris.size();
  EXPECT_EQ(uvDiffering, 0u) << path << ": matched triangles with other texture coordinates";
  std::printf("  %-60s %zu faces, %zu positions, %zu unmatched\n", path.c_str(), ours.tris.size(),
              ours.positions.size(), unmatched);
}

struct FormatCase {
  const char* name;
  const char* folder;
  std::string extension;
  Reading (*read)(const std::string&);
  Conversion conversion;
};

Reading Read3ds(const std::string& path) { return ReadMesh(path, 0); }
Reading ReadObj(const std::string& path) { return ReadMesh(path, 1); }
Reading ReadAse(const std::string& path) { return ReadMesh(path, 2); }

// Files that are not compared, or compared by position only.
struct Exception {
  const char* file;  // below the package's models folder
  bool positionsOnly;
};
const Exception kExceptions[] = {
    // Animated: Assimp places the box by the first key of its keyframer track, which is not
    // where the file stores its vertices (and ours keeps them there).
    {"3DS/RotatingCube.3DS", false},
    {"3DS/CameraRollAnimWithChildObject.3ds", false},
    // UTF-16 text: ours reads 8-bit text only and finds nothing.
    {"ASE/ThreeCubesGreen_UTF16BE.ASE", false},
    {"ASE/ThreeCubesGreen_UTF16LE.ASE", false},
    // "f 1 2 3" in a file with "vt" lines: ours reads v/t pairs once an object has texture
    // coordinates and so gives the face coordinate 1 for every corner; Assimp gives it none.
    {"OBJ/multiple_spaces.obj", true},
};

const Exception* FindException(const std::string& path) {
  for (const Exception& e : kExceptions) {
    const std::string_view name = e.file;
    if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) return &e;
  }
  return nullptr;
}

class AssimpComparison : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AssimpComparison, TrianglesAndTextureCoordinatesAgree) {
  const FormatCase& f = GetParam();
  std::vector<std::string> paths = AssimpModels(f.folder, {f.extension});
  if (paths.empty()) GTEST_SKIP() << "assimp-testmodels not installed";
  for (const std::string& path : paths) {
    const Exception* exception = FindException(path);
    if (exception != nullptr && !exception->positionsOnly) continue;
    Reading ours = f.read(path);
    Reading theirs = ReadWithAssimp(path, f.conversion);
    if (theirs.tris.empty() && ours.tris.empty()) continue;
    if (exception != nullptr) {
      for (Reading* r : {&ours, &theirs})
        for (Tri& t : r->tris) t.hasUv = false;
    }
    ExpectSameTriangles(ours, theirs, f.conversion.uvTolerance, path);
  }
}

const FormatCase kFormats[] = {
    {"MD2", "MD2", ".md2", ReadMd2, {.rootAxes = true, .flipV = true, .reversed = true}},
    {"MS3D", "MS3D", ".ms3d", ReadMs3d, {.flipV = true}},
    {"ThreeDS", "3DS", ".3ds", Read3ds, {.placed = true, .yUpToZUp = true}},
    {"ASE", "ASE", ".ase", ReadAse, {.placed = true, .uvTolerance = 1e-4f}},
    {"OBJ", "OBJ", ".obj", ReadObj, {}},
};

INSTANTIATE_TEST_SUITE_P(RealFiles, AssimpComparison, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarn::test
