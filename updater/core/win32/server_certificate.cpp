/*
 * Turns a PEM CA file into DER blobs and judges a TLS server's certificate against them.
 * ReadCaCertificates runs first, and its output is what JudgeServerCertificate takes. The judge
 * builds one chain from a memory store holding the file's CAs and the certificates the server
 * sent. It accepts a chain the system trusts outright. Otherwise the chain must end at a
 * certificate byte-equal to one from the file, carry no fault besides the untrusted root, and pass
 * the SSL policy run again with the unknown root ignored.
 */
#include "core/win32/server_certificate.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace zarnx {
namespace {

// read() asks for one byte past this cap, so a larger file shows up as a gcount above it without
// reading the rest.
constexpr std::size_t kMaxCaFileSize = 1 << 20;
constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";

struct StoreCloser {
  void operator()(void* store) const { ::CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct ChainFreer {
  void operator()(const CERT_CHAIN_CONTEXT* chain) const { ::CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

struct CertificateFreer {
  void operator()(const CERT_CONTEXT* certificate) const { ::CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;

std::string HexCode(DWORD code) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "0x";
  // Eight hex digits, highest nibble first, zero-padded: 255 becomes 0x000000ff.
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHex[(code >> shift) & 15]);
  return text;
}

// The SSL policy for `host`; `ignoreUnknownRoot` when the caller has checked the root itself.
DWORD SslPolicyError(const CERT_CHAIN_CONTEXT* chain, const std::wstring& host, bool ignoreUnknownRoot) {
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = ignoreUnknownRoot ? 0x00000100 /* SECURITY_FLAG_IGNORE_UNKNOWN_CA */ : 0;
  // The policy struct takes a non-const pointer, so the host is copied into a local string that
  // lives until the call returns.
  std::wstring name = host;
  ssl.pwszServerName = name.data();
  CERT_CHAIN_POLICY_PARA para{};
  para.cbSize = sizeof para;
  para.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &para, &status))
    return ::GetLastError() != 0 ? ::GetLastError() : 1;
  return status.dwError;
}

std::string PolicyReason(DWORD error) {
  switch (error) {
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH): return "it does not name this server";
    case static_cast<DWORD>(CERT_E_EXPIRED): return "it has expired or is not valid yet";
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT): return "it is not issued by a trusted authority";
    case static_cast<DWORD>(CERT_E_WRONG_USAGE): return "it is not made for a web server";
    default: return "the system refuses it (" + HexCode(error) + ")";
  }
}

}  // namespace

std::optional<std::vector<std::string>> ReadCaCertificates(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "the CA file " + file + " cannot be read";
    return std::nullopt;
  }
  std::string text(kMaxCaFileSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxCaFileSize) {
    error = "the CA file " + file + " is larger than 1 MiB";
    return std::nullopt;
  }
  std::vector<std::string> certificates;
  // Each BEGIN marker is paired with the next END after it. Text between blocks is skipped, and a
  // final block without END is ignored.
  for (std::size_t at = text.find(kBegin); at != std::string::npos; at = text.find(kBegin, at)) {
    const std::size_t end = text.find(kEnd, at);
    if (end == std::string::npos) break;
    const std::size_t stop = end + sizeof kEnd - 1;
    const std::string block = text.substr(at, stop - at);
    DWORD size = 0;
    std::string der;
    // Two passes: the first only measures. The second decodes and shrinks size to the bytes
    // actually written. Any failure leaves der empty, which the parse below turns into an error.
    if (::CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                               nullptr, &size, nullptr, nullptr) &&
        size > 0) {
      der.resize(size);
      if (!::CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                  CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()), &size,
                                  nullptr, nullptr))
        der.clear();
      der.resize(size);
    }
    // Parsed only to prove the DER is a certificate. The context is freed at the end of the
    // iteration and only the bytes are kept.
    Certificate parsed(der.empty() ? nullptr
                                   : ::CertCreateCertificateContext(
                                         X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                         reinterpret_cast<const BYTE*>(der.data()),
                                         static_cast<DWORD>(der.size())));
    if (!parsed) {
      error = "the CA file " + file + " holds a certificate that cannot be read";
      return std::nullopt;
    }
    certificates.push_back(std::move(der));
    at = stop;
  }
  if (certificates.empty()) {
    error = "the CA file " + file + " holds no PEM certificate";
    return std::nullopt;
  }
  return certificates;
}

