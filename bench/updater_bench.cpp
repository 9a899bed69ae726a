// Downloading a large setup file on loopback: the updater's download code (with and without
// its SHA-256 check) against the curl command-line program (`curl -o`), same server, same run.
// Memory: how much the resident size grows during a 16 MB and a 256 MB download (a streaming
// download keeps the two alike), and curl's own peak resident size.
// The digests the check could use, on the same bytes: SHA-256 and BLAKE2b-512 from OpenSSL,
// BLAKE2b and SHA-512 from libsodium (SHA-512 is what the earlier signature check hashed).
#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <openssl/evp.h>
#include <sodium.h>

#include "core/digest.h"
#include "core/setup_download.h"

extern char** environ;

namespace {

using namespace zarnx;

struct Fixture {
  QTemporaryDir dir;
  QProcess server;
  int port = 0;
  std::map<std::int64_t, DigestValue> digests;  // per published size in megabytes

  std::filesystem::path Root() const { return dir.path().toStdString(); }
  std::filesystem::path Site() const { return Root() / "site"; }
  std::filesystem::path Out() const { return Root() / "out"; }

  std::string Url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/ok/" + name;
  }
};

Fixture* fixture = nullptr;

std::string FileFor(std::int64_t megabytes) { return "setup" + std::to_string(megabytes) + ".bin"; }

std::vector<std::uint8_t> Block(std::uint32_t& state) {
  std::vector<std::uint8_t> block(1 << 20);
  for (auto& byte : block) byte = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  return block;
}

// A setup file of the given size and its SHA-256 (what the signed statement carries), written
// once and served from the page cache.
void Publish(std::int64_t megabytes) {
  if (fixture->digests.count(megabytes)) return;
  const auto path = fixture->Site() / FileFor(megabytes);
  std::uint32_t state = 7;
  Digest digest;
  std::ofstream out(path, std::ios::binary);
  for (std::int64_t i = 0; i < megabytes; ++i) {
    const auto block = Block(state);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    digest.Update(block);
  }
  fixture->digests[megabytes] = *digest.Finish();
}

// A field of /proc/PID/status in megabytes ("VmRSS", "VmHWM"); 0 when unreadable.
double StatusMb(const std::string& pid, const std::string& field) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0.0;
}

// Samples this process's resident size while `work` runs; gives the largest growth seen.
template <typename Work>
double RssGrowthMb(Work work) {
  const double before = StatusMb("self", "VmRSS");
  std::atomic<bool> done{false};
  double peak = before;
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak, StatusMb("self", "VmRSS"));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  work();
  done = true;
  sampler.join();
  return peak - before;
}

