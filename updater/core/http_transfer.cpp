#include "core/http_transfer.h"

namespace zarnx {

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // Dotted IPv4 in 127.0.0.0/8, digits only, so "127.evil.example" is not loopback.
  if (host.substr(0, 4) != "127.") return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

std::string DescribeTransfer(const TransferResult& result) {
  switch (result.error) {
    case TransferError::None: return "The transfer completed.";
    case TransferError::BadAddress:
      return "The address is not an https address; plain http is accepted only on this computer.";
    case TransferError::NoConnection: return "The server could not be reached.";
    case TransferError::HttpStatus:
      return "The server answered HTTP " + std::to_string(result.httpStatus) + ".";
    case TransferError::Stalled: return "The server stopped sending data.";
    case TransferError::DeadlinePassed: return "The transfer took longer than it is allowed to.";
    case TransferError::TooManyRedirects: return "The server redirected too many times.";
    case TransferError::ProtocolRefused:
      return "The server redirected to an address the updater does not accept.";
    case TransferError::CertificateRefused:
      return "The server's certificate is not trusted: " + result.detail + ".";
    case TransferError::TooLong: return "The server sent more data than announced.";
    case TransferError::TooShort: return "The connection ended before all data arrived.";
    case TransferError::StoppedBySink: return "The transfer was stopped.";
    case TransferError::Cancelled: return "The transfer was cancelled.";
    case TransferError::Failed: return "The transfer failed: " + result.detail + ".";
  }
  return {};
}

FetchedBytes FetchBytes(const std::string& url, const ConnectionOptions& options, std::size_t limit) {
  FetchedBytes out;
  TransferRequest request;
  request.url = url;
  request.options = options;
  out.result = RunTransfer(request, [&](std::span<const std::uint8_t> chunk) {
    const std::size_t room = limit - out.bytes.size();
    const std::size_t take = chunk.size() < room ? chunk.size() : room;
    out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(take));
    if (take < chunk.size()) out.truncated = true;
    return out.bytes.size() < limit;
  });
  // Stopping once enough bytes arrived is the normal end of a small fetch.
  if (out.result.error == TransferError::StoppedBySink) out.result.error = TransferError::None;
  return out;
}

}  // namespace zarnx
