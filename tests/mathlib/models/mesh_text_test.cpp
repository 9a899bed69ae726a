// OBJ and ASE loading into the shared staging model, and the getters on what they load.
#include <gtest/gtest.h>

#include <cmath>

#include "ZarnMathLIB.h"
#include "io/file_image.h"
#include "models/mesh_model.h"
#include "support/bytes.h"
#include "support/files.h"
#include "support/messages.h"

namespace zarn::test {
namespace {

// Type codes for Get3DS_INFO; the 3DS tests use 0, and an unknown code such as 9 loads nothing.
constexpr int32_t kObj = 1;
constexpr int32_t kAse = 2;

// Counts start at -1 so that a call which never writes the answer shows up.
ZARN_3DS_INFO LoadText(const std::string& path, int32_t type) {
  ZARN_3DS_INFO info{-1, -1};
  Get3DS_INFO(path.c_str(), &info, type);
  return info;
}

TEST(LoadObj, ObjectsUseFileWideIndicesRebasedToTheirOwnVertices) {
  // Whatever file-wide numbers its faces use, each object's face indices must cover exactly 0 to
  // 7, its own eight positions.
  const ZARN_3DS_INFO info = LoadText(DataFile("formats/two_objects.obj"), kObj);
  ASSERT_EQ(info.objectCount, 2);
  EXPECT_EQ(info.materialCount, 0);
  for (const MeshObject& o : MeshStaging().objects) {
    ASSERT_EQ(o.positions.size(), 8u);
    ASSERT_EQ(o.faces.size(), 12u);
    // Both start outside the valid range, so the final values must come from the faces.
    int32_t low = 99, high = -1;
    for (const auto& f : o.faces) {
      for (int k = 0; k < 3; ++k) {
        low = std::min(low, f[size_t(k)]);
        high = std::max(high, f[size_t(k)]);
      }
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 7);
    EXPECT_EQ(o.materialIndex, -1);
    EXPECT_FALSE(o.hasTexture);
  }
  EXPECT_FLOAT_EQ(MeshStaging().objects[1].positions[0].x, 5.0f);
}

TEST(LoadObj, FaceForms) {
  struct Case {
    const char* what;
    const char* text;
    // Three position indices, then three texture-coordinate indices, all 0-based; the texture ones
    // stay 0 when the face gives none.
    std::array<int32_t, 6> face;
    bool textured;
  } cases[] = {
      {"quad keeps its first triangle", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n",
       {0, 1, 2, 0, 0, 0}, false},
      {"vertex/texture pairs", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nf 3/1 2/2 1/3\n",
       {2, 1, 0, 0, 1, 2}, true},
      {"vertex/texture/normal", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n",
       {0, 1, 2, 0, 0, 0}, true},
      {"vertex//normal", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n",
       {0, 1, 2, 0, 0, 0}, false},
      {"negative indices count back", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\n", {0, 1, 2, 0, 0, 0},
       false},
      {"tabs, CR line ends and comments", "# c\r\n\tv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\ng x\r\nf 1 2 3\r\n",
       {0, 1, 2, 0, 0, 0}, false},
  };
  // Expected: f 3/1 2/2 1/3 gives positions (2, 1, 0) and textures (0, 1, 2) after subtracting 1;
  // a normal index alone does not make a face textured; and -3 -2 -1 over three vertices counts
  // back to 0, 1 and 2.
  for (const Case& c : cases) {
    MeshModel model;
    ASSERT_EQ(ParseObj(AsBytes(c.text), model), MeshStatus::kOk) << c.what;
    ASSERT_EQ(model.objects.size(), 1u) << c.what;
    ASSERT_EQ(model.objects[0].faces.size(), 1u) << c.what;
    EXPECT_EQ(model.objects[0].faces[0], c.face) << c.what;
    EXPECT_EQ(model.objects[0].hasTexture, c.textured) << c.what;
  }
}

TEST(LoadObj, DamagedOrMissingFilesLeaveAnEmptyModel) {
  const char* damaged[] = {
      "v 0 0 0\nf 1 2 3\n",                          // beyond the vertices
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n",        // index 0 does not exist
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 -4\n",       // counts back before the first vertex
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nv 0 0 0\nf 1 2 4\n",  // a face into the previous object
      "v 1 1 1\nf 1 2 99999999999999999999\n",
  };
  // The last text's index is too large for any 32-bit integer. A v line after a face starts a new
  // object, so its faces may not reach earlier vertices. Each damaged load follows a successful
  // cube load, so the zero counts show that the model was emptied, not kept.
  for (const char* text : damaged) {
    ASSERT_EQ(LoadText(DataFile("formats/cube.obj"), kObj).objectCount, 1);
    const ZARN_3DS_INFO info = LoadText(WriteTemp("damaged.obj", std::string_view(text)), kObj);
    EXPECT_EQ(info.objectCount, 0) << text;
    EXPECT_EQ(info.materialCount, 0) << text;
  }
  // Lines that do not parse are read as far as they go; faces with fewer than 3 corners are dropped.
  MeshModel model;
  // All three v lines yield a position: missing components read as 0, and even a line of
  // non-numbers still adds one.
  ASSERT_EQ(ParseObj(AsBytes("v 1\nv x y z\nvt\nv 1 2 3 4 5\nf 1 2\nf\nfoo\n"), model), MeshStatus::kOk);
  ASSERT_EQ(model.objects.size(), 1u);
  EXPECT_EQ(model.objects[0].positions.size(), 3u);
  EXPECT_FLOAT_EQ(model.objects[0].positions[0].x, 1.0f);
  EXPECT_FLOAT_EQ(model.objects[0].positions[0].y, 0.0f);
  EXPECT_TRUE(model.objects[0].faces.empty());

  const std::string missing = ProcessTempDir().File("none.obj");
  // Both text readers give one Error message with this text, which, unlike the MD2 and 3DS
  // messages, has no closing exclamation mark.
  for (int32_t type : {kObj, kAse}) {
    MessageCapture capture;
    EXPECT_EQ(LoadText(missing, type).objectCount, 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "Error");
    EXPECT_EQ(capture.messages()[0].text, "Unable to find or open the file: " + missing);
  }
}

// Faces and flags are compared exactly and positions byte for byte, so a float parsed to a
// different bit pattern counts as a difference; texture coordinates are compared only by count,
// and normals not at all.
bool SameModel(const MeshModel& a, const MeshModel& b) {
  if (a.objects.size() != b.objects.size()) return false;
  for (size_t j = 0; j < a.objects.size(); ++j) {
    const MeshObject& x = a.objects[j];
    const MeshObject& y = b.objects[j];
    if (x.faces != y.faces || x.positions.size() != y.positions.size() ||
        x.texCoords.size() != y.texCoords.size() || x.hasTexture != y.hasTexture)
      return false;
    for (size_t i = 0; i < x.positions.size(); ++i) {
      if (std::memcmp(&x.positions[i], &y.positions[i], sizeof(VECTOR)) != 0) return false;
    }
  }
  return true;
}

// Reading a file in blocks gives the model that reading it whole gives, wherever the blocks
// split its lines, long lines and a last line without a line feed included.
TEST(LoadObj, BlockReadingMatchesWholeFileReading) {
  // The paths cover two sample files, a 5000-character comment line spanning many blocks with a
  // last line lacking a line feed, and any files AssimpModels returns.
  std::vector<std::string> paths = {DataFile("formats/two_objects.obj"), DataFile("formats/cube.obj")};
  paths.push_back(WriteTemp("long_line.obj", "v 0 0 0\n# " + std::string(5000, 'x') +
                                                 "\nv 1 0 0\nv 1 1 0\nf 1 2 3"));
  for (const std::string& real : AssimpModels("OBJ", {".obj"})) paths.push_back(real);
  for (const std::string& path : paths) {
    const auto image = ReadFileImage(path.c_str());
    ASSERT_TRUE(image.has_value()) << path;
    MeshModel whole;
    // The whole-file status is the reference even when it is not kOk, so block reading must fail
    // in the same way.
    const MeshStatus expected = ParseObj(*image, whole);
    // Blocks of 1 and 7 bytes split nearly every token, while 1 << 20 reads most files in one
    // block.
    for (size_t block : {size_t{1}, size_t{7}, size_t{64}, size_t{1} << 20}) {
      MeshModel blocks;
      const auto status = ParseObjFile(path.c_str(), blocks, block);
      ASSERT_TRUE(status.has_value()) << path;
      EXPECT_EQ(*status, expected) << path << " block " << block;
      EXPECT_TRUE(SameModel(whole, blocks)) << path << " block " << block;
    }
  }
  MeshModel none;
  // A missing file and a directory both give an empty optional, not a status.
  EXPECT_FALSE(ParseObjFile(ProcessTempDir().File("none.obj").c_str(), none).has_value());
  EXPECT_FALSE(ParseObjFile(ProcessTempDir().path().c_str(), none).has_value());
}

// The reader counts every object's entries before reading them, so each array is allocated once
// at its final size: no growth, no spare capacity, whatever the line ends, blanks and objects.
TEST(LoadObj, ArraysAreSizedExactlyBeforeReading) {
  // The second text uses CR LF ends, leading blanks, two objects and negative indices on a last
  // line without a line feed; the third puts vn and vt lines between positions and starts a second
  // object after a face.
  const std::string texts[] = {
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 1\nf 1/1 2/2 3/1\nf 1 2 3\n",
      "# two objects\r\n\tv 0 0 0\r\n  v 1 0 0\r\nv 1 1 0\r\nf 1 2 3\r\nv 5 5 5\r\nv 6 5 5\r\nv 6 6 5\r\n"
      "vt 0 0\r\nf 4/1 5/1 6/1\r\nf -1/-1 -2/-1 -3/-1",
      "v 1 2 3\nvn 0 0 1\nvt 0.5 0.5\nv 2 3 4\nv 3 4 5\nf 1//1 2//1 3//1\nvt 1 1\nv 0 0 0\nv 0 1 0\nv 1 1 1\nf 4 5 6\n",
  };
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "v " + std::to_string(i) + ".25 -1.5 2e-3\n";
  // Faces over vertices i, i+1 and i+2 for i = 1, 4, ..., 1996 give 666 faces over 2000 positions.
  for (int i = 1; i + 2 <= 2000; i += 3) many += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  for (const std::string& text : {texts[0], texts[1], texts[2], many}) {
    const std::string path = WriteTemp("sized.obj", text);
    for (size_t block : {size_t{9}, size_t{64}, size_t{1} << 20}) {
      MeshModel model;
      ASSERT_EQ(ParseObjFile(path.c_str(), model, block), MeshStatus::kOk) << text;
      ASSERT_FALSE(model.objects.empty());
      for (const MeshObject& o : model.objects) {
        // The check runs for every block size, so the counting pass must also be right when
        // entries are split across blocks.
        EXPECT_EQ(o.positions.capacity(), o.positions.size()) << text << " block " << block;
        EXPECT_EQ(o.texCoords.capacity(), o.texCoords.size()) << text << " block " << block;
        EXPECT_EQ(o.faces.capacity(), o.faces.size()) << text << " block " << block;
      }
    }
  }
}

TEST(MeshGetters, PolygonsNormalsAndMaterialsOfACube) {
  ASSERT_EQ(LoadText(DataFile("formats/cube.obj"), kObj).objectCount, 1);
  // Stored normals have unit length to within 1e-5.
  for (const VECTOR& n : MeshStaging().objects[0].normals)
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-5f);

