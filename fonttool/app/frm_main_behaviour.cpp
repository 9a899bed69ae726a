// frmMain: the public properties, the start-up from the settings file, the first activation,
// the controls' own behaviour, resizing and closing.
#include "frm_main.h"

#include "control_helpers.h"
#include "font_families.h"
#include "frm_about.h"
#include "frm_whats_new.h"
#include "modal_hooks.h"
#include "number_text.h"
#include "program_info.h"
#include "settings_file.h"
#include "std_viewport.h"
#include "usr_borderless_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace runefold {
namespace {

QString Key(const char* name, int set) { return QString::fromLatin1(name) + QString::number(set); }

}  // namespace

void frmMain::SetMode(int value) {
  mode_ = value != 0 ? 1 : 0;  // any other stored value selects the full set, as the menu shows it
  mnuCharSet_SelectItems[0]->setChecked(mode_ == 0);
  mnuCharSet_SelectItems[1]->setChecked(mode_ != 0);
  fraSet[1]->setEnabled(mode_ == 0);
  EnableFrame(fraSet[1]);
}

void frmMain::SetFontSmoothing(bool value) {
  fontSmoothing_ = value;
  mnuFontSmoothing_SelItems[0]->setChecked(value);
  mnuFontSmoothing_SelItems[1]->setChecked(!value);
  RenderFontSheet();
}

void frmMain::SetAutoSize(int set, bool value) {
  if (value == autoSize_[set] && !loading_) return;
  autoSize_[set] = value;
  chkAutoFontSize[set]->setChecked(value);
  txtFontSize[set]->setEnabled(!value);
  RenderFontSheet();
}

void frmMain::SetAlign(int set, int value) {
  if (value == align_[set] && !loading_) return;
  align_[set] = value;
  static const char* const kPictures[3] = {"TLB_LEFT", "TLB_RIGHT", "TLB_CENTER"};
  if (value >= 0 && value <= 2) cmdAlign[set]->setIcon(ProgramBitmap(QString::fromLatin1(kPictures[value])));
  RenderFontSheet();
}

void frmMain::ReadSettings() {
  clsINIFile& ini = SettingsFile();
  const QString& s = kSettingsSection;
  const QStringList families = InstalledFontFamilies();
  for (int i = 0; i < 2; ++i) {
    cboFonts[i]->clear();
    cboFonts[i]->addItems(families);
    if (cboFonts[i]->count() > 0) cboFonts[i]->setCurrentIndex(0);
  }
  // The toggle pictures were put on the buttons as they were built.

  chkDrawGrid->setChecked(ini.GetInteger(QStringLiteral("DrawGrid"), s, 0) != 0);
  EnableFrame(fraGrid, chkDrawGrid->isChecked());

  int textureIndex = ini.GetInteger(QStringLiteral("TextureListIdx"), s, 3);
  if (textureIndex < 0 || textureIndex >= cboTextureSize->count()) textureIndex = 3;
  cboTextureSize->setCurrentIndex(textureIndex);
  cboTextureSize_Click();

  usrColor[0]->SetColor(static_cast<std::uint32_t>(ini.GetLong(QStringLiteral("BackgroundColor"), s, 0)));
  usrColor[1]->SetColor(static_cast<std::uint32_t>(ini.GetLong(QStringLiteral("ForegroundColor"), s, 16777215)));
  usrGridColor->SetColor(static_cast<std::uint32_t>(ini.GetLong(QStringLiteral("GridColor"), s, 65535)));
  SetFontSmoothing(ini.GetBoolean(QStringLiteral("FontSmoothing"), s, false));
  SetMode(ini.GetInteger(QStringLiteral("CharacterSetMode"), s, 0));

  for (int i = 0; i < 2; ++i) {
    // Arial, the default, is rarely installed on Linux: the family the system's font matching
    // puts in its place (Liberation Sans) is chosen, not the list's first, and the status bar
    // says so.
    const QString wanted = ini.GetString(Key("Font", i), s, QStringLiteral("Arial"));
    const FamilyChoice choice = ChooseFamily(families, wanted);
    if (choice.index >= 0) cboFonts[i]->setCurrentIndex(choice.index);
    fontNotes_[i] = choice.substituted ? QStringLiteral("%1 is not installed; using %2.").arg(wanted, cboFonts[i]->currentText())
                                       : QString();
    txtFontSize[i]->setText(QString::number(ini.GetInteger(Key("Size", i), s, 0)));
    chkBold[i]->setChecked(ini.GetInteger(Key("Bold", i), s, 0) != 0);
    chkItalicized[i]->setChecked(ini.GetInteger(Key("Italic", i), s, 0) != 0);
    chkUnderline[i]->setChecked(ini.GetInteger(Key("Underline", i), s, 0) != 0);
    if (ini.GetInteger(Key("AutoFontSize", i), s, 1) != 0 && !chkAutoFontSize[i]->isChecked()) {
      chkAutoFontSize[i]->setChecked(true);
      chkAutoFontSize_Click(i);
    }
    SetAlign(i, ini.GetInteger(Key("Align", i), s, kAlignCenter));
  }
}

