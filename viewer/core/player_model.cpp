/*
 * Loads an MD3 player's three parts into the library's model slot 0, checks each against this
 * viewer's own MD3 reader, and poses them for each frame. Load reads every part's .md3 and
 * _default.skin, picks an image for each mesh, and sizes per-mesh vertex buffers. Animate fetches
 * the legs and torso frame ranges from the library's animation records. Pose turns elapsed seconds
 * into frame pairs with FrameAt, hangs the torso and head on their parents' tags through
 * TagMatrix, and appends the blended meshes with PosePart. Animate and Pose do nothing until Load
 * has called GetModelMD3.
 */
#include "player_model.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "image_files.h"
#include "pak_files.h"

namespace viewer {
namespace {

// Index i here is parts_[i] and library part i + 1: legs, torso, head.
constexpr const char* kPartFiles[3] = {"lower", "upper", "head"};
// GetModelMD3ani's names for its codes 0 to 24.
constexpr const char* kAnimationNames[25] = {
    "BOTH_DEATH1", "BOTH_DEAD1",  "BOTH_DEATH2", "BOTH_DEAD2", "BOTH_DEATH3",   "BOTH_DEAD3",  "TORSO_GESTURE",
    "TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP", "TORSO_RAISE", "TORSO_STAND", "TORSO_STAND2", "LEGS_WALKCR",
    "LEGS_WALK",   "LEGS_RUN",    "LEGS_BACK",   "LEGS_SWIM",  "LEGS_JUMP",     "LEGS_LAND",   "LEGS_JUMPB",
    "LEGS_LANDB",  "LEGS_IDLE",   "LEGS_IDLECR", "LEGS_TURN"};

// A missing or unreadable file gives an empty string, so a part without a skin file simply has no
// skin pairs.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Slot order B (w, x, y, z) of the conversions to slot order A (x, y, z, w) of the slerp.
QUATERNION ToSlerpOrder(const QUATERNION& q) { return {q.q1, q.q2, q.q3, q.q0}; }
// The inverse of ToSlerpOrder: FromSlerpOrder(ToSlerpOrder(q)) gives back q0, q1, q2, q3 in their
// own slots.
QUATERNION FromSlerpOrder(const QUATERNION& q) { return {q.q3, q.q0, q.q1, q.q2}; }

}  // namespace

PlayerModel::~PlayerModel() {
  // Slot 0 is freed whenever Load got as far as GetModelMD3, even if its later checks failed.
  if (loaded_) api_.GetModelMD3free(0);
}

bool PlayerModel::Load(const std::string& directory, const PakFiles& files, std::string* error) {
  ZARN_MD3_SKIN legs{}, torso{}, head{};
  api_.GetModelMD3(directory.c_str(), &legs, &torso, &head);
  // Set before the checks so the destructor frees the slot on every return path.
  loaded_ = true;
  const ZARN_MD3_SKIN* answers[3] = {&legs, &torso, &head};
  for (int i = 0; i < 3; ++i) {
    Part& part = parts_[static_cast<size_t>(i)];
    part.libraryPart = i + 1;
    const std::string file = directory + "/" + kPartFiles[i] + ".md3";
    // The library and this reader must agree on the meshes, whose sizes this reader supplies.
    if (!ReadMd3File(file, part.file) ||
        api_.GetModelMD3numMESH(0, part.libraryPart) != static_cast<int32_t>(part.file.meshes.size()) ||
        api_.GetModelMD3numAnim(0, 0, part.libraryPart) != part.file.frameCount) {
      if (error) *error = "the player part " + file + " could not be loaded";
      return false;
    }
    const auto skin = ReadSkinFile(ReadText(directory + "/" + kPartFiles[i] + "_default.skin"));
    std::string fallback;
    // The library's texture name is read at most 255 characters long; it is the picture tried when
    // the skin gives none.
    if (answers[i]->materialCount > 0) fallback = std::string(answers[i]->textureName, strnlen(answers[i]->textureName, 255));
    for (const Md3Mesh& mesh : part.file.meshes) {
      std::string imageName;
      // No break: when several skin lines name the same mesh, the last one wins.
      for (const auto& [meshName, image] : skin) {
        if (meshName == PakName(mesh.name)) imageName = image;
      }
      // Images are tried in order: the skin's picture from the archives, then the fallback file in
      // the player's directory; a mesh with neither gets -1.
      QImage image = imageName.empty() ? QImage() : LoadGameImage(api_, files, imageName);
      if (image.isNull() && !fallback.empty()) image = LoadImageFile(api_, directory + "/" + fallback);
      // meshImages indexes only the images actually kept: meshes with an image, none, an image get
      // 0, -1, 1.
      part.meshImages.push_back(image.isNull() ? -1 : static_cast<int>(images_.size()));
      if (!image.isNull()) images_.push_back(image);
      // Three corners per triangle; PosePart rejects any library vertex count larger than this
      // buffer.
      const size_t corners = static_cast<size_t>(mesh.triangleCount) * 3;
      part.from.emplace_back(corners);
      part.to.emplace_back(corners);
    }
  }
  // Codes 22 and 11 are LEGS_IDLE and TORSO_STAND in kAnimationNames.
  Animate(22, 11);
  return true;
}

// Takes the first of the part's 25 records with this name and at least one frame; a record with
// start 90 and end 130 gives count 40. A non-positive rate becomes 15, and no match gives the
// default range.
AnimationRange PlayerModel::Find(int32_t part, const char* name) const {
  ZARN_MD3_ANIMATION records[25]{};
  api_.GetModelMD3DataANI(0, part, records);
  for (const ZARN_MD3_ANIMATION& r : records) {
    // Bounded by the record's name field, which need not be terminated.
    if (strncmp(r.name, name, sizeof(r.name)) == 0 && r.endFrame > r.startFrame) {
      return {r.startFrame, r.endFrame - r.startFrame, r.loopingFrames, r.framesPerSecond > 0 ? r.framesPerSecond : 15};
    }
  }
  return {};
}

void PlayerModel::Animate(int32_t legsCode, int32_t torsoCode) {
  if (!loaded_) return;
  // The library always gets both codes; a code outside 0 to 24 leaves that part's stored range as
  // it was.
  api_.GetModelMD3ani(0, legsCode, torsoCode);
  if (legsCode >= 0 && legsCode < 25) legsAnimation_ = Find(1, kAnimationNames[legsCode]);
  if (torsoCode >= 0 && torsoCode < 25) torsoAnimation_ = Find(2, kAnimationNames[torsoCode]);
}

// Negative seconds count as 0 and a count below 1 as 1, so the modulo never divides by zero.
// Example: start 90, count 40, fps 20, 2.075 s gives 41.5 frames, whole 41, t 0.5; looping gives
// frames 91 to 92, single-shot 129 to 129. Any positive looping value wraps over the whole count.
PlayerModel::FrameBlend PlayerModel::FrameAt(const AnimationRange& a, double seconds) {
  const int32_t count = std::max(a.count, 1);
  const double frames = std::max(seconds, 0.0) * a.fps;
  const int64_t whole = static_cast<int64_t>(std::floor(frames));
  FrameBlend b;
  b.t = static_cast<float>(frames - static_cast<double>(whole));
  if (a.looping > 0) {
    b.from = a.start + static_cast<int32_t>(whole % count);
    b.to = a.start + static_cast<int32_t>((whole + 1) % count);
  } else {
    // A single-shot animation holds its last frame.
    b.from = a.start + static_cast<int32_t>(std::min<int64_t>(whole, count - 1));
    b.to = a.start + static_cast<int32_t>(std::min<int64_t>(whole + 1, count - 1));
  }
  return b;
}

MATRIX PlayerModel::TagMatrix(const Part& p, const char* tag, const FrameBlend& blend) const {
  const Md3Tag* a = p.file.Tag(tag, blend.from);
  const Md3Tag* b = p.file.Tag(tag, blend.to);
  // The identity is returned when either frame lacks the tag, so the child then sits at its
  // parent's origin.
  MATRIX m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (!a || !b) return m;
  // Column-vector matrices whose columns are the tag axes.
  auto rotation = [](const Md3Tag& t) {
    return MATRIX3{t.axis[0][0], t.axis[1][0], t.axis[2][0], t.axis[0][1], t.axis[1][1],
                   t.axis[2][1], t.axis[0][2], t.axis[1][2], t.axis[2][2]};
  };
  // Rotations are blended as quaternions rather than per matrix entry, which keeps the result a
  // rotation.
  const MATRIX3 ra = rotation(*a), rb = rotation(*b);
  QUATERNION qa{}, qb{}, q{};
  api_.ZarnQUATERNIONFromMatrixRotation(&qa, &ra);
  api_.ZarnQUATERNIONFromMatrixRotation(&qb, &rb);
  const QUATERNION sa = ToSlerpOrder(qa), sb = ToSlerpOrder(qb);
  QUATERNION s{};
  api_.ZarnQUATERNIONSlerp(&s, &sa, &sb, blend.t);
  q = FromSlerpOrder(s);
  MATRIX3 r{};
  api_.ZarnQUATERNIONToMatrixRotation(&q, &r);
  // Row vectors: row i is axis i, the column of the column-vector matrix.
  m._11 = r.m00, m._12 = r.m10, m._13 = r.m20;
  m._21 = r.m01, m._22 = r.m11, m._23 = r.m21;
  m._31 = r.m02, m._32 = r.m12, m._33 = r.m22;
  // The tag origin is blended linearly and becomes the translation row.
  m._41 = a->origin[0] + (b->origin[0] - a->origin[0]) * blend.t;
  m._42 = a->origin[1] + (b->origin[1] - a->origin[1]) * blend.t;
  m._43 = a->origin[2] + (b->origin[2] - a->origin[2]) * blend.t;
  return m;
}

void PlayerModel::PosePart(Part& p, const FrameBlend& blend, const MATRIX& world, int imageBase, PosedModels& out) {
  for (size_t m = 0; m < p.file.meshes.size(); ++m) {
    std::vector<ZARN_VERTEX>& from = p.from[m];
    std::vector<ZARN_VERTEX>& to = p.to[m];
    // A mesh without triangles has empty buffers and is skipped.
    if (from.empty()) continue;
    const int32_t mesh = static_cast<int32_t>(m);
    const int32_t a = api_.GetModelMD3Data(0, from.data(), mesh, blend.from, p.libraryPart);
    const int32_t b = api_.GetModelMD3Data(0, to.data(), mesh, blend.to, p.libraryPart);
    // Both frames must report the same vertex count, positive and within the buffer, or the mesh
    // is left out of this frame.
    if (a != b || a <= 0 || static_cast<size_t>(a) > from.size()) continue;
    PosedMesh posed;
    posed.vertices.resize(static_cast<size_t>(a));
    BBOX box{};
    api_.GetMD2_InterpolatedFrame(blend.t, from.data(), to.data(), posed.vertices.data(), a, &box);
    posed.world = world;
    // Offsets the part's own image index into the combined list the caller keeps.
    posed.image = p.meshImages[m] < 0 ? -1 : imageBase + p.meshImages[m];
    out.meshes.push_back(std::move(posed));
  }
}

void PlayerModel::Pose(double seconds, const VECTOR& feet, float yaw, int imageBase, PosedModels& out) {
  if (!loaded_) return;
  const FrameBlend legs = FrameAt(legsAnimation_, seconds);
  const FrameBlend torso = FrameAt(torsoAnimation_, seconds);
  // The head has no animation of its own: it always uses frame 0 unblended.
  const FrameBlend head{0, 0, 0};
  // The legs' origin sits kLegsOriginAboveFeet above the floor point, y being up in the level's
  // frame.
  const MATRIX legsWorld = PlaceQuakeModel({feet.x, feet.y + kLegsOriginAboveFeet, feet.z}, yaw);
  MATRIX torsoWorld{}, headWorld{};
  const MATRIX torsoTag = TagMatrix(parts_[0], "tag_torso", legs);
  // The torso's world is its tag in the legs combined with the legs' world, so it follows the
  // legs' pose; the head does the same with the torso.
  api_.MatrixMultiply(&torsoWorld, &torsoTag, &legsWorld);
  const MATRIX headTag = TagMatrix(parts_[1], "tag_head", torso);
  api_.MatrixMultiply(&headWorld, &headTag, &torsoWorld);
  PosePart(parts_[0], legs, legsWorld, imageBase, out);
  PosePart(parts_[1], torso, torsoWorld, imageBase, out);
  PosePart(parts_[2], head, headWorld, imageBase, out);
}

// Counts every triangle of the three files, whether or not a mesh gets posed.
size_t PlayerModel::triangleCount() const {
  size_t n = 0;
  for (const Part& p : parts_) {
    for (const Md3Mesh& m : p.file.meshes) n += static_cast<size_t>(m.triangleCount);
  }
  return n;
}

}  // namespace viewer