// One download through the updater's code; the seconds it took, or nothing when it failed.
std::optional<double> RunUpdater(std::int64_t megabytes, bool check, double& rssGrowthMb,
                                 double& handOverMs) {
  DownloadRequest request;
  request.url = fixture->Url(FileFor(megabytes));
  request.size = megabytes << 20;
  request.folder = fixture->Out();
  request.fileName = "setup.bin";
  if (check) request.digest = fixture->digests[megabytes];
  DownloadProgress progress;
  DownloadReport report;
  const auto start = std::chrono::steady_clock::now();
  rssGrowthMb = std::max(rssGrowthMb, RssGrowthMb([&] { report = DownloadSetup(request, progress); }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (report.outcome != DownloadOutcome::Completed) return std::nullopt;
  if (report.file) {
    // What closing the window costs: the verified bytes are hashed once more.
    const auto begin = std::chrono::steady_clock::now();
    if (!report.file->ConfirmUnchanged().empty()) return std::nullopt;
    handOverMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  std::filesystem::remove(report.savedAs);
  return seconds;
}

// One `curl -s -o FILE URL`; the seconds it took, or nothing when it failed.
std::optional<double> RunCurl(std::int64_t megabytes, double& peakRssMb) {
  const std::string url = fixture->Url(FileFor(megabytes));
  const std::string out = (fixture->Out() / "curl.bin").string();
  const char* argv[] = {ZARNX_CURL_PROGRAM, "-s", "-o", out.c_str(), url.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, ZARNX_CURL_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return std::nullopt;
  // curl's own peak resident size, read from /proc while it runs.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    peakRssMb = std::max(peakRssMb, StatusMb(std::to_string(pid), "VmHWM"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::filesystem::remove(out);
  return seconds;
}

void BM_UpdaterDownload(benchmark::State& state) {
  const std::int64_t megabytes = state.range(0);
  Publish(megabytes);
  double growth = 0, handOverMs = 0;
  for (auto _ : state) {
    const auto seconds = RunUpdater(megabytes, true, growth, handOverMs);
    if (!seconds) {
      state.SkipWithError("the download failed");
      break;
    }
    state.SetIterationTime(*seconds);
  }
  state.SetBytesProcessed(state.iterations() * (megabytes << 20));
  state.counters["rss_growth_MB"] = growth;
  state.counters["hand_over_check_ms"] = handOverMs;
}

// The comparison the goal is stated in. The machines are shared, so their load drifts within
// seconds: each iteration runs curl, then the updater with its check, then without, one right
// after the other, and the ratio is taken per iteration (curl's time over the updater's).
struct PairedRun {
  double curl, checked, unchecked;
};
std::vector<PairedRun> pairedRuns;

void BM_UpdaterAgainstCurl(benchmark::State& state) {
  const std::int64_t megabytes = state.range(0);
  Publish(megabytes);
  double growth = 0, handOverMs = 0, curlPeak = 0;
  for (auto _ : state) {
    const auto curl = RunCurl(megabytes, curlPeak);
    const auto checked = RunUpdater(megabytes, true, growth, handOverMs);
    const auto unchecked = RunUpdater(megabytes, false, growth, handOverMs);
    if (!curl || !checked || !unchecked) {
      state.SkipWithError("a download failed");
      break;
    }
    state.SetIterationTime(*checked);
    pairedRuns.push_back({*curl, *checked, *unchecked});
  }
  state.SetBytesProcessed(state.iterations() * (megabytes << 20));
  state.counters["rss_growth_MB"] = growth;
  state.counters["hand_over_check_ms"] = handOverMs;
  state.counters["curl_peak_rss_MB"] = curlPeak;
}

// Hashing 16 MB already in memory.
template <typename Init, typename Update, typename Final>
void HashBench(benchmark::State& state, Init init, Update update, Final final) {
  std::uint32_t seed = 3;
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 16; ++i) {
    const auto block = Block(seed);
    data.insert(data.end(), block.begin(), block.end());
  }
  for (auto _ : state) {
    auto context = init();
    for (std::size_t at = 0; at < data.size(); at += 256 * 1024) update(context, data.data() + at, 256 * 1024);
    benchmark::DoNotOptimize(final(context));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void OpenSslHash(benchmark::State& state, const EVP_MD* md) {
  HashBench(
      state,
      [md] {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, md, nullptr);
        return context;
      },
      [](EVP_MD_CTX* context, const std::uint8_t* data, std::size_t size) {
        EVP_DigestUpdate(context, data, size);
      },
      [](EVP_MD_CTX* context) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, out, &length);
        EVP_MD_CTX_free(context);
        return out[0];
      });
}

void BM_Sha256OpenSsl(benchmark::State& state) { OpenSslHash(state, EVP_sha256()); }
void BM_Blake2b512OpenSsl(benchmark::State& state) { OpenSslHash(state, EVP_blake2b512()); }
void BM_Blake2bSodium(benchmark::State& state) {
  HashBench(
      state,
      [] {
        crypto_generichash_state context;
        crypto_generichash_init(&context, nullptr, 0, crypto_generichash_BYTES_MAX);
        return context;
      },
      [](crypto_generichash_state& context, const std::uint8_t* data, std::size_t size) {
        crypto_generichash_update(&context, data, size);
      },
      [](crypto_generichash_state& context) {
        unsigned char out[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&context, out, sizeof out);
        return out[0];
      });
}
void BM_Sha512Sodium(benchmark::State& state) {
  HashBench(
      state,
      [] {
        crypto_hash_sha512_state context;
        crypto_hash_sha512_init(&context);
        return context;
      },
      [](crypto_hash_sha512_state& context, const std::uint8_t* data, std::size_t size) {
        crypto_hash_sha512_update(&context, data, size);
      },
      [](crypto_hash_sha512_state& context) {
        unsigned char out[crypto_hash_sha512_BYTES];
        crypto_hash_sha512_final(&context, out);
        return out[0];
      });
}

BENCHMARK(BM_Sha256OpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blake2b512OpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blake2bSodium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha512Sodium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdaterDownload)->Arg(16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdaterAgainstCurl)->Arg(256)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture local;
  fixture = &local;
  std::filesystem::create_directories(local.Site());
  std::filesystem::create_directories(local.Out());
  local.server.setProgram(QStringLiteral(ZARNX_PYTHON));
  local.server.setArguments({QStringLiteral(ZARNX_TEST_SERVER_SCRIPT),
                             QString::fromStdString(local.Site().string())});
  local.server.start();
  while (local.server.waitForReadyRead(5000) && !local.server.canReadLine()) {
  }
  local.port = local.server.readLine().trimmed().toInt();
  if (local.port == 0) {
    std::fprintf(stderr, "the loopback server did not start\n");
    return 1;
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (!pairedRuns.empty()) {
    std::vector<double> checked, unchecked;
    std::printf("256 MB on loopback, seconds per run: curl -o | updater, SHA-256 checked | unchecked\n");
    for (const PairedRun& run : pairedRuns) {
      std::printf("  %.3f | %.3f | %.3f\n", run.curl, run.checked, run.unchecked);
      checked.push_back(run.curl / run.checked);
      unchecked.push_back(run.curl / run.unchecked);
    }
    auto median = [](std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    };
    std::printf("updater with its check: median %.0f%% of curl -o's throughput (per-run ratios %.0f%% to %.0f%%)\n",
                100 * median(checked), 100 * *std::min_element(checked.begin(), checked.end()),
                100 * *std::max_element(checked.begin(), checked.end()));
    std::printf("updater without a check: median %.0f%% of curl -o's throughput\n", 100 * median(unchecked));
  }
  local.server.kill();
  local.server.waitForFinished(5000);
  return 0;
}
