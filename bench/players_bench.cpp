// Load time of MD3 parts and players and of MDL studio models, beside Assimp reading the same
// files in the same run. MD3 rows: one part file, and a whole player (three parts, their skins
// and, for the library, the animation table and every frame decoded; Assimp's default import
// converts the first frame); the frames rows load one player with its frames repeated 1, 4 and
// 16 times. MDL rows: the main file with its texture and sequence-group files, textures
// converted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "ZarnMathLIB.h"
#include "io/file_image.h"
#include "players/md3_file.h"
#include "players/md3_player.h"
#include "players/mdl_model.h"

#if ZARN_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::string kPlayers = std::string(ZARN_BENCH_TESTDATA) + "/openarena/models/players/";
const std::string kHl1 = "/usr/share/assimp/models/MDL/MDL (HL1)/";

uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

void Finish(benchmark::State& state, uint64_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["file_KB"] = double(bytes) / 1e3;
}

// A copy of an MD3 file with every frame repeated k times: k times the frames, tags and vertex
// records, the same meshes, triangles and texture coordinates. The header's and the meshes'
// offsets are written for the new layout (sections in the usual order).
std::vector<uint8_t> RepeatFrames(const std::vector<uint8_t>& in, int k) {
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, in.data() + at, 4);
    return v;
  };
  std::vector<uint8_t> out;
  auto put32 = [&](size_t at, int32_t v) { std::memcpy(out.data() + at, &v, 4); };
  auto append = [&](size_t at, size_t n) { out.insert(out.end(), in.begin() + ptrdiff_t(at), in.begin() + ptrdiff_t(at + n)); };
  const int32_t frames = i32(76), tags = i32(80), meshes = i32(84);
  append(0, 108);
  put32(76, frames * k);
  put32(92, int32_t(out.size()));
  for (int r = 0; r < k; ++r) append(size_t(i32(92)), size_t(frames) * 56);
  put32(96, int32_t(out.size()));
  for (int r = 0; r < k; ++r) append(size_t(i32(96)), size_t(frames) * size_t(tags) * 112);
  put32(100, int32_t(out.size()));
  size_t mesh = size_t(i32(100));
  for (int32_t m = 0; m < meshes; ++m) {
    const size_t start = out.size();
    const int32_t vertices = i32(mesh + 80), xyz = i32(mesh + 100), end = i32(mesh + 104);
    append(mesh, size_t(xyz));  // header, skins, triangles and texture coordinates
    for (int r = 0; r < k; ++r) append(mesh + size_t(xyz), size_t(frames) * size_t(vertices) * 8);
    put32(start + 72, frames * k);
    put32(start + 104, int32_t(out.size() - start));
    mesh += size_t(end);
  }
  put32(104, int32_t(out.size()));
  return out;
}

// The player in `dir` with its frames repeated k times, written once under /tmp.
std::string ScaledPlayer(const std::string& dir, int k) {
  const std::string out = "/tmp/zarn_bench_md3_x" + std::to_string(k);
  std::error_code ec;
  fs::create_directories(out, ec);
  for (const char* part : {"lower", "upper", "head"}) {
    const std::string target = out + "/" + part + ".md3";
    if (fs::exists(target)) continue;
    std::ifstream in(dir + "/" + part + ".md3", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<uint8_t> scaled = RepeatFrames(bytes, k);
    std::ofstream(target + ".part", std::ios::binary).write(reinterpret_cast<const char*>(scaled.data()), std::streamsize(scaled.size()));
    fs::rename(target + ".part", target, ec);
  }
  for (const char* text : {"lower_default.skin", "upper_default.skin", "head_default.skin", "animation.cfg"})
    fs::copy_file(dir + "/" + text, out + "/" + text, fs::copy_options::skip_existing, ec);
  return out;
}

uint64_t PlayerBytes(const std::string& dir) {
  return FileSize(dir + "/lower.md3") + FileSize(dir + "/upper.md3") + FileSize(dir + "/head.md3");
}

void ZarnMd3Part(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    zarn::Md3Part part;
    auto image = zarn::ReadFileImage(path.c_str());
    if (!image || zarn::ParseMd3(*image, part) != zarn::Md3Status::kOk)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(part.meshes.data());
  }
  Finish(state, FileSize(path));
}

void ZarnMd3Player(benchmark::State& state, std::string dir) {
  InitMathLIB();
  for (auto _ : state) {
    ZARN_MD3_SKIN skins[3];
    GetModelMD3(dir.c_str(), &skins[0], &skins[1], &skins[2]);
    if (GetModelMD3numMESH(0, 1) == 0) state.SkipWithError("load failed");
    GetModelMD3free(0);
  }
  Finish(state, PlayerBytes(dir));
}

