// The updater's window. It shows the installed engine version, checks the maker's version
// record, offers a newer engine, downloads its setup file with progress, size, speed and state,
// and starts that file when the window closes, but only after a completed download whose size
// and SHA-256 match the maker's signed statement, and only if the file still holds exactly
// those bytes at that moment.
//
// Network work runs on worker threads (core/version_check.h, core/setup_download.h); the window
// polls their progress at most about 30 times a second, so drawing never slows a transfer and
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

#include <filesystem>
#include <functional>
#include <memory>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/engine_component.h"
#include "core/settings_files.h"
#include "core/setup_download.h"
#include "core/version_check.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace zarnx {

inline constexpr char kWindowCaption[] = "ZarnX Updater";

class Form1 : public QWidget {
  Q_OBJECT

 public:
  // What the window asks of the desktop; tests replace these.
  struct Hooks {
    std::function<bool(const QString& title, const QString& text)> confirmUpdate;
    std::function<bool(const std::filesystem::path& file)> startSetup;
    std::function<void()> beep;
    // A refusal that happens as the window closes, when no label can show it any more.
    std::function<void(const QString& title, const QString& text)> warn;
    // Called whenever a check or a download has ended and the window waits for the user.
    std::function<void()> settled;
  };

  Form1(UpdaterSettings settings, UpdaterPlaces places, Hooks hooks = {},
        QWidget* parent = nullptr);
  ~Form1() override;

  bool IsBusy() const { return check_ || download_; }
  bool Downloaded() const { return downloaded_; }
  bool StartedSetup() const { return startedSetup_; }
  // Presses "Check New Versions".
  void CheckNow() { Command1_Click(); }
  // The state the window shows, with the reason when there is one.
  QString StateText() const;

  static constexpr int kRefreshIntervalMs = 33;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void getZarnInfo();
  void SetVis(bool state);

  void Command1_Click();  // Check New Versions
  void Command2_Click();  // Cancel Download
  void Command3_Click();  // EXIT

  void Poll();
  void OnCheckFinished(const CheckReport& report);
  void Download();
  void RefreshProgress(std::int64_t received, std::int64_t elapsedMs, bool verified = false);
  void ResetProgress();
  void OnDownloadFinished(const DownloadReport& report);

  // Text2 doubles as the place that says why nothing will run.
  void ShowReason(const QString& text);
  void ClearReason();
  void EndCheck(const QString& state, const QString& reason = {});
  std::vector<std::string> OwnFileNames() const;

  UpdaterSettings settings_;
  UpdaterPlaces places_;
  Hooks hooks_;

  EngineComponent EngineObject;
  VersionRecord record_;
  ReleaseSection release_;
  std::filesystem::path SetupPath;
  std::shared_ptr<VerifiedFile> verified_;
  bool downloaded_ = false;
  bool startedSetup_ = false;
  bool text2ShowsReason_ = false;
  QString engineNote_;  // why no installed version is shown; empty when the engine answered

  std::unique_ptr<CheckJob> check_;
  std::unique_ptr<DownloadJob> download_;
  std::int64_t shownReceived_ = -1;
  QTimer poll_;

  QLabel* Picture1 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label13 = nullptr;
  QPlainTextEdit* Text2 = nullptr;
  QGroupBox* Frame2 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label3 = nullptr;
  QGroupBox* Frame3 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label12 = nullptr;
  QLabel* Label11 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command2 = nullptr;
  QFrame* Picture2 = nullptr;
  QFrame* Text1 = nullptr;
};

// The banner and the program icon, drawn at start (the window carries no image files).
QPixmap BannerPicture(QSize size);
QIcon ProgramIcon();

}  // namespace zarnx
