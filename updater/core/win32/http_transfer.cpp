// Transfers through WinHTTP, the Windows HTTP client for programs without a browser's settings.
// Redirects are followed here, one by one, so the updater's own rules hold for each hop (https
// only, or loopback only when the transfer started on plain http to this computer, and at most
// maxRedirects of them). TLS is the system's; with a CA file in the settings, the handshake lets
// only the unknown-root error through and the certificate is judged before the answer is read
// (core/win32/server_certificate.h).
#include "core/http_transfer.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <optional>

#include "core/win32/server_certificate.h"

namespace zarnx {
namespace {

// Sent as the User-Agent on every request of the session that RunTransfer opens once per transfer.
constexpr wchar_t kAgent[] = L"API-Guide test program";
// Added to every GET so caches along the way forward it to the server; SendOne pairs it with
// WINHTTP_FLAG_REFRESH.
constexpr wchar_t kNoCacheHeaders[] = L"Cache-Control: no-cache\r\nPragma: no-cache";
// Each WinHttpReadData asks for at most this many bytes, so the sink receives chunks of 64 KiB or
// less.
constexpr DWORD kReadBlock = 64 * 1024;
// Limits both the address ParseUrl accepts and the header text QueryText can return, so a longer
// Location cannot be followed.
constexpr std::size_t kMaxUrlLength = 2048;

// Two passes, first measuring and then filling. Input the conversion rejects yields an empty
// string rather than an error.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The reverse of Wide, with the same two passes and the same empty result when conversion fails.
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                          nullptr, nullptr);
  return text;
}

// Host and port feed WinHttpConnect, and pathAndQuery is the target given to WinHttpOpenRequest.
struct UrlParts {
  std::string scheme;  // lower case
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
};

