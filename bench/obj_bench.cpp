// OBJ load time on generated grids of three sizes (1x, 4x and 16x: about 8.6, 34 and 137 MB,
// written to /tmp once), beside tinyobjloader and Assimp reading the same files, in two memory
// states: "mapped", where the allocator keeps what a load frees so the next load reuses pages
// already mapped, and "fresh", where every large block is a new mapping the load faults in.
// cpu_ns_per_byte (the thread's CPU time per byte of the file) shows how the cost grows with
// the input; faults counts the page faults of one load.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"

#if ZARN_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif
#if ZARN_BENCH_TINYOBJ
#include <tiny_obj_loader.h>
#endif

namespace {

uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// A grid of (n + 1)^2 textured vertices and 2 n^2 triangles; n = 1000 gives about 137 MB.
std::string GridObj(int n) {
  const std::string path = "/tmp/zarn_bench_obj_grid_" + std::to_string(n) + ".obj";
  const uint64_t expected = uint64_t(n + 1) * (n + 1) * 45 + uint64_t(n) * n * 50;  // a lower bound
  if (FileSize(path) > expected) return path;
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return path;
  std::fprintf(f, "# generated grid for the OBJ load benchmark\no grid\n");
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      std::fprintf(f, "v %.6f %.6f %.6f\n", x * 0.01, y * 0.01, 0.05 * ((x * 7 + y * 13) % 17));
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) std::fprintf(f, "vt %.6f %.6f\n", x / double(n), y / double(n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 1, d = c + 1;
      std::fprintf(f, "f %d/%d %d/%d %d/%d\n", a, a, b, b, d, d);
      std::fprintf(f, "f %d/%d %d/%d %d/%d\n", a, a, d, d, c, c);
    }
  }
  std::fclose(f);
  std::rename(part.c_str(), path.c_str());
  return path;
}

enum class Memory { kMapped, kFresh };

// The allocator's state for one benchmark; the defaults come back at its end.
class MemoryState {
 public:
  explicit MemoryState(Memory m) : fresh_(m == Memory::kFresh) {
    if (fresh_) {
      mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // fixed: every large block is a new mapping
      mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    } else {
      mallopt(M_MMAP_MAX, 0);  // all from the heap, which keeps what is freed
      mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
  }
  ~MemoryState() {
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
  }
  // Before each timed load: freed memory goes back to the system in the fresh state.
  void Between(benchmark::State& state) const {
    if (!fresh_) return;
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
  }

 private:
  bool fresh_;
};

// What one load costs beside its time: page faults and the thread's CPU time (which other
// programs on the machine do not inflate).
struct LoadCost {
  long faults = 0;
  double cpuNs = 0;
  long faultsAtStart = 0;
  double cpuAtStart = 0;

  static long Faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  }
  static double CpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
  }
  void Start() {
    faultsAtStart = Faults();
    cpuAtStart = CpuNs();
  }
  void Stop() {
    cpuNs += CpuNs() - cpuAtStart;
    faults += Faults() - faultsAtStart;
  }
};

void Finish(benchmark::State& state, const std::string& path, const LoadCost& cost) {
  const double bytes = double(FileSize(path));
  const double loads = double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["cpu_ns_per_byte"] = cost.cpuNs / (bytes * loads);
  state.counters["faults"] = double(cost.faults) / loads;
}

void Zarn(benchmark::State& state, int n, Memory memory) {
  const std::string path = GridObj(n);
  const MemoryState ms(memory);
  ZARN_3DS_INFO info{};
  Get3DS_INFO(path.c_str(), &info, 1);  // a first load, as each peer's first iteration is
  Get3DS_INFO(nullptr, nullptr, -1);
  LoadCost cost;
  for (auto _ : state) {
    ms.Between(state);
    cost.Start();
    Get3DS_INFO(path.c_str(), &info, 1);
    cost.Stop();
    if (info.objectCount != 1) state.SkipWithError("load failed");
    state.PauseTiming();  // the release is not the load's
    Get3DS_INFO(nullptr, nullptr, -1);
    state.ResumeTiming();
  }
  Finish(state, path, cost);
}

#if ZARN_BENCH_TINYOBJ
void TinyObj(benchmark::State& state, int n, Memory memory) {
  const std::string path = GridObj(n);
  const MemoryState ms(memory);
  LoadCost cost;
  for (auto _ : state) {
    ms.Between(state);
    cost.Start();
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, false))
      state.SkipWithError("tinyobjloader failed");
    cost.Stop();
    benchmark::DoNotOptimize(attrib.vertices.data());
    state.PauseTiming();  // the release is not the load's
    attrib = {};
    shapes = {};
    state.ResumeTiming();
  }
  Finish(state, path, cost);
}
#endif

#if ZARN_BENCH_ASSIMP
void Assimp(benchmark::State& state, int n, Memory memory) {
  const std::string path = GridObj(n);
  const MemoryState ms(memory);
  Assimp::Importer importer;
  LoadCost cost;
  for (auto _ : state) {
    ms.Between(state);
    cost.Start();
    if (!importer.ReadFile(path, 0)) state.SkipWithError("assimp failed");
    cost.Stop();
    state.PauseTiming();
    importer.FreeScene();
    state.ResumeTiming();
  }
  Finish(state, path, cost);
}
#endif

int Register() {
  const struct {
    const char* scale;
    int n;
  } sizes[] = {{"1x", 250}, {"4x", 500}, {"16x", 1000}};
  for (const auto& size : sizes) {
    for (Memory memory : {Memory::kMapped, Memory::kFresh}) {
      const std::string prefix =
          std::string("OBJ_grid/") + size.scale + (memory == Memory::kMapped ? "/mapped" : "/fresh");
      const int n = size.n;
      const int iterations = n >= 1000 ? 3 : 5;
      benchmark::RegisterBenchmark((prefix + "/zarn").c_str(), [n, memory](benchmark::State& s) { Zarn(s, n, memory); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(iterations);
#if ZARN_BENCH_TINYOBJ
      benchmark::RegisterBenchmark((prefix + "/tinyobjloader").c_str(),
                                   [n, memory](benchmark::State& s) { TinyObj(s, n, memory); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(n >= 1000 ? 1 : 2);
#endif
#if ZARN_BENCH_ASSIMP
      if (n < 1000) {  // Assimp takes seconds per 10 MB; the two smaller sizes show its growth
        benchmark::RegisterBenchmark((prefix + "/assimp").c_str(), [n, memory](benchmark::State& s) { Assimp(s, n, memory); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
      }
#endif
    }
  }
  return 0;
}

[[maybe_unused]] const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
