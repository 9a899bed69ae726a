// Transfers through libcurl.
#include "core/http_transfer.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

namespace zarnx {
namespace {

constexpr char kAgent[] = "API-Guide test program";
// Certificate bundles are a few hundred kilobytes; a file far larger is not one.
constexpr std::streamsize kMaxCaFileSize = 16 << 20;

// libcurl's global init is not thread-safe, so call_once runs it exactly once, whichever thread
// starts the first transfer.
void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

// libcurl's own URL parser picks out scheme and host, so this check reads an address the way the
// transfer will.
bool ParseUrl(const std::string& url, UrlParts& parts) {
  CURLU* handle = curl_url();
  if (!handle) return false;
  bool ok = false;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      parts.scheme = scheme;
      parts.host = host;
      ok = true;
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(handle);
  return ok;
}

// Any 127.x.x.x IPv4 address or ::1 counts as loopback; other address families never do.
bool IsLoopbackAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
  }
  return false;
}

// At most kMaxCaFileSize bytes are read. If even one more byte remains, the file is refused rather
// than cut, so exactly 16 MiB passes and 16 MiB plus one byte does not.
std::optional<std::string> ReadCaFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::istreambuf_iterator<char> it(in), end;
  for (; it != end && static_cast<std::streamsize>(text.size()) < kMaxCaFileSize; ++it)
    text.push_back(*it);
  if (it != end) return std::nullopt;
  return text;
}

// The system's bundle (libcurl's built-in default) followed by the extra file, handed to
// libcurl as one in-memory bundle: the extra CAs add to the system's instead of replacing them,
// whatever TLS library libcurl was built with.
std::optional<std::string> TrustAnchors(const std::string& extraCaFile) {
  // An unreadable extra file fails the whole call, while an unreadable system bundle leaves only
  // the extra CAs in the bundle.
  auto extra = ReadCaFile(extraCaFile.c_str());
  if (!extra) return std::nullopt;
  std::string bundle;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info && info->cainfo) {
    if (auto system = ReadCaFile(info->cainfo)) bundle = std::move(*system);
  }
  // The line feed keeps the end of one file and the start of the next on separate lines.
  bundle.push_back('\n');
  bundle += *extra;
  return bundle;
}

// Shared by the three callbacks and read back by MapCurlError. Each flag records which callback
// ended the transfer, since libcurl reports such endings only as generic errors.
struct TransferContext {
  const TransferSink* sink = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  // -1 means no size limit.
  std::int64_t maxBytes = -1;
  std::int64_t received = 0;
  bool tooLong = false;
  bool stoppedBySink = false;
  bool cancelled = false;
  bool loopbackOnly = false;
  bool leftLoopback = false;
};

// The size argument is ignored because libcurl passes 1, so count is the number of bytes. The
// limit is checked before the sink sees the chunk, so the sink never gets more than maxBytes.
// Returning 0 makes libcurl abort the transfer.
std::size_t OnWrite(char* data, std::size_t, std::size_t count, void* user) {
  auto* context = static_cast<TransferContext*>(user);
  if (context->maxBytes >= 0 &&
      context->received + static_cast<std::int64_t>(count) > context->maxBytes) {
    context->tooLong = true;
    return 0;
  }
  context->received += static_cast<std::int64_t>(count);
  const std::span<const std::uint8_t> chunk(reinterpret_cast<const std::uint8_t*>(data), count);
  if (!(*context->sink)(chunk)) {
    context->stoppedBySink = true;
    return 0;
  }
  return count;
}

// Also called while no data flows, so a cancel ends even a stalled transfer at once.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* context = static_cast<TransferContext*>(user);
  if (context->cancel && context->cancel->load(std::memory_order_relaxed)) {
    context->cancelled = true;
    // A nonzero return makes libcurl abort the transfer.
    return 1;
  }
  return 0;
}

