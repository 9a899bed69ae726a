// frmMain: the redraw of the sheet, the image and width saves, and Copy.
#include "frm_main.h"

#include "cls_file_dialog.h"
#include "cls_hourglass.h"
#include "file_paths.h"
#include "font_sheet.h"
#include "frm_origin.h"
#include "image_writers.h"
#include "metrics_writers.h"
#include "modal_hooks.h"
#include "number_text.h"
#include "settings_file.h"
#include "std_viewport.h"
#include "usr_borderless_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace runefold {
namespace {

// Restores the window's pointer however the command ends.
struct BusyPointer {
  explicit BusyPointer(QWidget* w) : window(w) { window->setCursor(Qt::BusyCursor); }
  ~BusyPointer() { window->unsetCursor(); }
  QWidget* window;
};

QString ErrorText(int number, const QString& description) {
  return QStringLiteral("Error #") + QString::number(number) + QStringLiteral("\n\n") + description;
}

bool ConfirmOverwrite(QWidget* owner, const QString& path) {
  if (!FileExists(path)) return true;
  return ShowMessage(owner, QMessageBox::Question,
                     QStringLiteral("'") + path + QStringLiteral("' already exists.  OK to overwrite?"),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

const QImage& frmMain::SheetImage() const { return picFont->Image(); }

SheetSettings frmMain::CurrentSettings() const {
  SheetSettings s;
  s.mode = mode_ == 0 ? CharSetMode::TwoFont : CharSetMode::Full;
  s.fontSmoothing = fontSmoothing_;
  for (int i = 0; i < 2; ++i) {
    FontSetSettings& set = s.sets[static_cast<std::size_t>(i)];
    set.face = cboFonts[i]->currentText();
    set.sizeText = txtFontSize[i]->text();
    set.bold = chkBold[i]->isChecked();
    set.italic = chkItalicized[i]->isChecked();
    set.underline = chkUnderline[i]->isChecked();
    set.autoSize = autoSize_[i];
    set.align = align_[i];
  }
  s.textureSize = std::clamp(static_cast<int>(RoundHalfEven(LeadingNumber(cboTextureSize->currentText()))), 64, 2048);
  s.background = usrColor[0]->Color();
  s.foreground = usrColor[1]->Color();
  s.gridColor = usrGridColor->Color();
  s.drawGrid = chkDrawGrid->isChecked();
  return s;
}

void frmMain::RenderFontSheet() {
  if (loading_ || drawing_) return;
  drawing_ = true;
  if (aaFactor_ > 0.0f) {
    drawing_ = false;
    return;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const SheetSettings settings = CurrentSettings();
  QImage sheet;
  const RenderReport report = runefold::RenderFontSheet(settings, sheet, tables_);
  for (int i = 0; i < 2; ++i) {
    if (report.fittedSize[static_cast<std::size_t>(i)])
      txtFontSize[i]->setText(SizeText(*report.fittedSize[static_cast<std::size_t>(i)]));
  }
  if (picFont->size() != sheet.size()) ResizeSheet(sheet.width());
  picFont->SetImage(sheet);

  QStringList notes;
  for (int i = 0; i < (mode_ == 0 ? 2 : 1); ++i) {
    if (!fontNotes_[i].isEmpty() && !notes.contains(fontNotes_[i])) notes.append(fontNotes_[i]);
  }
  if (report.clampedValues > 0)
    notes.append(QStringLiteral("%1 width or placement values did not fit the metrics tables and were clamped.")
                     .arg(report.clampedValues));
  if (report.clampedSize) notes.append(QStringLiteral("Sizes above %1 points are drawn at %1 points.").arg(kMaxManualPoints));
  lblStatus->setText(notes.join(QStringLiteral("  ")));
  QApplication::restoreOverrideCursor();
  drawing_ = false;
}

void frmMain::mnuFile_Save(int index) {
  if (index < 0 || index > 4) return;
  BusyPointer busy(this);
  try {
    clsFileDialog dialog;
    static const char* const kExtensions[5] = {"bmp", "tga", "tga", "tga", "raw"};
    dialog.DefaultExtension = QString::fromLatin1(kExtensions[index]);
    if (index == 0) dialog.Filter = QStringLiteral("Windows Bitmap   (*.BMP)|*.bmp");
    else if (index == 4) dialog.Filter = QStringLiteral("Raw File         (*.RAW)|*.raw");
    else dialog.Filter = QStringLiteral("Targa File       (*.TGA)|*.tga");
    dialog.DefaultFilename = QStringLiteral("Untitled");
    dialog.DialogTitle = QStringLiteral("Save Texture As...");
    dialog.OwnerForm = this;
    const QString start = SettingsFile().GetString(QStringLiteral("LastSavePath"), kSettingsSection,
                                                   AddBackslash(WindowsFolder()) + QStringLiteral("Desktop"));
    if (FolderExists(start)) dialog.Path = start;
    dialog.ShowSave();
    repaint();
    const QString path = dialog.Filename;
    if (dialog.Cancel || path.isEmpty()) return;
    // The file is replaced only once the new one is complete, so a failed save keeps the old one.
    if (!ConfirmOverwrite(this, path)) return;

    const auto format = static_cast<ImageFormat>(index);
    const int origin = format == ImageFormat::Bmp ? kOriginTopLeft : AskTextureOrigin(this);
    std::optional<WriteError> error;
    {
      clsHourglass hourglass;
      error = SaveSheetImage(format, SheetImage(), path, origin);
    }
    if (error) ShowMessage(this, QMessageBox::Critical, ImageWriterMessage(format, *error));
    SettingsFile().SaveSetting(QStringLiteral("LastSavePath"), kSettingsSection, FolderOfPath(path));
    ReportUnsavedSettings();
  } catch (const IniError& e) {
    ShowMessage(this, QMessageBox::Critical, ErrorText(e.number, e.description));
  } catch (const std::exception& e) {
    ShowMessage(this, QMessageBox::Critical, ErrorText(7, QString::fromLocal8Bit(e.what())));
  }
}

void frmMain::mnuFile_SaveMetrics(int index) {
  if (index < 0 || index > 2) return;
  clsFileDialog dialog;
  dialog.DefaultFilename = QStringLiteral("QVT Font Metrics");
  dialog.DefaultExtension = index == 0 ? QStringLiteral("ini") : QStringLiteral("dat");
  dialog.Filter = index == 0 ? QStringLiteral("Ini Files (*.ini)|*.ini") : QStringLiteral("Binary Data Files (.dat)|*.dat");
  dialog.FilterIndex = 1;
  dialog.OwnerForm = this;
  dialog.DialogTitle = QStringLiteral("Save QVT Font Metrics As...");
  dialog.ShowSave();
  const QString path = dialog.Filename;
  if (dialog.Cancel || path.isEmpty()) return;
  if (!ConfirmOverwrite(this, path)) return;
  RenderFontSheet();  // the tables must match the current settings
  if (const auto error = SaveFontMetrics(static_cast<MetricsFormat>(index), tables_, path))
    ShowMessage(this, QMessageBox::Critical, ErrorText(error->number, error->description));
}

void frmMain::mnuEdit_Copy() {
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setImage(SheetImage());
  QApplication::beep();
}

}  // namespace runefold