std::string JudgeServerCertificate(PCCERT_CONTEXT server, const std::wstring& host,
                                   const std::vector<std::string>& caCertificates) {
  if (!server) return "the server showed no certificate";
  // The chain may use what the server sent besides its own certificate, and the file's CAs.
  Store extra(::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!extra) return "no certificate store could be made";
  std::vector<Certificate> cas;
  for (const std::string& der : caCertificates) {
    cas.emplace_back(::CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                                    reinterpret_cast<const BYTE*>(der.data()),
                                                    static_cast<DWORD>(der.size())));
    // Every file certificate is added with ADD_ALWAYS, and its context stays in cas for the byte
    // comparison further down.
    if (!cas.back()) return "a CA certificate cannot be read";
    ::CertAddCertificateContextToStore(extra.get(), cas.back().get(), CERT_STORE_ADD_ALWAYS, nullptr);
  }
  if (server->hCertStore) {
    PCCERT_CONTEXT sent = nullptr;
    // Passing the previous context back to CertEnumCertificatesInStore frees it, so this loop
    // leaks nothing. USE_EXISTING skips certificates already present from the file.
    while ((sent = ::CertEnumCertificatesInStore(server->hCertStore, sent)) != nullptr)
      ::CertAddCertificateContextToStore(extra.get(), sent, CERT_STORE_ADD_USE_EXISTING, nullptr);
  }

  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  if (!::CertGetCertificateChain(nullptr, server, nullptr, extra.get(), &para, 0, nullptr, &built))
    return "its chain cannot be built (" + HexCode(::GetLastError()) + ")";
  Chain chain(built);
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) return "its chain is empty";

  // Rooted in the system's store: a chain without a fault, and the system's own verdict. Both,
  // because a policy check may pass a chain that stops short of any root (seen under Wine).
  const DWORD status = chain->TrustStatus.dwErrorStatus;
  const DWORD systemError = SslPolicyError(chain.get(), host, false);
  if (status == CERT_TRUST_NO_ERROR && systemError == 0) return {};

  // Otherwise the chain must end at one of the file's certificates, with no fault but that root
  // being unknown to the system; names, dates and usage are still the policy's to check.
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  // The last element of the first simple chain is the certificate the chain ends at, the one
  // compared with the file's.
  const CERT_CONTEXT* top = simple->rgpElement[simple->cElement - 1]->pCertContext;
  bool endsAtFile = false;
  for (const Certificate& ca : cas)
    endsAtFile = endsAtFile || (top->cbCertEncoded == ca->cbCertEncoded &&
                                std::equal(top->pbCertEncoded, top->pbCertEncoded + top->cbCertEncoded,
                                           ca->pbCertEncoded));
  // A chain that ends elsewhere is reported with the system's own policy error, or as untrusted
  // when the policy raised none.
  if (!endsAtFile)
    return PolicyReason(systemError != 0 ? systemError : static_cast<DWORD>(CERT_E_UNTRUSTEDROOT));
  // Only the untrusted-root bit is forgiven. Time faults get the expired wording, and every other
  // fault is reported by its bits in hex.
  const DWORD faults = status & ~DWORD{CERT_TRUST_IS_UNTRUSTED_ROOT};
  if (faults & (CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_NOT_TIME_NESTED))
    return PolicyReason(static_cast<DWORD>(CERT_E_EXPIRED));
  if (faults != 0) return "its chain to the CA file is faulty (" + HexCode(faults) + ")";
  // The policy runs again ignoring only the unknown root, so the host name, validity dates and
  // server usage are still enforced.
  const DWORD fileError = SslPolicyError(chain.get(), host, true);
  return fileError == 0 ? std::string() : PolicyReason(fileError);
}

}  // namespace zarnx