  std::vector<POLYGON> polys(40);
  // 0x33 in every byte marks what the getter leaves alone.
  std::memset(polys.data(), 0x33, polys.size() * sizeof(POLYGON));
  int32_t count = 0;
  // Twelve triangles give 36 records, three per face.
  ASSERT_EQ(Get3DS_MESHPOLY(polys.data(), &count, 0), 36);
  EXPECT_EQ(count, 36);
  const auto& faces = MeshStaging().objects[0].faces;
  const auto& positions = MeshStaging().objects[0].positions;
  for (int32_t r = 0; r < 36; ++r) {
    // Each record's second user word is set to all ones, while the first keeps the fill.
    EXPECT_EQ(polys[size_t(r)].user[1], 0xFFFFFFFFu) << r;
    EXPECT_EQ(polys[size_t(r)].user[0], 0x33333333u) << r;
    if (r % 3 != 0) continue;
    // Face r / 3 in corner order 0, 1, 2, positions as stored.
    const auto& f = faces[size_t(r / 3)];
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(polys[size_t(r)].v[k].x, positions[size_t(f[size_t(k)])].x);
      EXPECT_FLOAT_EQ(polys[size_t(r)].v[k].y, positions[size_t(f[size_t(k)])].y);
    }
  }
  // Records r + 1 and r + 2 get only their caller value; record 36 nothing.
  EXPECT_EQ(polys[1].v[0].x, polys[2].v[0].x);
  EXPECT_EQ(polys[36].user[1], 0x33333333u);

