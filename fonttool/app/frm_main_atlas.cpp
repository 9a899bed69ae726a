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

void ShowWriteError(QWidget* owner, const WriteError& error) {
  ShowMessage(owner, QMessageBox::Critical,
              QStringLiteral("Error #") + QString::number(error.number) + QStringLiteral("\n\n") + error.description);
}

}  // namespace

void frmMain::mnuFile_SavePng() {
  clsFileDialog dialog;
  dialog.DefaultExtension = QStringLiteral("png");
  dialog.Filter = QStringLiteral("PNG Image        (*.PNG)|*.png");
  dialog.DefaultFilename = QStringLiteral("Untitled");
  dialog.DialogTitle = QStringLiteral("Save Texture As...");
  dialog.OwnerForm = this;
  try {
    const QString start = SettingsFile().GetString(QStringLiteral("LastSavePath"), kSettingsSection, QString());
    if (!start.isEmpty() && FolderExists(start)) dialog.Path = start;
  } catch (const IniError&) {
  }
  dialog.ShowSave();
  const QString path = dialog.Filename;
  if (dialog.Cancel || path.isEmpty() || !AskOverwrite(this, path)) return;
  std::optional<WriteError> error;
  {
    clsHourglass hourglass;
    error = SaveSheetPng(CurrentSettings(), path);
  }
  if (error) ShowWriteError(this, *error);
  SettingsFile().SaveSetting(QStringLiteral("LastSavePath"), kSettingsSection, FolderOfPath(path));
}

void frmMain::mnuFile_SaveDescriptor() {
  clsFileDialog dialog;
  dialog.DefaultExtension = QStringLiteral("fnt");
  dialog.Filter = QStringLiteral("BMFont Text (*.fnt)|*.fnt|JSON (*.json)|*.json");
  dialog.DefaultFilename = QStringLiteral("Untitled");
  dialog.DialogTitle = QStringLiteral("Save Font Descriptor As...");
  dialog.OwnerForm = this;
  dialog.ShowSave();
  const QString path = dialog.Filename;
  if (dialog.Cancel || path.isEmpty() || !AskOverwrite(this, path)) return;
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
