// Studio models on arbitrary bytes: the whole model built from memory (the same bytes also
// standing in for the texture file and a sequence-group file), then every mesh of the drawn
// sub-model posed for each sequence with controllers and blends taken from the input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "players/mdl_controllers.h"
#include "players/mdl_mesh.h"
#include "players/mdl_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  zarn::MdlModel model;
  std::vector<zarn::MdlBytes> groups;
  groups.emplace_back(file);
  if (!zarn::BuildMdlModel(zarn::MdlBytes(file), zarn::MdlBytes(file), std::move(groups), false,
                           model) &&
      !zarn::BuildMdlModel(zarn::MdlBytes(file), zarn::MdlBytes(file), {}, false, model)) {
    return 0;
  }
  const uint8_t knob = size ? data[size / 2] : 0;
  for (int32_t k = 0; k < 4; ++k)
    zarn::SetMdlController(model.layout.controllers, model.controllers, k, float(knob) * 7 - 500);
  model.blends = {knob, uint8_t(255 - knob)};
  double clock = 0.0;
  const size_t sequences = model.layout.sequences.size() < 4 ? model.layout.sequences.size() : 4;
  for (size_t s = 0; s <= sequences; ++s) {
    model.sequence = int32_t(s);
    zarn::AdvanceMdlAnimation(model, clock + 0.05 * (knob + 1), clock);
    for (size_t m = 0; m < model.layout.meshes.size() && m < 8; ++m) {
      int32_t strips = 0, fans = 0;
      zarn::WriteMdlMesh(model, int32_t(m), nullptr, nullptr, strips, fans);
      std::vector<LITVERTEX> stripOut(static_cast<size_t>(strips)), fanOut(static_cast<size_t>(fans));
      zarn::WriteMdlMesh(model, int32_t(m), stripOut.data(), fanOut.data(), strips, fans);
    }
  }
  return 0;
}