  ZARN_3DS_MATERIAL answer;
  std::memset(&answer, 0x44, sizeof(answer));
  char name[255] = "untouched";
  // An OBJ has no materials: the getter returns 0 without writing the answer or the name.
  EXPECT_EQ(Get3DS_MATERIAL(0, 0, &answer, name, 0), 0);
  EXPECT_EQ(answer.textureNumber, 0x44444444);
  EXPECT_STREQ(name, "untouched");

  ZARN_VERTEX2 out[36];
  int32_t n = -1;
  BBOX box{1, 2, 3, 4, 5, 6};
  // Only object 0 exists, so these indices are refused without touching count or box.
  for (int32_t object : {-1, 1, 7}) {
    EXPECT_EQ(Get3DS_MESH(0, object, out, &n, &box, 0), 0);
    EXPECT_EQ(n, -1);
    EXPECT_FLOAT_EQ(box.minx, 1.0f);
  }
}

TEST(MeshGetters, EmptyModelAnswersZeroAndResetsTheBox) {
  // A null path and a null answer are accepted here, and the zero answers below show the model is
  // empty afterwards.
  Get3DS_INFO(nullptr, nullptr, 9);  // an unknown type loads nothing
  ZARN_VERTEX2 out[3];
  int32_t n = -1;
  BBOX box{};
  EXPECT_EQ(Get3DS_MESH(0, 0, out, &n, &box, 0), 0);
  EXPECT_EQ(n, -1);
  // With an empty model the box is reset to the float nearest 1e11 and to -1e10, unlike the
  // out-of-range queries on the cube, which left the box as given.
  EXPECT_FLOAT_EQ(box.minx, 99999997952.0f);
  EXPECT_FLOAT_EQ(box.maxz, -10000000000.0f);
  POLYGON poly[3];
  EXPECT_EQ(Get3DS_MESHPOLY(poly, &n, 0), 0);
  EXPECT_EQ(n, -1);
}

