/*
 * Tests the 3DS reader both through Get3DS_INFO and its getters and directly through Parse3ds on
 * byte buffers. Files are built from nested chunks, each a 16-bit id and a 32-bit length that
 * counts its own six-byte header, so a fixture can change one id, version or index and rebuild. A
 * successful load stores objects and materials in a shared staging model that Get3DS_MESH and
 * Get3DS_MATERIAL read, and a failed load leaves that model empty. Damaged lengths, counts and
 * indices must give kDamaged with nothing stored, while odd but consistent layouts must still
 * load.
 */
#include <gtest/gtest.h>

#include "ZarnMathLIB.h"
#include "models/mesh_model.h"
#include "support/bytes.h"
#include "support/files.h"
#include "support/messages.h"

namespace zarn::test {
namespace {

using Blob = std::vector<uint8_t>;

// The length is summed before the header is written, so it covers the header and every part: a
// chunk with a 4-byte payload has length 10.
Blob Chunk(uint16_t id, std::initializer_list<Blob> parts) {
  Bytes b;
  size_t length = 6;
  for (const Blob& p : parts) length += p.size();
  b.Put(id).Put(uint32_t(length));
  for (const Blob& p : parts) b.Append(p);
  return b.data();
}

// Packs each argument in order with the Put for its type, so the caller's casts choose the field
// widths.
template <class... T>
Blob Values(T... values) {
  Bytes b;
  (b.Put(values), ...);
  return b.data();
}

// Names inside chunks take this zero-terminated form.
Blob Str(std::string_view text) {
  Bytes b;
  b.Text(text).Put(uint8_t(0));
  return b.data();
}

// Builds a file with one material and one object: four vertices, two faces, four texture
// coordinates, and a face-material list that gives face 0 that material.
struct Fixture3ds {
  uint32_t version = 3;
  uint16_t first = 0x4D4D;
  uint16_t faceIndex = 2;  // third corner of the first face

