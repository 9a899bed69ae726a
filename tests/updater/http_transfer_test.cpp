#include <gtest/gtest.h>

#include <cstdlib>

#include "core/http_transfer.h"
#include "update_site.h"

namespace zarnx {
namespace {

using test::SiteTest;

class HttpTransfer : public SiteTest {};

TransferResult Transfer(const std::string& url, std::int64_t maxBytes = -1,
                        const ConnectionOptions& options = test::QuickOptions()) {
  TransferRequest request;
  request.url = url;
  request.options = options;
  request.maxBytes = maxBytes;
  return RunTransfer(request, [](std::span<const std::uint8_t>) { return true; });
}

// Sets environment variables for one scope, as a user's shell would.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values)
      : values_(std::move(values)) {
    for (const auto& [name, value] : values_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : values_) unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

std::string Text(const FetchedBytes& fetched) { return {fetched.bytes.begin(), fetched.bytes.end()}; }

TEST_F(HttpTransfer, EveryServerFaultEndsWithItsOwnError) {
  Site().PutFile("f.bin", test::Pattern(5000));
  struct Case {
    std::string mode;
    std::string file;
    TransferError error;
  };
  const Case cases[] = {
      {"ok", "f.bin", TransferError::None},
      {"redirect/3", "f.bin", TransferError::None},  // three redirects are allowed
      {"ok", "missing.bin", TransferError::HttpStatus},
      {"stall", "f.bin", TransferError::Stalled},
      {"trickle", "f.bin", TransferError::Stalled},
      {"short", "f.bin", TransferError::TooShort},
      {"long", "f.bin", TransferError::TooLong},
      {"longopen", "f.bin", TransferError::TooLong},
      {"redirect/4", "f.bin", TransferError::TooManyRedirects},
      {"toftp", "f.bin", TransferError::ProtocolRefused},
      {"tofile", "f.bin", TransferError::ProtocolRefused},
      {"away", "f.bin", TransferError::ProtocolRefused},  // plain http off this computer
  };
  for (const auto& c : cases) {
    const TransferResult result = Transfer(Site().Url(c.mode, c.file), 5000);
    EXPECT_EQ(result.error, c.error) << c.mode << " " << DescribeTransfer(result);
    if (c.error == TransferError::None) {
      EXPECT_EQ(result.received, 5000);
    }
    if (c.error == TransferError::TooLong) {
      EXPECT_LE(result.received, 5000);
    }
  }
  EXPECT_EQ(Transfer(Site().Url("ok", "missing.bin")).httpStatus, 404);
}

TEST_F(HttpTransfer, RedirectLoopStopsAfterThreeRedirects) {
  const TransferResult result = Transfer(Server().Url("/loop/0"));
  EXPECT_EQ(result.error, TransferError::TooManyRedirects);
}

// 40 KB/s is far above the minimum speed, so only the overall deadline ends it.
TEST_F(HttpTransfer, ADripAboveTheMinimumSpeedMeetsTheDeadline) {
  Site().PutFile("big.bin", test::Pattern(400 * 1024));
  ConnectionOptions options = test::QuickOptions();
  options.limits.deadlineSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const TransferResult result = Transfer(Site().Url("drip", "big.bin"), -1, options);
  EXPECT_EQ(result.error, TransferError::DeadlinePassed) << DescribeTransfer(result);
  EXPECT_GT(result.received, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(HttpTransferAddress, OnlyHttpsOrLoopbackHttpIsOpened) {
  const char* refused[] = {"http://192.0.2.1/x", "http://127.evil.test/x", "ftp://127.0.0.1/x",
                           "file:///etc/passwd", "not an address", ""};
  for (const char* url : refused) EXPECT_EQ(Transfer(url).error, TransferError::BadAddress) << url;
  EXPECT_EQ(Transfer("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x").error,
            TransferError::NoConnection);
}

TEST(HttpTransferAddress, LoopbackHostsAreRecognised) {
  for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "[::1]"})
    EXPECT_TRUE(IsLoopbackHost(host)) << host;
  for (const char* host : {"127.0.0.1.evil.test", "128.0.0.1", "127.0.0", "example.test", ""})
    EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST_F(HttpTransfer, CancelEndsEvenAStalledTransferAtOnce) {
  std::atomic<bool> cancel{true};
  ConnectionOptions options;
  options.limits.stallSeconds = 30;
  options.cancel = &cancel;
  const auto start = std::chrono::steady_clock::now();
  const auto result = Transfer(Site().Url("stall", "f.bin"), -1, options);
  EXPECT_EQ(result.error, TransferError::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HttpTransfer, AsksAsTheUpdaterWithoutCache) {
  const FetchedBytes fetched = FetchBytes(Server().Url("/headers/"), test::QuickOptions(), 1000);
  ASSERT_EQ(fetched.result.error, TransferError::None) << DescribeTransfer(fetched.result);
  EXPECT_EQ(Text(fetched), "API-Guide test program\nno-cache\nno-cache\ndirect");
}

// The proxy variables work as in every libcurl program: http_proxy for plain http (the test
// server doubles as the proxy), no_proxy to bypass it, and the upper-case HTTP_PROXY ignored.
TEST_F(HttpTransfer, HonoursTheStandardProxyVariables) {
  const std::string proxy = Server().Url("");
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::ClosedPort());
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    TransferError error;
    std::string lastLine;
  };
  const Case cases[] = {
      {"http_proxy", {{"http_proxy", proxy}}, TransferError::None, "proxied"},
      {"all_proxy", {{"all_proxy", proxy}}, TransferError::None, "proxied"},
      {"no_proxy bypasses it", {{"http_proxy", closed}, {"no_proxy", "127.0.0.1"}},
       TransferError::None, "direct"},
      {"HTTP_PROXY is ignored", {{"HTTP_PROXY", closed}}, TransferError::None, "direct"},
      {"an unreachable proxy is no connection", {{"http_proxy", closed}}, TransferError::NoConnection, ""},
  };
  for (const auto& c : cases) {
    const ScopedEnvironment environment(c.environment);
    const FetchedBytes fetched = FetchBytes(Server().Url("/headers/"), test::QuickOptions(), 1000);
    EXPECT_EQ(fetched.result.error, c.error) << c.what << ": " << DescribeTransfer(fetched.result);
    const std::string text = Text(fetched);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.lastLine) << c.what;
  }
}

TEST_F(HttpTransfer, SmallFetchKeepsOnlyWhatWasAskedFor) {
  const auto bytes = test::Pattern(300);
  Site().PutFile("r.bin", bytes);
  const FetchedBytes fetched = FetchBytes(Site().Url("ok", "r.bin"), test::QuickOptions(), 264);
  EXPECT_EQ(fetched.result.error, TransferError::None);
  EXPECT_EQ(fetched.bytes, std::vector(bytes.begin(), bytes.begin() + 264));
}

// TLS against a real server on loopback whose certificate authority the test made.
class HttpsTransfer : public SiteTest {
 protected:
  ConnectionOptions WithTestCa() {
    ConnectionOptions options = test::QuickOptions();
    options.extraCaFile = Server().CaFile().string();
    return options;
  }
};

TEST_F(HttpsTransfer, TrustsTheExtraCaBesidesTheSystemStore) {
  Site().PutFile("f.bin", test::Pattern(5000));
  const TransferResult result = Transfer(Site().TlsUrl("ok", "f.bin"), -1, WithTestCa());
  EXPECT_EQ(result.error, TransferError::None) << DescribeTransfer(result);
  EXPECT_EQ(result.received, 5000);
}

TEST_F(HttpsTransfer, RefusesWhatTlsMustRefuse) {
  Site().PutFile("f.bin", test::Pattern(5000));
  ConnectionOptions missingCa = WithTestCa();
  missingCa.extraCaFile = (Root() / "no-such-ca.pem").string();
  struct Case {
    const char* what;
    std::string url;
    ConnectionOptions options;
    TransferError error;
  };
  const Case cases[] = {
      // The system's store alone does not know the test CA: verification is on.
      {"unknown CA", Site().TlsUrl("ok", "f.bin"), test::QuickOptions(), TransferError::CertificateRefused},
      {"certificate for another host", Site().WrongNameUrl("ok", "f.bin"), WithTestCa(),
       TransferError::CertificateRefused},
      {"redirect from https down to plain http", Site().TlsUrl("tohttp", "f.bin"), WithTestCa(),
       TransferError::ProtocolRefused},
      {"redirect from https to ftp", Site().TlsUrl("toftp", "f.bin"), WithTestCa(),
       TransferError::ProtocolRefused},
      {"plain http spoken to the TLS port", "http" + Site().TlsUrl("ok", "f.bin").substr(5),
       WithTestCa(), TransferError::Failed},
      {"unreadable extra CA file", Site().TlsUrl("ok", "f.bin"), missingCa, TransferError::Failed},
  };
  for (const auto& c : cases) {
    const TransferResult result = Transfer(c.url, -1, c.options);
    EXPECT_EQ(result.error, c.error) << c.what << ": " << DescribeTransfer(result);
    EXPECT_EQ(result.received, 0) << c.what;
  }
}

// https through a proxy is a CONNECT tunnel: the proxy carries the bytes, TLS stays end to end.
TEST_F(HttpsTransfer, HttpsGoesThroughAProxyTunnel) {
  const ScopedEnvironment environment({{"https_proxy", Server().Url("")}});
  const FetchedBytes fetched = FetchBytes(Server().TlsUrl("/headers/"), WithTestCa(), 1000);
  ASSERT_EQ(fetched.result.error, TransferError::None) << DescribeTransfer(fetched.result);
  EXPECT_EQ(Text(fetched).substr(Text(fetched).rfind('\n') + 1), "direct");  // the server saw TLS
  const FetchedBytes log = FetchBytes(Server().Url("/proxylog/"), test::QuickOptions(), 10000);
  EXPECT_NE(Text(log).find("CONNECT 127.0.0.1:"), std::string::npos) << Text(log);
}

}  // namespace
}  // namespace zarnx
