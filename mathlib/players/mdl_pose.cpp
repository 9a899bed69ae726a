#include "players/mdl_pose.h"

#include <cmath>

#include "players/mdl_controllers.h"

namespace zarn {

MdlQuat MdlAngleQuat(const float angles[3]) {
  const double sr = std::sin(angles[0] * 0.5), cr = std::cos(angles[0] * 0.5);
  const double sp = std::sin(angles[1] * 0.5), cp = std::cos(angles[1] * 0.5);
  const double sy = std::sin(angles[2] * 0.5), cy = std::cos(angles[2] * 0.5);
  return {static_cast<float>(sr * cp * cy - cr * sp * sy),
          static_cast<float>(cr * sp * cy + sr * cp * sy),
          static_cast<float>(cr * cp * sy - sr * sp * cy),
          static_cast<float>(cr * cp * cy + sr * sp * sy)};
}

MdlQuat MdlSlerp(MdlQuat a, MdlQuat b, float t) {
  if (!(t > 0.0f)) t = 0.0f;  // also catches NaN
  if (t > 1.0f) t = 1.0f;
  double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
  if (dot < 0.0) {  // the same rotation the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  double wa = 1.0 - t, wb = t;
  if (dot < 1.0 - 1e-6) {
    const double omega = std::acos(dot);
    const double s = std::sin(omega);
    wa = std::sin((1.0 - t) * omega) / s;
    wb = std::sin(t * omega) / s;
  }
  return {static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
          static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)};
}

void MdlQuatToMatrix(const MdlQuat& q, MdlBoneMatrix& out) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out.m[0][0] = 1 - 2 * (y * y + z * z);
  out.m[0][1] = 2 * (x * y - w * z);
  out.m[0][2] = 2 * (x * z + w * y);
  out.m[1][0] = 2 * (x * y + w * z);
  out.m[1][1] = 1 - 2 * (x * x + z * z);
  out.m[1][2] = 2 * (y * z - w * x);
  out.m[2][0] = 2 * (x * z - w * y);
  out.m[2][1] = 2 * (y * z + w * x);
  out.m[2][2] = 1 - 2 * (x * x + y * y);
}

// A channel is a chain of spans: a byte of stored values (valid) and a byte of frames covered
// (total); frames past the stored values repeat the last one.
bool DecodeMdlChannel(const ByteReader& r, uint64_t at, int32_t k, int16_t& v0, int16_t& v1) {
  if (k < 0) k = 0;
  uint64_t pos = at;
  uint8_t span[2];
  // Every span of genuine data covers at least one frame, so frame k lies within k + 1 spans;
  // a chain of empty spans is damage and must not cost a walk over the whole file per channel.
  for (int64_t spans = int64_t(k) + 1;; --spans) {
    if (spans == 0 || !r.Read(pos, span)) return false;
    if (span[1] > k) break;
    k -= span[1];
    pos += (uint64_t(span[0]) + 1) * 2;
  }
  const int32_t valid = span[0], total = span[1];
  const uint64_t i0 = k < valid ? uint64_t(k) + 1 : uint64_t(valid);
  // Frame k + 1 may sit in the next span, whose first value follows this span's values.
  const uint64_t i1 = k + 1 < valid ? uint64_t(k) + 2
                      : k + 1 < total ? uint64_t(valid)
                                      : uint64_t(valid) + 2;
  if (!r.Read(pos + i0 * 2, v0)) return false;
  if (!r.Read(pos + i1 * 2, v1)) v1 = v0;
  return true;
}

