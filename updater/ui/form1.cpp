#include "ui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>

#include "core/display_text.h"
#include "core/download_folder.h"
#include "core/http_transfer.h"
#include "core/system_shell.h"

namespace zarnx {
namespace {

// Window states, as the user reads them.
const QString kNoConnection = QString::fromLatin1(kStateNoConnection);
const QString kNoUpdate = QStringLiteral("NO UPDATE AVAILABLE");
const QString kChecking = QStringLiteral("CHECKING...");
const QString kServerError = QString::fromLatin1(kStateServerError);
const QString kNotTrusted = QString::fromLatin1(kStateNotTrusted);
const QString kRecordInvalid = QString::fromLatin1(kStateRecordInvalid);
const QString kRecordExpired = QString::fromLatin1(kStateRecordExpired);
const QString kRecordOutdated = QString::fromLatin1(kStateRecordOutdated);
const QString kNotConfigured = QStringLiteral("UPDATER NOT CONFIGURED");
const QString kDownloading = QStringLiteral("DOWNLOADING...");
const QString kCancelled = QStringLiteral("DOWNLOADING CANCEL..");
const QString kCompleted = QStringLiteral("DOWNLOAD COMPLETED..");
const QString kFailed = QStringLiteral("DOWNLOAD FAILED..");
const QString kNothingRuns = QStringLiteral(" Nothing will be started.");
const QString kNoOffer = QStringLiteral(" No update is offered.");

// Twips to pixels at 96 dots per inch.
constexpr int Px(int twips) { return (twips + 7) / 15; }
QRect Tw(int x, int y, int w, int h) { return QRect(Px(x), Px(y), Px(w), Px(h)); }

// MS Sans Serif where it exists, otherwise a face of the same width (Arial's metrics), so the
// captions still fit the places the window gives them.
QFont SansSerif(bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSizeF(8.25);
  font.setBold(bold);
  return font;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(SansSerif(true));
  label->move(Px(x), Px(y));
  label->adjustSize();
  return label;
}

QLabel* Value(QWidget* parent, const char* name, QRect place) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

bool AskWithMessageBox(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

void WarnWithMessageBox(const QString& title, const QString& text) {
  QMessageBox::warning(nullptr, title, text);
}

std::int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

QString Sentence(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

Form1::Form1(UpdaterSettings settings, UpdaterPlaces places, Hooks hooks, QWidget* parent)
    : QWidget(parent),
      settings_(std::move(settings)),
      places_(std::move(places)),
      hooks_(std::move(hooks)) {
  if (!hooks_.confirmUpdate) hooks_.confirmUpdate = AskWithMessageBox;
  if (!hooks_.startSetup) hooks_.startSetup = StartSetupProgram;
  if (!hooks_.beep) hooks_.beep = [] { SystemBeep(45000, 100); };
  if (!hooks_.warn) hooks_.warn = WarnWithMessageBox;
  if (!hooks_.settled) hooks_.settled = [] {};

  BuildControls();
  poll_.setInterval(kRefreshIntervalMs);
  connect(&poll_, &QTimer::timeout, this, &Form1::Poll);

  // Start: a failure in any step leaves its part empty and the next step runs.
  EngineObject.Create(settings_.engineComponent);
  getZarnInfo();
  SetVis(false);
  Text2->hide();
  if (!EngineObject.Version()) {
    engineNote_ = QStringLiteral("No installed ZarnX engine was found") +
                  (settings_.engineComponent.empty()
                       ? QStringLiteral(" (the settings name no EngineComponent).")
                       : QStringLiteral(" (") +
                             QString::fromStdString(settings_.engineComponent.string()) +
                             QStringLiteral(" cannot be loaded or read)."));
    ShowReason(engineNote_ + QStringLiteral(" A check offers the current release as a new install."));
  }
  Command2->setEnabled(false);
  Command3->hide();
}

Form1::~Form1() {
  // Cancels and waits for any transfer before the widgets go away.
  check_.reset();
  download_.reset();
}

void Form1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kWindowCaption));
  setWindowIcon(ProgramIcon());
  setFont(SansSerif(false));
  setFixedSize(Px(6000), Px(6255));

