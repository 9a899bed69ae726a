#include "core/update_controller.h"

#include <algorithm>
#include <chrono>

#include "core/display_text.h"
#include "core/download_folder.h"
#include "core/system_shell.h"

namespace zarnx {
namespace {

// Window states, as the user reads them.
constexpr char kNoUpdate[] = "NO UPDATE AVAILABLE";
constexpr char kChecking[] = "CHECKING...";
constexpr char kNotConfigured[] = "UPDATER NOT CONFIGURED";
constexpr char kDownloading[] = "DOWNLOADING...";
constexpr char kCancelled[] = "DOWNLOADING CANCEL..";
constexpr char kCompleted[] = "DOWNLOAD COMPLETED..";
constexpr char kFailed[] = "DOWNLOAD FAILED..";
constexpr char kNothingRuns[] = " Nothing will be started.";
constexpr char kNoOffer[] = " No update is offered.";

std::int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

UpdaterController::UpdaterController(UpdaterSettings settings, UpdaterPlaces places,
                                     std::string programFile, UpdaterView& view,
                                     UpdaterHooks hooks)
    : settings_(std::move(settings)),
      places_(std::move(places)),
      programFile_(std::move(programFile)),
      view_(view),
      hooks_(std::move(hooks)) {
  if (!hooks_.confirmUpdate) hooks_.confirmUpdate = [](const std::string&, const std::string&) { return false; };
  if (!hooks_.startSetup) hooks_.startSetup = StartSetupProgram;
  if (!hooks_.beep) hooks_.beep = [] { SystemBeep(45000, 100); };
  if (!hooks_.warn) hooks_.warn = [](const std::string&, const std::string&) {};
  if (!hooks_.settled) hooks_.settled = [] {};
}

UpdaterController::~UpdaterController() {
  check_.reset();
  download_.reset();
}

void UpdaterController::Set(Control control, const std::string& text) {
  if (control == Control::Label11) label11_ = text;
  if (control == Control::Label13) label13_ = text;
  if (control == Control::Text2) text2_ = text;
  view_.SetText(control, text);
}

void UpdaterController::Show(Control control, bool visible) {
  if (control == Control::Text2) text2Visible_ = visible;
  view_.SetVisible(control, visible);
}

void UpdaterController::Start() {
  // A failure in any step leaves its part empty and the next step runs.
  EngineObject.Create(settings_.engineComponent);
  getZarnInfo();
  SetVis(false);
  Show(Control::Text2, false);
  if (!EngineObject.Version()) {
    engineNote_ = "No installed ZarnX engine was found" +
                  (settings_.engineComponent.empty()
                       ? std::string(" (the settings name no EngineComponent).")
                       : " (" + settings_.engineComponent.string() + " cannot be loaded or read).");
    ShowReason(engineNote_ + " A check offers the current release as a new install.");
  }
  view_.SetEnabled(Control::Command2, false);
  Show(Control::Command3, false);
}

void UpdaterController::getZarnInfo() {
  const auto version = EngineObject.Version();
  Set(Control::Label2, version ? VersionText(*version) : std::string());
}

void UpdaterController::SetVis(bool state) {
  for (Control control : {Control::Frame2, Control::Frame3, Control::Label4, Control::Label6,
                          Control::Label8, Control::Label10, Control::Label12}) {
    view_.SetEnabled(control, state);
  }
}

void UpdaterController::ShowReason(const std::string& text) {
  Set(Control::Text2, text);
  Show(Control::Text2, true);
  text2ShowsReason_ = true;
}

void UpdaterController::ClearReason() {
  if (!text2ShowsReason_) return;
  Show(Control::Text2, false);
  Set(Control::Text2, {});
  text2ShowsReason_ = false;
}

void UpdaterController::EndCheck(const std::string& state, const std::string& reason) {
  Set(Control::Label13, state);
  if (!reason.empty()) ShowReason(reason);
  Show(Control::Command3, true);
  hooks_.settled();
}

std::string UpdaterController::StateText() const {
  std::string state = label13_.empty() ? label11_ : label13_;
  if (text2Visible_ && !text2_.empty()) state += ": " + text2_;
  return state;
}

std::vector<std::string> UpdaterController::OwnFileNames() const {
  std::vector<std::string> names = {programFile_, places_.settingsFile.filename().string(),
                                    places_.systemSettingsFile.filename().string(),
                                    settings_.engineComponent.filename().string()};
  names.insert(names.end(), std::begin(kUpdaterFileNames), std::end(kUpdaterFileNames));
  return names;
}

void UpdaterController::CheckClicked() {
  if (IsBusy()) return;
  ClearReason();
  if (!settings_.problems.empty()) {
    EndCheck(kNotConfigured, DescribeSettingsProblems(places_, settings_) +
                                 " No update can be checked." + kNothingRuns);
    return;
  }
  Set(Control::Label13, kChecking);
  view_.SetEnabled(Control::Command1, false);
  CheckRequest request;
  request.versionFileUrl = VersionFileAddress(settings_.updateUrl);
  request.trust.roots = settings_.publicKeys;
  request.trust.rootThreshold = settings_.rootThreshold;
  request.trust.state = settings_.state;
  request.trust.now = SecondsNow();
  request.options.limits = settings_.limits;
  request.options.extraCaFile = settings_.extraCaFile;
  check_ = std::make_unique<CheckJob>(std::move(request));
  view_.SetPolling(true);
}

void UpdaterController::CancelClicked() {
  if (download_) download_->RequestCancel();
}

void UpdaterController::Poll() {
  if (check_ && check_->Finished()) {
    const std::unique_ptr<CheckJob> done = std::move(check_);
    OnCheckFinished(done->Report());
  }
  if (download_) {
    const auto& progress = download_->Progress();
    const std::int64_t received = progress.received.load();
    if (received != shownReceived_) RefreshProgress(received, progress.elapsedMs.load());
    if (download_->Finished()) {
      const std::unique_ptr<DownloadJob> done = std::move(download_);
      OnDownloadFinished(done->Report());
    }
  }
  if (!IsBusy()) view_.SetPolling(false);
}

void UpdaterController::OnCheckFinished(const CheckReport& report) {
  view_.SetEnabled(Control::Command1, true);
  const std::string& reason = report.reason;
  switch (report.outcome) {
    case CheckOutcome::NoConnection:
      EndCheck(kStateNoConnection);
      return;
    case CheckOutcome::ServerError:
      EndCheck(kStateServerError, reason + kNothingRuns);
      return;
    case CheckOutcome::RecordUnreadable:
      EndCheck(kStateRecordInvalid, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::NotTrusted:
      EndCheck(kStateNotTrusted, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::Outdated:
      EndCheck(kStateRecordOutdated, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::Expired:
      EndCheck(kStateRecordExpired, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::Trusted:
      break;
  }

  // Remember the newest statement believed, so that older ones are refused from now on. An
  // unwritable settings file only weakens that protection; the check itself stands.
  settings_.state = report.accepted;
  SaveTrustState(places_.settingsFile, report.accepted);

  record_ = report.record;
  release_ = report.release;
  Set(Control::Label3, VersionText(record_.version));
  const float installed = EngineObject.Version().value_or(0.0f);
  std::string why = CheckVersionNumber(record_.version);
  if (why.empty() && !(record_.version > installed)) {
    EndCheck(kNoUpdate);
    return;
  }
  if (why.empty()) why = CheckOffer(record_, OwnFileNames());
  if (!why.empty()) {
    EndCheck(kStateRecordInvalid, why + kNoOffer + kNothingRuns);
    return;
  }
  SetupPath = places_.downloadFolder / SetupFileName(record_);
  Set(Control::Label13, {});
  if (!engineNote_.empty())
    ShowReason(engineNote_ + " Version " + VersionText(record_.version) +
               " is offered as a new install.");
  Set(Control::Label5, SizeText(record_.setupSize));
  SetVis(true);
  if (hooks_.confirmUpdate(kWindowCaption, UpdatePrompt(record_.version)))
    Download();
  else
    hooks_.settled();
}

void UpdaterController::Download() {
  Set(Control::Label13, {});
  ClearReason();
  downloaded_ = false;
  verified_.reset();
  ResetProgress();
  if (auto why = PreparePrivateFolder(places_.downloadFolder); !why.empty()) {
    Set(Control::Label11, kFailed);
    ShowReason(why + kNothingRuns);
    Show(Control::Command3, true);
    hooks_.settled();
    return;
  }

  DownloadRequest request;
  request.url = SetupAddress(record_);
  request.size = record_.setupSize;
  request.folder = places_.downloadFolder;
  request.fileName = SetupFileName(record_);
  request.digest = release_.setupDigest;
  request.options.limits = settings_.limits;
  request.options.extraCaFile = settings_.extraCaFile;

  Set(Control::Label11, kDownloading);
  view_.SetEnabled(Control::Command2, true);
  view_.SetEnabled(Control::Command1, false);
  shownReceived_ = -1;
  download_ = std::make_unique<DownloadJob>(std::move(request));
  view_.SetPolling(true);
}

void UpdaterController::RefreshProgress(std::int64_t received, std::int64_t elapsedMs,
                                        bool verified) {
  shownReceived_ = received;
  const std::int64_t size = record_.setupSize;
  // All bytes in is not yet a good file: the end of the bar belongs to a verified download.
  const std::int64_t shown = std::max<std::int64_t>(verified ? size : std::min(received, size - 1), 0);
  view_.SetProgress(shown, size);
  Set(Control::Label9, SpeedText(received, elapsedMs));
  Set(Control::Label7, PercentText(shown, size));
}

void UpdaterController::ResetProgress() {
  view_.SetProgress(0, record_.setupSize);
  Set(Control::Label7, {});
}

void UpdaterController::OnDownloadFinished(const DownloadReport& report) {
  view_.SetEnabled(Control::Command1, true);
  view_.SetEnabled(Control::Command2, false);
  switch (report.outcome) {
    case DownloadOutcome::Completed:
      RefreshProgress(report.received, report.elapsedMs, true);
      Set(Control::Text2, CompletionText(std::filesystem::path(SetupPath).make_preferred().string()));
      Show(Control::Text2, true);
      text2ShowsReason_ = false;
      Set(Control::Label11, kCompleted);
      Show(Control::Command3, true);
      downloaded_ = true;
      verified_ = report.file;
      hooks_.beep();
      break;
    case DownloadOutcome::Cancelled:
      Set(Control::Label11, kCancelled);
      ShowReason(std::string("The download was cancelled and its partial file removed.") +
                 kNothingRuns);
      break;
    case DownloadOutcome::Failed:
      ResetProgress();
      Set(Control::Label11, kFailed);
      ShowReason(report.reason + kNothingRuns);
      Show(Control::Command3, true);
      break;
  }
  hooks_.settled();
}

void UpdaterController::Closing() {
  // Work still running is cancelled and waited for; its partial file goes with it.
  check_.reset();
  download_.reset();
  view_.SetPolling(false);
  if (!downloaded_) return;
  // Exactly the bytes that were verified, or nothing.
  const std::string why =
      verified_ ? verified_->ConfirmUnchanged() : std::string("The download was not verified.");
  if (why.empty()) {
    startedSetup_ = hooks_.startSetup(SetupPath);
  } else {
    hooks_.warn(kWindowCaption, why + kNothingRuns);
  }
}

}  // namespace zarnx
