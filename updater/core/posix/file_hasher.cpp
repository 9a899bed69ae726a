/*
 * Hashes a file while another thread is still writing it, and also hashes a finished file in one
 * pass. The writer reports its byte total through Written. A worker thread, started in the
 * constructor, wakes on each report, reads the new bytes with pread at their offsets and feeds
 * them to a Digest. Finish tells the worker to hash everything reported and stop, and gives a
 * digest only if all of it was read. The mutex guards written_, finishing_, stopping_, readFailed_
 * and hashed_, which the worker and the caller share.
 */
#include "core/file_hasher.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zarnx {
namespace {

// Reads exactly `length` bytes at `offset`; false on an error or an early end of file.
bool ReadAt(int fd, std::uint8_t* data, std::size_t length, std::int64_t offset) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, data, length, static_cast<off_t>(offset));
    // An interrupted read is retried with nothing changed.
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means the file ended before length bytes, which counts as failure.
    if (got <= 0) return false;
    data += got;
    length -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

}  // namespace

TrailingFileHasher::TrailingFileHasher(int fd, std::size_t bufferSize)
    : fd_(fd), buffer_(std::max<std::size_t>(bufferSize, 4096)) {
  thread_ = std::thread([this] { Run(); });
}

TrailingFileHasher::~TrailingFileHasher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TrailingFileHasher::Written(std::int64_t total) {
  {
    std::lock_guard lock(mutex_);
    written_ = total;
  }
  changed_.notify_one();
}

void TrailingFileHasher::Run() {
  std::int64_t hashed = 0;
  for (;;) {
    std::int64_t available = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || finishing_ || written_ > hashed; });
      // Stopping exits at once, but finishing exits only after every reported byte is hashed.
      if (stopping_ || (finishing_ && written_ == hashed)) break;
      available = written_;
    }
    while (hashed < available) {
      const auto piece = static_cast<std::size_t>(
          std::min<std::int64_t>(available - hashed, static_cast<std::int64_t>(buffer_.size())));
      // On a read error the worker records it and ends; Finish then returns nullopt.
      if (!ReadAt(fd_, buffer_.data(), piece, hashed)) {
        std::lock_guard lock(mutex_);
        readFailed_ = true;
        hashed_ = hashed;
        return;
      }
      digest_.Update(std::span<const std::uint8_t>(buffer_.data(), piece));
      hashed += static_cast<std::int64_t>(piece);
    }
  }
  std::lock_guard lock(mutex_);
  hashed_ = hashed;
}

std::optional<DigestValue> TrailingFileHasher::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // After join the worker no longer writes these fields. A shortfall between hashed_ and written_
  // means not every reported byte went into the digest.
  if (readFailed_ || stopping_ || hashed_ != written_) return std::nullopt;
  return digest_.Finish();
}

std::optional<DigestValue> DigestOfFile(int fd, std::int64_t size) {
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  Digest digest;
  for (std::int64_t at = 0; at < size;) {
    const auto piece = static_cast<std::size_t>(
        std::min<std::int64_t>(size - at, static_cast<std::int64_t>(buffer.size())));
    if (!ReadAt(fd, buffer.data(), piece, at)) return std::nullopt;
    digest.Update(std::span<const std::uint8_t>(buffer.data(), piece));
    at += static_cast<std::int64_t>(piece);
  }
  return digest.Finish();
}

}  // namespace zarnx
