// frmMain: what the atlas mode added to the sheet window: the sheet saved as a PNG with its
// coverage in alpha, the sheet's bitmap-font descriptor, and the atlas window.
#include "frm_main.h"

#include "cls_file_dialog.h"
#include "cls_hourglass.h"
#include "file_paths.h"
#include "frm_atlas.h"
#include "modal_hooks.h"
#include "settings_file.h"
#include "sheet_descriptor.h"
#include "sheet_png.h"

#include <QLabel>

namespace runefold {
namespace {

bool AskOverwrite(QWidget* owner, const QString& path) {
  return !FileExists(path) ||
         ShowMessage(owner, QMessageBox::Question, QStringLiteral("'") + path + QStringLiteral("' already exists.  OK to overwrite?"),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The save dialog of these commands; an empty path when the user cancelled or kept the old file.
QString AskSavePath(QWidget* owner, const char* extension, const char* filter, const char* title, const QString& start) {
  clsFileDialog dialog;
  dialog.DefaultExtension = QString::fromLatin1(extension);
  dialog.Filter = QString::fromLatin1(filter);
  dialog.DefaultFilename = QStringLiteral("Untitled");
  dialog.DialogTitle = QString::fromLatin1(title);
  dialog.OwnerForm = owner;
  if (!start.isEmpty() && FolderExists(start)) dialog.Path = start;
  dialog.ShowSave();
  if (dialog.Cancel || dialog.Filename.isEmpty() || !AskOverwrite(owner, dialog.Filename)) return QString();
  return dialog.Filename;
}

void ShowWriteError(QWidget* owner, const WriteError& error) {
  ShowMessage(owner, QMessageBox::Critical,
              QStringLiteral("Error #") + QString::number(error.number) + QStringLiteral("\n\n") + error.description);
}

}  // namespace

void frmMain::mnuFile_SavePng() {
  const QString path = AskSavePath(this, "png", "PNG Image        (*.PNG)|*.png", "Save Texture As...",
                                   SettingsFile().GetString(QStringLiteral("LastSavePath"), kSettingsSection, QString()));
  if (path.isEmpty()) return;
  std::optional<WriteError> error;
  {
    clsHourglass hourglass;
    error = SaveSheetPng(CurrentSettings(), path);
  }
  if (error) ShowWriteError(this, *error);
  SettingsFile().SaveSetting(QStringLiteral("LastSavePath"), kSettingsSection, FolderOfPath(path));
}

void frmMain::mnuFile_SaveDescriptor() {
  const QString path = AskSavePath(this, "fnt", "BMFont Text (*.fnt)|*.fnt|JSON (*.json)|*.json",
                                   "Save Font Descriptor As...", QString());
  if (path.isEmpty()) return;
  QStringList written;
  std::optional<WriteError> error;
  {
    clsHourglass hourglass;
    error = SaveSheetDescriptors(CurrentSettings(), path, &written);
  }
  if (error) {
    ShowWriteError(this, *error);
    return;
  }
  lblStatus->setText(QStringLiteral("Saved ") + written.join(QStringLiteral(", ")) + u'.');
}

frmAtlas* frmMain::AtlasWindow() const { return atlasWindow_; }

void frmMain::mnuAtlas_Open() {
  if (!atlasWindow_) {
    atlasWindow_ = new frmAtlas(this);
    atlasWindow_->setAttribute(Qt::WA_DeleteOnClose);
  }
  atlasWindow_->show();
  atlasWindow_->raise();
  atlasWindow_->activateWindow();
}

}  // namespace runefold
