// The studio-model rules that need exact control: texture resampling, controller bytes, the
// run-length animation values, the animation clock and the lighting formula.
#include <cmath>

#include "players/mdl_controllers.h"
#include "players/mdl_lighting.h"
#include "players/mdl_mesh.h"
#include "players/mdl_pose.h"
#include "players/mdl_texture.h"
#include "players_test_support.h"

namespace zarn {
namespace {

TEST(MdlTexture, SidesBecomePowersOfTwoUpTo256) {
  const struct {
    int32_t in, out;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {100, 128}, {128, 128}, {129, 256}, {300, 256}, {4096, 256}};
  for (const auto& c : cases) EXPECT_EQ(MdlOutputSide(c.in), c.out) << c.in;
}

TEST(MdlTexture, HundredByThreeHundredBecomes128By256) {
  std::vector<uint8_t> indices(100 * 300);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 251);
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7);
  const MdlImage image = ConvertMdlTexture(indices, palette, 100, 300);
  EXPECT_EQ(image.width, 128);
  EXPECT_EQ(image.height, 256);
  ASSERT_EQ(image.pixels.size(), 128u * 256u * 3u);
  // Texel (i, j) averages columns floor(100/128 (i + 1/4)), floor(100/128 (i + 3/4)) and rows
  // floor(300/256 (j + 1/4)), floor(300/256 (j + 3/4)).
  for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {127, 255}, {64, 100}, {5, 3}}) {
    const int c1 = int(100.0 / 128 * (i + 0.25)), c2 = int(100.0 / 128 * (i + 0.75));
    const int r1 = int(300.0 / 256 * (j + 0.25)), r2 = int(300.0 / 256 * (j + 0.75));
    for (int channel = 0; channel < 3; ++channel) {
      int sum = 0;
      for (int r : {r1, r2})
        for (int c : {c1, c2}) sum += palette[size_t(indices[size_t(r * 100 + c)]) * 3 + size_t(channel)];
      // Stored blue, green, red.
      EXPECT_EQ(image.pixels[(size_t(j) * 128 + size_t(i)) * 3 + size_t(2 - channel)], sum >> 2)
          << i << "," << j << " channel " << channel;
    }
  }
}

TEST(MdlTexture, RefusesShortInput) {
  std::vector<uint8_t> indices(3), palette(768);
  EXPECT_TRUE(ConvertMdlTexture(indices, palette, 2, 2).pixels.empty());
  EXPECT_TRUE(ConvertMdlTexture(indices, std::span<const uint8_t>(palette.data(), 767), 1, 1)
                  .pixels.empty());
}

TEST(MdlControllers, ByteFromValue) {
  auto make = [](int32_t type, float start, float end) {
    MdlBoneController c{};
    c.type = type;
    c.start = start;
    c.end = end;
    return c;
  };
  const int32_t rz = 0x20;
  const struct {
    MdlBoneController c;
    float value;
    int expected;
  } cases[] = {
      {make(rz, -30, 30), 0, 127},     // (0 + 30) * 255 / 60 = 127.5
      {make(rz, -30, 30), 90, 255},    // clamped
      {make(rz, -30, 30), -90, 0},
      {make(rz, -30, 30), 350, 85},    // brought within 180 of the middle: -10
      {make(rz, 0, 360), 450, 63},     // wraps to 90: 90 * 255 / 360 = 63.75
      {make(rz, 0, 360), -90, 191},    // wraps to 270
      {make(rz, 30, -30), 10, 170},    // end < start: -10 -> (-10 - 30) * 255 / -60
      {make(0x1, 0, 10), 5, 127},      // translation: no wrapping
      {make(0x1, 0, 10), 365, 255},
      {make(0x1, 5, 5), 5, 0},         // empty range
  };
  for (const auto& c : cases) EXPECT_EQ(MdlControllerByte(c.c, c.value), c.expected) << c.value;
}

TEST(MdlControllers, SetUsesTheFirstRecordWithThatIndex) {
  MdlBoneController records[2] = {};
  records[0].index = 2;
  records[0].end = 10;
  records[0].type = 0x1;
  records[1].index = 2;
  records[1].end = 100;
  records[1].type = 0x1;
  std::array<uint8_t, 4> bytes{};
  SetMdlController(records, bytes, 2, 5);
  EXPECT_EQ(bytes[2], 127);
  SetMdlController(records, bytes, 1, 5);  // no record: nothing happens
  SetMdlController(records, bytes, 7, 5);
  EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0, 0, 127, 0}));

  std::vector<float> offsets;
  MdlControllerOffsets(records, bytes, offsets);
  EXPECT_NEAR(offsets[0], 127 / 255.0 * 10, 1e-5);
}