void frmMain::WriteSettings() {
  clsINIFile& ini = SettingsFile();
  const QString& s = kSettingsSection;
  auto flag = [](bool on) { return on ? 1 : 0; };
  for (int i = 0; i < 2; ++i) {
    ini.SaveSetting(Key("Font", i), s, cboFonts[i]->currentText());
    ini.SaveSetting(Key("Size", i), s, txtFontSize[i]->text());
    ini.SaveSetting(Key("Bold", i), s, flag(chkBold[i]->isChecked()));
    ini.SaveSetting(Key("Italic", i), s, flag(chkItalicized[i]->isChecked()));
    ini.SaveSetting(Key("Underline", i), s, flag(chkUnderline[i]->isChecked()));
    ini.SaveSetting(Key("AutoFontSize", i), s, flag(chkAutoFontSize[i]->isChecked()));
    ini.SaveSetting(Key("Align", i), s, align_[i]);
  }
  ini.SaveSetting(QStringLiteral("DrawGrid"), s, flag(chkDrawGrid->isChecked()));
  ini.SaveSetting(QStringLiteral("TextureListIdx"), s, cboTextureSize->currentIndex());
  ini.SaveSetting(QStringLiteral("BackgroundColor"), s, static_cast<qlonglong>(usrColor[0]->Color()));
  ini.SaveSetting(QStringLiteral("ForegroundColor"), s, static_cast<qlonglong>(usrColor[1]->Color()));
  ini.SaveSetting(QStringLiteral("GridColor"), s, static_cast<qlonglong>(usrGridColor->Color()));
  ini.SaveSetting(QStringLiteral("CharacterSetMode"), s, mode_);
  ini.SaveSetting(QStringLiteral("FontSmoothing"), s, fontSmoothing_ ? -1 : 0);
}

void frmMain::Activate() {
  loading_ = false;
  repaint();
  RenderFontSheet();
  if (!welcomed_) {
    welcomed_ = true;
    WelcomeUser();
  }
}

void frmMain::WelcomeUser() {
  clsINIFile& ini = SettingsFile();
  const float current = VersionNumber();
  const float stored = ini.GetSingle(QStringLiteral("Version"), kSettingsSection, 0.0f);
  if (stored < current) ShowWhatsNew();
  ini.SaveSetting(QStringLiteral("Version"), kSettingsSection, current);
  ReportUnsavedSettings();
}

void frmMain::ReportUnsavedSettings() {
  const std::optional<WriteError>& error = SettingsFile().LastWriteError();
  if (!error || toldSettingsUnsaved_) return;
  toldSettingsUnsaved_ = true;
  ShowMessage(this, QMessageBox::Warning,
              QStringLiteral("Runefold cannot save its settings, so changes made now will be lost when it "
                             "closes.\n\nError #") +
                  QString::number(error->number) + QStringLiteral("\n\n") + error->description);
}

void frmMain::ShowWhatsNew() {
  frmWhatsNew window(this);
  RunModal(window);
}

void frmMain::ShowAbout() {
  frmAbout box(this);
  RunModal(box);
}

void frmMain::chkAutoFontSize_Click(int set) { SetAutoSize(set, !autoSize_[set]); }

void frmMain::chkDrawGrid_Click() {
  EnableFrame(fraGrid, chkDrawGrid->isChecked());
  RenderFontSheet();
}

void frmMain::cboTextureSize_Click() {
  const int size = static_cast<int>(RoundHalfEven(LeadingNumber(cboTextureSize->currentText())));
  ResizeSheet(std::clamp(size, 64, 2048));
  RenderFontSheet();
}

void frmMain::ResizeSheet(int size) {
  picFont->resize(size, size);
  RecenterSheet();
}

void frmMain::RecenterSheet() {
  CenterViewportContent(picViewport, picFont, vsbViewport, hsbViewport, fraViewportCorner);
}

