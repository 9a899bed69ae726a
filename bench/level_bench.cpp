// Level benchmarks on the largest extracted OpenArena map (or $ZARN_BENCH_MAP): loading against
// Assimp's Q3BSP importer opening the same map from a .pk3 holding only it, the visible-face
// walk for 1000 cameras along a path, ray and sphere traces through random segments, and a trace
// through a built level whose leaves share one long brush list beside a clip of every brush.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_level_load.h"
#include "level/q3_trace.h"
#include "level/q3_visibility.h"
#include "mathlib/level/shared_brush_level.h"
#include "support/files.h"
#include "support/level_views.h"
#include "zarn_client/level_arrays.h"

#ifdef ZARN_BENCH_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

namespace fs = std::filesystem;

namespace {

// Returns $ZARN_BENCH_MAP unchecked when it is set. Otherwise returns the largest file
// OpenArenaMaps lists, skipping any whose size can't be read. With no readable map it returns an
// empty path, which Setup treats as no map.
fs::path LargestMap() {
  if (const char* env = std::getenv("ZARN_BENCH_MAP")) return env;
  fs::path best;
  std::uintmax_t size = 0;
  for (const fs::path& map : zarn::test::OpenArenaMaps()) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(map, ec);
    if (!ec && bytes > size) {
      size = bytes;
      best = map;
    }
  }
  return best;
}

// Little-endian readers and writers for the ZIP fields below. The top byte in U32 is cast before
// its shift by 24, so that shift stays in unsigned arithmetic.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}

// Copies the entry `name` (compressed as it is) from the last OpenArena .pk3 holding it (the
// one whose copy the extraction keeps) into a new archive that holds only that entry.
bool WriteSingleMapPk3(const std::string& name, const fs::path& out) {
  // The error_code overload of directory_iterator yields nothing for a missing directory instead
  // of throwing.
  std::vector<fs::path> pk3s;
  std::error_code ec;
  for (const char* dir : {"/usr/share/games/openarena/baseoa", "/usr/share/games/openarena/missionpack"}) {
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      if (e.path().extension() == ".pk3") pk3s.push_back(e.path());
    }
  }
  // Sorting by path fixes which archive counts as last: every match overwrites entry, so the copy
  // in the last sorted archive holding the name wins.
  std::sort(pk3s.begin(), pk3s.end());
  std::vector<uint8_t> entry;
  for (const fs::path& pk3 : pk3s) {
    const std::vector<uint8_t> z = zarn::test::ReadFileBytes(pk3).value_or(std::vector<uint8_t>{});
    // A ZIP end-of-central-directory record takes at least 22 bytes, so smaller files can't be
    // archives and are skipped.
    if (z.size() < 22) continue;
    // The scan starts at the last place the record can begin and walks backwards past any archive
    // comment to the record's signature.
    size_t eocd = z.size() - 22;
    while (eocd > 0 && U32(&z[eocd]) != 0x06054b50u) --eocd;
    // The end record holds the central directory's offset at byte 16 and its entry count at byte
    // 10.
    size_t cd = U32(&z[eocd + 16]);
    const size_t entries = U16(&z[eocd + 10]);
    // Each central header is 46 fixed bytes followed by its name, extra field and comment. The
    // size bound stops the walk at a truncated directory.
    for (size_t i = 0; i < entries && cd + 46 <= z.size(); ++i) {
      const uint8_t* h = &z[cd];
      const size_t nameLen = U16(h + 28), extraLen = U16(h + 30), commentLen = U16(h + 32);
      const std::string entryName(reinterpret_cast<const char*>(h + 46), nameLen);
      if (entryName == name) {
        const size_t local = U32(h + 42);
        // The data begins after the local header's 30 fixed bytes and its own name and extra
        // lengths. These can differ from the central header's, so they are read from the local
        // header.
        const size_t dataStart = local + 30 + U16(&z[local + 26]) + U16(&z[local + 28]);
        const uint32_t csize = U32(h + 20);
        std::vector<uint8_t> o;
        // Writes a local header (central false) or a central header (true) from the source's
        // central fields. Extra fields are dropped (length 0). The central header adds
        // version-made-by and the trailing fields, with local offset 0 because the local header
        // opens the new archive.
        auto header = [&](bool central) {
          Put32(o, central ? 0x02014b50u : 0x04034b50u);
          if (central) Put16(o, 20);
          Put16(o, 20);
          Put16(o, static_cast<uint16_t>(U16(h + 8) & ~8u));  // sizes are known: no descriptor
          Put16(o, U16(h + 10));                               // method
          Put32(o, U32(h + 12));                               // time, date
          Put32(o, U32(h + 16));                               // crc
          Put32(o, csize);
          // The uncompressed size, copied from the source entry.
          Put32(o, U32(h + 24));
          Put16(o, static_cast<uint16_t>(nameLen));
          Put16(o, 0);
          if (central) {
            for (int k = 0; k < 3; ++k) Put16(o, 0);  // comment length, disk, internal attributes
            Put32(o, 0);
            Put32(o, 0);  // local header offset
          }
          o.insert(o.end(), entryName.begin(), entryName.end());
        };
        // The new archive holds a local header, the compressed bytes copied unchanged, one central
        // header, then the end record.
        header(false);
        o.insert(o.end(), z.begin() + static_cast<ptrdiff_t>(dataStart),
                 z.begin() + static_cast<ptrdiff_t>(dataStart + csize));
        const uint32_t cdOffset = static_cast<uint32_t>(o.size());
        header(true);
        const uint32_t cdSize = static_cast<uint32_t>(o.size()) - cdOffset;
        // The end record has disk numbers 0, one entry on this disk and one in all, the
        // directory's size and offset, and no comment.
        Put32(o, 0x06054b50u);
        Put32(o, 0);
        Put16(o, 1);
        Put16(o, 1);
        Put32(o, cdSize);
        Put32(o, cdOffset);
        Put16(o, 0);
        entry = std::move(o);
      }
      cd += 46 + nameLen + extraLen + commentLen;
    }
  }
  // When no archive held the name, nothing is written.
  if (entry.empty()) return false;
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(entry.data()),
                                            static_cast<std::streamsize>(entry.size()));
  return true;
}

