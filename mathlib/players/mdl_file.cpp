/*
 * Checks a studio model's main file, its skin source and its sequence-group files before any of
 * their bytes are used in place. Each check reads records through ByteReader and rejects any
 * offset, count or index that leaves the image. The main check fills MdlLayout with copies of the
 * tables, and the skin check fills MdlSkins. CheckMdlSkinRefs needs both results, and
 * ValidateMdlGroup needs the layout. Walks over sub-models and meshes spend from a WorkBudget, so
 * records shared between tables cannot stretch the checks out.
 */
#include "players/mdl_file.h"

namespace zarn {

namespace {

// Half-open range: a count of 0 accepts nothing, and -1 is always rejected.
bool InRange(int64_t index, int64_t count) { return index >= 0 && index < count; }

// Body parts, sub-models and meshes may all point at the same records, so a hostile file could
// make their checks revisit its bytes over and over. A genuine file's records are distinct and
// its checks read each byte about once; the checks of one file may read four times its size.
class WorkBudget {
 public:
  // Example: a 10000-byte file may spend 44096 bytes of checking; the 4096 extra lets very small
  // files finish.
  explicit WorkBudget(uint64_t fileSize) : left_(fileSize * 4 + 4096) {}
  bool Spend(uint64_t bytes) {
    // A refused spend leaves the balance unchanged.
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  uint64_t left_;
};

// Walks a mesh's triangle commands to their end mark, checking every vertex and normal index.
bool CheckCommands(const ByteReader& r, int64_t at, const MdlSubModel& model, WorkBudget& budget) {
  if (at < 0) return false;
  uint64_t pos = uint64_t(at);
  while (true) {
    int16_t count = 0;
    if (!budget.Spend(2) || !r.Read(pos, count)) return false;
    pos += 2;
    // A zero count ends the list. A list without that mark runs until the image or the budget runs
    // out, and then fails.
    if (count == 0) return true;
    // A negative count marks a fan and a positive one a strip. Widening to 32 bits first lets
    // -32768 become 32768 without overflow.
    const uint64_t n = count < 0 ? uint64_t(-int32_t(count)) : uint64_t(count);
    if (!budget.Spend(n * 8) || !r.HasArray(pos, n, 8)) return false;
    // Each entry is 8 bytes: vertex index, normal index, then two texture values that are not
    // checked.
    for (uint64_t i = 0; i < n; ++i, pos += 8) {
      const int16_t vertex = r.At<int16_t>(pos);
      const int16_t normal = r.At<int16_t>(pos + 2);
      if (!InRange(vertex, model.vertexCount) || !InRange(normal, model.normalCount)) return false;
    }
  }
}

bool CheckBoneIndices(const ByteReader& r, int64_t offset, int64_t count, size_t bones,
                      WorkBudget& budget) {
  // Callers reject negative counts first; the offset must still be non-negative and the bytes
  // inside the image.
  if (offset < 0 || !r.HasArray(uint64_t(offset), uint64_t(count), 1)) return false;
  if (!budget.Spend(uint64_t(count))) return false;
  for (int64_t i = 0; i < count; ++i) {
    // Each byte is a bone index that the mesh code uses to index posed bones directly, so it must
    // be below the bone count.
    if (r.data()[size_t(offset + i)] >= bones) return false;
  }
  return true;
}

bool CheckSubModel(const ByteReader& r, const MdlSubModel& m, size_t bones,
                   std::vector<MdlMesh>& meshes, WorkBudget& budget) {
  // Negative counts are rejected here, before they can turn into huge unsigned sizes.
  if (m.vertexCount < 0 || m.normalCount < 0) return false;
  if (m.vertexOffset < 0 || !r.HasArray(uint64_t(m.vertexOffset), uint64_t(m.vertexCount), 12) ||
      m.normalOffset < 0 || !r.HasArray(uint64_t(m.normalOffset), uint64_t(m.normalCount), 12) ||
      !CheckBoneIndices(r, m.vertexBoneOffset, m.vertexCount, bones, budget) ||
      !CheckBoneIndices(r, m.normalBoneOffset, m.normalCount, bones, budget)) {
    return false;
  }
  // Copying the mesh table is charged too, since many sub-models may share one large table.
  if (m.meshCount < 0 || !budget.Spend(uint64_t(m.meshCount) * sizeof(MdlMesh)) ||
      !ReadMdlTable(r, m.meshOffset, m.meshCount, meshes)) {
    return false;
  }
  // meshes is reused across sub-models; each ReadMdlTable resizes it to the current table.
  for (const MdlMesh& mesh : meshes) {
    if (!CheckCommands(r, mesh.commandOffset, m, budget)) return false;
  }
  return true;
}

bool CheckAnimations(const ByteReader& r, const MdlSequence& s, size_t bones) {
  if (s.animOffset < 0) return false;
  // Example: 2 blends and 30 bones need 2 * 30 * 12 = 720 bytes at animOffset.
  return r.HasArray(uint64_t(s.animOffset), uint64_t(s.blendCount) * bones, kMdlAnimRecordSize);
}

template <class Fn>
bool ForEachSubModel(const ByteReader& r, const std::vector<MdlBodyPart>& parts, WorkBudget& budget,
                     Fn&& fn) {
  std::vector<MdlSubModel> models;
  for (const MdlBodyPart& part : parts) {
    if (part.modelCount < 0 || !budget.Spend(uint64_t(part.modelCount) * sizeof(MdlSubModel)) ||
        !ReadMdlTable(r, part.modelOffset, part.modelCount, models)) {
      return false;
    }
    for (const MdlSubModel& m : models) {
      if (!fn(m)) return false;
    }
  }
  return true;
}

}  // namespace

bool ValidateMdlMain(std::span<const uint8_t> image, MdlLayout& layout) {
  const ByteReader r(image);
  MdlHeader& h = layout.header;
  // Both the magic tag and version 10 must match before any table is trusted.
  if (!r.Read(0, h) || std::memcmp(h.id, "IDST", 4) != 0 || h.version != 10) return false;

  if (!ReadMdlTable(r, h.boneOffset, h.boneCount, layout.bones) ||
      !ReadMdlTable(r, h.controllerOffset, h.controllerCount, layout.controllers) ||
      !ReadMdlTable(r, h.sequenceOffset, h.sequenceCount, layout.sequences) ||
      !ReadMdlTable(r, h.bodyPartOffset, h.bodyPartCount, layout.bodyParts)) {
    return false;
  }
  // Group records are only bounded here; their contents are never read.
  if (h.groupCount < 0 || h.groupOffset < 0 ||
      !r.HasArray(uint64_t(h.groupOffset), uint64_t(h.groupCount), kMdlSequenceGroupSize)) {
    return false;
  }
  const size_t bones = layout.bones.size();
  // Parents come before their children, so one pass in order poses the whole skeleton.
  for (size_t i = 0; i < bones; ++i) {
    const MdlBone& b = layout.bones[i];
    // A parent must be -1 or an earlier bone, which also rules out cycles.
    if (b.parent != -1 && !InRange(b.parent, int64_t(i))) return false;
    for (int32_t c : b.controller) {
      // Each channel's controller is -1 or a record of the controller table.
      if (c != -1 && !InRange(c, h.controllerCount)) return false;
    }
  }
  for (const MdlSequence& s : layout.sequences) {
    // Group 0 animations live in this file; the others are checked against their own files by
    // ValidateMdlGroup.
    if (s.blendCount < 1 || s.blendCount > 4 || !InRange(s.group, h.groupCount)) return false;
    if (s.group == 0 && !CheckAnimations(r, s, bones)) return false;
  }
  std::vector<MdlMesh> meshes;
  WorkBudget budget(r.size());
  if (!ForEachSubModel(r, layout.bodyParts, budget, [&](const MdlSubModel& m) {
        return CheckSubModel(r, m, bones, meshes, budget);
      })) {
    return false;
  }
  // The first sub-model and its mesh table are copied again for the mesh export. The offsets were
  // already checked above, so these reads fail only if the image changed.
  layout.hasSubModel = false;
  layout.meshes.clear();
  if (!layout.bodyParts.empty() && layout.bodyParts[0].modelCount > 0) {
    layout.hasSubModel = r.Read(uint64_t(layout.bodyParts[0].modelOffset), layout.subModel);
    if (!layout.hasSubModel ||
        !ReadMdlTable(r, layout.subModel.meshOffset, layout.subModel.meshCount, layout.meshes)) {
      return false;
    }
  }
  return true;
}

bool ValidateMdlSkins(std::span<const uint8_t> image, MdlSkins& skins) {
  const ByteReader r(image);
  MdlHeader h{};
  if (!r.Read(0, h) || std::memcmp(h.id, "IDST", 4) != 0 || h.version != 10) return false;
  // A negative count fails inside ReadMdlTable.
  if (h.textureCount > kMdlMaxTextures ||
      !ReadMdlTable(r, h.textureOffset, h.textureCount, skins.textures)) {
    return false;
  }
  for (const MdlTexture& t : skins.textures) {
    if (t.width <= 0 || t.height <= 0 || t.pixelOffset < 0) return false;
    const uint64_t pixels = uint64_t(t.width) * uint64_t(t.height);
    // Each texture needs width * height index bytes and then 768 palette bytes; a 64x32 texture
    // needs 2816 bytes from pixelOffset.
    if (!r.Has(uint64_t(t.pixelOffset), pixels) ||
        !r.Has(uint64_t(t.pixelOffset) + pixels, 768)) {
      return false;
    }
  }
  if (h.skinRefCount < 0 || h.skinFamilyCount < 0) return false;
  // The product is taken in 64 bits, so two large 32-bit counts cannot overflow.
  const int64_t entries = int64_t(h.skinRefCount) * h.skinFamilyCount;
  if (!ReadMdlTable(r, h.skinOffset, entries, skins.table)) return false;
  for (int16_t texture : skins.table) {
    if (!InRange(texture, h.textureCount)) return false;
  }
  // Only family 0 is ever drawn; without one no skin reference can be looked up.
  skins.refCount = h.skinFamilyCount > 0 ? h.skinRefCount : 0;
  return true;
}

bool CheckMdlSkinRefs(std::span<const uint8_t> image, const MdlLayout& layout, const MdlSkins& skins) {
  const ByteReader r(image);
  std::vector<MdlMesh> meshes;
  WorkBudget budget(r.size());
  return ForEachSubModel(r, layout.bodyParts, budget, [&](const MdlSubModel& m) {
    if (m.meshCount < 0 || !budget.Spend(uint64_t(m.meshCount) * sizeof(MdlMesh)) ||
        !ReadMdlTable(r, m.meshOffset, m.meshCount, meshes)) {
      return false;
    }
    for (const MdlMesh& mesh : meshes) {
      // When the file has no families refCount is 0, so any mesh fails here.
      if (!InRange(mesh.skinRef, skins.refCount)) return false;
    }
    return true;
  });
}

bool ValidateMdlGroup(std::span<const uint8_t> image, const MdlLayout& layout, int32_t group) {
  const ByteReader r(image);
  // A group file must hold at least its 76-byte header and begin with "IDSQ".
  if (!r.Has(0, kMdlGroupHeaderSize) || std::memcmp(image.data(), "IDSQ", 4) != 0) return false;
  for (const MdlSequence& s : layout.sequences) {
    if (s.group == group && !CheckAnimations(r, s, layout.bones.size())) return false;
  }
  return true;
}

}  // namespace zarn
