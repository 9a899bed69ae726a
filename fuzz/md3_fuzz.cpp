// MD3 player pieces on arbitrary bytes: the part reader with every mesh written out at its first
// and last frame, and the same bytes read as skin file, shader list and animation table.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "players/md3_animation.h"
#include "players/md3_animation_cfg.h"
#include "players/md3_file.h"
#include "players/md3_skin.h"
#include "players/md3_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  zarn::Md3Part part;
  if (zarn::ParseMd3(file, part) == zarn::Md3Status::kOk) {
    for (size_t m = 0; m < part.meshes.size(); ++m) {
      const zarn::Md3Mesh& mesh = part.meshes[m];
      std::vector<ZARN_VERTEX> out(mesh.triangles.size());
      for (int32_t f : {0, mesh.frameCount - 1, mesh.frameCount})
        zarn::WriteMd3Triangles(part, int32_t(m), f, out.data());
    }
    zarn::LinkMd3Tag(part, "tag_torso", 1);
  } else {
    // Text readers over a part with a few named meshes.
    part.meshes.resize(3);
    part.meshes[0].name = "h_head";
    part.meshes[1].name = "u_torso";
    part.meshes[2].name = "";
  }
  zarn::ApplyMd3Skin(text, part);
  zarn::ApplyMd3ShaderList(text, part);
  zarn::ParseMd3AnimationConfig(text, part.animations, part.animations);
  std::vector<ZARN_MD3_ANIMATION> records(zarn::kMd3AnimationRecords);
  zarn::CopyMd3Animations(part, sizeof(ZARN_MD3_ANIMATION), records.data());
  zarn::SelectMd3Animation(part, "LEGS_WALK");
  return 0;
}
