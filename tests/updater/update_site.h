// Test support: a real HTTP server on loopback (loopback_server.py), with a TLS side whose test
// certificate authority the server makes at start, and a maker's update site in a temporary
// folder that it serves: version records, setup files and signed statements made with a test
// key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/http_transfer.h"
#include "core/manifest.h"
#include "core/statement.h"
#include "core/signature.h"
#include "core/version_record.h"

namespace zarnx::test {

class LoopbackServer {
 public:
  // With a certificate folder, the server also speaks TLS (see loopback_server.py).
  explicit LoopbackServer(const std::filesystem::path& root,
                          const std::filesystem::path& certificates = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Running() const { return port_ != 0; }
  bool RunningTls() const { return tlsPort_ != 0 && wrongNamePort_ != 0; }
  // "http://127.0.0.1:PORT" + path
  std::string Url(const std::string& path) const;
  // "https://127.0.0.1:PORT" + path, with a certificate for 127.0.0.1 signed by the test CA
  std::string TlsUrl(const std::string& path) const;
  // The same over TLS, but the certificate names another host.
  std::string WrongNameUrl(const std::string& path) const;
  // The test CA's certificate (PEM).
  std::filesystem::path CaFile() const { return certificates_ / "ca.pem"; }

 private:
  QProcess process_;
  std::filesystem::path certificates_;
  int port_ = 0;
  int tlsPort_ = 0;
  int wrongNamePort_ = 0;
};

// A loopback port with nothing listening on it.
int ClosedPort();

std::vector<std::uint8_t> Bytes(std::string_view text);
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed = 1);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// Names of the entries of a folder (hidden ones included), but for the download ledger.
std::set<std::string> ListFolder(const std::filesystem::path& folder);

// Short limits so stall and trickle cases end within a second or two.
TransferLimits QuickLimits();
ConnectionOptions QuickOptions();

std::int64_t SecondsNow();

// The maker's keys of one site: the root (named in the settings), and the release and freshness
// keys the root endorses.
struct SiteKeys {
  KeyPair root = GenerateKeyPair();
  KeyPair release = GenerateKeyPair();
  KeyPair freshness = GenerateKeyPair();
};

// How a signed statement is made.
struct SignOptions {
  std::uint64_t serial = 100;           // the release serial
  std::int64_t expiresIn = 3600;        // seconds from now; negative: already expired
  std::int64_t signedAgo = 0;           // the freshness signature's time, seconds before now
  std::uint64_t keysSerial = 1;
  bool resetSerials = false;
  std::vector<SecretKey> roots;         // empty: the site's own root key
  std::int64_t keysValidFor = 365 * 86400;

  SignOptions& Serial(std::uint64_t value) { serial = value; return *this; }
  SignOptions& ExpiresIn(std::int64_t seconds) { expiresIn = seconds; return *this; }
  SignOptions& SignedAgo(std::int64_t seconds) { signedAgo = seconds; return *this; }
  SignOptions& KeysSerial(std::uint64_t value) { keysSerial = value; return *this; }
  SignOptions& SignedBy(const SecretKey& root) { roots.push_back(root); return *this; }
};

// One test's corner of the served folder: files under ROOT/NAME, addressed /MODE/NAME/FILE.
class UpdateSite {
 public:
  UpdateSite(const LoopbackServer& server, std::filesystem::path root, std::string name);

  const SiteKeys& Keys() const { return keys_; }
  const PublicKey& Root() const { return keys_.root.publicKey; }
  std::string PublicKeyText() const { return FormatPublicKey(keys_.root.publicKey); }

  void PutFile(const std::string& file, const std::vector<std::uint8_t>& bytes);
  void Remove(const std::string& file);
  // The version record alone, with no signed statement.
  void PutRecord(const VersionRecord& record);
  // The record and the signed statement binding it to `setup`; returns the statement.
  Statement PutSignedRecord(const VersionRecord& record, const std::vector<std::uint8_t>& setup,
                           const SignOptions& options = {});
  // The setup file `name` with `size` bytes of a pattern, and a signed record offering it at
  // `version`, its address served through `mode`.
  std::vector<std::uint8_t> Offer(float version, std::size_t size, const std::string& mode = "ok",
                                  const std::string& name = "setup.exe",
                                  const SignOptions& options = {});

  // From now on Url() gives https addresses on the TLS side (test CA) instead of plain http.
  void ServeOverTls(bool on) { tls_ = on; }

  // http://127.0.0.1:PORT/MODE/NAME/FILE (or https, see ServeOverTls), or its https form.
  std::string Url(const std::string& mode, const std::string& file = "") const;
  std::string TlsUrl(const std::string& mode, const std::string& file = "") const;
  std::string WrongNameUrl(const std::string& mode, const std::string& file = "") const;
  std::filesystem::path Path(const std::string& file) const { return folder_ / file; }

 private:
  const LoopbackServer& server_;
  std::filesystem::path folder_;
  std::string name_;
  SiteKeys keys_;
  bool tls_ = false;
};

// A signed statement over `record` and `setup`, every section signed for its role.
Statement MakeStatement(const VersionRecord& record, const std::vector<std::uint8_t>& setup,
                        const SignOptions& options, const SiteKeys& keys);
// Signs the sections of `statement` again after a test changed them: the keys section with
// `roots`, the release with `release`, the freshness section with `freshness`.
void SignStatement(Statement& statement, const std::vector<SecretKey>& roots,
                   const SecretKey& release, const SecretKey& freshness);
std::string StatementName();
// ZARNX_VERSION.txt followed by `suffix` (".sig", ".manifest", ...).
std::string SiteFileName(std::string_view suffix);

// One loopback server (with its TLS side) per test suite; every test gets its own site and its
// own folder that plays the updater's folder, both inside one temporary folder.
class SiteTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static std::filesystem::path Root() { return root_->path().toStdString(); }
  static const LoopbackServer& Server() { return *server_; }
  UpdateSite& Site() { return *site_; }
  const std::filesystem::path& AppFolder() const { return appFolder_; }

 private:
  static inline std::unique_ptr<QTemporaryDir> root_;
  static inline std::unique_ptr<LoopbackServer> server_;
  static inline int counter_ = 0;
  std::unique_ptr<UpdateSite> site_;
  std::filesystem::path appFolder_;
};

}  // namespace zarnx::test
