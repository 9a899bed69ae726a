// Real files: the Half-Life studio models of the assimp test models and the OpenArena players.
// Each test skips when its package is not installed (or the OpenArena files not extracted).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "ZarnMathLIB.h"
#include "io/file_image.h"
#include "players/md3_player.h"
#include "players/md3_tags.h"
#include "players/mdl_model.h"
#include "players_test_support.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

const fs::path kHl1 = "/usr/share/assimp/models/MDL/MDL (HL1)";

bool IsFinite(const LITVERTEX& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.tu) &&
         std::isfinite(v.tv);
}

// Main files only: texture files end in "T.mdl", sequence-group files in two digits.
std::vector<fs::path> MainMdlFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(kHl1, ec); !ec && it != fs::end(it); ++it) {
    const std::string stem = it->path().stem().string();
    if (it->path().extension() != ".mdl" || stem.empty()) continue;
    if (stem.back() == 'T' || (stem.size() > 2 && std::isdigit(stem.back()) &&
                               std::isdigit(stem[stem.size() - 2])))
      continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class RealMdl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kHl1)) GTEST_SKIP() << "assimp-testmodels not installed";
    Mdls() = MdlStore{};
  }
  void TearDown() override { Mdls() = MdlStore{}; }
};

TEST_F(RealMdl, EveryModelLoadsWithSoundTexturesAndMeshes) {
  const auto files = MainMdlFiles();
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    Mdls() = MdlStore{};
    int32_t textures = -1, meshes = -1;
    ASSERT_EQ(GetmodelMDL(file.c_str(), &textures, &meshes), 1);
    const MdlModel& model = *MdlAt(0);
    EXPECT_EQ(size_t(textures), model.skins.textures.size());
    EXPECT_GT(textures, 0);
    for (int32_t t = 0; t < textures; ++t) {
      int32_t w = 0, h = 0;
      std::vector<uint8_t> image(256 * 256 * 3);
      ASSERT_EQ(GetModelMDLtex(0, t, &w, &h, image.data()), 0);
      EXPECT_TRUE(w > 0 && w <= 256 && (w & (w - 1)) == 0) << w;
      EXPECT_TRUE(h > 0 && h <= 256 && (h & (h - 1)) == 0) << h;
      EXPECT_GE(w * 2, std::min(model.skins.textures[size_t(t)].width, 256) + 1);
    }

    // Every mesh of the drawn sub-model, at a few clock steps: vertices finite and inside the
    // sequence's bounding box (with the file's axes restored from (x, z, y)).
    const MdlSequence* seq = model.layout.sequences.empty() ? nullptr : &model.layout.sequences[0];
    for (size_t m = 0; m < model.layout.meshes.size(); ++m) {
      const MdlMesh& mesh = model.layout.meshes[m];
      std::vector<LITVERTEX> strips(size_t(mesh.triangleCount) * 3 + 64);
      std::vector<LITVERTEX> fans(strips.size());
      int32_t stripCount = -5, fanCount = -5;
      ASSERT_EQ(GetModelMDLmesh(0, int32_t(m), strips.data(), fans.data(), &stripCount, &fanCount), 0);
      EXPECT_GE(stripCount, -1);
      EXPECT_GE(fanCount, -1);
      EXPECT_GT(stripCount + fanCount + 2, 0);
      // Each strip of n vertices gives n - 2 triangles, each fan too: at least 3 vertices per
      // triangle run, at most triangle count + 2 per run.
      for (int32_t kind = 0; kind < 2; ++kind) {
        const auto& list = kind == 0 ? strips : fans;
        const int32_t n = (kind == 0 ? stripCount : fanCount) + 1;
        for (int32_t i = 0; i < n; ++i) {
          const LITVERTEX& v = list[size_t(i)];
          ASSERT_TRUE(IsFinite(v)) << i;
          EXPECT_EQ(v.color >> 24, 0xFFu);
          if (seq && seq->boxMax[0] > seq->boxMin[0]) {
            const float tolerance = 1.0f;
            EXPECT_GE(v.x, seq->boxMin[0] - tolerance);
            EXPECT_LE(v.x, seq->boxMax[0] + tolerance);
            EXPECT_GE(v.z, seq->boxMin[1] - tolerance);
            EXPECT_LE(v.z, seq->boxMax[1] + tolerance);
            EXPECT_GE(v.y, seq->boxMin[2] - tolerance);
            EXPECT_LE(v.y, seq->boxMax[2] + tolerance);
          }
        }
      }
    }
  }
}