namespace {

struct BoneState {
  MdlQuat q;
  float pos[3];
};

// One animation set (one blend) for every bone. `anims` is the set's first record in `image`,
// or absent (rest pose).
void CalcBones(const MdlLayout& layout, const ByteReader& image, bool haveAnims, uint64_t anims,
               const MdlSequence* sequence, float frame, const std::vector<float>& offsets,
               std::vector<BoneState>& out) {
  const int32_t k = static_cast<int32_t>(frame);
  const float s = frame - static_cast<float>(k);
  out.resize(layout.bones.size());
  for (size_t i = 0; i < layout.bones.size(); ++i) {
    const MdlBone& bone = layout.bones[i];
    const uint64_t record = anims + i * kMdlAnimRecordSize;
    uint16_t channelOffset[6] = {};
    if (haveAnims && !image.Read(record, channelOffset)) haveAnims = false;
    float a0[3], a1[3];
    for (int c = 0; c < 6; ++c) {
      float f0 = bone.value[c], f1 = bone.value[c];
      int16_t v0 = 0, v1 = 0;
      if (haveAnims && channelOffset[c] != 0 &&
          DecodeMdlChannel(image, record + channelOffset[c], k, v0, v1)) {
        f0 += v0 * bone.scale[c];
        f1 += v1 * bone.scale[c];
      }
      if (bone.controller[c] != -1) {
        const float adj = offsets[size_t(bone.controller[c])];
        f0 += adj;
        f1 += adj;
      }
      if (c < 3) {
        out[i].pos[c] = f0 * (1.0f - s) + f1 * s;
      } else {
        a0[c - 3] = f0;
        a1[c - 3] = f1;
      }
    }
    const bool differ = std::fabs(a0[0] - a1[0]) > 0.001f || std::fabs(a0[1] - a1[1]) > 0.001f ||
                        std::fabs(a0[2] - a1[2]) > 0.001f;
    out[i].q = differ ? MdlSlerp(MdlAngleQuat(a0), MdlAngleQuat(a1), s) : MdlAngleQuat(a0);
  }
  // The motion bone carries the sequence's movement through the world; the engine moves the
  // model instead, so the flagged axes of its position are held at zero.
  if (sequence && sequence->motionBone >= 0 && size_t(sequence->motionBone) < out.size()) {
    float* p = out[size_t(sequence->motionBone)].pos;
    if (sequence->motionType & kMdlTypeX) p[0] = 0.0f;
    if (sequence->motionType & kMdlTypeY) p[1] = 0.0f;
    if (sequence->motionType & kMdlTypeZ) p[2] = 0.0f;
  }
}

void BlendBones(std::vector<BoneState>& a, const std::vector<BoneState>& b, float t) {
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  for (size_t i = 0; i < a.size(); ++i) {
    a[i].q = MdlSlerp(a[i].q, b[i].q, t);
    for (int c = 0; c < 3; ++c) a[i].pos[c] = a[i].pos[c] * (1.0f - t) + b[i].pos[c] * t;
  }
}

void Concatenate(const MdlBoneMatrix& a, const MdlBoneMatrix& b, MdlBoneMatrix& out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    }
    out.m[r][3] += a.m[r][3];
  }
}

}  // namespace

void PoseMdlSkeleton(const MdlLayout& layout, std::span<const std::span<const uint8_t>> groupImages,
                     const MdlPoseRequest& request, std::vector<MdlBoneMatrix>& out) {
  const size_t bones = layout.bones.size();
  std::vector<float> offsets;
  MdlControllerOffsets(layout.controllers, request.controllers, offsets);

  const MdlSequence* sequence = nullptr;
  if (!layout.sequences.empty()) {
    const bool inRange =
        request.sequence >= 0 && size_t(request.sequence) < layout.sequences.size();
    sequence = &layout.sequences[inRange ? size_t(request.sequence) : 0];
  }
  ByteReader image;
  bool haveAnims = false;
  if (sequence && sequence->group >= 0 && size_t(sequence->group) < groupImages.size() &&
      !groupImages[size_t(sequence->group)].empty()) {
    image = ByteReader(groupImages[size_t(sequence->group)]);
    haveAnims = sequence->animOffset >= 0;
  }
  float frame = request.frame;
  // Frames are whole-number indices into 16-bit-counted spans; anything beyond is damage.
  if (!(frame >= 0.0f) || !(frame < 1.0e9f)) frame = 0.0f;
  const uint64_t setSize = uint64_t(bones) * kMdlAnimRecordSize;
  const uint64_t first = haveAnims ? uint64_t(sequence->animOffset) : 0;

  std::vector<BoneState> pose, extra, extra2;
  CalcBones(layout, image, haveAnims, first, sequence, frame, offsets, pose);
  const int32_t blends = sequence ? sequence->blendCount : 1;
  if (blends > 1) {
    CalcBones(layout, image, haveAnims, first + setSize, sequence, frame, offsets, extra);
    BlendBones(pose, extra, request.blends[0] / 255.0f);
    if (blends == 4) {
      CalcBones(layout, image, haveAnims, first + 2 * setSize, sequence, frame, offsets, extra);
      CalcBones(layout, image, haveAnims, first + 3 * setSize, sequence, frame, offsets, extra2);
      BlendBones(extra, extra2, request.blends[0] / 255.0f);
      BlendBones(pose, extra, request.blends[1] / 255.0f);
    }
  }

  out.resize(bones);
  for (size_t i = 0; i < bones; ++i) {
    MdlBoneMatrix local;
    MdlQuatToMatrix(pose[i].q, local);
    for (int r = 0; r < 3; ++r) local.m[r][3] = pose[i].pos[r];
    const int32_t parent = layout.bones[i].parent;
    if (parent < 0 || size_t(parent) >= i) {
      out[i] = local;
    } else {
      Concatenate(out[size_t(parent)], local, out[i]);
    }
  }
}

}  // namespace zarn
