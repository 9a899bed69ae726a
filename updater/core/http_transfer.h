// One HTTP(S) transfer through libcurl, with the rules every request of the updater obeys:
// the agent name "API-Guide test program", no cache, a connect timeout, a low-speed abort (a
// stalled or trickling server ends the transfer instead of hanging it), an overall deadline
// (a server dripping just above the minimum speed cannot hold a transfer for days), at most
// three redirects, and https only. Plain http is accepted only when the first address is a
// loopback address, and then every connection of the transfer, redirects included, must go to
// a loopback address too (for tests and local demos).
//
// TLS: the server's certificate must chain to the system's certificate store (libcurl's
// default bundle) or to an extra CA file named in the settings, and must name the host.
// Proxies: the standard variables are honoured as libcurl reads them (http_proxy, https_proxy,
// HTTPS_PROXY, all_proxy, ALL_PROXY, no_proxy, NO_PROXY; the upper-case HTTP_PROXY is ignored,
// as in every libcurl program, because CGI servers set it from a request header). A proxy sees
// only an encrypted tunnel for https.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnx {

struct TransferLimits {
  long connectTimeoutSeconds = 15;
  long minimumBytesPerSecond = 1024;  // slower than this ...
  long stallSeconds = 30;             // ... for this long ends the transfer
  long maxRedirects = 3;
  long deadlineSeconds = 0;           // the whole transfer; 0: no deadline
};

// How the requests of one job connect.
struct ConnectionOptions {
  TransferLimits limits;
  std::string extraCaFile;  // PEM certificates trusted besides the system's; empty: none
  const std::atomic<bool>* cancel = nullptr;
};

enum class TransferError {
  None,
  BadAddress,          // not an https address (or http on loopback)
  NoConnection,        // name not resolved, connection refused or connect timeout
  HttpStatus,          // the server answered with an error status
  Stalled,             // below the minimum speed for too long
  DeadlinePassed,      // the whole transfer took longer than its deadline
  TooManyRedirects,
  ProtocolRefused,     // a redirect to a protocol or a host the updater does not accept
  CertificateRefused,  // the server's certificate is not trusted or names another host
  TooLong,             // more bytes than the caller allowed
  TooShort,            // the connection ended before the announced length
  StoppedBySink,       // the caller's sink ended the transfer (the caller knows why)
  Cancelled,
  Failed,              // any other network or TLS failure (see detail)
};

struct TransferResult {
  TransferError error = TransferError::None;
  long httpStatus = 0;
  std::int64_t received = 0;
  std::string detail;  // libcurl's words for Failed and CertificateRefused
};

// A sentence for the user, e.g. "The server answered HTTP 404."
std::string DescribeTransfer(const TransferResult& result);

// Receives every chunk; returning false ends the transfer with StoppedBySink.
using TransferSink = std::function<bool(std::span<const std::uint8_t>)>;

struct TransferRequest {
  std::string url;
  ConnectionOptions options;
  std::int64_t maxBytes = -1;  // when >= 0: a larger announced or received body is TooLong
  std::size_t bufferSize = 0;  // libcurl's receive buffer; 0 keeps its default
};

// Runs the transfer on the calling thread and returns when it ends.
TransferResult RunTransfer(const TransferRequest& request, const TransferSink& sink);

// A small file such as the version record or the signed statement: at most `limit` bytes are
// kept; `truncated` tells whether the server had more.
struct FetchedBytes {
  TransferResult result;
  std::vector<std::uint8_t> bytes;
  bool truncated = false;
};
FetchedBytes FetchBytes(const std::string& url, const ConnectionOptions& options, std::size_t limit);

bool IsLoopbackHost(std::string_view host);
// Whether RunTransfer would open `url` at all (https, or http on loopback).
bool IsAcceptedAddress(const std::string& url);

}  // namespace zarnx
