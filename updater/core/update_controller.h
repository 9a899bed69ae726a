// What the updater's window does, apart from drawing it: the start, the check, the download,
// cancel and close, and every text and state the window shows. Each front end (the Qt window on
// Linux, the Win32 window on Windows) draws the controls and forwards clicks, a timer and the
// closing of the window; the controller tells it what to show through UpdaterView.
//
// Network work runs on worker threads (core/version_check.h, core/setup_download.h); the front
// end calls Poll about 30 times a second while IsBusy(), so drawing never slows a transfer and
// the window answers clicks throughout.
//
// Behaviour chosen where more than one answer would be reasonable:
// - Engine absent (not creatable at start, or its version read fails): the installed version
//   counts as 0, so the current release is offered; someone without a working engine is exactly
//   who needs the setup. The version label stays empty, and Text2 says from the start "No
//   installed ZarnX engine was found (...)", and with the offer that it is a new install.
// - A second check while a check or a download runs: "Check New Versions" is disabled until the
//   running work ends, so a second record can never replace the file being written.
// - Closing while a check or download runs: the work is cancelled at once, its partial file is
//   removed, and nothing is started.
// - The title of the update question box: the window's caption, "ZarnX Updater".
// - A new download clears `Downloaded` until it completes, so a cancelled or failed second
//   download never starts the earlier file on close.
// - "Cancel Download" is enabled only while a download runs.
// - The progress bar and percentage reach their end only for a download that passed its
//   checks; a refused download leaves the bar empty.
// - A record that could not be read, an expired or a replayed signed statement each get a
//   state of their own; none of them reads as "NO UPDATE AVAILABLE".
// - The setup file's name must not be one of the updater's own files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_component.h"
#include "core/settings_files.h"
#include "core/setup_download.h"
#include "core/version_check.h"

namespace zarnx {

inline constexpr char kWindowCaption[] = "ZarnX Updater";
inline constexpr int kRefreshIntervalMs = 33;

// The controls whose state the controller decides, by their names in the window's design.
enum class Control {
  Frame2, Frame3, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
  Label11, Label12, Label13, Text2, Command1, Command2, Command3,
};

class UpdaterView {
 public:
  virtual ~UpdaterView() = default;
  virtual void SetText(Control control, const std::string& text) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  // The progress bar's fill (Text1): `shown` of `total` bytes; 0 of anything is the empty bar.
  virtual void SetProgress(std::int64_t shown, std::int64_t total) = 0;
  // Poll is wanted from now on (true) or no longer (false).
  virtual void SetPolling(bool on) = 0;
};

// What the window asks of the desktop; tests and the unattended mode replace these.
struct UpdaterHooks {
  std::function<bool(const std::string& title, const std::string& text)> confirmUpdate;
  std::function<bool(const std::filesystem::path& file)> startSetup;
  std::function<void()> beep;
  // A refusal that happens as the window closes, when no label can show it any more.
  std::function<void(const std::string& title, const std::string& text)> warn;
  // Called whenever a check or a download has ended and the window waits for the user.
  std::function<void()> settled;
};

class UpdaterController {
 public:
  // `programFile` is the updater's own file name, which no setup file may take.
  UpdaterController(UpdaterSettings settings, UpdaterPlaces places, std::string programFile,
                    UpdaterView& view, UpdaterHooks hooks);
  ~UpdaterController();  // cancels and waits for running work
  UpdaterController(const UpdaterController&) = delete;
  UpdaterController& operator=(const UpdaterController&) = delete;

  // The window's load: engine, installed version, the start state.
  void Start();
  void CheckClicked();   // Check New Versions
  void CancelClicked();  // Cancel Download
  void Poll();
  // The window closes: running work ends, a verified download is handed to the desktop.
  void Closing();

  bool IsBusy() const { return check_ || download_; }
  bool Downloaded() const { return downloaded_; }
  bool StartedSetup() const { return startedSetup_; }
  // The state the window shows, with the reason when there is one.
  std::string StateText() const;

 private:
  void Set(Control control, const std::string& text);
  void Show(Control control, bool visible);
  void SetVis(bool state);
  void getZarnInfo();
  void ShowReason(const std::string& text);
  void ClearReason();
  void EndCheck(const std::string& state, const std::string& reason = {});
  std::vector<std::string> OwnFileNames() const;
  void OnCheckFinished(const CheckReport& report);
  void Download();
  void RefreshProgress(std::int64_t received, std::int64_t elapsedMs, bool verified = false);
  void ResetProgress();
  void OnDownloadFinished(const DownloadReport& report);

  UpdaterSettings settings_;
  UpdaterPlaces places_;
  std::string programFile_;
  UpdaterView& view_;
  UpdaterHooks hooks_;

  EngineComponent EngineObject;
  VersionRecord record_;
  ReleaseSection release_;
  std::filesystem::path SetupPath;
  std::shared_ptr<VerifiedFile> verified_;
  bool downloaded_ = false;
  bool startedSetup_ = false;
  bool text2ShowsReason_ = false;
  std::string engineNote_;  // why no installed version is shown; empty when the engine answered

  // What the state labels and the message box show, for StateText.
  std::string label11_, label13_, text2_;
  bool text2Visible_ = false;

  std::unique_ptr<CheckJob> check_;
  std::unique_ptr<DownloadJob> download_;
  std::int64_t shownReceived_ = -1;
};

}  // namespace zarnx
