// Transfers through WinINet, the Windows internet library. Redirects are followed here, one by
// one, so the updater's own rules hold for each hop (https only, or loopback only when the
// transfer started on plain http to this computer, and at most maxRedirects of them).
// TLS and certificate checks are the system's own.
#include "core/http_transfer.h"

#include <windows.h>
#include <wininet.h>

#include <memory>

namespace zarnx {
namespace {

constexpr char kAgent[] = "API-Guide test program";
constexpr char kNoCacheHeaders[] = "Cache-Control: no-cache\r\nPragma: no-cache\r\n";
constexpr DWORD kReadBlock = 64 * 1024;

struct UrlParts {
  std::string scheme;
  std::string host;
};

bool ParseUrl(const std::string& url, UrlParts& parts) {
  char scheme[32] = {};
  char host[256] = {};
  URL_COMPONENTSA components{};
  components.dwStructSize = sizeof components;
  components.lpszScheme = scheme;
  components.dwSchemeLength = sizeof scheme;
  components.lpszHostName = host;
  components.dwHostNameLength = sizeof host;
  if (url.size() > INTERNET_MAX_URL_LENGTH ||
      !::InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &components))
    return false;
  parts.scheme = scheme;
  for (char& c : parts.scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  parts.host = host;
  return !parts.host.empty();
}

struct InternetHandleCloser {
  void operator()(void* handle) const { ::InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

std::string SystemMessage(DWORD code) {
  char text[512] = {};
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  ::GetModuleHandleA("wininet.dll"), code, 0, text, sizeof text,
                                  nullptr);
  if (length == 0)
    length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

TransferError MapOpenError(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_TIMEOUT:
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_INVALID_CERT: return TransferError::CertificateRefused;
    case ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR:
    case ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return TransferError::ProtocolRefused;
    default: return TransferError::Failed;
  }
}

DWORD QueryNumber(HINTERNET request, DWORD what, DWORD fallback) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (!::HttpQueryInfoA(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr))
    return fallback;
  return value;
}

std::string QueryText(HINTERNET request, DWORD what) {
  char text[INTERNET_MAX_URL_LENGTH + 1] = {};
  DWORD size = sizeof text - 1;
  if (!::HttpQueryInfoA(request, what, text, &size, nullptr)) return {};
  return std::string(text, size);
}

std::string ResolveLocation(const std::string& base, const std::string& location) {
  char combined[INTERNET_MAX_URL_LENGTH + 1] = {};
  DWORD size = sizeof combined - 1;
  if (!::InternetCombineUrlA(base.c_str(), location.c_str(), combined, &size, ICU_NO_ENCODE))
    return {};
  return std::string(combined, size);
}

TransferResult Error(TransferError error, std::string detail = {}) {
  TransferResult result;
  result.error = error;
  result.detail = std::move(detail);
  return result;
}

}  // namespace

bool IsAcceptedAddress(const std::string& url) {
  UrlParts parts;
  if (!ParseUrl(url, parts)) return false;
  return parts.scheme == "https" || (parts.scheme == "http" && IsLoopbackHost(parts.host));
}

TransferResult RunTransfer(const TransferRequest& request, const TransferSink& sink) {
  const ConnectionOptions& options = request.options;
  const TransferLimits& limits = options.limits;
  UrlParts first;
  if (!IsAcceptedAddress(request.url) || !ParseUrl(request.url, first))
    return Error(TransferError::BadAddress);
  // Plain http on loopback keeps every hop on loopback; https keeps every hop on https.
  const bool loopbackOnly = first.scheme == "http";
  if (!options.extraCaFile.empty()) {
    return Error(TransferError::Failed,
                 "an extra CA file is not used by the Windows updater; Windows' certificate "
                 "store decides which servers are trusted");
  }

  InternetHandle session(::InternetOpenA(kAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return Error(TransferError::Failed, SystemMessage(::GetLastError()));
  DWORD connectMs = static_cast<DWORD>(limits.connectTimeoutSeconds * 1000);
  DWORD stallMs = static_cast<DWORD>(limits.stallSeconds * 1000);
  ::InternetSetOptionA(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
  ::InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &stallMs, sizeof stallMs);
  ::InternetSetOptionA(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &stallMs, sizeof stallMs);

  const ULONGLONG start = ::GetTickCount64();
  const auto pastDeadline = [&] {
    return limits.deadlineSeconds > 0 &&
           ::GetTickCount64() - start >= static_cast<ULONGLONG>(limits.deadlineSeconds) * 1000;
  };
  const auto cancelled = [&] {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                      INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
  std::string url = request.url;
  InternetHandle file;
  TransferResult result;
  for (long hops = 0;; ++hops) {
    if (cancelled()) return Error(TransferError::Cancelled);
    file.reset(::InternetOpenUrlA(session.get(), url.c_str(), kNoCacheHeaders,
                                  static_cast<DWORD>(sizeof kNoCacheHeaders - 1), flags, 0));
    if (!file) {
      const DWORD code = ::GetLastError();
      return Error(MapOpenError(code), SystemMessage(code));
    }
    result.httpStatus = static_cast<long>(QueryNumber(file.get(), HTTP_QUERY_STATUS_CODE, 0));
    if (result.httpStatus < 300 || result.httpStatus >= 400 || result.httpStatus == 304) break;
    if (hops >= limits.maxRedirects) return Error(TransferError::TooManyRedirects);
    const std::string next = ResolveLocation(url, QueryText(file.get(), HTTP_QUERY_LOCATION));
    UrlParts parts;
    if (next.empty() || !ParseUrl(next, parts) || !IsAcceptedAddress(next) ||
        (loopbackOnly ? !IsLoopbackHost(parts.host) : parts.scheme != "https"))
      return Error(TransferError::ProtocolRefused);
    url = next;
  }
  if (result.httpStatus >= 400) {
    result.error = TransferError::HttpStatus;
    return result;
  }

  // A length the server announces is checked before a byte is taken, as libcurl does.
  const std::string lengthText = QueryText(file.get(), HTTP_QUERY_CONTENT_LENGTH);
  std::int64_t announced = -1;
  if (!lengthText.empty()) {
    announced = 0;
    for (char c : lengthText) {
      if (c < '0' || c > '9' || announced > (INT64_MAX - 9) / 10) {
        announced = -1;
        break;
      }
      announced = announced * 10 + (c - '0');
    }
  }
  if (request.maxBytes >= 0 && announced > request.maxBytes) {
    result.error = TransferError::TooLong;
    return result;
  }

  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReadBlock]);
  for (;;) {
    if (cancelled()) {
      result.error = TransferError::Cancelled;
      return result;
    }
    if (pastDeadline()) {
      result.error = TransferError::DeadlinePassed;
      return result;
    }
    DWORD got = 0;
    if (!::InternetReadFile(file.get(), buffer.get(), kReadBlock, &got)) {
      const DWORD code = ::GetLastError();
      result.error = code == ERROR_INTERNET_TIMEOUT ? TransferError::Stalled : TransferError::Failed;
      result.detail = SystemMessage(code);
      return result;
    }
    if (got == 0) break;
    if (request.maxBytes >= 0 && result.received + got > request.maxBytes) {
      result.error = TransferError::TooLong;
      return result;
    }
    result.received += got;
    if (!sink(std::span<const std::uint8_t>(buffer.get(), got))) {
      result.error = TransferError::StoppedBySink;
      return result;
    }
  }
  if (announced >= 0 && result.received < announced) result.error = TransferError::TooShort;
  return result;
}

}  // namespace zarnx
