#include "core/version_check.h"

namespace zarnx {
namespace {

// The signature file of the earlier format: 64 raw bytes beside the record.
constexpr char kOldSignatureSuffix[] = ".sig";
constexpr std::size_t kOldSignatureSize = 64;

CheckReport Report(CheckOutcome outcome, std::string reason) {
  CheckReport report;
  report.outcome = outcome;
  report.reason = std::move(reason);
  return report;
}

CheckReport FromTransfer(const TransferResult& result, const char* what) {
  return Report(result.error == TransferError::NoConnection ? CheckOutcome::NoConnection
                                                             : CheckOutcome::ServerError,
                std::string(what) + " could not be fetched. " + DescribeTransfer(result));
}

bool IsMissing(const TransferResult& result) {
  return result.error == TransferError::HttpStatus &&
         (result.httpStatus == 404 || result.httpStatus == 410);
}

// Why there is no statement: a site still in the earlier single-signature format deserves to
// be named as such, so its maker knows what to publish.
CheckReport NoManifest(const std::string& versionFileUrl, const ConnectionOptions& options) {
  const FetchedBytes old =
      FetchBytes(versionFileUrl + kOldSignatureSuffix, options, kOldSignatureSize + 1);
  if (old.result.error == TransferError::None && old.bytes.size() == kOldSignatureSize) {
    return Report(CheckOutcome::NotTrusted,
                  "The update site publishes only a signature in the old format (" +
                      std::string(kVersionFileName) + kOldSignatureSuffix +
                      "), which this updater no longer accepts; its maker has to publish a "
                      "signed statement (" + kVersionFileName + kManifestSuffix + ").");
  }
  return Report(CheckOutcome::NotTrusted,
                "The update site publishes no signed statement (" + std::string(kVersionFileName) +
                    kManifestSuffix + ").");
}

}  // namespace

std::string VersionFileAddress(const std::string& updateUrl) {
  const std::string name = kVersionFileName;
  if (updateUrl.size() >= name.size() &&
      updateUrl.compare(updateUrl.size() - name.size(), name.size(), name) == 0) {
    return updateUrl;
  }
  if (!updateUrl.empty() && updateUrl.back() == '/') return updateUrl + name;
  return updateUrl + "/" + name;
}

CheckReport CheckVersion(const CheckRequest& request) {
  ConnectionOptions options = request.options;
  if (options.limits.deadlineSeconds <= 0 || options.limits.deadlineSeconds > kCheckDeadlineSeconds)
    options.limits.deadlineSeconds = kCheckDeadlineSeconds;

  const FetchedBytes record = FetchBytes(request.versionFileUrl, options, kVersionRecordSize);
  if (record.result.error != TransferError::None)
    return FromTransfer(record.result, "The version file");
  const auto decoded = DecodeVersionRecord(record.bytes);
  if (!decoded) {
    return Report(CheckOutcome::RecordUnreadable,
                  "The version file holds " + std::to_string(record.bytes.size()) + " bytes, "
                  "fewer than the " + std::to_string(kVersionRecordSize) + " of a version record.");
  }

  // One byte more than allowed, to tell a statement at the limit from a longer one.
  const std::string manifestUrl = request.versionFileUrl + kManifestSuffix;
  const FetchedBytes fetched = FetchBytes(manifestUrl, options, kMaxManifestSize + 1);
  if (IsMissing(fetched.result)) return NoManifest(request.versionFileUrl, options);
  if (fetched.result.error != TransferError::None)
    return FromTransfer(fetched.result, "The update's signed statement");
  const std::string_view text(reinterpret_cast<const char*>(fetched.bytes.data()),
                              fetched.bytes.size());
  const ManifestParse parse = ParseManifest(text);
  if (!parse.manifest) return Report(CheckOutcome::NotTrusted, parse.error);

  CheckReport report;
  report.manifest = parse.manifest->body;
  const TrustResult trust = CheckManifestTrust(*parse.manifest, request.trust);
  switch (trust.verdict) {
    case TrustVerdict::NotSigned: report.outcome = CheckOutcome::NotTrusted; break;
    case TrustVerdict::Outdated: report.outcome = CheckOutcome::Outdated; break;
    case TrustVerdict::Expired: report.outcome = CheckOutcome::Expired; break;
    case TrustVerdict::Trusted: report.outcome = CheckOutcome::Trusted; break;
  }
  report.reason = trust.reason;
  if (report.outcome != CheckOutcome::Trusted) return report;

  // Signed and fresh; now it must speak about exactly this record.
  if (auto why = CheckManifestCoversRecord(parse.manifest->body, record.bytes, decoded->setupSize);
      !why.empty()) {
    report.outcome = CheckOutcome::NotTrusted;
    report.reason = std::move(why);
    return report;
  }
  report.record = *decoded;
  return report;
}

CheckJob::CheckJob(CheckRequest request) {
  request.options.cancel = &cancel_;
  thread_ = std::thread([this, request = std::move(request)] {
    report_ = CheckVersion(request);
    finished_.store(true, std::memory_order_release);
  });
}

CheckJob::~CheckJob() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace zarnx
