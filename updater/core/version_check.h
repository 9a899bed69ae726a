// Fetching and authenticating the version record. The 264-byte record (ZARNX_VERSION.txt)
// counts only together with the maker's signed statement beside it
// (ZARNX_VERSION.txt.statement, core/statement.h): the statement must be believed
// (core/statement_trust.h) and must cover exactly these record bytes. Only then are the
// record's fields, and the setup file's size and SHA-256 from the statement, handed on.
// The same checks run on local files for zarnx-sign's `verify` (CheckVersionBytes), so the
// maker's tool gives exactly the updater's verdict.
#pragma once

#include <atomic>
#include <string>

#include "core/http_transfer.h"
#include "core/manifest.h"
#include "core/statement_trust.h"
#include "core/version_record.h"
#include "core/worker_thread.h"

namespace zarnx {

// The deadline of each small fetch of a check, whatever the download's deadline.
inline constexpr long kCheckDeadlineSeconds = 60;

enum class CheckOutcome {
  NoConnection,      // the version file's server could not be reached
  ServerError,       // reached, but no record came back (error status, stall, bad redirect)
  RecordUnreadable,  // the version file is shorter than a record
  NotTrusted,        // no signed statement, or one not signed by trusted keys, or not covering the record
  Outdated,          // a signed statement older than one accepted before (a replay)
  Expired,           // a signed statement past its expiry time (a freeze)
  Trusted,
};

// The window's state for each refusal, which zarnx-sign's `verify` prints too.
inline constexpr char kStateNoConnection[] = "NO INTERNET CONNECTION FOUND";
inline constexpr char kStateServerError[] = "UPDATE SERVER ERROR";
inline constexpr char kStateNotTrusted[] = "UPDATE NOT TRUSTED";
inline constexpr char kStateRecordInvalid[] = "UPDATE RECORD INVALID";
inline constexpr char kStateRecordExpired[] = "UPDATE RECORD EXPIRED";
inline constexpr char kStateRecordOutdated[] = "UPDATE RECORD OUTDATED";
const char* OutcomeState(CheckOutcome outcome);  // empty for Trusted

struct CheckReport {
  CheckOutcome outcome = CheckOutcome::NoConnection;
  VersionRecord record;    // valid for Trusted
  ReleaseSection release;  // valid for Trusted
  TrustState accepted;     // what to remember, for Trusted
  std::string reason;      // a sentence for the user when not Trusted
};

struct CheckRequest {
  std::string versionFileUrl;
  StatementPolicy trust;
  ConnectionOptions options;
};

// Whether a believed record may be offered at all: a finite version above zero, an https setup
// address (plain http only on this computer), a plain file name that is none of `ownFiles`
// (compared without case). Empty when it may; otherwise one sentence.
std::string CheckOffer(const VersionRecord& record, std::span<const std::string> ownFiles);

// The checks of CheckVersion on bytes already at hand: the record and the statement's text.
CheckReport CheckVersionBytes(std::span<const std::uint8_t> record, std::string_view statement,
                              const StatementPolicy& trust);

// The address of the version file: the folder address from the settings plus the fixed name,
// or the address itself when it already ends in that name.
std::string VersionFileAddress(const std::string& updateUrl);

CheckReport CheckVersion(const CheckRequest& request);

// The same check on a worker thread.
class CheckJob {
 public:
  explicit CheckJob(CheckRequest request);
  ~CheckJob();  // cancels and waits
  CheckJob(const CheckJob&) = delete;
  CheckJob& operator=(const CheckJob&) = delete;

  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  const CheckReport& Report() const { return report_; }

 private:
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  CheckReport report_;
  WorkerThread thread_;
};

}  // namespace zarnx
