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

#include <algorithm>


namespace zarnx {
namespace {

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

}  // namespace

Form1::Form1(UpdaterSettings settings, UpdaterPlaces places, Hooks hooks, QWidget* parent)
    : QWidget(parent) {
  UpdaterHooks plain;
  const auto confirm = hooks.confirmUpdate ? hooks.confirmUpdate : AskWithMessageBox;
  plain.confirmUpdate = [confirm](const std::string& title, const std::string& text) {
    return confirm(QString::fromStdString(title), QString::fromStdString(text));
  };
  plain.startSetup = hooks.startSetup;
  plain.beep = hooks.beep;
  const auto warn = hooks.warn ? hooks.warn : WarnWithMessageBox;
  plain.warn = [warn](const std::string& title, const std::string& text) {
    warn(QString::fromStdString(title), QString::fromStdString(text));
  };
  plain.settled = hooks.settled;

  BuildControls();
  poll_.setInterval(kRefreshIntervalMs);
  connect(&poll_, &QTimer::timeout, this, [this] { controller_->Poll(); });
  controller_ = std::make_unique<UpdaterController>(
      std::move(settings), std::move(places),
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
      static_cast<UpdaterView&>(*this),
      std::move(plain));
  controller_->Start();
}

Form1::~Form1() {
  // Cancels and waits for any transfer before the widgets go away.
  controller_.reset();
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

  connect(Command1, &QPushButton::clicked, this, [this] { controller_->CheckClicked(); });
  connect(Command2, &QPushButton::clicked, this, [this] { controller_->CancelClicked(); });
  connect(Command3, &QPushButton::clicked, this, &QWidget::close);  // EXIT
}

QWidget* Form1::Widget(Control control) const {
  switch (control) {
    case Control::Frame2: return Frame2;
    case Control::Frame3: return Frame3;
    case Control::Label2: return Label2;
    case Control::Label3: return Label3;
    case Control::Label4: return Label4;
    case Control::Label5: return Label5;
    case Control::Label6: return Label6;
    case Control::Label7: return Label7;
    case Control::Label8: return Label8;
    case Control::Label9: return Label9;
    case Control::Label10: return Label10;
    case Control::Label11: return Label11;
    case Control::Label12: return Label12;
    case Control::Label13: return Label13;
    case Control::Text2: return Text2;
    case Control::Command1: return Command1;
    case Control::Command2: return Command2;
    case Control::Command3: return Command3;
  }
  return nullptr;
}

void Form1::SetText(Control control, const std::string& text) {
  const QString value = QString::fromStdString(text);
  QWidget* widget = Widget(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(value);
  else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) box->setPlainText(value);
  else if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(value);
}

void Form1::SetVisible(Control control, bool visible) { Widget(control)->setVisible(visible); }

void Form1::SetEnabled(Control control, bool enabled) { Widget(control)->setEnabled(enabled); }

void Form1::SetProgress(std::int64_t shown, std::int64_t total) {
  const int track = Picture2->width();
  const int width = total > 0 ? static_cast<int>(track * shown / total) : 0;
  Text1->resize(std::max(Px(15), width), Text1->height());
}

void Form1::SetPolling(bool on) {
  if (on) poll_.start();
  else poll_.stop();
}

void Form1::closeEvent(QCloseEvent* event) {
  controller_->Closing();
  event->accept();
}

}  // namespace zarnx
