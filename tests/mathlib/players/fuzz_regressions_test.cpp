// Inputs the fuzz targets once failed on, run through the same paths: each must be read (or
// refused) without any out-of-bounds access; the sanitizer builds make that visible.
#include <filesystem>
#include <vector>

#include "players/md3_file.h"
#include "players/md3_skin.h"
#include "players/mdl_mesh.h"
#include "players/mdl_model.h"
#include "players_test_support.h"

namespace zarn {
namespace {

TEST(PlayersFuzzRegressions, EveryKeptInputIsHandled) {
  // Kept with the other fuzz targets' inputs, where the md3 target replays them too.
  const std::filesystem::path dir = test::DataFile("../fuzz-regressions/md3_fuzz");
  size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    const std::vector<uint8_t> bytes = test::ReadFileBytes(entry.path()).value_or(std::vector<uint8_t>{});
    ++seen;
    if (entry.path().extension() == ".md3") {
      Md3Part part;
      if (ParseMd3(bytes, part) == Md3Status::kOk) {
        for (size_t m = 0; m < part.meshes.size(); ++m) {
          std::vector<ZARN_VERTEX> out(part.meshes[m].triangles.size());
          WriteMd3Triangles(part, int32_t(m), 0, out.data());
        }
      }
      ApplyMd3Skin(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), part);
    } else if (entry.path().extension() == ".mdl") {
      MdlModel model;
      if (BuildMdlModel(MdlBytes(bytes), MdlBytes(bytes), {}, false, model)) {
        for (size_t m = 0; m < model.layout.meshes.size(); ++m) {
          int32_t strips = 0, fans = 0;
          WriteMdlMesh(model, int32_t(m), nullptr, nullptr, strips, fans);
          std::vector<LITVERTEX> s(static_cast<size_t>(strips)), f(static_cast<size_t>(fans));
          EXPECT_TRUE(WriteMdlMesh(model, int32_t(m), s.data(), f.data(), strips, fans));
        }
      }
    }
  }
  EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace zarn