  Blob Build() const {
    // The material holds the name Wood, a colour of three bytes (10, 20, 30) and a texture file
    // name.
    const Blob material = Chunk(
        0xAFFF, {Chunk(0xA000, {Str("Wood")}),
                 Chunk(0xA020, {Chunk(0x0011, {Values(uint8_t(10), uint8_t(20), uint8_t(30))})}),
                 Chunk(0xA200, {Chunk(0xA300, {Str("wood.bmp")})})});
    // A count of 4, then x, y and z for each vertex: (0,0,0), (1,0,0), (1,2,0) and (0,0,3).
    const Blob vertices =
        Chunk(0x4110, {Values(uint16_t(4), 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 2.f, 0.f, 0.f, 0.f, 3.f)});
    const Blob faceMaterial = Chunk(0x4130, {Str("Wood"), Values(uint16_t(1), uint16_t(0))});
    // A count of 2, then three corner indices and a flag word of 7 for each face: (0, 1,
    // faceIndex) and (0, 2, 3).
    const Blob faces = Chunk(0x4120, {Values(uint16_t(2), uint16_t(0), uint16_t(1), faceIndex,
                                             uint16_t(7), uint16_t(0), uint16_t(2), uint16_t(3),
                                             uint16_t(7)),
                                      faceMaterial});
    const Blob uvs = Chunk(0x4140, {Values(uint16_t(4), 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.25f, 0.5f)});
    const Blob object = Chunk(0x4000, {Str("Box"), Chunk(0x4100, {vertices, faces, uvs})});
    // first replaces only the outermost id, so the error test can present a file whose top chunk
    // is not the expected one.
    return Chunk(first, {Chunk(0x0002, {Values(version)}),
                         Chunk(0x3D3D, {Chunk(0x3D3E, {Values(uint32_t(3))}), material, object})});
  }
};

// -1 in both counts shows whether Get3DS_INFO wrote the answer; type 0 selects the 3DS reader.
ZARN_3DS_INFO Load(const std::string& path, int32_t type = 0) {
  ZARN_3DS_INFO info{-1, -1};
  Get3DS_INFO(path.c_str(), &info, type);
  return info;
}

TEST(Load3ds, ObjectsMaterialsAndTheTriangleList) {
  MessageCapture capture;
  const ZARN_3DS_INFO info = Load(WriteTemp("box.3ds", Fixture3ds{}.Build()));
  EXPECT_TRUE(capture.messages().empty());
  ASSERT_EQ(info.objectCount, 1);
  ASSERT_EQ(info.materialCount, 1);
  EXPECT_EQ(MeshStaging().objects[0].name, "Box");
  EXPECT_EQ(MeshStaging().objects[0].materialIndex, 0);

  ZARN_VERTEX2 out[6];
  int32_t count = 0;
  BBOX box;
  // Two faces of three corners give 6 vertices, which is also the return value.
  ASSERT_EQ(Get3DS_MESH(0, 0, out, &count, &box, 0), 6);
  EXPECT_EQ(count, 6);
  // Corner 2 of face 0 is vertex 2 = (1, 2, 0), handed out as (1, 0, 2); textured by the
  // material's map, so both pairs are (u, -v) of texture coordinate 2.
  EXPECT_FLOAT_EQ(out[0].x, 1.0f);
  EXPECT_FLOAT_EQ(out[0].y, 0.0f);
  EXPECT_FLOAT_EQ(out[0].z, 2.0f);
  EXPECT_FLOAT_EQ(out[0].tu, 1.0f);
  EXPECT_FLOAT_EQ(out[0].tv, -1.0f);
  EXPECT_FLOAT_EQ(out[0].tv2, -1.0f);
  EXPECT_FLOAT_EQ(out[2].x, 0.0f);  // corner 0
  // The box uses the handed-out axes: y spans the file's z up to 3, and z spans the file's y up to
  // 2.
  EXPECT_FLOAT_EQ(box.minx, 0.0f);
  EXPECT_FLOAT_EQ(box.maxx, 1.0f);
  EXPECT_FLOAT_EQ(box.maxy, 3.0f);
  EXPECT_FLOAT_EQ(box.maxz, 2.0f);
  // The normal of vertex 1 comes from face 0 only: (1,0,0) x (1,2,0) points along +z.
  EXPECT_FLOAT_EQ(out[1].nz, 1.0f);

  ZARN_3DS_MATERIAL answer{};
  char name[255];
  // The call returns 0 here, yet it fills the colour, the texture number and the map file name.
  EXPECT_EQ(Get3DS_MATERIAL(0, 0, &answer, name, 0), 0);
  EXPECT_EQ(answer.r, 10);
  EXPECT_EQ(answer.g, 20);
  EXPECT_EQ(answer.b, 30);
  EXPECT_EQ(answer.textureNumber, 0);
  EXPECT_STREQ(name, "wood.bmp");
}

TEST(Load3ds, FailuresShowTheirMessagesAndLeaveAnEmptyModel) {
  const std::string missing = ProcessTempDir().File("none.3ds");
  Fixture3ds wrongFirst;
  wrongFirst.first = 0x3D3D;
  const std::string wrongPath = WriteTemp("wrong_first.3ds", wrongFirst.Build());
  struct Case {
    std::string path;
    std::string text;
  } cases[] = {
      {missing, "Unable to find the file: " + missing + "!"},
      {wrongPath, "Unable to load PRIMARY chuck from file: " + wrongPath + "!"},
  };
  for (const Case& c : cases) {
    // Each case first loads a valid file, so the zero counts below show that a failed load empties
    // the model.
    ASSERT_EQ(Load(WriteTemp("box.3ds", Fixture3ds{}.Build())).objectCount, 1);
    MessageCapture capture;
    const ZARN_3DS_INFO info = Load(c.path);
    EXPECT_EQ(info.objectCount, 0);
    EXPECT_EQ(info.materialCount, 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "Error");
    EXPECT_EQ(capture.messages()[0].text, c.text);
    int32_t count = -1;
    ZARN_VERTEX2 out[6];
    // With no objects the query returns 0, leaves count as it was and accepts a null box.
    EXPECT_EQ(Get3DS_MESH(0, 0, out, &count, nullptr, 0), 0);
    EXPECT_EQ(count, -1);
  }
}

TEST(Load3ds, VersionFourWarnsAndLoads) {
  Fixture3ds f;
  f.version = 4;
  MessageCapture capture;
  // Version 4 produces one warning, and the object still loads.
  EXPECT_EQ(Load(WriteTemp("v4.3ds", f.Build())).objectCount, 1);
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].caption, "Warning");
  EXPECT_EQ(capture.messages()[0].text, "This 3DS file is over version 3 so it may load incorrectly");
}