// Shared inputs for the level benchmarks, built once through TheSetup. ok is set last, so any
// early return leaves it false and every benchmark that calls Ready skips.
struct Setup {
  fs::path map;
  fs::path pk3;
  std::vector<VECTOR> path;      // 1000 cameras
  std::vector<FRUSTUM> views;    // one per camera
  std::vector<VECTOR> segments;  // pairs
  std::vector<int32_t> faces;
  bool ok = false;

  Setup() {
    map = LargestMap();
    if (map.empty()) return;
    // The arrays sized from the file and the entity count, as an engine sizes them.
    zarn::client::LevelArrays arrays(map.string(), GetQ3BSP_EntitiesPOS(map.string().c_str(), nullptr, nullptr));
    if (!arrays.Load(&GetQ3BSP_INFO, map.string(), 1, 8)) return;
    // Clamping the entity count to the array's size keeps a negative or oversized count from
    // reading past entities.
    const std::vector<VECTOR> origins(arrays.entities.begin(),
                                      arrays.entities.begin() + std::clamp<int32_t>(arrays.entityCount, 0,
                                                                                    static_cast<int32_t>(arrays.entities.size())));
    const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
    // Open places: entity origins and leaf-box centres whose leaf has a cluster.
    const std::vector<VECTOR> keep = zarn::test::OpenPlaces(level, zarn::test::CandidatePlaces(level, origins, 1));
    // A camera path needs at least two places to run between.
    if (keep.size() < 2) return;
    // The camera path: 1000 steps along straight runs between consecutive open places.
    const size_t legs = std::min<size_t>(keep.size() - 1, 50);
    for (size_t i = 0; i < 1000; ++i) {
      const size_t leg = i * legs / 1000;
      const float t = static_cast<float>(i * legs % 1000) / 1000.0f;
      const VECTOR a = keep[leg], b = keep[leg + 1];
      path.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
      const VECTOR eye = path.back();
      // Each camera looks toward its leg's end with the y difference zeroed, so every view is
      // level.
      views.push_back(zarn::test::HorizontalView(eye, {b.x - eye.x, 0, b.z - eye.z}, 4096));
    }
    // The fixed seed gives the same 4096 segments on every run. Each segment starts at an open
    // place, taken in turn, and its end is offset on each axis by up to a length drawn between 16
    // and 512, in either direction.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dir(-1, 1), len(16, 512);
    for (size_t i = 0; i < 4096; ++i) {
      const VECTOR a = keep[i % keep.size()];
      const float l = len(rng);
      segments.push_back(a);
      segments.push_back({a.x + dir(rng) * l, a.y + dir(rng) * l, a.z + dir(rng) * l});
    }
    // Output buffer for the visible-face walk, one slot per face of the loaded level.
    faces.resize(level.faces.size());
    pk3 = fs::temp_directory_path() / ("zarn_bench_" + map.stem().string() + ".pk3");
    // An archive left in the temporary directory by an earlier run is reused. If none can be
    // written, the path is cleared and the Assimp load benchmark skips.
    if (!fs::exists(pk3) && !WriteSingleMapPk3("maps/" + map.filename().string(), pk3)) pk3.clear();
    ok = true;
  }
};