std::optional<UrlParts> ParseUrl(const std::string& url) {
  if (url.empty() || url.size() > kMaxUrlLength) return std::nullopt;
  const std::wstring wide = Wide(url);
  URL_COMPONENTS components{};
  components.dwStructSize = sizeof components;
  // A length of -1 with null pointers makes WinHttpCrackUrl point into wide instead of copying.
  // The pointers are valid only while wide lives, so each part is copied out below.
  components.dwSchemeLength = static_cast<DWORD>(-1);
  components.dwHostNameLength = static_cast<DWORD>(-1);
  components.dwUrlPathLength = static_cast<DWORD>(-1);
  components.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &components))
    return std::nullopt;
  UrlParts parts;
  parts.scheme = Narrow(std::wstring(components.lpszScheme, components.dwSchemeLength));
  // ASCII-only lower-casing, so HTTPS and https compare equal against the literals used in this
  // file.
  for (char& c : parts.scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  parts.host.assign(components.lpszHostName, components.dwHostNameLength);
  parts.port = components.nPort;
  parts.pathAndQuery.assign(components.lpszUrlPath, components.dwUrlPathLength);
  if (components.lpszExtraInfo) {
    // The fragment is the client's own and never goes to the server.
    std::wstring extra(components.lpszExtraInfo, components.dwExtraInfoLength);
    // Extra info holds query and fragment together: for ?a=1#top only ?a=1 is kept.
    parts.pathAndQuery += extra.substr(0, extra.find(L'#'));
  }
  // A request target is required, so an address with no path asks for the root.
  if (parts.pathAndQuery.empty()) parts.pathAndQuery = L"/";
  // An address without a host is refused, so WinHttpConnect never receives an empty name.
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

// A Location header against the address it came from: absolute, from the host's root, or beside
// the current path.
std::string ResolveLocation(const std::string& base, const std::string& location) {
  // An absent Location gives an empty string. ParseUrl then refuses it, so the redirect ends as
  // ProtocolRefused.
  if (location.empty()) return {};
  // Any location containing :// is taken whole as absolute; RunTransfer's checks decide afterwards
  // whether it may be followed.
  if (location.find("://") != std::string::npos) return location;
  const std::size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return {};
  // Scheme-relative: the base's scheme and its colon are put in front of the location.
  if (location.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + location;
  const std::size_t hostEnd = base.find('/', schemeEnd + 3);
  const std::string origin = base.substr(0, hostEnd);
  if (location.front() == '/') return origin + location;
  const std::string path = hostEnd == std::string::npos ? "/" : base.substr(hostEnd);
  const std::string folder = path.substr(0, path.find_first_of("?#"));
  return origin + folder.substr(0, folder.rfind('/') + 1) + location;
}

// Lets Handle close WinHTTP handles at scope exit; unique_ptr never calls it for a null handle.
struct HandleCloser {
  void operator()(void* handle) const { ::WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// WinHTTP's codes are looked up in winhttp.dll's message table first, then in the system's.
std::string SystemMessage(DWORD code) {
  char text[512] = {};
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  ::GetModuleHandleA("winhttp.dll"), code, 0, text, sizeof text,
                                  nullptr);
  if (length == 0)
    length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // Trailing line breaks, dots and spaces are trimmed so the text can sit inside a longer
  // sentence.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  if (!message.empty()) return message;
  // Some systems carry no text for these.
  switch (code) {
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "the secure connection failed (the server's certificate or its TLS was refused)";
    case ERROR_WINHTTP_SECURE_FAILURE: return "the server's certificate was refused";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "the connection was refused";
    case ERROR_WINHTTP_TIMEOUT: return "the server did not answer in time";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server's name is not known";
    default: return "error " + std::to_string(code);
  }
}

// Groups WinHTTP failures into the reasons callers act on; any code not listed is plain Failed.
TransferError MapSendError(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_TIMEOUT:
    case ERROR_WINHTTP_CONNECTION_ERROR: return TransferError::NoConnection;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: return TransferError::CertificateRefused;
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return TransferError::ProtocolRefused;
    default: return TransferError::Failed;
  }
}

std::optional<DWORD> QueryNumber(HINTERNET request, DWORD what) {
  DWORD value = 0;
  DWORD size = sizeof value;
  // FLAG_NUMBER makes WinHTTP return the header as a DWORD. A missing header gives nullopt.
  if (!::WinHttpQueryHeaders(request, what | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &value, &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  return value;
}

std::string QueryText(HINTERNET request, DWORD what) {
  wchar_t text[kMaxUrlLength + 1] = {};
  // Room for kMaxUrlLength characters plus the terminator, counted in bytes. A longer header makes
  // the query fail, so the result is empty.
  DWORD size = sizeof text - sizeof text[0];
  if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
    return {};
  // WinHTTP reports the size in bytes without the terminator, so dividing gives the character
  // count.
  return Narrow(std::wstring(text, size / sizeof text[0]));
}

TransferResult Error(TransferError error, std::string detail = {}) {
  TransferResult result;
  result.error = error;
  result.detail = std::move(detail);
  return result;
}

// One request of the transfer, sent and answered: the request handle, or the reason it failed.
struct Hop {
  // Declared before request, so it is destroyed after it and the request handle always closes
  // first.
  Handle connection;
  Handle request;
  // Its error stays None when the hop succeeded.
  TransferResult failure;
};

Hop SendOne(HINTERNET session, const UrlParts& url, const std::vector<std::string>* caCertificates) {
  Hop hop;
  const bool secure = url.scheme == "https";
  // A fresh connection per hop, since a redirect may name another host or port.
  hop.connection.reset(::WinHttpConnect(session, url.host.c_str(), url.port, 0));
  if (!hop.connection) {
    hop.failure = Error(TransferError::Failed, SystemMessage(::GetLastError()));
    return hop;
  }
  hop.request.reset(::WinHttpOpenRequest(hop.connection.get(), L"GET", url.pathAndQuery.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         WINHTTP_FLAG_REFRESH | (secure ? WINHTTP_FLAG_SECURE : 0)));
  if (!hop.request) {
    hop.failure = Error(TransferError::Failed, SystemMessage(::GetLastError()));
    return hop;
  }
  HINTERNET request = hop.request.get();
  // Redirects are turned off so every 3xx comes back to RunTransfer and its own rules. Whether
  // these options were set is not checked.
  DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_REDIRECTS;
  ::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  if (secure && caCertificates) {
    // Only the unknown root passes the handshake; the root is judged below, before the answer.
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    // A failure here ends the hop before anything is sent.
    if (!::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags)) {
      hop.failure = Error(TransferError::Failed, SystemMessage(::GetLastError()));
      return hop;
    }
  }
  // -1 as the header length means the headers form a null-terminated string. The TLS handshake
  // happens inside this call.
  if (!::WinHttpSendRequest(request, kNoCacheHeaders, static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0,
                            0, 0)) {
    const DWORD code = ::GetLastError();
    hop.failure = Error(MapSendError(code), SystemMessage(code));
    return hop;
  }
  // Judged after the handshake but before WinHttpReceiveResponse, so no status, header or body of
  // an untrusted server is read.
  if (secure && caCertificates) {
    PCCERT_CONTEXT server = nullptr;
    DWORD size = sizeof server;
    // Without a context, server stays null and JudgeServerCertificate refuses it.
    if (!::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size))
      server = nullptr;
    const std::string why = JudgeServerCertificate(server, url.host, *caCertificates);
    // The context WinHttpQueryOption hands out is the caller's to free.
    if (server) ::CertFreeCertificateContext(server);
    if (!why.empty()) {
      hop.failure = Error(TransferError::CertificateRefused, why);
      return hop;
    }
  }
  // Failures map like send errors. The hop's handles still go back to the caller and close with
  // the hop.
  if (!::WinHttpReceiveResponse(request, nullptr)) {
    const DWORD code = ::GetLastError();
    hop.failure = Error(MapSendError(code), SystemMessage(code));
  }
  return hop;
}

}  // namespace

bool IsAcceptedAddress(const std::string& url) {
  const auto parts = ParseUrl(url);
  if (!parts) return false;
  // https may go to any host, plain http only to a loopback host. Anything ParseUrl refuses is
  // never accepted.
  return parts->scheme == "https" || (parts->scheme == "http" && IsLoopbackHost(Narrow(parts->host)));
}

TransferResult RunTransfer(const TransferRequest& request, const TransferSink& sink) {
  const ConnectionOptions& options = request.options;
  const TransferLimits& limits = options.limits;
  const auto first = ParseUrl(request.url);
  if (!first || !IsAcceptedAddress(request.url)) return Error(TransferError::BadAddress);
  // Plain http on loopback keeps every hop on loopback; https keeps every hop on https.
  const bool loopbackOnly = first->scheme == "http";
  // Read once per transfer and shared by every hop. A file that cannot be read stops the transfer
  // before any connection.
  std::optional<std::vector<std::string>> caCertificates;
  if (!options.extraCaFile.empty()) {
    std::string error;
    caCertificates = ReadCaCertificates(options.extraCaFile, error);
    if (!caCertificates) return Error(TransferError::CertificateRefused, error);
  }

  // No proxy is ever used; the session always connects directly.
  Handle session(::WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Error(TransferError::Failed, SystemMessage(::GetLastError()));
  // WinHttpSetTimeouts takes resolve, connect, send and receive in that order. The first two get
  // the connect limit and the last two the stall limit, so 15 seconds becomes 15000 ms.
  const int connectMs = static_cast<int>(limits.connectTimeoutSeconds * 1000);
  const int stallMs = static_cast<int>(limits.stallSeconds * 1000);
  ::WinHttpSetTimeouts(session.get(), connectMs, connectMs, stallMs, stallMs);

  const ULONGLONG start = ::GetTickCount64();
  // A deadline of zero or less means none. It is checked only before each body read, not while
  // hops are sent.
  const auto pastDeadline = [&] {
    return limits.deadlineSeconds > 0 &&
           ::GetTickCount64() - start >= static_cast<ULONGLONG>(limits.deadlineSeconds) * 1000;
  };
  const auto cancelled = [&] {
    // A relaxed load is enough: the flag is only polled and stops the transfer at the next check.
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  std::string url = request.url;
  UrlParts parts = *first;
  // Declared outside the loop so the last hop's request, whose body is read below, outlives it.
  // Each new assignment closes the previous hop's handles.
  Hop hop;
  TransferResult result;
  for (long hops = 0;; ++hops) {
    if (cancelled()) return Error(TransferError::Cancelled);
    hop = SendOne(session.get(), parts, caCertificates ? &*caCertificates : nullptr);
    if (hop.failure.error != TransferError::None) return hop.failure;
    // A missing status reads as 0, which ends the loop the way a 2xx does.
    result.httpStatus = static_cast<long>(QueryNumber(hop.request.get(), WINHTTP_QUERY_STATUS_CODE).value_or(0));
    // 304 is not a redirect; every other 3xx is followed.
    if (result.httpStatus < 300 || result.httpStatus >= 400 || result.httpStatus == 304) break;
    // hops counts the redirects already followed. With maxRedirects 2, the first two 3xx answers
    // are followed and a third fails.
    if (hops >= limits.maxRedirects) return Error(TransferError::TooManyRedirects);
    const std::string next = ResolveLocation(url, QueryText(hop.request.get(), WINHTTP_QUERY_LOCATION));
    const auto nextParts = ParseUrl(next);
    // Each new address must pass IsAcceptedAddress again and also stay on loopback or stay on
    // https, whichever the first address set.
    if (!nextParts || !IsAcceptedAddress(next) ||
        (loopbackOnly ? !IsLoopbackHost(Narrow(nextParts->host)) : nextParts->scheme != "https"))
      return Error(TransferError::ProtocolRefused);
    url = next;
    parts = *nextParts;
  }
  // An error status returns with httpStatus set and no body read.
  if (result.httpStatus >= 400) {
    result.error = TransferError::HttpStatus;
    return result;
  }
  HINTERNET answer = hop.request.get();

  // A length the server announces is checked before a byte is taken, as libcurl does.
  const std::string lengthText = QueryText(answer, WINHTTP_QUERY_CONTENT_LENGTH);
  // -1 means there is no usable length: the header is absent, holds a non-digit, or is too large.
  std::int64_t announced = -1;
  if (!lengthText.empty()) {
    announced = 0;
    for (char c : lengthText) {
      // Checked before multiplying: past (INT64_MAX - 9) / 10 another digit could overflow, so the
      // length is dropped instead. For 1500 the steps are 1, 15, 150, 1500.
      if (c < '0' || c > '9' || announced > (INT64_MAX - 9) / 10) {
        announced = -1;
        break;
      }
      announced = announced * 10 + (c - '0');
    }
  }
  // A negative maxBytes means no limit.
  if (request.maxBytes >= 0 && announced > request.maxBytes) {
    result.error = TransferError::TooLong;
    return result;
  }

  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReadBlock]);
  for (;;) {
    // Cancellation and the deadline are checked before every read, so a transfer stops within one
    // block.
    if (cancelled()) {
      result.error = TransferError::Cancelled;
      return result;
    }
    if (pastDeadline()) {
      result.error = TransferError::DeadlinePassed;
      return result;
    }
    DWORD got = 0;
    if (!::WinHttpReadData(answer, buffer.get(), kReadBlock, &got)) {
      const DWORD code = ::GetLastError();
      // A receive timeout is the stall limit set on the session, so it reports as Stalled.
      result.error = code == ERROR_WINHTTP_TIMEOUT ? TransferError::Stalled : TransferError::Failed;
      result.detail = SystemMessage(code);
      return result;
    }
    // A read of zero bytes is the end of the body.
    if (got == 0) break;
    // Checked before the sink sees the chunk, so the sink never receives bytes past maxBytes.
    if (request.maxBytes >= 0 && result.received + got > request.maxBytes) {
      result.error = TransferError::TooLong;
      return result;
    }
    result.received += got;
    // A false from the sink ends the transfer at once, with the bytes received so far counted.
    if (!sink(std::span<const std::uint8_t>(buffer.get(), got))) {
      result.error = TransferError::StoppedBySink;
      return result;
    }
  }
  // Fewer bytes than announced is TooShort. received and httpStatus stay set for the caller either
  // way.
  if (announced >= 0 && result.received < announced) result.error = TransferError::TooShort;
  return result;
}

}  // namespace zarnx