TEST(LoadAse, AxesMaterialsAndTiling) {
  const ZARN_3DS_INFO info = LoadText(DataFile("formats/axis.ase"), kAse);
  ASSERT_EQ(info.objectCount, 1);
  ASSERT_EQ(info.materialCount, 1);
  const MeshObject& o = MeshStaging().objects[0];
  // The file's (1, 2, 3) is stored as (1, 3, -2).
  EXPECT_FLOAT_EQ(o.positions[0].x, 1.0f);
  // The file's z becomes y, and its y becomes the negated z.
  EXPECT_FLOAT_EQ(o.positions[0].y, 3.0f);
  EXPECT_FLOAT_EQ(o.positions[0].z, -2.0f);
  EXPECT_EQ(o.materialIndex, 0);
  EXPECT_TRUE(o.hasTexture);
  // The referenced material tiles 2 by 3, so u and v are multiplied by those amounts when stored.
  EXPECT_FLOAT_EQ(o.texCoords[0].x, 0.5f * 2.0f);
  EXPECT_FLOAT_EQ(o.texCoords[0].y, 0.25f * 3.0f);
  EXPECT_EQ(o.faces[0], (std::array<int32_t, 6>{0, 1, 2, 0, 1, 2}));
  const MeshMaterial& m = MeshStaging().materials[0];
  EXPECT_EQ(m.textureFile, "stone.bmp");
  EXPECT_EQ(m.name, "Stone\"");  // the name keeps its closing quote
  EXPECT_FLOAT_EQ(m.diffuse[2], 0.75f);

  // Handed out with the second and third components exchanged: (1, -2, 3) first for corner 2.
  ZARN_VERTEX2 out[3];
  int32_t n = 0;
  BBOX box;
  ASSERT_EQ(Get3DS_MESH(0, 0, out, &n, &box, 0), 3);
  EXPECT_FLOAT_EQ(out[2].x, 1.0f);
  EXPECT_FLOAT_EQ(out[2].y, -2.0f);
  EXPECT_FLOAT_EQ(out[2].z, 3.0f);
  EXPECT_FLOAT_EQ(out[2].tu, 1.0f);
  // v is handed out negated: the stored 0.75 becomes -0.75.
  EXPECT_FLOAT_EQ(out[2].tv, -0.75f);

  ZARN_3DS_MATERIAL answer;
  char name[255];
  EXPECT_EQ(Get3DS_MATERIAL(0, 0, &answer, name, 0), 0);
  EXPECT_STREQ(name, "stone.bmp");
}