void frmMain::cmdAlign_Click(int set) {
  const int current = align_[set];
  for (QAction* item : mnuJustify_Select) item->setChecked(false);
  if (current == kAlignLeft) mnuJustify_Select[0]->setChecked(true);
  if (current == kAlignCenter) mnuJustify_Select[1]->setChecked(true);
  if (current == kAlignRight) mnuJustify_Select[2]->setChecked(true);
  const QPoint corner(fraSet[set]->x() + cmdAlign[set]->x(),
                      fraSet[set]->y() + cmdAlign[set]->y() + cmdAlign[set]->height());
  // Choosing checks one item; dismissing leaves the checks as set above, so the alignment stays.
  mnuJustify->exec(centralWidget()->mapToGlobal(corner));
  int value = kAlignRight;
  if (mnuJustify_Select[0]->isChecked()) value = kAlignLeft;
  else if (mnuJustify_Select[1]->isChecked()) value = kAlignCenter;
  SetAlign(set, value);
}

void frmMain::mnuCharSet_Select(int index) {
  SetMode(index == 0 ? 0 : 1);
  RenderFontSheet();
}

void frmMain::mnuFontSmoothing_Sel(int index) {
  SetFontSmoothing(index == 0);
  if (fontSmoothing_ && !loading_) {
    // The Windows version of this note points at the Effects tab of the Display Properties;
    // here the font renderer follows the desktop's (fontconfig's) antialiasing setting.
    ShowMessage(this, QMessageBox::Information,
                QStringLiteral("Smooth characters are drawn with the antialiasing of the system's font renderer.  "
                               "If they still look hard-edged, check that antialiasing is switched on in your "
                               "desktop's font settings (fontconfig)."));
  }
}

bool frmMain::event(QEvent* e) {
  if (e->type() == QEvent::Show && loading_) {
    // A display without a window manager never activates the window; it then starts anyway.
    QTimer::singleShot(500, this, [this] {
      if (loading_) Activate();
    });
  }
  if (e->type() == QEvent::WindowActivate) {
    const bool result = QMainWindow::event(e);
    // Queued, so that the window is on screen before the first redraw and the welcome.
    QTimer::singleShot(0, this, &frmMain::Activate);
    return result;
  }
  return QMainWindow::event(e);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
  if (watched == centralWidget() && e->type() == QEvent::Resize) {
    LayoutClient();
    return false;
  }
  if (watched == picViewport && e->type() == QEvent::Resize) {
    RecenterSheet();
    return false;
  }
  if ((watched == picViewport || watched == picFont) && e->type() == QEvent::Wheel) {
    // Up and down move the sheet vertically; sideways wheels and Shift move it horizontally.
    auto* wheel = static_cast<QWheelEvent*>(e);
    const QPoint delta = wheel->angleDelta();
    const bool sideways = (delta.x() != 0 && delta.y() == 0) || (wheel->modifiers() & Qt::ShiftModifier);
    QScrollBar* bar = sideways ? hsbViewport : vsbViewport;
    if (bar->isEnabled()) QApplication::sendEvent(bar, wheel);
    return true;
  }
  for (int i = 0; i < 2; ++i) {
    if (watched != txtFontSize[i]) continue;
    if (e->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, txtFontSize[i], [box = txtFontSize[i]] { SelectAllText(box); });
      rememberedSize_[i] = LeadingNumber(txtFontSize[i]->text());
    } else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        RenderFontSheet();
        rememberedSize_[i] = LeadingNumber(txtFontSize[i]->text());
        return true;  // swallowed: no beep, the focus stays
      }
    } else if (e->type() == QEvent::FocusOut) {
      const double value = LeadingNumber(txtFontSize[i]->text());
      if (value != rememberedSize_[i]) {
        rememberedSize_[i] = value;
        RenderFontSheet();
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void frmMain::LayoutClient() {
  // Errors are impossible here; very small windows just give empty areas.
  const QWidget* client = centralWidget();
  picViewport->resize(client->width(), std::max(0, client->height() - picViewport->y() - Twips(30)));
  fraSeperator->setGeometry(-Twips(120), 0, client->width() + Twips(240), fraSeperator->height());
}

void frmMain::closeEvent(QCloseEvent* e) {
  try {
    WriteSettings();
  } catch (const IniError&) {
    // The shared settings file always has a name and a section; nothing to report.
  }
  ReportUnsavedSettings();
  e->accept();  // closing is never cancelled
}

}  // namespace runefold
