// Helpers for the level tests: a built level in a private temporary file, loading through the
// exports, and the installed OpenArena maps as test parameters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"
#include "support/files.h"
#include "support/level_views.h"
#include "support/q3_test_level.h"
#include "zarn_client/level_arrays.h"

namespace q3test {

// The level's bytes as a file in a fresh temporary folder, removed with the object.
class TempLevelFile {
 public:
  explicit TempLevelFile(const std::vector<uint8_t>& bytes, const char* name = "level.bsp")
      : path_(dir_.Write(name, bytes)) {}
  const char* path() const { return path_.c_str(); }

 private:
  zarn::test::TempDir dir_;
  std::string path_;
};

// Room for what GetQ3BSP_INFO copies out, sized as an engine sizes it before the load. Patch
// numbers start at -7, so the entries a load leaves alone show.
struct LevelCopies {
  std::vector<Q3BSP_VERTEX> vertices;
  std::vector<Q3BSP_FACE> faces;
  std::vector<Q3BSP_LEAF> leaves;
  std::vector<int32_t> leafFaces;
  std::vector<Q3BSP_NODE> nodes;
  std::vector<Q3BSP_PLANE> planes;
  std::vector<uint8_t> visibility;
  std::vector<int32_t> patchNumbers;
  std::vector<VECTOR> entities;
  int32_t patchCount = -1;
  int32_t entityCount = -1;

  // From a built level's own lists (room for 8 entity origins).
  explicit LevelCopies(const BspFile& f)
      : vertices(f.vertices.size()), faces(f.faces.size()), leaves(f.leaves.size()), leafFaces(f.leafFaces.size()),
        nodes(f.nodes.size()), planes(f.planes.size()), visibility(f.visibility.size()),
        patchNumbers(f.faces.size(), -7), entities(8) {}

  // From a level file's lump table (the client helper's sizing), and the entity origins from
  // GetQ3BSP_EntitiesPOS's count.
  LevelCopies(const std::vector<uint8_t>& file, const char* path)
      : LevelCopies(zarn::client::LevelSizes::Of(zarn::client::HeaderRecordOf<zarn::client::LevelHeader>(file)), path) {}

  // Records of one kind the lump holds (a partial record at its end does not count).
  template <class Record>
  static size_t Count(const std::vector<uint8_t>& file, int lump) {
    return static_cast<size_t>(std::max(ReadLumpEntry(file, lump).length, 0)) / sizeof(Record);
  }

  uint8_t Load(const char* path, int32_t makePatches, int32_t tessellation = 8) {
    return GetQ3BSP_INFO(path, vertices.data(), faces.data(), leaves.data(), leafFaces.data(), nodes.data(),
                         planes.data(), visibility.data(), makePatches, tessellation, &patchCount,
                         patchNumbers.data(), &entityCount, entities.data());
  }

 private:
  LevelCopies(const zarn::client::LevelSizes& s, const char* path)
      : vertices(s.vertices), faces(s.faces), leaves(s.leaves), leafFaces(s.leafFaces), nodes(s.nodes),
        planes(s.planes), visibility(s.visibilityBytes), patchNumbers(s.faces, -7),
        entities(static_cast<size_t>(std::max(GetQ3BSP_EntitiesPOS(path, nullptr, nullptr), 0))) {}
};

// Loads the level with GetQ3BSP_INFO, without asking for any copies.
inline bool LoadThroughExport(const char* path, int32_t makePatches = 1) {
  int32_t patchCount = 0, entityCount = 0;
  return GetQ3BSP_INFO(path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, makePatches,
                       8, &patchCount, nullptr, &entityCount, nullptr) == 1;
}

// Loads a real map with GetQ3BSP_INFO (patches built) and returns its entity origins, the
// positions array sized from GetQ3BSP_EntitiesPOS's count as an engine sizes it.
inline std::vector<VECTOR> LoadWithOrigins(const std::filesystem::path& map) {
  const std::string path = map.string();
  int32_t count = GetQ3BSP_EntitiesPOS(path.c_str(), nullptr, nullptr);
  std::vector<VECTOR> origins(static_cast<size_t>(count > 0 ? count : 0));
  EXPECT_EQ(GetQ3BSP_INFO(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 8, nullptr,
                          nullptr, &count, origins.data()),
            1);
  EXPECT_EQ(static_cast<size_t>(count), origins.size());
  return origins;
}

// The installed maps as test parameters: one test per map, so each map passes, fails or says
// why it cannot be checked on its own. With no maps at all, one empty path stands in and the
// tests say so.
inline std::vector<std::filesystem::path> MapsToTest() {
  std::vector<std::filesystem::path> maps = zarn::test::OpenArenaMaps();
  if (maps.empty()) maps.emplace_back();
  return maps;
}

inline std::string MapTestName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  if (info.param.empty()) return "NoMapsInstalled";
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// A test over one installed map (the parameter). The stand-in for "no maps" skips, saying where
// the maps were looked for; the level is released after every test.
class OpenArenaMapTest : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  void SetUp() override {
    if (GetParam().empty()) {
      GTEST_SKIP() << "no OpenArena maps in " << zarn::test::OpenArenaDir() / "maps"
                   << ": run tools/extract-openarena.sh";
    }
  }
  void TearDown() override { GetQ3BSP_Free(); }
};

}  // namespace q3test
