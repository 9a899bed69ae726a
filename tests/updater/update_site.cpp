/*
 * Starts the loopback test server as a child process and builds the per-test update sites it
 * serves. The server's stdout gives its ports, which LoopbackServer turns into addresses.
 * UpdateSite writes version records, setup files and signed statements into its own subfolder,
 * which the server serves under /MODE/NAME/FILE. SiteTest owns one temporary root and one server
 * per suite, started in SetUpTestSuite and stopped in TearDownTestSuite, and gives each test a
 * fresh site and app folder in SetUp. MakeStatement builds statements from the site's keys and
 * SignOptions, and SignStatement signs them again after a test edits them.
 */
#include "update_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include <QStringList>

#include "core/digest.h"
#include "core/download_folder.h"

namespace zarnx::test {

// Runs the server script on `root`, adding --tls and the certificate folder when one is given. Any
// failure leaves the ports at zero, which Running() and RunningTls() report.
LoopbackServer::LoopbackServer(const std::filesystem::path& root,
                               const std::filesystem::path& certificates)
    : certificates_(certificates) {
  QStringList arguments{QStringLiteral(ZARNX_TEST_SERVER_SCRIPT), QString::fromStdString(root.string())};
  if (!certificates.empty())
    arguments << QStringLiteral("--tls") << QString::fromStdString(certificates.string());
  process_.setProgram(QStringLiteral(ZARNX_PYTHON));
  process_.setArguments(arguments);
  // Only stdout is read for the port line; the server's stderr goes straight to the test's own
  // stderr.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start();
  if (!process_.waitForStarted(5000)) return;
  // Waits until a whole line is available, each wait lasting up to 20 s, and gives up once no more
  // output arrives.
  while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
  }
  // The line holds up to three space-separated ports: plain, TLS and wrong-name TLS. A missing or
  // unreadable field yields 0 through value() and toInt(), so a line holding only "41234" gives a
  // plain port while RunningTls() stays false.
  const QStringList ports = QString::fromUtf8(process_.readLine().trimmed()).split(' ');
  port_ = ports.value(0).toInt();
  tlsPort_ = ports.value(1).toInt();
  wrongNamePort_ = ports.value(2).toInt();
}