  Picture1 = new QLabel(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(Tw(32, 0, 5880, 1410));
  Picture1->setPixmap(BannerPicture(Picture1->size()));

  Frame1 = new QGroupBox(QStringLiteral("ZarnX Current Satus"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(Tw(0, 1440, 2535, 3495));
  Label1 = Caption(Frame1, "Label1", QStringLiteral("Engine Version:"), 120, 360);
  Label2 = Value(Frame1, "Label2", Tw(1560, 360, 855, 375));
  Label13 = Value(Frame1, "Label13", Tw(120, 600, 2295, 375));
  Text2 = new QPlainTextEdit(Frame1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setGeometry(Tw(120, 1080, 2295, 2055));
  Text2->setReadOnly(true);

  Frame2 = new QGroupBox(QStringLiteral("ZarnX update status"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(Tw(2520, 1440, 3375, 3495));
  Label4 = Caption(Frame2, "Label4", QStringLiteral("New Engine Version:"), 120, 360);
  Label3 = Value(Frame2, "Label3", Tw(1920, 360, 3375 - 1920 - 120, 375));

  Frame3 = new QGroupBox(QStringLiteral("Download Status"), Frame2);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Frame3->setGeometry(Tw(120, 1320, 3135, 2055));
  const int inner = 3135 - 120;  // value labels run to the frame's right margin
  Label6 = Caption(Frame3, "Label6", QStringLiteral("File Size:"), 120, 360);
  Label5 = Value(Frame3, "Label5", Tw(1080, 360, inner - 1080, 375));
  Label8 = Caption(Frame3, "Label8", QStringLiteral("Percent Done:"), 120, 720);
  Label7 = Value(Frame3, "Label7", Tw(1440, 720, inner - 1440, 375));
  Label10 = Caption(Frame3, "Label10", QStringLiteral("Download Speed:"), 120, 1080);
  Label9 = Value(Frame3, "Label9", Tw(1680, 1080, inner - 1680, 375));
  Label12 = Caption(Frame3, "Label12", QStringLiteral("Status:"), 120, 1440);
  Label11 = Value(Frame3, "Label11", Tw(840, 1440, inner - 840, 375));

  Command1 = new QPushButton(QStringLiteral("Check New Versions"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setGeometry(Tw(120, 5040, 2295, 615));
  Command3 = new QPushButton(QStringLiteral("EXIT"), this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setGeometry(Tw(2520, 5040, 1215, 615));
  Command2 = new QPushButton(QStringLiteral("Cancel Download"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setGeometry(Tw(3840, 5040, 1815, 615));

  Picture2 = new QFrame(this);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(Tw(120, 5760, 5775, 375));
  Picture2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Text1 = new QFrame(Picture2);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(0, 0, Px(15), Picture2->height());
  Text1->setAutoFillBackground(true);
  QPalette fill = Text1->palette();
  fill.setColor(QPalette::Window, fill.color(QPalette::Highlight));
  Text1->setPalette(fill);

  connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
}

void Form1::getZarnInfo() {
  const auto version = EngineObject.Version();
  Label2->setText(version ? VersionText(*version) : QString());
}

void Form1::SetVis(bool state) {
  for (QWidget* widget : {static_cast<QWidget*>(Frame2), static_cast<QWidget*>(Frame3),
                          static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label6),
                          static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label10),
                          static_cast<QWidget*>(Label12)}) {
    widget->setEnabled(state);
  }
}

void Form1::ShowReason(const QString& text) {
  Text2->setPlainText(text);
  Text2->show();
  text2ShowsReason_ = true;
}

void Form1::ClearReason() {
  if (!text2ShowsReason_) return;
  Text2->hide();
  Text2->clear();
  text2ShowsReason_ = false;
}

void Form1::EndCheck(const QString& state, const QString& reason) {
  Label13->setText(state);
  if (!reason.isEmpty()) ShowReason(reason);
  Command3->show();
  hooks_.settled();
}

QString Form1::StateText() const {
  QString state = Label13->text().isEmpty() ? Label11->text() : Label13->text();
  if (!Text2->isHidden() && !Text2->toPlainText().isEmpty())
    state += QStringLiteral(": ") + Text2->toPlainText();
  return state;
}

std::vector<std::string> Form1::OwnFileNames() const {
  std::vector<std::string> names = {
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
      places_.settingsFile.filename().string(),
      places_.systemSettingsFile.filename().string(),
      settings_.engineComponent.filename().string()};
  names.insert(names.end(), std::begin(kUpdaterFileNames), std::end(kUpdaterFileNames));
  return names;
}

void Form1::Command1_Click() {
  if (IsBusy()) return;
  ClearReason();
  if (!settings_.problems.empty()) {
    EndCheck(kNotConfigured, Sentence(DescribeSettingsProblems(places_, settings_)) +
                                 QStringLiteral(" No update can be checked.") + kNothingRuns);
    return;
  }
  Label13->setText(kChecking);
  Command1->setEnabled(false);
  CheckRequest request;
  request.versionFileUrl = VersionFileAddress(settings_.updateUrl);
  request.trust.roots = settings_.publicKeys;
  request.trust.rootThreshold = settings_.rootThreshold;
  request.trust.state = settings_.state;
  request.trust.now = SecondsNow();
  request.options.limits = settings_.limits;
  request.options.extraCaFile = settings_.extraCaFile;
  check_ = std::make_unique<CheckJob>(std::move(request));
  poll_.start();
}

void Form1::Command2_Click() {
  if (download_) download_->RequestCancel();
}

void Form1::Command3_Click() { close(); }

void Form1::Poll() {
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
  if (!IsBusy()) poll_.stop();
}

void Form1::OnCheckFinished(const CheckReport& report) {
  Command1->setEnabled(true);
  const QString reason = Sentence(report.reason);
  switch (report.outcome) {
    case CheckOutcome::NoConnection:
      EndCheck(kNoConnection);
      return;
    case CheckOutcome::ServerError:
      EndCheck(kServerError, reason + kNothingRuns);
      return;
    case CheckOutcome::RecordUnreadable:
      EndCheck(kRecordInvalid, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::NotTrusted:
      EndCheck(kNotTrusted, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::Outdated:
      EndCheck(kRecordOutdated, reason + kNoOffer + kNothingRuns);
      return;
    case CheckOutcome::Expired:
      EndCheck(kRecordExpired, reason + kNoOffer + kNothingRuns);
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
  Label3->setText(VersionText(record_.version));
  const float installed = EngineObject.Version().value_or(0.0f);
  std::string why = CheckVersionNumber(record_.version);
  if (why.empty() && !(record_.version > installed)) {
    EndCheck(kNoUpdate);
    return;
  }
  if (why.empty()) why = CheckOffer(record_, OwnFileNames());
  if (!why.empty()) {
    EndCheck(kRecordInvalid, Sentence(why) + kNoOffer + kNothingRuns);
    return;
  }
  SetupPath = places_.downloadFolder / SetupFileName(record_);
  Label13->clear();
  if (!engineNote_.isEmpty())
    ShowReason(engineNote_ + QStringLiteral(" Version ") + VersionText(record_.version) +
               QStringLiteral(" is offered as a new install."));
  Label5->setText(SizeText(record_.setupSize));
  SetVis(true);
  if (hooks_.confirmUpdate(QString::fromLatin1(kWindowCaption), UpdatePrompt(record_.version)))
    Download();
  else
    hooks_.settled();
}

void Form1::Download() {
  Label13->clear();
  ClearReason();
  downloaded_ = false;
  verified_.reset();
  ResetProgress();
  if (auto why = PreparePrivateFolder(places_.downloadFolder); !why.empty()) {
    Label11->setText(kFailed);
    ShowReason(Sentence(why) + kNothingRuns);
    Command3->show();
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

  Label11->setText(kDownloading);
  Command2->setEnabled(true);
  Command1->setEnabled(false);
  shownReceived_ = -1;
  download_ = std::make_unique<DownloadJob>(std::move(request));
  poll_.start();
}

void Form1::RefreshProgress(std::int64_t received, std::int64_t elapsedMs, bool verified) {
  shownReceived_ = received;
  const std::int64_t size = record_.setupSize;
  // All bytes in is not yet a good file: the end of the bar belongs to a verified download.
  const std::int64_t shown = verified ? size : std::min(received, size - 1);
  const int track = Picture2->width();
  Text1->resize(std::max(Px(15), static_cast<int>(track * std::max<std::int64_t>(shown, 0) / size)),
                Text1->height());
  Label9->setText(SpeedText(received, elapsedMs));
  Label7->setText(PercentText(std::max<std::int64_t>(shown, 0), size));
}

void Form1::ResetProgress() {
  Text1->resize(Px(15), Text1->height());
  Label7->clear();
}

void Form1::OnDownloadFinished(const DownloadReport& report) {
  Command1->setEnabled(true);
  Command2->setEnabled(false);
  switch (report.outcome) {
    case DownloadOutcome::Completed:
      RefreshProgress(report.received, report.elapsedMs, true);
      Text2->setPlainText(CompletionText(QDir::toNativeSeparators(
          QString::fromStdString(SetupPath.string()))));
      Text2->show();
      text2ShowsReason_ = false;
      Label11->setText(kCompleted);
      Command3->show();
      downloaded_ = true;
      verified_ = report.file;
      hooks_.beep();
      break;
    case DownloadOutcome::Cancelled:
      Label11->setText(kCancelled);
      ShowReason(QStringLiteral("The download was cancelled and its partial file removed.") +
                 kNothingRuns);
      break;
    case DownloadOutcome::Failed:
      ResetProgress();
      Label11->setText(kFailed);
      ShowReason(Sentence(report.reason) + kNothingRuns);
      Command3->show();
      break;
  }
  hooks_.settled();
}

void Form1::closeEvent(QCloseEvent* event) {
  // Work still running is cancelled and waited for; its partial file goes with it.
  check_.reset();
  download_.reset();
  poll_.stop();
  if (downloaded_) {
    // Exactly the bytes that were verified, or nothing.
    const std::string why =
        verified_ ? verified_->ConfirmUnchanged() : std::string("The download was not verified.");
    if (why.empty()) {
      startedSetup_ = hooks_.startSetup(SetupPath);
    } else {
      hooks_.warn(QString::fromLatin1(kWindowCaption), Sentence(why) + kNothingRuns);
    }
  }
  event->accept();
}

}  // namespace zarnx