TEST(Load3ds, DamagedChunksAreRejected) {
  const Blob good = Fixture3ds{}.Build();
  // The cases are: face index 4 with only four vertices, a child whose length of 1000 runs past
  // its parent, a length of 3 that is shorter than the header, counts of 500 vertices and 9 faces
  // with room for one value, and a top chunk whose length runs past the file.
  struct Case {
    const char* what;
    Blob file;
  } cases[] = {
      {"face index beyond the vertices", [] { Fixture3ds f; f.faceIndex = 4; return f.Build(); }()},
      {"child longer than its parent",
       Chunk(0x4D4D, {Values(uint16_t(0x3D3D), uint32_t(1000))})},
      {"chunk length below its header", Chunk(0x4D4D, {Values(uint16_t(0xAFFF), uint32_t(3))})},
      {"vertex count beyond the chunk",
       Chunk(0x4D4D, {Chunk(0x4000, {Str("x"), Chunk(0x4110, {Values(uint16_t(500), 1.f)})})})},
      {"face count beyond the chunk",
       Chunk(0x4D4D, {Chunk(0x4000, {Str("x"), Chunk(0x4120, {Values(uint16_t(9), uint16_t(0))})})})},
      {"primary longer than the file", [&] {
         Blob b = good;
         // Overwriting two bytes of the top chunk's 32-bit length makes it claim more than the
         // file holds.
         b[2] = 0xFF;
         b[3] = 0xFF;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    MeshModel model;
    EXPECT_EQ(Parse3ds(c.file, model), MeshStatus::kDamaged) << c.what;
    // Rejection also leaves the model without objects or materials.
    EXPECT_TRUE(model.objects.empty() && model.materials.empty()) << c.what;
  }
  // Every prefix shorter than the whole file must fail, whichever failure status it reports.
  for (size_t length = 0; length < good.size(); ++length) {
    MeshModel model;
    EXPECT_NE(Parse3ds(std::span(good).first(length), model), MeshStatus::kOk) << length;
  }
}

TEST(Load3ds, FaceMaterialIsTheFirstMaterialOfThatName) {
  // One material block holds a name chunk for each given name; with two names, the block ends up
  // called by the later one, as the second case shows.
  auto material = [](std::initializer_list<const char*> names) {
    Blob chunks;
    for (const char* n : names) {
      const Blob c = Chunk(0xA000, {Str(n)});
      chunks.insert(chunks.end(), c.begin(), c.end());
    }
    return Chunk(0xAFFF, {chunks});
  };
  // An object whose only content is a face-material list naming materialName, with no faces.
  auto object = [](const char* materialName) {
    return Chunk(0x4000, {Str("o"), Chunk(0x4130, {Str(materialName)})});
  };
  struct Case {
    const char* what;
    Blob file;
    int32_t index;
  } cases[] = {
      {"first of two equal names", Chunk(0x4D4D, {material({"A"}), material({"A"}), object("A")}), 0},
      {"a renamed material no longer matches",
       Chunk(0x4D4D, {material({"A", "B"}), material({"A"}), object("A")}), 1},
      {"no such name", Chunk(0x4D4D, {material({"A"}), object("C")}), -1},
      {"an unnamed material matches the empty name", Chunk(0x4D4D, {material({}), object("")}), 0},
  };
  // Expected: the first block named A wins over a later duplicate, a block renamed to B is
  // skipped, no match gives -1, and a block with no name chunk matches the empty name.
  for (const Case& c : cases) {
    MeshModel model;
    ASSERT_EQ(Parse3ds(c.file, model), MeshStatus::kOk) << c.what;
    ASSERT_EQ(model.objects.size(), 1u) << c.what;
    EXPECT_EQ(model.objects[0].materialIndex, c.index) << c.what;
  }
}

TEST(Load3ds, OddButSafeInputsLoad) {
  // Object names without a terminator, deep nesting and trailing bytes are read safely.
  Blob deep = Chunk(0x3D3D, {});
  // Each of the 2000 levels also holds an empty child chunk ahead of the deeper one.
  for (int i = 0; i < 2000; ++i) deep = Chunk(0x3D3D, {Chunk(0x3D3E, {}), deep});
  // An object chunk of length 9 that holds only abc with no terminator still counts; the deep
  // nesting holds no object; three bytes after the last chunk inside the top chunk still give kOk.
  struct Case {
    const char* what;
    Blob file;
    size_t objects;
  } cases[] = {
      {"unterminated name", Chunk(0x4D4D, {Values(uint16_t(0x4000), uint32_t(9)), Blob{'a', 'b', 'c'}}),
       1},
      {"deep nesting", Chunk(0x4D4D, {deep}), 0},
      {"trailing bytes", Chunk(0x4D4D, {Chunk(0x4000, {Str("x")}), Blob{1, 2, 3}}), 1},
  };
  for (const Case& c : cases) {
    MeshModel model;
    EXPECT_EQ(Parse3ds(c.file, model), MeshStatus::kOk) << c.what;
    EXPECT_EQ(model.objects.size(), c.objects) << c.what;
  }
}

}  // namespace
}  // namespace zarn::test
