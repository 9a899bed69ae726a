// Runs one fuzz target's entry point over the files it keeps: the inputs it once failed on, its
// seeds and its corpus. Each must come back without a crash, a trap or (under the sanitizers) an
// out-of-bounds access; the target's own checks run as they do while fuzzing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Sorted, so a failure names the same file on every run.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The kept folders come from the environment (ZARN_FUZZ_<KIND>), so this file is compiled once
// for every target; a folder that is not set or holds nothing has nothing to replay.
void ReplayAll(const char* variable) {
  const char* dir = std::getenv(variable);
  if (!dir || !*dir) GTEST_SKIP() << variable << " is not set";
  const auto files = FilesIn(dir);
  if (files.empty()) GTEST_SKIP() << "nothing kept in " << dir;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto bytes = zarn::test::ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    // An exact-size copy, so that a read past the end is caught under the sanitizers.
    const std::vector<uint8_t> exact(*bytes);
    EXPECT_EQ(LLVMFuzzerTestOneInput(exact.data(), exact.size()), 0);
  }
}

TEST(FuzzReplay, InputsThatOnceFailed) { ReplayAll("ZARN_FUZZ_REGRESSIONS"); }
TEST(FuzzReplay, Seeds) { ReplayAll("ZARN_FUZZ_SEEDS"); }
TEST(FuzzReplay, Corpus) { ReplayAll("ZARN_FUZZ_CORPUS"); }

}  // namespace
