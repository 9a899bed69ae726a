#include "frm_atlas.h"

#include "atlas_command_line.h"
#include "atlas_options.h"
#include "atlas_files.h"
#include "atlas_preview.h"
#include "cls_file_dialog.h"
#include "file_paths.h"
#include "font_families.h"
#include "modal_hooks.h"
#include "settings_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

namespace runefold {
namespace {

constexpr int kZoomPercent[] = {25, 50, 100, 200, 400, 800};
constexpr int kZoomDefault = 2;

const atlas::AtlasOption& Option(const char* name) { return atlas::FindAtlasOption(name); }

QString Tip(const char* name) { return atlas::AtlasOptionHelp(Option(name)); }

QSpinBox* Spin(QWidget* parent, const char* option, const QString& suffix = {}) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(static_cast<int>(Option(option).min), static_cast<int>(Option(option).max));
  spin->setSuffix(suffix);
  spin->setToolTip(Tip(option));
  return spin;
}

QLineEdit* Edit(QWidget* parent, const char* option) {
  auto* edit = new QLineEdit(parent);
  edit->setToolTip(Tip(option));
  return edit;
}

// The request with the text of a line edit read as its option; false when it is not valid.
bool ReadEdit(const QLineEdit* edit, const char* option, atlas::AtlasRequest& request) {
  atlas::AtlasRequest read = request;
  if (!atlas::ApplyAtlasOption(Option(option), edit->text(), false, read)) return false;
  request = read;
  return true;
}

// A form label whose access key moves to `field` (rows holding several controls get none).
QLabel* Buddy(const QString& text, QWidget* field) {
  auto* label = new QLabel(text, field->parentWidget());
  label->setBuddy(field);
  return label;
}

}  // namespace

