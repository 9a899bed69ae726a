/*
 * Advances a model's animation clock and turns its current pose into lit, textured vertex lists.
 * AdvanceMdlAnimation updates model.frame from the shared clock. WriteMdlMesh then poses the
 * skeleton for that frame, moves the first sub-model's vertices by their bones and walks one
 * mesh's triangle commands into separate strip and fan buffers. FillMdlVertices is a separate
 * helper that copies indexed positions into vertices and records their bounds.
 */
#include "players/mdl_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "players/mdl_lighting.h"
#include "players/mdl_pose.h"

namespace zarn {

void AdvanceMdlAnimation(MdlModel& model, double now, double& clock) {
  double dt = (now - clock) * model.speed;
  // A clock that went backwards (or a damaged speed) does not move the frame back.
  if (!(dt > 0.0)) dt = 0.0;
  // A step is capped at 0.1 seconds of model time, so a long pause moves at most fps * 0.1 frames.
  dt = std::min(dt, 0.1);
  const auto& sequences = model.layout.sequences;
  const MdlSequence* sequence = nullptr;
  if (!sequences.empty()) {
    const bool inRange = model.sequence >= 0 && size_t(model.sequence) < sequences.size();
    // A sequence index out of range falls back to sequence 0.
    sequence = &sequences[inRange ? size_t(model.sequence) : 0];
  }
  double frame = 0.0;
  if (sequence && sequence->frameCount > 1) {
    // The frame blends towards its successor, so it wraps within [0, frameCount - 1). With 10
    // frames, fps 30, frame 8.5 and dt 0.05, the sum 10.0 wraps to 1.0.
    const double span = double(sequence->frameCount) - 1.0;
    frame = double(model.frame) + double(sequence->fps) * dt;
    frame -= span * std::floor(frame / span);
    if (!(frame >= 0.0 && frame < span)) frame = 0.0;  // NaN or rounding at the top end
  }
  model.frame = static_cast<float>(frame);
  // Rounding to float must not reach the last frame, which has no successor to blend towards.
  if (sequence && frame > 0.0 && double(model.frame) >= double(sequence->frameCount) - 1.0)
    model.frame = std::nextafter(static_cast<float>(double(sequence->frameCount) - 1.0), 0.0f);
  // The clock moves to now even when dt was clipped, so the skipped time is dropped.
  clock = now;
}

namespace {

uint8_t ColourByte(float v) {
  const float scaled = v * 255.0f;
  // NaN and negatives give 0; 0.5 gives 127.
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

}  // namespace

bool WriteMdlMesh(const MdlModel& model, int32_t meshIndex, LITVERTEX* strips, LITVERTEX* fans,
                  int32_t& stripVertices, int32_t& fanVertices) {
  // The counts are reset before any early return, so a failure reports zero vertices.
  stripVertices = fanVertices = 0;
  const MdlLayout& layout = model.layout;
  // Only meshes of the first sub-model can be written.
  if (!layout.hasSubModel || meshIndex < 0 || size_t(meshIndex) >= layout.meshes.size())
    return false;
  const MdlSubModel& sub = layout.subModel;
  const MdlMesh& mesh = layout.meshes[size_t(meshIndex)];
  const ByteReader r(model.main.bytes());

  MdlPoseRequest request;
  request.sequence = model.sequence;
  request.frame = model.frame;
  request.controllers = model.controllers;
  request.blends = model.blends;
  std::vector<MdlBoneMatrix> bones;
  const auto groupImages = model.GroupImages();
  PoseMdlSkeleton(layout, groupImages, request, bones);

  // The skin reference and every index below were checked at load.
  const int16_t textureIndex = model.skins.table[size_t(mesh.skinRef)];
  const MdlTexture& texture = model.skins.textures[size_t(textureIndex)];
  // Width and height were checked to be above 0 at load, so these never divide by zero.
  const float invWidth = 1.0f / float(texture.width);
  const float invHeight = 1.0f / float(texture.height);
  const bool flat = (texture.flags & kMdlFlatShade) != 0;
  const bool chrome = (texture.flags & kMdlChrome) != 0;

  const MdlLight& light = MdlLightState();
  std::vector<std::array<float, 3>> boneLights;
  MdlBoneLights(bones, light.direction, boneLights);
  std::vector<MdlChromeAxes> chromeAxes;
  if (chrome) MdlChromeFrames(bones, chromeAxes);

  const uint8_t* vertexBones = r.data().data() + sub.vertexBoneOffset;
  const uint8_t* normalBones = r.data().data() + sub.normalBoneOffset;
  std::vector<VECTOR> transformed(size_t(sub.vertexCount));
  for (size_t v = 0; v < transformed.size(); ++v) {
    float p[3];
    std::memcpy(p, r.data().data() + sub.vertexOffset + v * 12, 12);
    const MdlBoneMatrix& m = bones[vertexBones[v]];
    float out[3];
    for (int c = 0; c < 3; ++c)
      out[c] = m.m[c][0] * p[0] + m.m[c][1] * p[1] + m.m[c][2] * p[2] + m.m[c][3];
    transformed[v] = {out[0], out[1], out[2]};
  }

  uint64_t pos = uint64_t(mesh.commandOffset);
  while (true) {
    // The command list was checked at load to end with a zero count and to hold valid indices, so
    // this loop ends.
    const int16_t count = r.At<int16_t>(pos);
    pos += 2;
    if (count == 0) break;
    const bool fan = count < 0;
    const int32_t n = fan ? -int32_t(count) : int32_t(count);
    for (int32_t i = 0; i < n; ++i, pos += 8) {
      const int16_t vi = r.At<int16_t>(pos);
      const int16_t ni = r.At<int16_t>(pos + 2);
      int32_t s = r.At<int16_t>(pos + 4);
      int32_t t = r.At<int16_t>(pos + 6);
      float normal[3];
      std::memcpy(normal, r.data().data() + sub.normalOffset + size_t(ni) * 12, 12);
      const uint8_t bone = normalBones[size_t(ni)];
      const float lit = MdlIllumination(normal, boneLights[bone].data(), flat, light);
      // Chrome replaces the stored s and t with view-based values in 0..64 before they are scaled
      // by the texture size.
      if (chrome) MdlChromeCoords(normal, chromeAxes[bone], s, t);

      LITVERTEX* target = fan ? fans : strips;
      int32_t& written = fan ? fanVertices : stripVertices;
      // A null buffer still counts its vertices, so the totals come back even when nothing is
      // written.
      if (target) {
        LITVERTEX& out = target[written];
        const VECTOR& p = transformed[size_t(vi)];
        out.x = p.x;
        // Output y takes model z and output z takes model y.
        out.y = p.z;
        out.z = p.y;
        // Alpha is always full. With white light and lit 0.5 each channel is 127, giving
        // 0xFF7F7F7F.
        out.color = 0xFF000000u | uint32_t(ColourByte(light.colour[0] * lit)) << 16 |
                    uint32_t(ColourByte(light.colour[1] * lit)) << 8 |
                    uint32_t(ColourByte(light.colour[2] * lit));
        out.tu = float(s) * invWidth;
        // t is flipped: with t 16 and height 64, tv is 0.75.
        out.tv = 1.0f - float(t) * invHeight;
      }
      ++written;
    }
  }
  return true;
}

void FillMdlVertices(LITVERTEX* vertices, const VECTOR* positions, const float* texCoords,
                     const int16_t* indices, int32_t count, VECTOR* minimum, VECTOR* maximum,
                     uint32_t colour) {
  // The bounds start inverted, so when no vertex is written (null inputs, zero count or all
  // indices negative) the minimum stays above the maximum.
  VECTOR lo{9999999.0f, 9999999.0f, 9999999.0f};
  VECTOR hi{-9999999.0f, -9999999.0f, -9999999.0f};
  if (vertices && positions && texCoords && indices) {
    for (int32_t i = 0; i < count; ++i) {
      // A negative index leaves vertices[i] untouched and outside the bounds.
      if (indices[i] < 0) continue;
      const VECTOR& p = positions[indices[i]];
      LITVERTEX& v = vertices[i];
      v.x = p.x;
      v.y = -p.z;
      v.z = p.y;
      v.color = colour;
      // Texture coordinates are read by output slot i, not by the position index.
      v.tu = texCoords[2 * size_t(i)];
      v.tv = texCoords[2 * size_t(i) + 1];
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

}  // namespace zarn
