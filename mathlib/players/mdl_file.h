// The studio-model (MDL, id "IDST" version 10) records this library reads, and the checks that
// make a file safe to use in place: after ValidateMdl* succeeds every table, offset and index
// the posing and mesh code follows lies inside its file image. Only the animation values are
// read later, through bounds-checked reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "io/byte_reader.h"

namespace zarn {

#pragma pack(push, 1)
struct MdlHeader {
  char id[4];
  int32_t version;
  char name[64];
  int32_t length;
  float eye[3], min[3], max[3], boxMin[3], boxMax[3];
  int32_t flags;
  int32_t boneCount, boneOffset;
  int32_t controllerCount, controllerOffset;
  int32_t hitboxCount, hitboxOffset;
  int32_t sequenceCount, sequenceOffset;
  int32_t groupCount, groupOffset;
  int32_t textureCount, textureOffset, textureDataOffset;
  int32_t skinRefCount, skinFamilyCount, skinOffset;
  int32_t bodyPartCount, bodyPartOffset;
  int32_t attachmentCount, attachmentOffset;
  int32_t soundTable, soundOffset, soundGroups, soundGroupOffset;
  int32_t transitionCount, transitionOffset;
};

struct MdlBone {
  char name[32];
  int32_t parent;
  int32_t flags;
  int32_t controller[6];  // per channel (x, y, z, then rotations): controller record or -1
  float value[6];
  float scale[6];
};

struct MdlBoneController {
  int32_t bone;
  int32_t type;
  float start, end;
  int32_t rest;
  int32_t index;  // 0 to 3: the model's controller bytes; 4: the mouth
};

struct MdlSequence {
  char label[32];
  float fps;
  int32_t flags;
  int32_t activity, activityWeight;
  int32_t eventCount, eventOffset;
  int32_t frameCount;
  int32_t pivotCount, pivotOffset;
  int32_t motionType, motionBone;
  float linearMovement[3];
  int32_t autoMovePosition, autoMoveAngle;
  float boxMin[3], boxMax[3];
  int32_t blendCount;
  int32_t animOffset;  // in the file of the sequence's group
  int32_t blendType[2];
  float blendStart[2], blendEnd[2];
  int32_t blendParent;
  int32_t group;
  int32_t entryNode, exitNode, nodeFlags, nextSequence;
};

struct MdlTexture {
  char name[64];
  int32_t flags;
  int32_t width, height;
  int32_t pixelOffset;
};

struct MdlBodyPart {
  char name[64];
  int32_t modelCount, base, modelOffset;
};

struct MdlSubModel {
  char name[64];
  int32_t type;
  float radius;
  int32_t meshCount, meshOffset;
  int32_t vertexCount, vertexBoneOffset, vertexOffset;
  int32_t normalCount, normalBoneOffset, normalOffset;
  int32_t groupCount, groupOffset;
};

struct MdlMesh {
  int32_t triangleCount, commandOffset, skinRef, normalCount, normalOffset;
};
#pragma pack(pop)

static_assert(sizeof(MdlHeader) == 244);
static_assert(sizeof(MdlBone) == 112);
static_assert(sizeof(MdlBoneController) == 24);
static_assert(sizeof(MdlSequence) == 176);
static_assert(sizeof(MdlTexture) == 80);
static_assert(sizeof(MdlBodyPart) == 76);
static_assert(sizeof(MdlSubModel) == 112);
static_assert(sizeof(MdlMesh) == 20);

inline constexpr size_t kMdlAnimRecordSize = 12;  // six 16-bit offsets per bone
inline constexpr size_t kMdlSequenceGroupSize = 104;
inline constexpr size_t kMdlGroupHeaderSize = 76;
inline constexpr int32_t kMdlMaxTextures = 100;
inline constexpr uint32_t kMdlFlatShade = 1;
inline constexpr uint32_t kMdlChrome = 2;

// Reads a table of records, or nothing when the table does not fit the image.
template <class T>
bool ReadMdlTable(const ByteReader& r, int64_t offset, int64_t count, std::vector<T>& out) {
  if (offset < 0 || count < 0 || !r.HasArray(uint64_t(offset), uint64_t(count), sizeof(T)))
    return false;
  out.resize(size_t(count));
  if (count) std::memcpy(out.data(), r.data().data() + offset, size_t(count) * sizeof(T));
  return true;
}

// The skin table and texture records of the file that supplies them (the main file or its
// texture file), checked.
struct MdlSkins {
  std::vector<MdlTexture> textures;
  std::vector<int16_t> table;  // family f's entry k at f * refCount + k, each a texture index
  int32_t refCount = 0;
};

// What the model keeps of its main file; everything indexes inside it.
struct MdlLayout {
  MdlHeader header{};
  std::vector<MdlBone> bones;
  std::vector<MdlBoneController> controllers;
  std::vector<MdlSequence> sequences;
  std::vector<MdlBodyPart> bodyParts;
  // Body part 0, sub-model 0: the one the mesh export draws (absent when the file has none).
  bool hasSubModel = false;
  MdlSubModel subModel{};
  std::vector<MdlMesh> meshes;
};

// Header, bones, controllers, sequences (group 0 animations), body parts with all their
// sub-models, meshes and triangle commands. Mesh skin references are checked later against the
// skins that end up supplying them (CheckMdlSkinRefs).
bool ValidateMdlMain(std::span<const uint8_t> image, MdlLayout& layout);

// Textures (pixels and palette inside the image, sides above 0, at most kMdlMaxTextures) and
// the skin table (every entry a texture of the same file).
bool ValidateMdlSkins(std::span<const uint8_t> image, MdlSkins& skins);

// Every mesh of every sub-model names an existing skin reference.
bool CheckMdlSkinRefs(std::span<const uint8_t> image, const MdlLayout& layout, const MdlSkins& skins);

// A sequence-group file ("IDSQ"): the animations of every sequence of group `group` fit it.
bool ValidateMdlGroup(std::span<const uint8_t> image, const MdlLayout& layout, int32_t group);

}  // namespace zarn