frmAtlas::frmAtlas(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Runefold - Atlas"));
  auto* controls = new QWidget(this);
  auto* form = new QFormLayout(controls);

  cboFont = new QComboBox(controls);
  cboFont->addItems(InstalledFontFamilies());
  form->addRow(QStringLiteral("&Font"), cboFont);
  auto* style = new QHBoxLayout;
  chkBold = new QCheckBox(QStringLiteral("&Bold"), controls);
  chkItalic = new QCheckBox(QStringLiteral("&Italic"), controls);
  style->addWidget(chkBold);
  style->addWidget(chkItalic);
  form->addRow(QString(), style);
  spnSize = Spin(controls, "size", QStringLiteral(" px"));
  form->addRow(QStringLiteral("Si&ze"), spnSize);
  txtRanges = Edit(controls, "ranges");
  txtRanges->setToolTip(QStringLiteral("Numbers (65, 0x41, U+0041), ranges (32-126) and the names ascii, latin1, "
                                       "latin-ext-a, greek, cyrillic, punctuation"));
  form->addRow(QStringLiteral("&Ranges"), txtRanges);
  auto* characters = new QHBoxLayout;
  txtCharacters = Edit(controls, "chars");
  cmdLoadCharacters = new QPushButton(QStringLiteral("&Load..."), controls);
  characters->addWidget(txtCharacters, 1);
  characters->addWidget(cmdLoadCharacters);
  form->addRow(Buddy(QStringLiteral("C&haracters"), txtCharacters), characters);
  txtPadding = Edit(controls, "padding");
  form->addRow(QStringLiteral("&Padding"), txtPadding);
  txtSpacing = Edit(controls, "spacing");
  form->addRow(QStringLiteral("&Spacing"), txtSpacing);
  auto* pageSize = new QHBoxLayout;
  spnPageWidth = Spin(controls, "page");
  spnPageHeight = Spin(controls, "page");
  pageSize->addWidget(spnPageWidth);
  pageSize->addWidget(new QLabel(QStringLiteral("x"), controls));
  pageSize->addWidget(spnPageHeight);
  form->addRow(Buddy(QStringLiteral("P&age"), spnPageWidth), pageSize);
  chkPowerOfTwo = new QCheckBox(QStringLiteral("Po&wer-of-two pages, as small as fits"), controls);
  chkPowerOfTwo->setToolTip(Tip("pot"));
  form->addRow(QString(), chkPowerOfTwo);
  cboAntialias = new QComboBox(controls);
  const std::pair<const char*, int> modes[] = {{"None (hard edges)", 0}, {"Grey (exact coverage)", 1},
                                               {"Supersampled 2 x 2", 2}, {"Supersampled 4 x 4", 4},
                                               {"Supersampled 8 x 8", 8}};
  for (const auto& [caption, value] : modes) cboAntialias->addItem(QString::fromLatin1(caption), value);
  form->addRow(QStringLiteral("A&ntialiasing"), cboAntialias);
  chkHinting = new QCheckBox(QStringLiteral("Light &hinting (vertical only)"), controls);
  form->addRow(QString(), chkHinting);
  auto* field = new QHBoxLayout;
  chkDistanceField = new QCheckBox(QStringLiteral("Signed &distance field, range"), controls);
  spnDistanceRange = new QDoubleSpinBox(controls);
  spnDistanceRange->setRange(Option("sdf-range").min, Option("sdf-range").max);
  spnDistanceRange->setToolTip(Tip("sdf-range"));
  spnDistanceRange->setDecimals(1);
  spnDistanceRange->setSuffix(QStringLiteral(" px"));
  field->addWidget(chkDistanceField);
  field->addWidget(spnDistanceRange);
  form->addRow(QString(), field);
  chkKerning = new QCheckBox(QStringLiteral("&Kerning pairs from the font"), controls);
  form->addRow(QString(), chkKerning);
  cmdSave = new QPushButton(QStringLiteral("&Save..."), controls);
  form->addRow(QString(), cmdSave);

  auto* view = new QWidget(this);
  auto* viewLayout = new QVBoxLayout(view);
  auto* bar = new QHBoxLayout;
  cboPage = new QComboBox(view);
  cboZoom = new QComboBox(view);
  for (int percent : kZoomPercent) cboZoom->addItem(QStringLiteral("%1 %").arg(percent));
  bar->addWidget(new QLabel(QStringLiteral("Page"), view));
  bar->addWidget(cboPage);
  bar->addWidget(new QLabel(QStringLiteral("Zoom"), view));
  bar->addWidget(cboZoom);
  bar->addStretch(1);
  viewLayout->addLayout(bar);
  picScroll = new QScrollArea(view);
  picAtlas = new AtlasPreview;
  picScroll->setWidget(picAtlas);
  picScroll->setWidgetResizable(false);
  picScroll->setAlignment(Qt::AlignCenter);
  viewLayout->addWidget(picScroll, 1);
  lblStatus = new QLabel(view);
  lblStatus->setWordWrap(true);
  viewLayout->addWidget(lblStatus);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(controls);
  layout->addWidget(view, 1);
  resize(1000, 640);

  rebuildTimer_ = new QTimer(this);
  rebuildTimer_->setSingleShot(true);
  rebuildTimer_->setInterval(150);
  connect(rebuildTimer_, &QTimer::timeout, this, &frmAtlas::Rebuild);
  connect(cboFont, &QComboBox::currentIndexChanged, this, &frmAtlas::ScheduleRebuild);
  connect(cboAntialias, &QComboBox::currentIndexChanged, this, &frmAtlas::ScheduleRebuild);
  for (QCheckBox* box : {chkBold, chkItalic, chkPowerOfTwo, chkHinting, chkDistanceField, chkKerning})
    connect(box, &QCheckBox::toggled, this, &frmAtlas::ScheduleRebuild);
  for (QSpinBox* spin : {spnSize, spnPageWidth, spnPageHeight})
    connect(spin, &QSpinBox::valueChanged, this, &frmAtlas::ScheduleRebuild);
  for (QLineEdit* edit : {txtPadding, txtSpacing})
    connect(edit, &QLineEdit::textChanged, this, &frmAtlas::ScheduleRebuild);
  connect(spnDistanceRange, &QDoubleSpinBox::valueChanged, this, &frmAtlas::ScheduleRebuild);
  connect(txtRanges, &QLineEdit::textChanged, this, &frmAtlas::ScheduleRebuild);
  connect(txtCharacters, &QLineEdit::textChanged, this, &frmAtlas::ScheduleRebuild);
  connect(cboPage, &QComboBox::currentIndexChanged, this, &frmAtlas::ShowPage);
  connect(cboZoom, &QComboBox::currentIndexChanged, this,
          [this](int index) { picAtlas->SetZoom(kZoomPercent[std::clamp(index, 0, 5)] / 100.0); });
  connect(picAtlas, &AtlasPreview::ZoomStep, this, &frmAtlas::ZoomBy);
  connect(cmdSave, &QPushButton::clicked, this, &frmAtlas::cmdSave_Click);
  connect(cmdLoadCharacters, &QPushButton::clicked, this, &frmAtlas::cmdLoadCharacters_Click);

  cboZoom->setCurrentIndex(kZoomDefault);
  try {
    ApplyRequest(atlas::ReadAtlasRequest(SettingsFile()));
  } catch (const IniError&) {
    ApplyRequest(atlas::AtlasRequest{});
  }
}