void ZarnMdl(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    zarn::MdlModel model;
    if (!zarn::ReadMdlModel(path.c_str(), true, model)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(model.textures.data());
  }
  Finish(state, FileSize(path));
}

#if ZARN_BENCH_ASSIMP
void AssimpLoad(benchmark::State& state, std::string path, bool multipart, uint64_t bytes) {
  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_MD3_HANDLE_MULTIPART, multipart);
  for (auto _ : state) {
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) state.SkipWithError("assimp failed");
    benchmark::DoNotOptimize(scene);
    importer.FreeScene();
  }
  Finish(state, bytes);
}

// Assimp imports one MD3 key frame per read; the library decodes all of them. This row reads
// every frame through Assimp, which is the same work.
void AssimpMd3AllFrames(benchmark::State& state, std::string path) {
  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_MD3_HANDLE_MULTIPART, false);
  zarn::Md3Part part;
  auto image = zarn::ReadFileImage(path.c_str());
  const int frames = image && zarn::ParseMd3(*image, part) == zarn::Md3Status::kOk ? part.frameCount : 1;
  for (auto _ : state) {
    for (int k = 0; k < frames; ++k) {
      importer.SetPropertyInteger(AI_CONFIG_IMPORT_MD3_KEYFRAME, k);
      const aiScene* scene = importer.ReadFile(path, 0);
      if (!scene) state.SkipWithError("assimp failed");
      importer.FreeScene();
    }
  }
  Finish(state, FileSize(path));
  state.counters["frames"] = frames;
}
#endif

int Register() {
  // How the cost grows with the input: one player with 1, 4 and 16 times its frames.
  if (fs::exists(kPlayers + "sarge/lower.md3")) {
    for (int k : {1, 4, 16}) {
      const std::string dir = ScaledPlayer(kPlayers + "sarge", k);
      const std::string name = "MD3_player_frames/" + std::to_string(k) + "x/";
      benchmark::RegisterBenchmark((name + "zarn").c_str(), ZarnMd3Player, dir)->Unit(benchmark::kMillisecond);
#if ZARN_BENCH_ASSIMP
      const std::string lower = dir + "/lower.md3";
      benchmark::RegisterBenchmark((name + "assimp").c_str(),
                                   [dir, lower](benchmark::State& s) { AssimpLoad(s, lower, true, PlayerBytes(dir)); })
          ->Unit(benchmark::kMillisecond);
#endif
    }
  }
  for (const char* player : {"sarge", "grism", "major"}) {
    const std::string dir = kPlayers + player;
    if (!fs::exists(dir + "/lower.md3")) continue;
    const std::string lower = dir + "/lower.md3";
    benchmark::RegisterBenchmark(("MD3_part/" + std::string(player) + "/zarn").c_str(), ZarnMd3Part, lower);
#if ZARN_BENCH_ASSIMP
    benchmark::RegisterBenchmark(("MD3_part/" + std::string(player) + "/assimp").c_str(),
                                 [lower](benchmark::State& s) { AssimpLoad(s, lower, false, FileSize(lower)); });
    benchmark::RegisterBenchmark(("MD3_part/" + std::string(player) + "/assimp_all_frames").c_str(),
                                 AssimpMd3AllFrames, lower)
        ->Iterations(3);
#endif
    benchmark::RegisterBenchmark(("MD3_player/" + std::string(player) + "/zarn").c_str(), ZarnMd3Player, dir);
#if ZARN_BENCH_ASSIMP
    benchmark::RegisterBenchmark(("MD3_player/" + std::string(player) + "/assimp").c_str(),
                                 [dir, lower](benchmark::State& s) { AssimpLoad(s, lower, true, PlayerBytes(dir)); });
#endif
  }
  for (const char* file : {"man.mdl", "chrome_sphere.mdl", "alpha_test.mdl", "sequence_transitions.mdl"}) {
    const std::string path = kHl1 + file;
    if (!fs::exists(path)) continue;
    benchmark::RegisterBenchmark(("MDL/" + std::string(file) + "/zarn").c_str(), ZarnMdl, path);
#if ZARN_BENCH_ASSIMP
    benchmark::RegisterBenchmark(("MDL/" + std::string(file) + "/assimp").c_str(),
                                 [path](benchmark::State& s) { AssimpLoad(s, path, false, FileSize(path)); });
#endif
  }
  return 0;
}

[[maybe_unused]] const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
