/*
 * Exercises the MD2 loader through its exported entry points and through its internal parse,
 * name-split and animation helpers, using files assembled byte by byte by Md2Fixture. A load fills
 * a shared model that GetMD2_MESH reads one frame at a time and that FreeMD2 releases. The tests
 * check that a failed load leaves the previously loaded model in place and that out-of-range
 * queries write nothing. Further tests cover blending two vertex arrays into one with a bounding
 * box, and the frame timer that decides when to advance to the next frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ZarnMathLIB.h"
#include "models/md2_model.h"
#include "support/bytes.h"
#include "support/files.h"
#include "support/messages.h"

namespace zarn::test {
namespace {

// Describes one small MD2 file: four vertices reused in every frame, four texture coordinates, two
// triangles and by default one frame; tests change single fields before calling Build or Write.
struct Md2Fixture {
  int32_t version = 8;
  int32_t skinWidth = 64;
  int32_t skinHeight = 32;
  std::vector<std::string> frameNames{"stand01"};
  // Compressed vertices (x, y, z, normal index), the same in every frame.
  std::vector<std::array<uint8_t, 4>> vertices{{0, 0, 0, 5}, {10, 0, 0, 5}, {0, 10, 0, 5},
                                              {0, 0, 10, 52}};
  // Each pair is (s, t) in skin pixels; the mesh divides s by skinWidth and t by skinHeight, so
  // (64, 32) comes out as (1, 1).
  std::vector<std::array<int16_t, 2>> texCoords{{0, 0}, {32, 0}, {0, 16}, {64, 32}};
  // Three vertex indices followed by three texture-coordinate indices per triangle.
  std::vector<std::array<int16_t, 6>> triangles{{0, 1, 2, 0, 1, 2}, {0, 2, 3, 0, 2, 3}};
  // Per-axis scale and offset applied to each compressed coordinate: x = 10 becomes 10 * 0.5 + 1 =
  // 6.
  float scale[3] = {0.5f, 2.0f, 4.0f};
  float translate[3] = {1.0f, 2.0f, 3.0f};

  // Lays out the 68-byte header and then the texture coordinates, triangles and frames back to
  // back, with no skins; each offset is derived from the sizes before it, so changing a count
  // moves every later section.
  std::vector<uint8_t> Build() const {
    // A frame has 12 bytes of scale, 12 of translate and a 16-byte name, then 4 bytes per vertex:
    // 40 + 16 = 56 with four vertices.
    const int32_t frameSize = 40 + 4 * int32_t(vertices.size());
    const int32_t skinOffset = 68;
    // With no skins, the texture coordinates start right after the header.
    const int32_t stOffset = skinOffset;
    const int32_t triOffset = stOffset + 4 * int32_t(texCoords.size());
    const int32_t frameOffset = triOffset + 12 * int32_t(triangles.size());
    // With the defaults the sections start at 68, 84 and 108, and the file ends at 164.
    const int32_t end = frameOffset + frameSize * int32_t(frameNames.size());
    Bytes b;
    // Sixteen int32 fields follow the magic: version, skin size, frame size, a zero skin count,
    // the vertex, texture-coordinate and triangle counts, another zero count, the frame count,
    // then six offsets with the last two both set to end; bytes 16, 24, 28, 32, 40, 48, 52 and 56
    // patched below fall on these fields.
    b.Text("IDP2").Put(version).Put(skinWidth).Put(skinHeight).Put(frameSize).Put(int32_t(0))
        .Put(int32_t(vertices.size())).Put(int32_t(texCoords.size()))
        .Put(int32_t(triangles.size())).Put(int32_t(0)).Put(int32_t(frameNames.size()))
        .Put(skinOffset).Put(stOffset).Put(triOffset).Put(frameOffset).Put(end).Put(end);
    for (const auto& st : texCoords) b.Put(st[0]).Put(st[1]);
    for (const auto& t : triangles)
      for (int16_t v : t) b.Put(v);
    for (const auto& name : frameNames) {
      for (float s : scale) b.Put(s);
      for (float t : translate) b.Put(t);
      // The name fills a fixed 16-byte field; a 16-character name leaves no terminator, which the
      // export test relies on.
      b.Field(name, 16);
      // Frames differ only in their name, because each one repeats the same compressed vertices.
      for (const auto& v : vertices) b.Put(v[0]).Put(v[1]).Put(v[2]).Put(v[3]);
    }
    return b.data();
  }

  std::string Write(const std::string& name) const { return WriteTemp(name, Build()); }
};

TEST(Md2Load, MissingFileAndWrongVersionShowTheirMessagesAndKeepTheModel) {
  Md2Fixture good;
  // A two-triangle model is loaded first so that the failing loads below can be checked against
  // it.
  ASSERT_EQ(GetMD2_MODEL(good.Write("keep.md2").c_str()), 1);

  Md2Fixture v7;
  v7.version = 7;
  // One triangle instead of two: had this file replaced the model, frame 0 would give 3 vertices,
  // not 6.
  v7.triangles = {{0, 1, 2, 0, 1, 2}};
  const std::string v7Path = v7.Write("v7.md2");
  const std::string missing = ProcessTempDir().File("no_such.md2");
  struct Case {
    std::string path;
    std::string text;
  } cases[] = {
      {v7Path, "Invalid file format (Version not 8): " + v7Path + "!"},
      {missing, "Unable to find the file: " + missing + "!"},
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    EXPECT_EQ(GetMD2_MODEL(c.path.c_str()), 0);
    ZARN_MD2_ANIMATION records[4];
    // A sentinel showing that a failed export leaves the count untouched.
    int32_t count = -7;
    EXPECT_EQ(GetMD2_ANIMATIONS(c.path.c_str(), records, &count), 0);
    EXPECT_EQ(count, -7);
    // Each of the two calls produces one message, and both carry the same text.
    ASSERT_EQ(capture.messages().size(), 2u);
    for (const Message& m : capture.messages()) {
      EXPECT_EQ(m.caption, "Error");
      EXPECT_EQ(m.text, c.text);
    }
    // The previous model is still there: two triangles, six vertices.
    ZARN_VERTEX out[6];
    int32_t n = 0;
    EXPECT_EQ(GetMD2_MESH(0, out, &n), 1);
    EXPECT_EQ(n, 6);
  }
}

TEST(Md2Load, FrameIsWrittenAsReversedTriangleListInEngineAxes) {
  Md2Fixture f;
  f.frameNames = {"stand01", "stand02"};
  ASSERT_EQ(GetMD2_MODEL(f.Write("mesh.md2").c_str()), 1);
  ZARN_VERTEX out[7];
  // The 0x7F fill lets the last check see that the seventh slot was never written.
  std::memset(out, 0x7F, sizeof(out));
  int32_t n = 0;
  // Frame 1 is the second of two identical frames, so this also checks that indices above 0 are
  // accepted.
  ASSERT_EQ(GetMD2_MESH(1, out, &n), 1);
  ASSERT_EQ(n, 6);
  // First vertex: corner 2 of triangle 0 = vertex 2 (0, 10, 0), texture coordinate 2 (0, 16).
  EXPECT_FLOAT_EQ(out[0].x, 0 * 0.5f + 1.0f);
  // Engine y comes from the file's z, using z's scale and translate: 0 * 4 + 3 = 3.
  EXPECT_FLOAT_EQ(out[0].y, 0 * 4.0f + 3.0f);
  // The file's y, scaled and translated, becomes the negated engine z: -(10 * 2 + 2) = -22.
  EXPECT_FLOAT_EQ(out[0].z, -(10 * 2.0f + 2.0f));
  EXPECT_FLOAT_EQ(out[0].tu, 0.0f);
  // v is divided by skinHeight: 16 / 32 = 0.5.
  EXPECT_FLOAT_EQ(out[0].tv, 16.0f / 32.0f);
  // Normal index 5 is (0, 0, 1) in file axes, (0, 1, 0) in the engine's.
  EXPECT_FLOAT_EQ(out[0].nx, 0.0f);
  EXPECT_FLOAT_EQ(out[0].ny, 1.0f);
  EXPECT_FLOAT_EQ(out[0].nz, 0.0f);
  // Then corners 1 and 0.
  EXPECT_FLOAT_EQ(out[1].x, 10 * 0.5f + 1.0f);
  EXPECT_FLOAT_EQ(out[1].tu, 32.0f / 64.0f);
  EXPECT_FLOAT_EQ(out[2].x, 1.0f);
  // Triangle 1 starts with its corner 2: vertex 3 (0, 0, 10) with normal index 52 = (1, 0, 0).
  EXPECT_FLOAT_EQ(out[3].y, 10 * 4.0f + 3.0f);
  EXPECT_FLOAT_EQ(out[3].nx, 1.0f);
  // Texture coordinate 3 is (64, 32), the full skin size, so both come out as 1.
  EXPECT_FLOAT_EQ(out[3].tu, 1.0f);
  EXPECT_FLOAT_EQ(out[3].tv, 1.0f);
  // Nothing beyond the list.
  uint8_t untouched[sizeof(ZARN_VERTEX)];
  std::memset(untouched, 0x7F, sizeof(untouched));
  EXPECT_EQ(std::memcmp(&out[6], untouched, sizeof(untouched)), 0);
}

TEST(Md2Load, FramesOutsideTheModelOrAfterFreeWriteNothing) {
  Md2Fixture f;
  ASSERT_EQ(GetMD2_MODEL(f.Write("range.md2").c_str()), 1);
  ZARN_VERTEX out[6];
  // Only frame 0 exists, so 1 is already out of range, as are a negative and a very large index.
  for (int32_t frame : {-1, 1, 1000000}) {
    int32_t n = 1234;
    EXPECT_EQ(GetMD2_MESH(frame, out, &n), 0) << frame;
    EXPECT_EQ(n, 1234);
  }
  EXPECT_EQ(FreeMD2(), 1);
  int32_t n = 1234;
  // After FreeMD2 even frame 0 is refused, and the count stays as given.
  EXPECT_EQ(GetMD2_MESH(0, out, &n), 0);
  EXPECT_EQ(n, 1234);
  EXPECT_EQ(FreeMD2(), 1);  // a second release is harmless
  EXPECT_EQ(Md2Staging().frames.size(), 1u);  // the frame count stays
}

// Each case damages one field of a valid file; the load must fail quietly and keep the model.
TEST(Md2Load, DamagedFilesAreRejectedWithoutTouchingTheModel) {
  Md2Fixture good;
  good.frameNames = {"keep1", "keep2", "keep3"};
  // Three frames tell the kept model apart from the one-frame files being damaged.
  ASSERT_EQ(GetMD2_MODEL(good.Write("good.md2").c_str()), 1);
  // The default one-frame file, with triangles at 84, frames at 108 and the first vertex's normal
  // byte at 108 + 40 + 3 = 151.
  const auto base = Md2Fixture{}.Build();
  // Each case overwrites the field at byte at with value, using the width that the loop below
  // picks.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"frame size too small", 16, 40},
      {"huge vertex count", 24, 0x7FFFFFFF},
      {"negative vertex count", 24, -1},
      {"texture-coordinate count x size overflows", 28, 0x7FFFFFFF},
      {"huge triangle count", 32, 0x40000000},
      {"huge frame count", 40, 0x7FFFFFFF},
      {"negative frame count", 40, -5},
      {"texture coordinates beyond the file", 48, 0x7FFFFFF0},
      {"negative triangle offset", 52, -12},
      {"frames beyond the file", 56, 1 << 30},
      {"triangle vertex index out of range", 68 + 16 + 0, 4},
      {"triangle vertex index negative", 68 + 16 + 0, 0xFFFF},
      {"triangle texture index out of range", 68 + 16 + 6, 4},
      {"normal index beyond the table", 68 + 16 + 24 + 40 + 3, 162},
  };
  for (const Case& c : cases) {
    Bytes b;
    b.Append(base);
    // Triangle entries at 84 and above are int16, so 0xFFFF becomes -1; bytes from 108 on are
    // single vertex bytes, so 162 lands in a normal-index byte; everything before them is a 32-bit
    // header field.
    if (std::string_view(c.what).find("triangle") != std::string_view::npos &&
        c.at >= 68 + 16) {
      b.Patch(c.at, int16_t(c.value));
    } else if (c.at >= 68 + 16 + 24) {
      b.Patch(c.at, uint8_t(c.value));
    } else {
      b.Patch(c.at, c.value);
    }
    MessageCapture capture;
    EXPECT_EQ(GetMD2_MODEL(WriteTemp("damaged.md2", b.data()).c_str()), 0) << c.what;
    // Damaged files fail with no message at all, unlike a missing file or a wrong version.
    EXPECT_TRUE(capture.messages().empty()) << c.what;
    // Still three frames, so the damaged load did not replace the model.
    EXPECT_EQ(Md2Staging().frames.size(), 3u) << c.what;
  }
  // Every truncation of a valid file is rejected as well.
  for (size_t length = 0; length < base.size(); ++length) {
    // Every prefix, from 0 bytes up to one byte short, goes straight to ParseMd2 without a file on
    // disk.
    std::vector<uint8_t> cut(base.begin(), base.begin() + long(length));
    Md2Model model;
    EXPECT_NE(ParseMd2(cut, model), Md2Status::kOk) << length;
  }
}

TEST(Md2Animations, FrameNamesSplitAtTheLastTwoCharacters) {
  // Up to two trailing digits form the number and the rest is the base: attack123 keeps its
  // third-to-last digit in the base, run1 gives up one digit, and a name without digits gets 0.
  struct Case {
    const char* name;
    const char* base;
    int32_t number;
  } cases[] = {{"stand01", "stand", 1}, {"run10", "run", 10}, {"attack123", "attack1", 23},
               {"pose", "pose", 0},     {"run1", "run", 1},   {"7", "", 7},
               {"", "", 0}};
  for (const Case& c : cases) {
    std::string base;
    int32_t number = -1;
    SplitMd2FrameName(c.name, base, number);
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
  }
}

// Turns string literals into a frame-name list.
std::vector<std::string> Names(std::initializer_list<const char*> names) {
  return {names.begin(), names.end()};
}

TEST(Md2Animations, ListFollowsTheFrameNames) {
  struct Expected {
    std::string name;
    int32_t start, end;
  };
  // A run of equal bases starts at its first frame and ends where the next base begins, except the
  // last run, which ends at the final frame index; a run whose start equals its end, such as a
  // lone final frame, is not listed.
  struct Case {
    std::vector<std::string> frames;
    std::vector<Expected> list;
  } cases[] = {
      {Names({"run1", "run2", "run3", "run4", "run5", "run6", "jump1", "jump2", "jump3", "jump4"}),
       {{"run", 0, 6}, {"jump", 6, 9}}},
      {Names({"idle1", "idle2", "idle3"}), {{"idle", 0, 2}}},
      {Names({"idle1"}), {}},
      {Names({"a1", "a2", "b1"}), {{"a", 0, 2}}},  // a last frame that starts a name is not listed
      {Names({"stand01", "stand02", "run1", "run2"}), {{"stand", 0, 2}, {"run", 2, 3}}},
  };
  for (const Case& c : cases) {
    const auto list = BuildMd2Animations(c.frames);
    ASSERT_EQ(list.size(), c.list.size()) << c.frames.front();
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].name, c.list[i].name);
      EXPECT_EQ(list[i].start, c.list[i].start) << c.list[i].name;
      EXPECT_EQ(list[i].end, c.list[i].end) << c.list[i].name;
    }
  }
}

TEST(Md2Animations, ExportReadsTheFileAndHandlesUnterminatedNames) {
  Md2Fixture f;
  f.frameNames = {"run1", "run2", "run3", "run4", "run5", "run6",
                  "jump1", "jump2", "jump3", "jump4"};
  ZARN_MD2_ANIMATION records[3];
  // The 0x55 fill marks the record that the export must leave alone, since only two of the three
  // are filled.
  std::memset(records, 0x55, sizeof(records));
  int32_t count = 0;
  ASSERT_EQ(GetMD2_ANIMATIONS(f.Write("anim.md2").c_str(), records, &count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(records[0].name, "run");
  EXPECT_EQ(records[0].startFrame, 0);
  EXPECT_EQ(records[0].endFrame, 6);
  EXPECT_STREQ(records[1].name, "jump");
  EXPECT_EQ(records[1].startFrame, 6);
  EXPECT_EQ(records[1].endFrame, 9);
  EXPECT_EQ(records[2].startFrame, 0x55555555);

  // Sixteen name bytes without a terminator.
  Md2Fixture full;
  // Each name fills all 16 bytes of its field; the base must stop at 14 characters, before the two
  // digits, rather than run past the field.
  full.frameNames = {"abcdefghijklmn01", "abcdefghijklmn02", "abcdefghijklmn03"};
  ASSERT_EQ(GetMD2_ANIMATIONS(full.Write("full.md2").c_str(), records, &count), 1);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(records[0].name, "abcdefghijklmn");
  EXPECT_EQ(records[0].endFrame, 2);
}

TEST(Md2Blend, BlendsPositionsAndNormalsAndTakesTextureFromTo) {
  // Each vertex here is a position, then a normal, then tu and tv.
  ZARN_VERTEX from[2] = {{0, 0, 0, 1, 0, 0, 0.1f, 0.2f}, {2, 4, 6, 0, 1, 0, 0.3f, 0.4f}};
  ZARN_VERTEX to[2] = {{10, -10, 20, 0, 0, 1, 0.5f, 0.6f}, {4, 8, 12, 0, 0, 1, 0.7f, 0.8f}};
  ZARN_VERTEX out[2];
  BBOX box;
  // At t = 0 the position is from's, yet tu and tv come from to: from[1].tu is 0.3, but 0.7 is
  // expected.
  ASSERT_EQ(GetMD2_InterpolatedFrame(0.0f, from, to, out, 2, &box), 1);
  EXPECT_FLOAT_EQ(out[1].x, 2.0f);
  EXPECT_FLOAT_EQ(out[1].tu, 0.7f);
  EXPECT_FLOAT_EQ(out[1].tv, 0.8f);
  ASSERT_EQ(GetMD2_InterpolatedFrame(0.5f, from, to, out, 2, &box), 1);
  // Positions move linearly: 0 + 0.5 * (10 - 0) = 5.
  EXPECT_FLOAT_EQ(out[0].x, 5.0f);
  EXPECT_FLOAT_EQ(out[0].y, -5.0f);
  EXPECT_FLOAT_EQ(out[0].nx, 0.5f);  // not renormalised
  EXPECT_FLOAT_EQ(out[0].nz, 0.5f);
  // The box covers the blended vertices (5, -5, 10) and (3, 6, 9).
  EXPECT_FLOAT_EQ(box.minx, 3.0f);
  EXPECT_FLOAT_EQ(box.maxx, 5.0f);
  EXPECT_FLOAT_EQ(box.miny, -5.0f);
  EXPECT_FLOAT_EQ(box.maxy, 6.0f);
  EXPECT_FLOAT_EQ(box.minz, 9.0f);
  EXPECT_FLOAT_EQ(box.maxz, 10.0f);

  ZARN_VERTEX2 out2[2];
  // The EX variant writes ZARN_VERTEX2; its second texture pair also comes from to, giving (0.5,
  // 0.6) for vertex 0.
  ASSERT_EQ(GetMD2_InterpolatedFrameEX(1.0f, from, to, out2, 2, &box), 1);
  EXPECT_FLOAT_EQ(out2[0].x, 10.0f);
  EXPECT_FLOAT_EQ(out2[0].tu2, 0.5f);
  EXPECT_FLOAT_EQ(out2[0].tv2, 0.6f);

  ZARN_VERTEX2 from2[1] = {{0, 0, 0, 0, 0, 0, 1, 2, 3, 4}};
  ZARN_VERTEX2 to2[1] = {{2, 2, 2, 0, 0, 0, 5, 6, 7, 8}};
  // With VERTEX2 input, both texture pairs are taken from to2 whatever t is; 0.25 * 2 = 0.5 on
  // each axis, and with one vertex the box collapses to that point.
  ASSERT_EQ(GetMD2_InterpolatedFrame2(0.25f, from2, to2, out2, 1, &box), 1);
  EXPECT_FLOAT_EQ(out2[0].x, 0.5f);
  EXPECT_FLOAT_EQ(out2[0].tu, 5.0f);
  EXPECT_FLOAT_EQ(out2[0].tv2, 8.0f);
  EXPECT_FLOAT_EQ(box.minx, 0.5f);
  EXPECT_FLOAT_EQ(box.maxz, 0.5f);

  // A zero or negative count writes no vertices but still returns 1, leaving the box at its
  // starting extremes.
  for (int32_t count : {0, -3}) {
    ASSERT_EQ(GetMD2_InterpolatedFrame(0.5f, from, to, out, count, &box), 1);
    EXPECT_FLOAT_EQ(box.minx, 9999999.0f);
    EXPECT_FLOAT_EQ(box.maxz, -9999999.0f);
  }
}

TEST(Md2Timing, FramePastSwitchesOncePeriodHasPassed) {
  float elapsed = 0, last = 1000.0f;
  int32_t current = 3;
  // elapsed is now minus last, 150; the result 1.5 fits a period of 1000 / 10 = 100, and because a
  // whole period has passed, current takes the frame passed in and last moves to now.
  EXPECT_FLOAT_EQ(Md2FramePast(1150.0f, &elapsed, &last, &current, 4, 10.0f), 1.5f);
  EXPECT_FLOAT_EQ(elapsed, 150.0f);
  EXPECT_EQ(current, 4);
  EXPECT_FLOAT_EQ(last, 1150.0f);
  // Within the period nothing switches.
  EXPECT_FLOAT_EQ(Md2FramePast(1200.0f, &elapsed, &last, &current, 5, 10.0f), 0.5f);
  EXPECT_EQ(current, 4);
  EXPECT_FLOAT_EQ(last, 1150.0f);

  // Through the export, against the library's own clock.
  last = static_cast<float>(platform::TickCount()) - 150.0f;
  current = 0;
  const float t = GetMD2_FRAMPAST(&elapsed, &last, &current, 9, 10.0f);
  EXPECT_NEAR(t, 1.5f, 0.2f);
  EXPECT_EQ(current, 9);
}

}  // namespace
}  // namespace zarn::test