atlas::AtlasRequest frmAtlas::CurrentRequest() const {
  atlas::AtlasRequest r;
  r.family = cboFont->currentText();
  r.bold = chkBold->isChecked();
  r.italic = chkItalic->isChecked();
  r.size = spnSize->value();
  r.ranges = txtRanges->text();
  r.characters = txtCharacters->text();
  ReadEdit(txtPadding, "padding", r);  // an invalid text keeps the default; Rebuild says so
  ReadEdit(txtSpacing, "spacing", r);
  r.pageWidth = spnPageWidth->value();
  r.pageHeight = spnPageHeight->value();
  r.powerOfTwo = chkPowerOfTwo->isChecked();
  r.antialias = cboAntialias->currentData().toInt();
  r.lightHinting = chkHinting->isChecked();
  r.distanceField = chkDistanceField->isChecked();
  r.distanceRange = spnDistanceRange->value();
  r.kerning = chkKerning->isChecked();
  return r;
}

void frmAtlas::ApplyRequest(const atlas::AtlasRequest& r) {
  applying_ = true;
  const QString family = r.family.isEmpty() ? QString::fromStdString(atlas::DefaultSansFamily()) : r.family;
  // The same choice as the command line's, so a family kept by either lands on the same face.
  const int found = PickFamily(InstalledFontFamilies(), family).index;
  if (found >= 0) cboFont->setCurrentIndex(found);
  chkBold->setChecked(r.bold);
  chkItalic->setChecked(r.italic);
  spnSize->setValue(r.size);
  txtRanges->setText(r.ranges);
  txtCharacters->setText(r.characters);
  txtPadding->setText(Option("padding").format(r));
  txtSpacing->setText(Option("spacing").format(r));
  spnPageWidth->setValue(r.pageWidth);
  spnPageHeight->setValue(r.pageHeight);
  chkPowerOfTwo->setChecked(r.powerOfTwo);
  const int mode = cboAntialias->findData(r.antialias);
  cboAntialias->setCurrentIndex(mode >= 0 ? mode : 1);
  chkHinting->setChecked(r.lightHinting);
  chkDistanceField->setChecked(r.distanceField);
  spnDistanceRange->setValue(r.distanceRange);
  chkKerning->setChecked(r.kerning);
  applying_ = false;
  ScheduleRebuild();
}

void frmAtlas::ScheduleRebuild() {
  if (!applying_) rebuildTimer_->start();
}

void frmAtlas::Rebuild() {
  rebuildTimer_->stop();
  atlas::AtlasRequest request = CurrentRequest();
  build_ = {};
  for (const auto& [edit, option] : {std::pair{txtPadding, "padding"}, std::pair{txtSpacing, "spacing"}}) {
    if (build_.error.isEmpty() && !ReadEdit(edit, option, request))
      build_.error = QStringLiteral("Invalid %1: ").arg(QString::fromLatin1(option)) + atlas::AtlasOptionHelp(Option(option));
  }
  if (build_.error.isEmpty()) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    build_ = atlas::BuildRequestedAtlas(request);
    QApplication::restoreOverrideCursor();
  }
  const int shown = std::max(0, cboPage->currentIndex());
  cboPage->blockSignals(true);
  cboPage->clear();
  if (build_.error.isEmpty()) {
    for (std::size_t p = 0; p < build_.atlas.pages.size(); ++p)
      cboPage->addItem(QStringLiteral("%1 of %2").arg(p + 1).arg(build_.atlas.pages.size()));
  }
  cboPage->setCurrentIndex(std::min(shown, cboPage->count() - 1));
  cboPage->blockSignals(false);
  cmdSave->setEnabled(build_.error.isEmpty());
  if (!build_.error.isEmpty()) {
    picAtlas->SetImage(QImage());
    lblStatus->setText(build_.error);
    return;
  }
  QString status = atlas::AtlasSummary(build_.atlas);
  if (const std::size_t lacking = atlas::AssignedOnly(build_.atlas.missing).size())
    status += QStringLiteral("; %1 characters are not in the font").arg(lacking);
  lblStatus->setText(status + u'.');
  ShowPage(cboPage->currentIndex());
}