TEST(LoadAse, DamagedCountsAndIndicesAreRejected) {
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {
      {"more materials than blocks", "*MATERIAL_COUNT 5\n*MATERIAL 0 {\n}\n"},
      {"negative material count", "*MATERIAL_COUNT -1\n"},
      {"more vertices than entries", "*GEOMOBJECT {\n*MESH_NUMVERTEX 1000000000\n*MESH_VERTEX 0 1 2 3\n}\n"},
      {"vertex index beyond the count", "*GEOMOBJECT {\n*MESH_NUMVERTEX 1\n*MESH_VERTEX 5 1 2 3\n}\n"},
      {"face corner beyond the vertices",
       "*GEOMOBJECT {\n*MESH_NUMVERTEX 1\n*MESH_NUMFACES 1\n*MESH_VERTEX 0 1 2 3\n"
       "*MESH_FACE 0: A: 0 B: 0 C: 4\n}\n"},
      {"face index beyond the count",
       "*GEOMOBJECT {\n*MESH_NUMVERTEX 1\n*MESH_NUMFACES 1\n*MESH_VERTEX 0 1 2 3\n"
       "*MESH_FACE 3: A: 0 B: 0 C: 0\n}\n"},
      {"faces without vertices", "*GEOMOBJECT {\n*MESH_NUMFACES 1\n*MESH_FACE 0: A: 0 B: 0 C: 0\n}\n"},
  };
  // Each text must give kDamaged and store nothing, whether the problem is too few blocks or
  // entries for a count, a negative count, or an index past its declared count.
  for (const Case& c : cases) {
    MeshModel model;
    EXPECT_EQ(ParseAse(AsBytes(c.text), model), MeshStatus::kDamaged) << c.what;
    EXPECT_TRUE(model.objects.empty() && model.materials.empty()) << c.what;
  }
  // A material without tiling keeps the coordinates as they are.
  {
    MeshModel m;
    // MATERIAL_REF comes after the coordinates here and the material has no tiling, so v stays
    // 0.25.
    ASSERT_EQ(ParseAse(AsBytes("*MATERIAL_COUNT 1\n*MATERIAL 0 {\n}\n*GEOMOBJECT {\n"
                               "*MESH_NUMTVERTEX 1\n*MESH_TVERT 0 0.5 0.25 0\n*MATERIAL_REF 0\n}\n"),
                       m),
              MeshStatus::kOk);
    EXPECT_EQ(m.objects[0].materialIndex, 0);
    EXPECT_FLOAT_EQ(m.objects[0].texCoords[0].y, 0.25f);
  }
  // A reference to a missing material or a huge one keeps the coordinates unscaled.
  MeshModel model;
  // 1e30 names no material, so the object gets index -1 and u stays 0.5.
  ASSERT_EQ(ParseAse(AsBytes("*GEOMOBJECT {\n*MESH_NUMTVERTEX 1\n*MESH_TVERT 0 0.5 0.5 0\n"
                             "*MATERIAL_REF 1e30\n}\n"),
                     model),
            MeshStatus::kOk);
  EXPECT_EQ(model.objects[0].materialIndex, -1);
  EXPECT_FLOAT_EQ(model.objects[0].texCoords[0].x, 0.5f);
}

}  // namespace
}  // namespace zarn::test
