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
std::map<std::string, double> bestSeconds;  // per benchmark name: the fastest iteration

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

void Record(const std::string& key, double seconds) {
  auto& best = bestSeconds[key];
  if (best == 0 || seconds < best) best = seconds;
}

void Download(benchmark::State& state, bool check) {
  const std::int64_t megabytes = state.range(0);
  Publish(megabytes);
  DownloadRequest request;
  request.url = fixture->Url(FileFor(megabytes));
  request.size = megabytes << 20;
  request.folder = fixture->Out();
  request.fileName = "setup.bin";
  if (check) request.digest = fixture->digests[megabytes];
  double growth = 0;
  double handOverSeconds = 0;
  for (auto _ : state) {
    DownloadProgress progress;
    const auto start = std::chrono::steady_clock::now();
    DownloadReport report;
    growth = std::max(growth, RssGrowthMb([&] { report = DownloadSetup(request, progress); }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (report.outcome != DownloadOutcome::Completed) {
      state.SkipWithError(report.reason.c_str());
      break;
    }
    state.SetIterationTime(seconds);
    Record((check ? "updater " : "updater, no check ") + std::to_string(megabytes), seconds);
    if (report.file) {
      // What closing the window costs: the verified bytes are hashed once more.
      const auto begin = std::chrono::steady_clock::now();
      if (!report.file->ConfirmUnchanged().empty()) state.SkipWithError("hand-over check failed");
      handOverSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    std::filesystem::remove(report.savedAs);
  }
  state.SetBytesProcessed(state.iterations() * request.size);
  state.counters["rss_growth_MB"] = growth;
  if (check) state.counters["hand_over_check_ms"] = handOverSeconds * 1000;
}

void BM_UpdaterDownload(benchmark::State& state) { Download(state, true); }
void BM_UpdaterDownloadUnchecked(benchmark::State& state) { Download(state, false); }

void BM_CurlCommandLine(benchmark::State& state) {
  const std::int64_t megabytes = state.range(0);
  Publish(megabytes);
  const std::string url = fixture->Url(FileFor(megabytes));
  const std::string out = (fixture->Out() / "curl.bin").string();
  double peak = 0;
  for (auto _ : state) {
    const char* argv[] = {ZARNX_CURL_PROGRAM, "-s", "-o", out.c_str(), url.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, ZARNX_CURL_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("curl did not start");
      break;
    }
    // curl's own peak resident size, read from /proc while it runs.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      peak = std::max(peak, StatusMb(std::to_string(pid), "VmHWM"));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    Record("curl " + std::to_string(megabytes), seconds);
    std::filesystem::remove(out);
  }
  state.SetBytesProcessed(state.iterations() * (megabytes << 20));
  state.counters["curl_peak_rss_MB"] = peak;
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
// Interleaved, so that a change in the machine's load hits the three alike.
BENCHMARK(BM_UpdaterDownload)->Arg(16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlCommandLine)->Arg(256)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdaterDownload)->Arg(256)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdaterDownloadUnchecked)->Arg(256)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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

  const double curl = bestSeconds["curl 256"];
  for (const char* name : {"updater 256", "updater, no check 256"}) {
    const double ours = bestSeconds[name];
    if (curl > 0 && ours > 0)
      std::printf("%s MB: %.0f%% of curl -o's throughput (best of 5 each, same server, same run)\n",
                  name, 100.0 * curl / ours);
  }
  local.server.kill();
  local.server.waitForFinished(5000);
  return 0;
}
