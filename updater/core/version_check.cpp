/*
 * Turns the two published files, the version record and its signed statement, into a CheckReport.
 * CheckVersion fetches the record first and stops at a transport error or a short record. Only
 * then does it fetch the statement; when that is absent, NoStatement probes the site for earlier
 * formats to name in the reason. CheckVersionBytes decodes, parses, weighs trust and checks
 * coverage in that order, returning at the first refusal, and CheckJob runs CheckVersion on a
 * worker thread whose owner polls Finished.
 */
#include "core/version_check.h"

namespace zarnx {
namespace {

// The signature file of the earlier format: 64 raw bytes beside the record.
constexpr char kOldSignatureSuffix[] = ".sig";
// NoStatement asks for one byte more than this, so only a file of exactly 64 bytes is taken for an
// old signature.
constexpr std::size_t kOldSignatureSize = 64;

CheckReport Report(CheckOutcome outcome, std::string reason) {
  CheckReport report;
  report.outcome = outcome;
  report.reason = std::move(reason);
  return report;
}

// Only reached for a failed transfer: NoConnection keeps its own outcome and every other error
// becomes ServerError, with `what` opening the reason.
CheckReport FromTransfer(const TransferResult& result, const char* what) {
  return Report(result.error == TransferError::NoConnection ? CheckOutcome::NoConnection
                                                             : CheckOutcome::ServerError,
                std::string(what) + " could not be fetched. " + DescribeTransfer(result));
}

// Only 404 and 410 mean the statement is absent; any other status, such as 403, stays a server
// error.
bool IsMissing(const TransferResult& result) {
  return result.error == TransferError::HttpStatus &&
         (result.httpStatus == 404 || result.httpStatus == 410);
}

// Why there is no statement: a site still in an earlier format deserves to be named as such, so
// its maker knows what to publish.
CheckReport NoStatement(const std::string& versionFileUrl, const ConnectionOptions& options) {
  // Built by appending: GCC 12 misreads the short-string copy of `a + b` here (-Warray-bounds).
  std::string wanted(kVersionFileName);
  wanted.append(kStatementSuffix);
  std::string earlier(kVersionFileName);
  earlier.append(kManifestSuffix);
  std::string oldSignature(kVersionFileName);
  oldSignature.append(kOldSignatureSuffix);
  // A failed probe is never reported and only falls through to the next, so an unreachable site
  // ends with the plain "no signed statement" reason. Any non-empty manifest counts, whatever it
  // holds.
  const FetchedBytes manifest = FetchBytes(versionFileUrl + kManifestSuffix, options, 64);
  if (manifest.result.error == TransferError::None && !manifest.bytes.empty()) {
    return Report(CheckOutcome::NotTrusted,
                  "The update site publishes only a signed statement of the earlier kind (" +
                      earlier +
                      "), which this updater no longer accepts; its maker has to publish " +
                      wanted + " with keys for each role.");
  }
  const FetchedBytes old =
      FetchBytes(versionFileUrl + kOldSignatureSuffix, options, kOldSignatureSize + 1);
  if (old.result.error == TransferError::None && old.bytes.size() == kOldSignatureSize) {
    return Report(CheckOutcome::NotTrusted,
                  "The update site publishes only a signature in the old format (" +
                      oldSignature +
                      "), which this updater no longer accepts; its maker has to publish a "
                      "signed statement (" + wanted + ").");
  }
  return Report(CheckOutcome::NotTrusted,
                "The update site publishes no signed statement (" + wanted + ").");
}

}  // namespace

// The name is compared with case. A folder address ending in "/" gets only the name, one without
// gets "/" and the name, and an empty setting yields "/ZARNX_VERSION.txt".
std::string VersionFileAddress(const std::string& updateUrl) {
  const std::string name = kVersionFileName;
  if (updateUrl.size() >= name.size() &&
      updateUrl.compare(updateUrl.size() - name.size(), name.size(), name) == 0) {
    return updateUrl;
  }
  if (!updateUrl.empty() && updateUrl.back() == '/') return updateUrl + name;
  return updateUrl + "/" + name;
}

const char* OutcomeState(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::NoConnection: return kStateNoConnection;
    case CheckOutcome::ServerError: return kStateServerError;
    case CheckOutcome::RecordUnreadable: return kStateRecordInvalid;
    case CheckOutcome::NotTrusted: return kStateNotTrusted;
    case CheckOutcome::Outdated: return kStateRecordOutdated;
    case CheckOutcome::Expired: return kStateRecordExpired;
    case CheckOutcome::Trusted: break;
  }
  return "";
}