TEST_F(RealMdl, ManTakesItsTexturesAndGroupFromSiblingFiles) {
  const fs::path man = kHl1 / "man.mdl";
  if (!fs::exists(man)) GTEST_SKIP();
  int32_t textures = 0;
  ASSERT_EQ(GetmodelMDL(man.c_str(), &textures, nullptr), 1);
  const MdlModel& model = *MdlAt(0);
  EXPECT_EQ(model.layout.header.textureCount, 0);
  EXPECT_TRUE(model.textureFile.has_value());
  EXPECT_GT(textures, 0);
  EXPECT_EQ(model.groups.size(), size_t(model.layout.header.groupCount - 1));
}

// ---- OpenArena players -----------------------------------------------------------------------
TEST(RealMd3, EveryOpenArenaPlayerLoadsWithSoundMeshesAndAnimations) {
  const auto players = test::CompleteOpenArenaPlayers();
  if (players.empty()) {
    GTEST_SKIP() << "no OpenArena players in " << test::OpenArenaDir() << ": run tools/extract-openarena.sh";
  }
  InitMathLIB();
  for (const fs::path& dir : players) {
    SCOPED_TRACE(dir.string());
    ZARN_MD3_SKIN skins[3];
    for (auto& s : skins) s.materialCount = -1;
    EXPECT_EQ(GetModelMD3(dir.c_str(), &skins[0], &skins[1], &skins[2]), 0);
    // A part may have no mesh its skin names (angelyss' torso file holds no meshes at all).
    for (const auto& s : skins) {
      ASSERT_GE(s.materialCount, 0);
      if (s.materialCount == 0) continue;
      const std::string name = s.textureName;
      EXPECT_FALSE(name.empty());
      EXPECT_EQ(name.find_first_of("/\r\n"), std::string::npos) << name;
    }
    Md3Player& player = *Md3Slot(0);
    for (int32_t number = 1; number <= 3; ++number) {
      const Md3Part& part = *Md3PartByNumber(player, number);
      const int32_t meshes = GetModelMD3numMESH(0, number);
      ASSERT_EQ(size_t(meshes), part.meshes.size());
      EXPECT_GT(GetModelMD3numAnim(0, 0, number), 0);
      for (int32_t m = 0; m < meshes; ++m) {
        const Md3Mesh& mesh = part.meshes[size_t(m)];
        std::vector<ZARN_VERTEX> out(mesh.triangles.size());
        for (int32_t f = 0; f < mesh.frameCount; f += 7) {
          ASSERT_EQ(GetModelMD3Data(0, out.data(), m, f, number), int32_t(mesh.triangles.size()));
          for (const ZARN_VERTEX& v : out) {
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-5);
            ASSERT_TRUE(std::isfinite(v.tu) && std::isfinite(v.tv));
          }
        }
      }
    }
    // The legs offset puts every legs animation inside the legs file, and the torso's inside
    // the torso file.
    const Md3Part& legs = player.parts[kMd3Legs];
    const Md3Part& torso = player.parts[kMd3Torso];
    EXPECT_GE(legs.animations.size(), 18u);
    EXPECT_GE(torso.animations.size(), 13u);
    for (const auto* part : {&legs, &torso}) {
      for (const ZARN_MD3_ANIMATION& a : part->animations) {
        EXPECT_GE(a.startFrame, 0) << a.name;
        EXPECT_LE(a.endFrame, part->frameCount) << a.name;
      }
    }
    EXPECT_EQ(LinkedMd3Part(legs, "tag_torso"), kMd3Torso);
    EXPECT_EQ(LinkedMd3Part(torso, "tag_head"), kMd3Head);
    // Every code selects an animation the parts have.
    for (int32_t code = 13; code <= 24; ++code) EXPECT_LT(GetModelMD3ani(0, code, -1), legs.frameCount);
    for (int32_t code = 0; code <= 12; ++code) EXPECT_LT(GetModelMD3ani(0, 99, code), torso.frameCount);
    EXPECT_EQ(GetModelMD3free(0), 0);
  }
}

