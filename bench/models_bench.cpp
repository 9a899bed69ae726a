// Load time of each model format on real files, beside Assimp reading the same file (the OBJ
// reader on generated files of growing size is in obj_bench.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"
#include "models/md2_model.h"

#if ZARN_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>
#endif

namespace {

// Base directory for the sample files. Register skips any entry missing from it.
const std::string kModels = "/usr/share/assimp/models/";

// Returns 0 for a missing or unreadable file, which Register takes as absent.
uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

#if ZARN_BENCH_ASSIMP
// Frames the last MD2 load decoded, for the per-frame row beside Assimp.
int zarn_bench_md2_frames() { return int(zarn::Md2Staging().frames.size()); }
#endif

// bytes_per_second is the iterations times the file's size over the time; file_MB shows that size
// in megabytes.
void Finish(benchmark::State& state, const std::string& path) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize(path)));
  state.counters["file_MB"] = double(FileSize(path)) / 1e6;
}

// Each iteration loads and then frees the model, so the release is timed along with the load.
void ZarnMd2(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    if (!GetMD2_MODEL(path.c_str())) state.SkipWithError("load failed");
    FreeMD2();
  }
  Finish(state, path);
}

// type selects the reader: in kFiles, 0 is used for the 3DS files, 1 for OBJ and 2 for ASE. An
// object count of 0 is taken as a failed load.
void ZarnMesh(benchmark::State& state, std::string path, int type) {
  for (auto _ : state) {
    ZARN_3DS_INFO info;
    Get3DS_INFO(path.c_str(), &info, type);
    if (info.objectCount == 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(info);
  }
  Finish(state, path);
}

// The whole sequence the engine runs for one MS3D model (each call reads the file again).
void ZarnMs3d(benchmark::State& state, std::string path) {
  // An untimed Info call gives the counts that size the buffers, which every iteration then
  // reuses.
  ZARN_MS3D_INFO info{};
  GetMSD3_Info(path.c_str(), &info);
  std::vector<ZARN_MS3D_VERTEX> v(size_t(info.vertexCount));
  std::vector<ZARN_MS3D_TRIANGLE> t(size_t(info.triangleCount));
  std::vector<ZARN_MS3D_GROUP> g(size_t(info.groupCount));
  std::vector<ZARN_MS3D_MATERIAL> m(size_t(info.materialCount));
  // One index buffer of triangleCount entries, reused for each group in turn.
  std::vector<int32_t> indices(size_t(info.triangleCount));
  for (auto _ : state) {
    GetMSD3_Info(path.c_str(), &info);
    GetMSD3_Vertex(path.c_str(), v.data());
    GetMSD3_Triangles(path.c_str(), t.data());
    GetMSD3_Meshes(path.c_str(), g.data());
    for (int32_t i = 0; i < info.groupCount; ++i) GetMSD3_MesheINDICES(path.c_str(), i, indices.data());
    GetMSD3_Material(path.c_str(), m.data());
  }
  Finish(state, path);
  // Counts five calls that each read the whole file, plus one index call per group.
  state.counters["calls"] = double(5 + info.groupCount);
}

#if ZARN_BENCH_ASSIMP
// One importer serves every iteration; FreeScene releases each scene inside the timed loop.
void AssimpLoad(benchmark::State& state, std::string path) {
  Assimp::Importer importer;
  for (auto _ : state) {
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) state.SkipWithError("assimp failed");
    benchmark::DoNotOptimize(scene);
    importer.FreeScene();
  }
  Finish(state, path);
}

// Assimp imports one MD2 key frame per read; the library decodes all of them. This row reads
// every frame through Assimp, which is the same work.
void AssimpMd2AllFrames(benchmark::State& state, std::string path) {
  Assimp::Importer importer;
  // The frame count comes from one untimed library load. If that load fails, a single frame is
  // read.
  const int frames = GetMD2_MODEL(path.c_str()) ? zarn_bench_md2_frames() : 1;
  FreeMD2();
  for (auto _ : state) {
    for (int k = 0; k < frames; ++k) {
      // The property selects which key frame the next read imports.
      importer.SetPropertyInteger(AI_CONFIG_IMPORT_MD2_KEYFRAME, k);
      const aiScene* scene = importer.ReadFile(path, 0);
      if (!scene) state.SkipWithError("assimp failed");
      importer.FreeScene();
    }
  }
  Finish(state, path);
  state.counters["frames"] = frames;
}
#endif

// One sample file: its format label, its path under kModels, and the type that selects the reader.
struct RealFile {
  const char* format;
  const char* file;
  int type;  // -1 MD2, -2 MS3D, else Get3DS_INFO type
};

const RealFile kFiles[] = {
    {"MD2", "MD2/sydney.md2", -1},          {"MD2", "MD2/faerie.md2", -1},
    {"3DS", "3DS/test1.3ds", 0},            {"3DS", "3DS/fels.3ds", 0},
    {"ASE", "ASE/MotionCaptureROM.ase", 2}, {"ASE", "ASE/ThreeCubesGreen.ASE", 2},
    {"OBJ", "OBJ/WusonOBJ.obj", 1},         {"OBJ", "OBJ/spider.obj", 1},
    {"MS3D", "MS3D/Wuson.ms3d", -2},        {"MS3D", "MS3D/jeep1.ms3d", -2},
};

// Each present file gets a zarn row chosen by its type and, when Assimp is built in, an assimp
// row. MD2 files also get the all-frames row.
int Register() {
  for (const RealFile& f : kFiles) {
    const std::string path = kModels + f.file;
    if (FileSize(path) == 0) continue;
    const std::string name = std::string(f.format) + "/" + std::filesystem::path(f.file).filename().string();
    if (f.type == -1) {
      benchmark::RegisterBenchmark((name + "/zarn").c_str(), ZarnMd2, path)->Unit(benchmark::kMicrosecond);
    } else if (f.type == -2) {
      benchmark::RegisterBenchmark((name + "/zarn").c_str(), ZarnMs3d, path)->Unit(benchmark::kMicrosecond);
    } else {
      benchmark::RegisterBenchmark((name + "/zarn").c_str(), ZarnMesh, path, f.type)->Unit(benchmark::kMicrosecond);
    }
#if ZARN_BENCH_ASSIMP
    benchmark::RegisterBenchmark((name + "/assimp").c_str(), AssimpLoad, path)->Unit(benchmark::kMicrosecond);
    if (f.type == -1) {
      benchmark::RegisterBenchmark((name + "/assimp_all_frames").c_str(), AssimpMd2AllFrames, path)
          ->Unit(benchmark::kMicrosecond);
    }
#endif
  }
  return 0;
}

// Registration runs during static initialisation, before BENCHMARK_MAIN's main starts.
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