// The first non-empty sentence wins: the number, the whole record, then IsAcceptedAddress's
// stricter rule on top of the record's own http(s) check, then the reserved names.
std::string CheckOffer(const VersionRecord& record, std::span<const std::string> ownFiles) {
  std::string why = CheckVersionNumber(record.version);
  if (why.empty()) why = CheckVersionRecord(record);
  if (why.empty() && !IsAcceptedAddress(SetupAddress(record)))
    why = "The setup address in the version file is not an https address.";
  if (why.empty()) why = CheckSetupFileNameFree(SetupFileName(record), ownFiles);
  return why;
}

CheckReport CheckVersionBytes(std::span<const std::uint8_t> record, std::string_view text,
                              const StatementPolicy& trust) {
  // A short record is refused before the statement is parsed, so the reason counts only the
  // record's bytes.
  const auto decoded = DecodeVersionRecord(record);
  if (!decoded) {
    return Report(CheckOutcome::RecordUnreadable,
                  "The version file holds " + std::to_string(record.size()) + " bytes, "
                  "fewer than the " + std::to_string(kVersionRecordSize) + " of a version record.");
  }
  const StatementParse parse = ParseStatement(text);
  if (!parse.statement) return Report(CheckOutcome::NotTrusted, parse.error);

  CheckReport report;
  const StatementVerdict verdict = CheckStatementTrust(*parse.statement, trust);
  // NotSigned and Conflicting share NotTrusted; a replay and a freeze keep outcomes of their own.
  switch (verdict.verdict) {
    case TrustVerdict::NotSigned:
    case TrustVerdict::Conflicting: report.outcome = CheckOutcome::NotTrusted; break;
    case TrustVerdict::Outdated: report.outcome = CheckOutcome::Outdated; break;
    case TrustVerdict::Expired: report.outcome = CheckOutcome::Expired; break;
    case TrustVerdict::Trusted: report.outcome = CheckOutcome::Trusted; break;
  }
  report.reason = verdict.reason;
  if (report.outcome != CheckOutcome::Trusted) return report;

  // Believed; now it must speak about exactly this record.
  if (auto why = CheckStatementCoversRecord(parse.statement->release, record, decoded->setupSize);
      !why.empty()) {
    report.outcome = CheckOutcome::NotTrusted;
    report.reason = std::move(why);
    return report;
  }
  // Record, release and trust state are filled only here; any refusal leaves them at their
  // defaults.
  report.record = *decoded;
  report.release = parse.statement->release;
  report.accepted = verdict.accepted;
  return report;
}

CheckReport CheckVersion(const CheckRequest& request) {
  // Zero, a negative value or anything above 60 seconds becomes 60, so 300 becomes 60 while 30
  // stays 30.
  ConnectionOptions options = request.options;
  if (options.limits.deadlineSeconds <= 0 || options.limits.deadlineSeconds > kCheckDeadlineSeconds)
    options.limits.deadlineSeconds = kCheckDeadlineSeconds;

  const FetchedBytes record = FetchBytes(request.versionFileUrl, options, kVersionRecordSize);
  if (record.result.error != TransferError::None)
    return FromTransfer(record.result, "The version file");
  // A short record is refused without fetching the statement; the empty text is never read because
  // CheckVersionBytes returns at its decode step.
  if (!DecodeVersionRecord(record.bytes)) return CheckVersionBytes(record.bytes, {}, request.trust);

  // One byte more than allowed, to tell a statement at the limit from a longer one.
  const std::string statementUrl = request.versionFileUrl + kStatementSuffix;
  const FetchedBytes fetched = FetchBytes(statementUrl, options, kMaxStatementSize + 1);
  if (IsMissing(fetched.result)) return NoStatement(request.versionFileUrl, options);
  if (fetched.result.error != TransferError::None)
    return FromTransfer(fetched.result, "The update's signed statement");
  const std::string_view text(reinterpret_cast<const char*>(fetched.bytes.data()),
                              fetched.bytes.size());
  return CheckVersionBytes(record.bytes, text, request.trust);
}

CheckJob::CheckJob(CheckRequest request) {
  // The cancel flag is wired in before the thread starts, and report_ is written before the
  // release store of finished_, so Report() may be read once Finished() is true.
  request.options.cancel = &cancel_;
  thread_ = WorkerThread([this, request = std::move(request)] {
    report_ = CheckVersion(request);
    finished_.store(true, std::memory_order_release);
  });
}

// The lambda holds `this`, so the thread is joined before any member goes; cancel_ is set first to
// ask a running fetch to stop.
CheckJob::~CheckJob() {
  cancel_ = true;
  thread_.Join();
}

}  // namespace zarnx