void frmAtlas::ShowPage(int page) {
  const auto& pages = build_.atlas.pages;
  if (page < 0 || static_cast<std::size_t>(page) >= pages.size()) return;
  const QSize before = picAtlas->Image().size();
  picAtlas->SetImage(atlas::PageImage(pages[static_cast<std::size_t>(page)]));
  if (picAtlas->Image().size() != before) {  // a new page size starts at the top-left corner
    picScroll->horizontalScrollBar()->setValue(0);
    picScroll->verticalScrollBar()->setValue(0);
  }
}

void frmAtlas::ZoomBy(int steps) {
  cboZoom->setCurrentIndex(std::clamp(cboZoom->currentIndex() + steps, 0, cboZoom->count() - 1));
}

void frmAtlas::cmdLoadCharacters_Click() {
  clsFileDialog dialog;
  dialog.Filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*");
  dialog.DialogTitle = QStringLiteral("Load Characters");
  dialog.OwnerForm = this;
  dialog.ShowOpen();
  if (dialog.Cancel || dialog.Filename.isEmpty()) return;
  QFile file(dialog.Filename);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(this, QMessageBox::Critical, QStringLiteral("Cannot read '%1'.").arg(dialog.Filename));
    return;
  }
  // Line breaks are no characters; the rest goes into the box as it is.
  QString text = QString::fromUtf8(file.readAll());
  text.remove(u'\r').remove(u'\n').remove(QChar(0xFEFF));
  txtCharacters->setText(text);
}

void frmAtlas::cmdSave_Click() {
  if (rebuildTimer_->isActive()) Rebuild();
  if (!build_.error.isEmpty()) return;
  clsFileDialog dialog;
  dialog.Filter = QStringLiteral("BMFont Text (*.fnt)|*.fnt|JSON (*.json)|*.json");
  dialog.DefaultExtension = QStringLiteral("fnt");
  dialog.DefaultFilename = cboFont->currentText().remove(u' ') + QString::number(spnSize->value());
  dialog.DialogTitle = QStringLiteral("Save Atlas As...");
  dialog.OwnerForm = this;
  const QString start = SettingsFile().GetString(QStringLiteral("LastPath"), atlas::kAtlasSection, QString());
  if (!start.isEmpty() && FolderExists(start)) dialog.Path = start;
  dialog.ShowSave();
  const QString path = dialog.Filename;
  if (dialog.Cancel || path.isEmpty()) return;
  if (FileExists(path) &&
      ShowMessage(this, QMessageBox::Question, QStringLiteral("'") + path + QStringLiteral("' already exists.  OK to overwrite?"),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  atlas::AtlasOutputs outputs;
  outputs.descriptors = QStringList{path};
  if (const auto error = atlas::SaveAtlas(build_.atlas, build_.settings, outputs)) {
    ShowMessage(this, QMessageBox::Critical,
                QStringLiteral("Error #") + QString::number(error->number) + QStringLiteral("\n\n") + error->description);
    return;
  }
  SettingsFile().SaveSetting(QStringLiteral("LastPath"), atlas::kAtlasSection, FolderOfPath(path));
  lblStatus->setText(QStringLiteral("Saved %1 and %2 page%3.")
                         .arg(path)
                         .arg(build_.atlas.pages.size())
                         .arg(build_.atlas.pages.size() == 1 ? "" : "s"));
}

frmAtlas::~frmAtlas() { SaveChoices(); }

void frmAtlas::SaveChoices() {
  try {
    atlas::WriteAtlasRequest(SettingsFile(), CurrentRequest());
  } catch (const IniError&) {
    // The shared settings file always has a name; nothing to report.
  }
}

void frmAtlas::closeEvent(QCloseEvent* event) {
  SaveChoices();
  event->accept();
}

}  // namespace runefold