// A function-local static: the first benchmark that calls Ready builds it before its timed loop,
// so building it is never timed.
Setup& TheSetup() {
  static Setup s;
  return s;
}

bool Ready(benchmark::State& state) {
  if (TheSetup().ok) return true;
  state.SkipWithError("no OpenArena maps: run tools/extract-openarena.sh");
  return false;
}

void BM_LoadZarnMathLIB(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string path = TheSetup().map.string();
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetQ3BSP_INFO(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           1, 8, nullptr, nullptr, nullptr, nullptr));
  }
  state.SetLabel(TheSetup().map.filename().string());
  // Leave the level loaded for the walks below.
  GetQ3BSP_INFO(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 8, nullptr, nullptr,
                nullptr, nullptr);
}
BENCHMARK(BM_LoadZarnMathLIB)->Unit(benchmark::kMillisecond);

#ifdef ZARN_BENCH_HAVE_ASSIMP
void BM_LoadAssimpFromPk3(benchmark::State& state) {
  if (!Ready(state)) return;
  if (TheSetup().pk3.empty()) {
    state.SkipWithError("the map's .pk3 was not found");
    return;
  }
  const std::string path = TheSetup().pk3.string();
  // A new importer is made each iteration, so its construction and the scene's release are timed
  // along with the read. Only the last scene's mesh count reaches the label.
  size_t meshes = 0;
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) {
      state.SkipWithError(importer.GetErrorString());
      return;
    }
    meshes = scene->mNumMeshes;
    benchmark::DoNotOptimize(scene);
  }
  state.SetLabel(std::to_string(meshes) + " meshes");
}
BENCHMARK(BM_LoadAssimpFromPk3)->Unit(benchmark::kMillisecond);
#endif

void BM_VisibleFaceWalk(benchmark::State& state) {
  if (!Ready(state)) return;
  Setup& s = TheSetup();
  size_t i = 0;
  int64_t reported = 0;
  for (auto _ : state) {
    int32_t count = 0;
    // Each iteration uses the next camera, cycling through all 1000. faces/walk is the mean count
    // the walks report.
    GetQ3BSP_Faces2(&s.path[i], &s.views[i], s.faces.data(), &count);
    reported += count;
    i = (i + 1) % s.path.size();
  }
  state.counters["faces/walk"] = static_cast<double>(reported) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VisibleFaceWalk)->Unit(benchmark::kMicrosecond);

