// Whether a TLS server is trusted when the settings name a CA file (CAFile=): the handshake is let
// through with only the unknown-root error ignored, and before a byte of the answer is used the
// server's certificate is judged here. It is trusted when its chain reaches a root the system
// trusts, or ends at exactly one of the file's certificates, and either way names the host and
// is valid now for server authentication.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <string>
#include <vector>

namespace zarnx {

// The certificates of a PEM file, each as its DER bytes. nullopt, with `error` set, when the file
// cannot be read or holds no certificate or a broken one.
std::optional<std::vector<std::string>> ReadCaCertificates(const std::string& file, std::string& error);

// Empty when the server is trusted for `host`; otherwise why not, in a few words.
std::string JudgeServerCertificate(PCCERT_CONTEXT server, const std::wstring& host,
                                   const std::vector<std::string>& caCertificates);

}  // namespace zarnx
