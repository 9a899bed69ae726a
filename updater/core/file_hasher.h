// Digests a file while it is being written: the writer says how far the file is complete, and
// a second thread reads those bytes back through the same descriptor (positional reads, so the
// writer's file offset is untouched) and hashes them. The download thread never copies a byte
// for the check and never waits for it; the digest covers the bytes as they lie in the file,
// which are the bytes that will be started. Memory stays constant: one read buffer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/digest.h"

namespace zarnx {

class TrailingFileHasher {
 public:
  // `fd` must stay open and readable until Finish returns or the hasher is destroyed.
  explicit TrailingFileHasher(int fd, std::size_t bufferSize = std::size_t{1} << 20);
  ~TrailingFileHasher();  // stops without finishing, e.g. after a cancelled download
  TrailingFileHasher(const TrailingFileHasher&) = delete;
  TrailingFileHasher& operator=(const TrailingFileHasher&) = delete;

  // Bytes [0, total) are in the file now.
  void Written(std::int64_t total);
  // Waits until every written byte went through the digest; nothing when a read failed.
  std::optional<DigestValue> Finish();

 private:
  void Run();

  int fd_;
  std::vector<std::uint8_t> buffer_;
  Digest digest_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t written_ = 0;
  bool finishing_ = false;
  bool stopping_ = false;
  bool readFailed_ = false;
  std::int64_t hashed_ = 0;  // read by Finish only after the thread ended
  std::thread thread_;
};

// The digest of the first `size` bytes of an open file, read from its start; nothing when the
// file holds fewer bytes or cannot be read.
std::optional<DigestValue> DigestOfFile(int fd, std::int64_t size);

}  // namespace zarnx