// A callback that does nothing, so the front-to-back walk is timed without any per-face work.
void ZARN_CALL CountFace(int32_t) {}

void BM_FrontToBackWalk(benchmark::State& state) {
  if (!Ready(state)) return;
  Setup& s = TheSetup();
  ZarnQ3FaceProc proc = &CountFace;
  size_t i = 0;
  for (auto _ : state) {
    int32_t count = 0;
    // The walk receives the callback through the address of proc. The count it fills is not read.
    GetQ3FrontToBack(&s.path[i], &s.views[i], &proc, &count);
    i = (i + 1) % s.path.size();
  }
}
BENCHMARK(BM_FrontToBackWalk)->Unit(benchmark::kMicrosecond);

// Shared body of the ray and sphere traces: radius 0 selects the line trace, any other value the
// sphere trace of that radius. Segment i runs from seg[i] to seg[i + 1], so i steps by two and
// wraps at the end of the list.
void Traces(benchmark::State& state, float radius) {
  if (!Ready(state)) return;
  const std::vector<VECTOR>& seg = TheSetup().segments;
  size_t i = 0;
  int64_t hits = 0;
  Q3BSP_TRACE t{};
  for (auto _ : state) {
    // The traces' return values are summed, and hit share divides that sum by the number of
    // traces.
    hits += radius > 0 ? GetQ3BSP_CollisionSphere(&seg[i], &seg[i + 1], radius, &t)
                       : GetQ3BSP_CollisionLine(&seg[i], &seg[i + 1], &t);
    i = (i + 2) % seg.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_RayTrace(benchmark::State& state) { Traces(state, 0); }
void BM_SphereTrace(benchmark::State& state) { Traces(state, 16); }
BENCHMARK(BM_RayTrace);
BENCHMARK(BM_SphereTrace);

// Eight leaves listing the same 512 brushes, a sphere traced along x through all of them: the
// walk passes over brushes it has clipped already, so it costs about one clip of every brush
// (the second benchmark) rather than eight.
const zarn::q3::Level& SharedListLevel() {
  // Parsed once, on first use, from the built level, and shared by both benchmarks below.
  static const zarn::q3::Level level = [] {
    zarn::q3::Level l;
    zarn::q3::ParseLevel(q3test::SharedBrushListLevel(8, 512).Build(), zarn::q3::LoadKind::kRender, l);
    return l;
  }();
  return level;
}
// Both benchmarks trace a sphere of radius 16 along this segment. It runs 2000 units along x while
// z falls from 2 to -2.
constexpr VECTOR kSharedFrom{-1000, 0, 2}, kSharedTo{1000, 0, -2};

void BM_SharedBrushListTrace(benchmark::State& state) {
  const zarn::q3::Level& level = SharedListLevel();
  Q3BSP_TRACE t{};
  for (auto _ : state) {
    // t lives outside the loop and is passed to every trace, whereas the clip baseline below
    // starts each iteration from a fresh t.
    zarn::q3::Trace(level, t, kSharedFrom, kSharedTo, 16);
    benchmark::DoNotOptimize(t.fraction);
  }
}
BENCHMARK(BM_SharedBrushListTrace);

void BM_SharedBrushListEveryBrushClipped(benchmark::State& state) {
  const zarn::q3::Level& level = SharedListLevel();
  for (auto _ : state) {
    // Each pass starts from a fresh trace with fraction 1.
    Q3BSP_TRACE t{};
    t.fraction = 1;
    for (size_t i = 0; i < level.brushes.size(); ++i) {
      // Only brushes flagged as blocking traces are clipped, one call each; this is the cost the
      // shared-list trace is measured against.
      if (level.brushBlocksTraces[i]) zarn::q3::ClipToBrush(level, level.brushes[i], t, kSharedFrom, kSharedTo, 16);
    }
    benchmark::DoNotOptimize(t.fraction);
  }
}
BENCHMARK(BM_SharedBrushListEveryBrushClipped);

// How load cost grows with the map: the smallest map, the one nearest a quarter of the largest's
// size and the largest, each beside Assimp opening it from a .pk3 holding only it. bytes_per_second
// stays flat when the cost follows the file's size.
void LoadMapZarn(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetQ3BSP_INFO(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           1, 8, nullptr, nullptr, nullptr, nullptr));
  }
  // bytes_per_second is the iterations times the .bsp's size, divided by the time.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
  // Releases the level after the last load. These rows are registered after the BENCHMARK macros
  // above, so by default they run after the walks that need a loaded level.
  GetQ3BSP_Free();
}