// Run-length channel: spans of (stored values, frames covered); frames past the stored values
// repeat the last one.
TEST(MdlAnimation, ChannelValuesAtFrameAndNext) {
  test::Bytes b;
  b.Put<uint8_t>(2).Put<uint8_t>(4).Put<int16_t>(10).Put<int16_t>(20);  // frames 0..3: 10 20 20 20
  b.Put<uint8_t>(1).Put<uint8_t>(2).Put<int16_t>(30);                   // frames 4..5: 30 30
  const ByteReader r(b.data());
  const struct {
    int32_t k;
    int16_t v0, v1;
  } cases[] = {{0, 10, 20}, {1, 20, 20}, {3, 20, 30}, {4, 30, 30}};
  for (const auto& c : cases) {
    int16_t v0 = 0, v1 = 0;
    ASSERT_TRUE(DecodeMdlChannel(r, 0, c.k, v0, v1)) << c.k;
    EXPECT_EQ(v0, c.v0) << c.k;
    EXPECT_EQ(v1, c.v1) << c.k;
  }
  int16_t v0, v1;
  EXPECT_FALSE(DecodeMdlChannel(r, 0, 6, v0, v1));  // past the data
  EXPECT_FALSE(DecodeMdlChannel(r, 13, 0, v0, v1));
}

TEST(MdlAnimation, ClockStepsAreCappedAndFramesWrap) {
  MdlModel model;
  MdlSequence seq{};
  seq.fps = 10.0f;
  seq.frameCount = 5;
  seq.blendCount = 1;
  model.layout.sequences = {seq};
  double clock = 100.0;
  AdvanceMdlAnimation(model, 100.5, clock);  // 0.5 s, capped at 0.1 s: one frame
  EXPECT_FLOAT_EQ(model.frame, 1.0f);
  EXPECT_EQ(clock, 100.5);
  AdvanceMdlAnimation(model, 100.55, clock);
  EXPECT_NEAR(model.frame, 1.5f, 1e-4);
  model.frame = 3.8f;
  AdvanceMdlAnimation(model, 100.6, clock);  // 4.3 wraps by frames - 1
  EXPECT_NEAR(model.frame, 0.3f, 1e-4);
  AdvanceMdlAnimation(model, 50.0, clock);  // a clock running backwards holds the frame
  EXPECT_NEAR(model.frame, 0.3f, 1e-4);
  model.speed = 2.0f;
  AdvanceMdlAnimation(model, 50.02, clock);
  EXPECT_NEAR(model.frame, 0.7f, 1e-4);

  model.layout.sequences[0].frameCount = 1;
  AdvanceMdlAnimation(model, 51.0, clock);
  EXPECT_EQ(model.frame, 0.0f);
  model.layout.sequences[0].frameCount = 5;
  model.layout.sequences[0].fps = NAN;
  AdvanceMdlAnimation(model, 52.0, clock);
  EXPECT_EQ(model.frame, 0.0f);
}

TEST(MdlLighting, IlluminationFormula) {
  const MdlLight& light = MdlLightState();
  const float towards[3] = {0, 0, 1}, away[3] = {0, 0, -1}, side[3] = {1, 0, 0};
  // The light shines along -z: a normal along +z faces it.
  EXPECT_NEAR(MdlIllumination(towards, light.direction, false, light), 224 / 255.0, 1e-6);
  EXPECT_NEAR(MdlIllumination(away, light.direction, false, light), 32 / 255.0, 1e-6);
  // c = 0: k = 0.5 / 1.5; 32 + 192 - 64.
  EXPECT_NEAR(MdlIllumination(side, light.direction, false, light), 160 / 255.0, 1e-5);
  EXPECT_NEAR(MdlIllumination(away, light.direction, true, light), (32 + 192 * 0.8) / 255.0, 1e-5);
}

TEST(MdlPose, QuaternionsFollowTheAxisOrder) {
  const float yaw[3] = {0, 0, float(M_PI / 2)};
  MdlBoneMatrix m;
  MdlQuatToMatrix(MdlAngleQuat(yaw), m);
  // A quarter turn about z takes x to y.
  EXPECT_NEAR(m.m[0][0], 0, 1e-6);
  EXPECT_NEAR(m.m[1][0], 1, 1e-6);
  const float rollThenPitch[3] = {float(M_PI / 2), float(M_PI / 2), 0};
  MdlQuatToMatrix(MdlAngleQuat(rollThenPitch), m);
  // x first (y -> z), then y (z -> x): the y axis ends on x.
  EXPECT_NEAR(m.m[0][1], 1, 1e-6);
  const MdlQuat half = MdlSlerp(MdlQuat{}, MdlAngleQuat(yaw), 0.5f);
  EXPECT_NEAR(half.z, std::sin(M_PI / 8), 1e-6);
  EXPECT_NEAR(half.w, std::cos(M_PI / 8), 1e-6);
}

}  // namespace
}  // namespace zarn
