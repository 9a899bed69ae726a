// MD2 parser on arbitrary bytes: load, animation list, and every frame written out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/md2_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  std::vector<std::string> names;
  zarn::ReadMd2FrameNames(file, names);
  zarn::Md2Model model;
  if (zarn::ParseMd2(file, model) != zarn::Md2Status::kOk || model.frames.empty()) return 0;
  std::vector<ZARN_VERTEX> out(size_t(model.frames[0].triangleCount) * 3);
  for (size_t f = 0; f < model.frames.size() && f < 64; ++f)
    zarn::WriteMd2Mesh(model, int32_t(f), out.data());
  return 0;
}
