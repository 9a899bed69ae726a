// The updater's window on Linux: Qt widgets placed as the window's design gives them. What the
// window does lives in core/update_controller.h; this class draws what the controller says and
// forwards clicks, a refresh timer and the closing of the window.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/update_controller.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace zarnx {

class Form1 : public QWidget, private UpdaterView {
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

  bool IsBusy() const { return controller_->IsBusy(); }
  bool Downloaded() const { return controller_->Downloaded(); }
  bool StartedSetup() const { return controller_->StartedSetup(); }
  // Presses "Check New Versions".
  void CheckNow() { controller_->CheckClicked(); }
  // The state the window shows, with the reason when there is one.
  QString StateText() const { return QString::fromStdString(controller_->StateText()); }

  static constexpr int kRefreshIntervalMs = zarnx::kRefreshIntervalMs;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  QWidget* Widget(Control control) const;

  // UpdaterView
  void SetText(Control control, const std::string& text) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetProgress(std::int64_t shown, std::int64_t total) override;
  void SetPolling(bool on) override;

  std::unique_ptr<UpdaterController> controller_;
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