// Runs before every connection, redirects and proxies included: a transfer that started on
// loopback over plain http never opens a connection anywhere else.
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* context = static_cast<TransferContext*>(user);
  // A refused address only fails that connection attempt; leftLoopback makes the result
  // ProtocolRefused whatever code libcurl gives.
  if (context->loopbackOnly && !IsLoopbackAddress(&address->addr)) {
    context->leftLoopback = true;
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype, address->protocol);
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The callback flags are checked before the code, because libcurl reports those aborts only as
// write, callback or connect errors.
TransferError MapCurlError(CURLcode code, const TransferContext& context, CURL* handle,
                           long deadlineSeconds) {
  if (context.cancelled) return TransferError::Cancelled;
  if (context.tooLong) return TransferError::TooLong;
  if (context.stoppedBySink) return TransferError::StoppedBySink;
  if (context.leftLoopback) return TransferError::ProtocolRefused;
  switch (code) {
    case CURLE_OK: return TransferError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return TransferError::NoConnection;
    case CURLE_OPERATION_TIMEDOUT: {
      // One code for three limits: no connection yet, the deadline, or the low-speed abort.
      curl_off_t connectTime = 0;
      curl_off_t totalTime = 0;
      curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectTime);
      curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &totalTime);
      // A connect time of zero means no connection was ever made.
      if (connectTime == 0) return TransferError::NoConnection;
      // Times are in microseconds. With a 30-second deadline the bound is 30,000,000 - 50,000 =
      // 29,950,000, so a stop at 29.97 s counts as the deadline and one at 12 s as a stall.
      if (deadlineSeconds > 0 && totalTime >= deadlineSeconds * curl_off_t{1000000} - 50000)
        return TransferError::DeadlinePassed;
      return TransferError::Stalled;
    }
    case CURLE_HTTP_RETURNED_ERROR: return TransferError::HttpStatus;
    case CURLE_TOO_MANY_REDIRECTS: return TransferError::TooManyRedirects;
    case CURLE_UNSUPPORTED_PROTOCOL: return TransferError::ProtocolRefused;
    case CURLE_PEER_FAILED_VERIFICATION: return TransferError::CertificateRefused;
    case CURLE_FILESIZE_EXCEEDED: return TransferError::TooLong;
    case CURLE_PARTIAL_FILE: return TransferError::TooShort;
    default: return TransferError::Failed;
  }
}

}  // namespace

// Plain http is accepted only when IsLoopbackHost accepts the host; every other address must use
// https.
bool IsAcceptedAddress(const std::string& url) {
  UrlParts parts;
  if (!ParseUrl(url, parts)) return false;
  return parts.scheme == "https" || (parts.scheme == "http" && IsLoopbackHost(parts.host));
}

TransferResult RunTransfer(const TransferRequest& request, const TransferSink& sink) {
  EnsureCurl();
  TransferResult result;
  const ConnectionOptions& options = request.options;
  const TransferLimits& limits = options.limits;

  UrlParts parts;
  // The URL is parsed twice: once inside IsAcceptedAddress and once here to keep its parts.
  if (!IsAcceptedAddress(request.url) || !ParseUrl(request.url, parts)) {
    result.error = TransferError::BadAddress;
    return result;
  }
  const bool https = parts.scheme == "https";

  std::optional<std::string> anchors;
  // Without an extra file, libcurl keeps its built-in CA setting untouched.
  if (!options.extraCaFile.empty()) {
    anchors = TrustAnchors(options.extraCaFile);
    if (!anchors) {
      result.error = TransferError::Failed;
      result.detail = "the extra CA file " + options.extraCaFile + " cannot be read";
      return result;
    }
  }

  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
  if (!handle || !headers) {
    result.error = TransferError::Failed;
    result.detail = "out of memory";
    return result;
  }
  CURL* h = handle.get();

  TransferContext context;
  context.sink = &sink;
  context.cancel = options.cancel;
  context.maxBytes = request.maxBytes;
  // Only a plain-http request, which must be to loopback, is tied to loopback sockets. If it is
  // redirected to https, OnOpenSocket still demands a loopback address.
  context.loopbackOnly = !https;

  // An https request may not be redirected down to http; a loopback http request may move to
  // https.
  const char* protocols = https ? "https" : "http,https";
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // Stops libcurl from using signals for its timeouts, which it needs when it does not run on the
  // main thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // An HTTP status of 400 or above ends the transfer as CURLE_HTTP_RETURNED_ERROR, which becomes
  // HttpStatus.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (anchors) {
    // NOCOPY makes libcurl read anchors' own bytes, so anchors must live until curl_easy_perform
    // returns; as a local of this function it does.
    curl_blob blob{anchors->data(), anchors->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  // A transfer slower than minimumBytesPerSecond for stallSeconds in a row ends as a timeout,
  // which MapCurlError tells apart from the deadline.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.minimumBytesPerSecond);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
  if (limits.deadlineSeconds > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.deadlineSeconds);
  // libcurl refuses at once when the server announces a larger size; OnWrite's count catches
  // bodies sent without one.
  if (request.maxBytes >= 0)
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  if (request.bufferSize > 0)
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(request.bufferSize));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &context);
  // Progress reports must be switched on, or OnProgress is never called and a cancel during a
  // stall goes unseen.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &context);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &context);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

  // Blocks until the transfer ends, and every callback runs on this thread during the call, so
  // context needs no locking.
  const CURLcode code = curl_easy_perform(h);
  // Read even after a failure, so an HttpStatus error still carries the code.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  result.received = context.received;
  result.error = MapCurlError(code, context, h, limits.deadlineSeconds);
  // Only errors without a more specific kind get libcurl's text: its error buffer if filled, else
  // the generic text for the code.
  if (result.error == TransferError::Failed || result.error == TransferError::CertificateRefused)
    result.detail = errorText[0] ? errorText : curl_easy_strerror(code);
  return result;
}

}  // namespace zarnx