// The process is killed and waited for, so it is gone before the QProcess is destroyed.
LoopbackServer::~LoopbackServer() {
  process_.kill();
  process_.waitForFinished(5000);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackServer::TlsUrl(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
}

std::string LoopbackServer::WrongNameUrl(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(wrongNamePort_) + path;
}

// Binding to port 0 on loopback makes the system pick a free port. The port is read back with
// getsockname and the socket closed, so nothing listens there.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Deterministic bytes from a linear congruential step, keeping the top eight bits of each state.
// With seed 1 the first state is 1,015,568,748, so the first byte is 60. The same size and seed
// always give the same bytes.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // Replaced, not rewritten in place: the server may be sending the old file right now.
  const std::filesystem::path temporary = path.string() + ".writing";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The stream closed at the end of the block above, so all bytes are flushed before the rename
  // makes them visible under `path`.
  std::filesystem::rename(temporary, path);
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  WriteFile(path, Bytes(text));
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
  const auto bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

// directory_iterator lists every entry except . and .., hidden ones included; erasing the ledger
// name does nothing when it is absent.
std::set<std::string> ListFolder(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  names.erase(kDownloadLedgerName);  // the download folder's bookkeeping, not a download
  return names;
}

// Two seconds to connect, one second of stall allowed, at least 1024 bytes per second, and 20
// seconds overall.
TransferLimits QuickLimits() {
  TransferLimits limits;
  limits.connectTimeoutSeconds = 2;
  limits.stallSeconds = 1;
  limits.minimumBytesPerSecond = 1024;
  limits.deadlineSeconds = 20;
  return limits;
}

ConnectionOptions QuickOptions() {
  ConnectionOptions options;
  options.limits = QuickLimits();
  return options;
}

std::int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The keys section gets one signature per root, in the order given, while release and freshness
// each end with exactly one. The freshness message is built from the whole statement and is signed
// after the other two sections.
void SignStatement(Statement& statement, const std::vector<SecretKey>& roots,
                   const SecretKey& release, const SecretKey& freshness) {
  statement.keys.signatures.clear();
  for (const SecretKey& root : roots)
    statement.keys.signatures.push_back(SignMessage(KeysMessage(statement.keys), root));
  statement.release.signatures = {SignMessage(ReleaseMessage(statement.release), release)};
  statement.freshness.signatures = {SignMessage(FreshnessMessage(statement), freshness)};
}

Statement MakeStatement(const VersionRecord& record, const std::vector<std::uint8_t>& setup,
                        const SignOptions& options, const SiteKeys& keys) {
  // One reading of the clock serves every time field, so with the defaults both keys expire 365
  // days from now and the freshness one hour after signedAt.
  const std::int64_t now = SecondsNow();
  Statement statement;
  statement.keys.serial = options.keysSerial;
  statement.keys.keys = {{KeyRole::Release, keys.release.publicKey, now + options.keysValidFor},
                         {KeyRole::Freshness, keys.freshness.publicKey, now + options.keysValidFor}};
  statement.keys.resetSerials = options.resetSerials;
  statement.release.serial = options.serial;
  statement.release.recordDigest = *DigestOf(EncodeVersionRecord(record));
  statement.release.setupSize = static_cast<std::int64_t>(setup.size());
  statement.release.setupDigest = *DigestOf(setup);
  statement.freshness.signedAt = now - options.signedAgo;
  statement.freshness.expires = now + options.expiresIn;
  // SignedBy replaces the site's root rather than adding to it: after a single SignedBy(other),
  // only `other` signs the keys section.
  const std::vector<SecretKey> roots =
      options.roots.empty() ? std::vector<SecretKey>{keys.root.secretKey} : options.roots;
  SignStatement(statement, roots, keys.release.secretKey, keys.freshness.secretKey);
  return statement;
}

std::string SiteFileName(std::string_view suffix) {
  // Appended rather than `a + b`: GCC 12 misreads that short-string copy (-Warray-bounds).
  std::string name(kVersionFileName);
  return name.append(suffix);
}

std::string StatementName() { return SiteFileName(kStatementSuffix); }

UpdateSite::UpdateSite(const LoopbackServer& server, std::filesystem::path root, std::string name)
    : server_(server), folder_(std::move(root) / name), name_(std::move(name)) {
  std::filesystem::create_directories(folder_);
}

void UpdateSite::PutFile(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  WriteFile(folder_ / file, bytes);
}

void UpdateSite::Remove(const std::string& file) { std::filesystem::remove(folder_ / file); }

void UpdateSite::PutRecord(const VersionRecord& record) {
  const auto bytes = EncodeVersionRecord(record);
  PutFile(kVersionFileName, {bytes.begin(), bytes.end()});
}

Statement UpdateSite::PutSignedRecord(const VersionRecord& record,
                                      const std::vector<std::uint8_t>& setup,
                                      const SignOptions& options) {
  // The record is written first; the statement's recordDigest is taken over the same encoding, so
  // the served record and the statement agree.
  PutRecord(record);
  const Statement statement = MakeStatement(record, setup, options, keys_);
  WriteText(folder_ / StatementName(), FormatStatement(statement));
  return statement;
}

std::vector<std::uint8_t> UpdateSite::Offer(float version, std::size_t size, const std::string& mode,
                                            const std::string& name, const SignOptions& options) {
  // The seed is the size, so two offers of the same size serve identical setup bytes; the record
  // states that size as a 32-bit number.
  const auto setup = Pattern(size, static_cast<unsigned>(size));
  PutFile(name, setup);
  PutSignedRecord(MakeVersionRecord(version, Url(mode, name), static_cast<std::int32_t>(size)),
                  setup, options);
  return setup;
}

std::string UpdateSite::Url(const std::string& mode, const std::string& file) const {
  // Only Url follows ServeOverTls; TlsUrl and WrongNameUrl always name their own side of the
  // server.
  return tls_ ? TlsUrl(mode, file) : server_.Url("/" + mode + "/" + name_ + "/" + file);
}

std::string UpdateSite::TlsUrl(const std::string& mode, const std::string& file) const {
  return server_.TlsUrl("/" + mode + "/" + name_ + "/" + file);
}

std::string UpdateSite::WrongNameUrl(const std::string& mode, const std::string& file) const {
  return server_.WrongNameUrl("/" + mode + "/" + name_ + "/" + file);
}

void SiteTest::SetUpTestSuite() {
  root_ = std::make_unique<QTemporaryDir>();
  std::filesystem::create_directories(Root() / "site");
  // A certificate folder is always passed, so the suite's server also starts its TLS side.
  server_ = std::make_unique<LoopbackServer>(Root() / "site", Root() / "certificates");
}

void SiteTest::TearDownTestSuite() {
  // The server is stopped before the temporary folder it serves is deleted.
  server_.reset();
  root_.reset();
}

void SiteTest::SetUp() {
  // If the server or its TLS side failed to start, this fatal assertion ends SetUp and the test
  // body does not run.
  ASSERT_TRUE(server_ && server_->Running() && server_->RunningTls())
      << "the loopback test server did not start";
  // The static counter gives the names t1, t2 and so on across the suite's tests, so no two tests
  // share a site folder or an app folder.
  const std::string name = "t" + std::to_string(++counter_);
  site_ = std::make_unique<UpdateSite>(*server_, Root() / "site", name);
  appFolder_ = Root() / "apps" / name;
  // The call below sets the folder to owner read, write and execute only (0700), replacing the
  // permissions it was created with.
  std::filesystem::create_directories(appFolder_);
  // For the user alone, as the updater's own download folder is.
  std::filesystem::permissions(appFolder_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
}

}  // namespace zarnx::test