// Loads reuse the frame arrays that released players leave behind: a player loaded after others
// (larger and smaller ones, in both orders) holds exactly the frames of its files parsed afresh.
TEST(RealMd3, PlayersLoadedAfterReleasedOnesHoldTheirOwnFrames) {
  auto players = test::CompleteOpenArenaPlayers();
  if (players.empty())
    GTEST_SKIP() << "no OpenArena players in " << test::OpenArenaDir() << ": run tools/extract-openarena.sh";
  InitMathLIB();
  for (int pass = 0; pass < 2; ++pass) {
    for (const fs::path& dir : players) {
      SCOPED_TRACE(dir.string());
      ZARN_MD3_SKIN skins[3];
      GetModelMD3(dir.c_str(), &skins[0], &skins[1], &skins[2]);
      const Md3Player& player = *Md3Slot(0);
      const struct {
        const char* file;
        int32_t part;
      } files[] = {{"lower.md3", kMd3Legs}, {"upper.md3", kMd3Torso}, {"head.md3", kMd3Head}};
      for (const auto& f : files) {
        const auto image = ReadFileImage((dir / f.file).c_str());
        ASSERT_TRUE(image.has_value()) << f.file;
        Md3Part fresh;
        ASSERT_EQ(ParseMd3(*image, fresh), Md3Status::kOk) << f.file;
        const Md3Part& loaded = player.parts[size_t(f.part)];
        ASSERT_EQ(loaded.meshes.size(), fresh.meshes.size()) << f.file;
        for (size_t m = 0; m < fresh.meshes.size(); ++m) {
          const Md3Mesh& a = loaded.meshes[m];
          const Md3Mesh& b = fresh.meshes[m];
          ASSERT_EQ(a.positions.size(), b.positions.size()) << f.file << " mesh " << m;
          ASSERT_EQ(a.normals.size(), b.normals.size()) << f.file << " mesh " << m;
          // Bit for bit; an empty array has no data pointer to compare.
          EXPECT_TRUE(a.positions.empty() ||
                      std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(VECTOR)) == 0)
              << f.file << " mesh " << m;
          EXPECT_TRUE(a.normals.empty() ||
                      std::memcmp(a.normals.data(), b.normals.data(), a.normals.size() * sizeof(VECTOR)) == 0)
              << f.file << " mesh " << m;
        }
      }
      EXPECT_EQ(GetModelMD3free(0), 0);
    }
    std::reverse(players.begin(), players.end());
  }
}

// The skin lines that name a mesh, compared the way the game compares them (ASCII case folded),
// in a form of its own: the material a mesh should end up with is the file name of the last
// such line.
std::string Folded(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ExpectedMaterial(const std::vector<std::string>& skinLines, const std::string& mesh) {
  std::string material;
  for (const std::string& line : skinLines) {
    if (Folded(line).find(Folded(mesh)) == std::string::npos) continue;
    material = line.substr(line.find_last_of('/') == std::string::npos ? 0 : line.find_last_of('/') + 1);
  }
  return material;
}

std::vector<std::string> SkinLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(RealMd3, EveryMeshItsSkinNamesGetsItsMaterial) {
  const auto players = test::CompleteOpenArenaPlayers();
  if (players.empty()) {
    GTEST_SKIP() << "no OpenArena players in " << test::OpenArenaDir() << ": run tools/extract-openarena.sh";
  }
  InitMathLIB();
  int textured = 0;
  for (const fs::path& dir : players) {
    ZARN_MD3_SKIN skins[3];
    GetModelMD3(dir.c_str(), &skins[0], &skins[1], &skins[2]);
    const Md3Player& player = *Md3Slot(0);
    const struct {
      const char* skin;
      int32_t part;
      const ZARN_MD3_SKIN& answer;
    } parts[] = {{"lower_default.skin", kMd3Legs, skins[0]},
                 {"upper_default.skin", kMd3Torso, skins[1]},
                 {"head_default.skin", kMd3Head, skins[2]}};
    for (const auto& p : parts) {
      SCOPED_TRACE((dir / p.skin).string());
      const Md3Part& part = player.parts[size_t(p.part)];
      const std::vector<std::string> lines = SkinLines(dir / p.skin);
      bool anyNamed = false;
      for (const Md3Mesh& mesh : part.meshes) {
        const std::string want = ExpectedMaterial(lines, mesh.name);
        if (want.empty()) {
          EXPECT_FALSE(mesh.hasTexture) << mesh.name;
          continue;
        }
        anyNamed = true;
        ++textured;
        ASSERT_TRUE(mesh.hasTexture) << mesh.name;
        ASSERT_TRUE(mesh.material >= 0 && size_t(mesh.material) < part.materials.size()) << mesh.name;
        EXPECT_EQ(part.materials[size_t(mesh.material)], want) << mesh.name;
      }
      EXPECT_EQ(p.answer.materialCount, int32_t(part.materials.size()));
      if (anyNamed) {
        EXPECT_GT(p.answer.materialCount, 0);
      }
    }
  }
  EXPECT_GT(textured, 0);
}

}  // namespace
}  // namespace zarn