#ifdef ZARN_BENCH_HAVE_ASSIMP
void LoadMapAssimp(benchmark::State& state, const std::string& pk3, uint64_t mapBytes) {
  for (auto _ : state) {
    Assimp::Importer importer;
    if (!importer.ReadFile(pk3, 0)) {
      state.SkipWithError(importer.GetErrorString());
      return;
    }
  }
  // Uses the .bsp's size rather than the .pk3's, so the rate is comparable with the zarn row for
  // the same map.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mapBytes));
}
#endif

int RegisterMapSizes() {
  std::vector<std::pair<std::uintmax_t, fs::path>> maps;
  for (const fs::path& map : zarn::test::OpenArenaMaps()) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(map, ec);
    if (!ec) maps.emplace_back(bytes, map);
  }
  // Fewer than three readable maps register no size rows.
  if (maps.size() < 3) return 0;
  // Pairs sort by size first, so front holds the smallest map and back the largest.
  std::sort(maps.begin(), maps.end());
  const std::uintmax_t quarter = maps.back().first / 4;
  // Each distance is taken on whichever side of the quarter the size lies, because subtracting
  // unsigned sizes directly would wrap. For a 20 MB largest map the quarter is 5 MB; maps of 4.5
  // and 6 MB are 0.5 and 1 MB away, so 4.5 MB is picked. Ties keep the first.
  const auto middle = std::min_element(maps.begin(), maps.end(), [&](const auto& a, const auto& b) {
    return (a.first > quarter ? a.first - quarter : quarter - a.first) <
           (b.first > quarter ? b.first - quarter : quarter - b.first);
  });
  for (const auto& [size, map] : {maps.front(), *middle, maps.back()}) {
    // The size is rounded to the nearest MB: 1,499,999 bytes gives 1 and 1,500,000 gives 2.
    const std::string name = "Load/" + std::to_string((size + 500000) / 1000000) + "MB/" + map.stem().string();
    const std::string path = map.string();
    // The lambda holds its own copy of path, which outlives this loop.
    benchmark::RegisterBenchmark((name + "/zarn").c_str(), [path](benchmark::State& s) { LoadMapZarn(s, path); })
        ->Unit(benchmark::kMillisecond);
#ifdef ZARN_BENCH_HAVE_ASSIMP
    const fs::path pk3 = fs::temp_directory_path() / ("zarn_bench_" + map.stem().string() + ".pk3");
    // Setup uses the same temporary archive name, so the largest map's archive is written once and
    // shared by both.
    if (fs::exists(pk3) || WriteSingleMapPk3("maps/" + map.filename().string(), pk3)) {
      const std::string pk3Path = pk3.string();
      const std::uintmax_t bytes = size;
      benchmark::RegisterBenchmark((name + "/assimp").c_str(),
                                   [pk3Path, bytes](benchmark::State& s) { LoadMapAssimp(s, pk3Path, bytes); })
          ->Unit(benchmark::kMillisecond);
    }
#endif
  }
  return 0;
}

// Runs at static initialisation, after the BENCHMARK registrations above it in this file.
[[maybe_unused]] const int kMapSizesRegistered = RegisterMapSizes();

}  // namespace

BENCHMARK_MAIN();
