// The updater's own judgement of a TLS server's certificate when the settings name a CA file
// (core/win32/server_certificate.h), case by case from a table the host made with openssl:
//   CHAIN_PEM|CA_FILE|HOST|EXPECTED
// CHAIN_PEM is what the server would send (its certificate first); EXPECTED is "trusted", or words
// the refusal must contain ("CA file: WORDS" for a CA file that is itself refused). Under Wine the
// handshake already refuses some of these; this checks the updater's second look on its own.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/win32/server_certificate.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
  return fields;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The server's certificate as a handshake hands it over: in a store with the rest of its chain.
PCCERT_CONTEXT ServerCertificate(const std::string& chainFile, HCERTSTORE& store) {
  std::string error;
  const auto certificates = zarnx::ReadCaCertificates(chainFile, error);
  if (!certificates) return nullptr;
  store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  PCCERT_CONTEXT server = nullptr;
  for (const std::string& der : *certificates) {
    PCCERT_CONTEXT added = nullptr;
    CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                     static_cast<DWORD>(der.size()), CERT_STORE_ADD_ALWAYS, &added);
    if (!server) server = added;
    else if (added) CertFreeCertificateContext(added);
  }
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: server_certificate_test TABLE\n");
    return 2;
  }
  std::ifstream table(argv[1]);
  int failures = 0, ran = 0;
  for (std::string line; std::getline(table, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto f = Split(line);
    if (f.size() != 4) continue;
    ++ran;
    std::string verdict;
    std::string error;
    const auto cas = zarnx::ReadCaCertificates(f[1], error);
    if (!cas) {
      verdict = "CA file: " + error;
    } else {
      HCERTSTORE store = nullptr;
      PCCERT_CONTEXT server = ServerCertificate(f[0], store);
      verdict = zarnx::JudgeServerCertificate(server, Wide(f[2]), *cas);
      if (verdict.empty()) verdict = "trusted";
      if (server) CertFreeCertificateContext(server);
      if (store) CertCloseStore(store, 0);
    }
    const bool good = f[3] == "trusted" ? verdict == "trusted" : verdict.find(f[3]) != std::string::npos;
    std::printf("%s certificate for %s, chain %s, CA file %s: %s (wanted %s)\n", good ? "PASS" : "FAIL",
                f[2].c_str(), f[0].c_str(), f[1].c_str(), verdict.c_str(), f[3].c_str());
    failures += good ? 0 : 1;
  }
  std::printf("%d of %d certificate cases passed\n", ran - failures, ran);
  return failures == 0 && ran > 0 ? 0 : 1;
}
