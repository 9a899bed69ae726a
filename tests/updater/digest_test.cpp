#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "core/digest.h"
#include "core/file_hasher.h"
#include "update_site.h"

namespace zarnx {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) { return DigestHex(*DigestOf(bytes)); }

TEST(Digest, Sha256OfTheStandardTestVectors) {
  // FIPS 180-4 examples.
  EXPECT_EQ(Hex(test::Bytes("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(test::Bytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(test::Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Digest, PiecesOfAnySizeGiveTheSameValue) {
  const auto data = test::Pattern(100000);
  const DigestValue whole = *DigestOf(data);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{777}}) {
    Digest digest;
    for (std::size_t at = 0; at < data.size(); at += piece)
      digest.Update(std::span(data).subspan(at, std::min(piece, data.size() - at)));
    EXPECT_EQ(digest.Finish(), whole) << piece;
  }
}

TEST(Digest, HexHasOneSpelling) {
  const DigestValue value = *DigestOf(test::Bytes("abc"));
  const std::string hex = DigestHex(value);
  EXPECT_EQ(ParseDigestHex(hex), value);
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& refused : {upper, hex.substr(1), hex + "0", std::string(64, 'g'),
                                     " " + hex.substr(1), std::string()}) {
    EXPECT_FALSE(ParseDigestHex(refused)) << refused;
  }
}

// The download's hasher reads the file back while it grows, in pieces of its own size.
TEST(Digest, TrailingHasherFollowsAGrowingFile) {
  QTemporaryDir dir;
  const auto data = test::Pattern(3 * 1000 * 1000 + 17);
  for (const std::size_t writePiece : {std::size_t{1000}, std::size_t{256 * 1024}}) {
    const std::string path = dir.filePath("grow.bin").toStdString();
    std::filesystem::remove(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    {
      TrailingFileHasher hasher(fd, 4096 * 3);
      for (std::size_t at = 0; at < data.size(); at += writePiece) {
        const std::size_t n = std::min(writePiece, data.size() - at);
        ASSERT_EQ(::write(fd, data.data() + at, n), static_cast<ssize_t>(n));
        hasher.Written(static_cast<std::int64_t>(at + n));
      }
      EXPECT_EQ(hasher.Finish(), DigestOf(data)) << writePiece;
    }
    EXPECT_EQ(DigestOfFile(fd, static_cast<std::int64_t>(data.size())), DigestOf(data));
    // A file shorter than asked for gives no digest at all.
    EXPECT_EQ(DigestOfFile(fd, static_cast<std::int64_t>(data.size()) + 1), std::nullopt);
    {
      TrailingFileHasher abandoned(fd);  // destroyed mid-stream, as a cancelled download does
      abandoned.Written(1000);
    }
    {
      TrailingFileHasher claimsTooMuch(fd);  // the writer says more than the file holds
      claimsTooMuch.Written(static_cast<std::int64_t>(data.size()) + 10);
      EXPECT_EQ(claimsTooMuch.Finish(), std::nullopt);
    }
    ::close(fd);
  }
}

}  // namespace
}  // namespace zarnx
