// The main window: controls and menus as designed, start-up, modes, settings on close and the
// save commands, with every dialog answered by the test.
#include "control_helpers.h"
#include "frm_main.h"
#include "frm_origin.h"
#include "frm_whats_new.h"
#include "image_writers.h"
#include "modal_hooks.h"
#include "number_text.h"
#include "settings_file.h"
#include "std_viewport.h"
#include "test_support.h"
#include "usr_borderless_button.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>

namespace runefold {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SettingsFile().SetFilename(dir_.filePath(QStringLiteral("Runefold.INI")));
    SetModalRunner([this](QDialog& dialog) { return Answer(dialog); });
    SetMessageRunner([this](QWidget*, QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
      messages_.append(text);
      return messageAnswer_;
    });
  }
  void TearDown() override {
    SetModalRunner({});
    SetMessageRunner({});
  }

  int Answer(QDialog& dialog) {
    ++dialogs_[QString::fromLatin1(dialog.metaObject()->className())];
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
      if (chosenFile_.isEmpty()) return QDialog::Rejected;
      files->selectFile(chosenFile_);
      return QDialog::Accepted;
    }
    if (auto* origin = qobject_cast<frmOrigin*>(&dialog)) {
      originShown_ = origin->optOrigin[0]->isChecked() ? 0 : 1;
      origin->optOrigin[originAnswer_]->setChecked(true);
      origin->cmdOK_Click();
    }
    return QDialog::Accepted;
  }

  std::unique_ptr<frmMain> Open() {
    auto w = std::make_unique<frmMain>();
    w->show();
    w->Activate();
    return w;
  }

  QString Setting(const char* key) {
    return SettingsFile().GetString(QString::fromLatin1(key), kSettingsSection, QStringLiteral("<missing>"));
  }

  QTemporaryDir dir_;
  QMap<QString, int> dialogs_;
  QStringList messages_;
  QMessageBox::StandardButton messageAnswer_ = QMessageBox::Yes;
  QString chosenFile_;
  int originAnswer_ = 0;
  int originShown_ = -1;
};

TEST_F(MainWindowTest, ControlsSitWhereTheDesignPutsThem) {
  auto w = Open();
  const struct { QWidget* widget; QRect twips; } placed[] = {
      {w->fraSet[0], {120, 120, 4455, 735}},      {w->fraSet[1], {120, 960, 4455, 735}},
      {w->cboFonts[1], {120, 240, 1695, 315}},    {w->txtFontSize[0], {1920, 240, 495, 285}},
      {w->chkAutoFontSize[1], {2490, 300, 180, 195}}, {w->Shape1[0], {1875, 180, 885, 420}},
      {w->chkBold[0], {2880, 255, 315, 315}},     {w->chkItalicized[1], {3240, 255, 315, 315}},
      {w->chkUnderline[0], {3600, 255, 315, 315}}, {w->cmdAlign[1], {3960, 255, 315, 315}},
      {w->fraTexture, {4680, 960, 1935, 735}},    {w->cboTextureSize, {240, 255, 1575, 315}}};
  for (const auto& p : placed) {
    const QRect& t = p.twips;
    EXPECT_EQ(p.widget->geometry(), TwipsRect(t.x(), t.y(), t.width(), t.height())) << p.widget->metaObject()->className();
  }
  // The colour frames and swatches sit at the design's places, or as far right of them as their
  // labels need: a label never touches its swatch, and every frame fits the window.
  const struct { QWidget* frame; QRect frameTwips; QLabel* label; usrBorderlessButton* swatch; QRect swatchTwips; } rows[] = {
      {w->fraColors, {4680, 120, 3735, 735}, w->lblMisc[2], w->usrColor[0], {1320, 240, 495, 375}},
      {w->fraColors, {4680, 120, 3735, 735}, w->lblMisc[3], w->usrColor[1], {3000, 240, 495, 375}},
      {w->fraGrid, {6720, 960, 1695, 735}, w->lblMisc[0], w->usrGridColor, {840, 240, 495, 375}}};
  for (const auto& r : rows) {
    const QRect frame = TwipsRect(r.frameTwips.x(), r.frameTwips.y(), r.frameTwips.width(), r.frameTwips.height());
    const QRect swatch = TwipsRect(r.swatchTwips.x(), r.swatchTwips.y(), r.swatchTwips.width(), r.swatchTwips.height());
    EXPECT_EQ(r.frame->pos(), frame.topLeft());
    EXPECT_GE(r.frame->width(), frame.width());
    EXPECT_EQ(r.swatch->y(), swatch.y());
    EXPECT_EQ(r.swatch->size(), swatch.size());
    EXPECT_GE(r.swatch->x(), swatch.x());
    EXPECT_GE(r.swatch->x(), r.label->geometry().right() + 6) << r.label->text().toStdString();
    EXPECT_LE(r.swatch->geometry().right(), r.frame->width() - 8);
    EXPECT_LE(r.frame->geometry().right(), w->centralWidget()->width() - 8) << "not clipped by the window";
  }
  EXPECT_EQ(w->chkDrawGrid->pos(), QPoint(Twips(6840), Twips(960)));
  EXPECT_GE(w->chkDrawGrid->width(), Twips(615));
  EXPECT_EQ(w->lblMisc[2]->pos(), QPoint(Twips(240), Twips(330)));
  EXPECT_GE(w->lblMisc[3]->x(), Twips(2040));
  EXPECT_EQ(w->lblMisc[0]->pos(), QPoint(Twips(360), Twips(360)));
  EXPECT_EQ(w->picViewport->pos(), QPoint(0, Twips(1800)));
  EXPECT_EQ(w->fraSet[0]->title(), QStringLiteral("Font &1"));
  EXPECT_EQ(w->fraColors->title(), QStringLiteral("&Texture Colors"));
  EXPECT_EQ(w->fraTexture->title(), QStringLiteral("Texture Si&ze"));
  EXPECT_EQ(w->chkDrawGrid->text(), QStringLiteral("&Grid"));
  EXPECT_EQ(w->chkAutoFontSize[0]->toolTip(), QStringLiteral("Auto Font Size"));
  EXPECT_EQ(w->cboTextureSize->itemText(5), QStringLiteral("2048 x 2048"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Runefold"));

  QStringList shown;
  for (QAction* a : w->menuBar()->actions())
    if (a->isVisible()) shown.append(a->text());
  EXPECT_EQ(shown, (QStringList{"&File", "&Edit", "&Character Set", "Font &Smoothing", "At&las", "&Help"}));
  EXPECT_FALSE(w->mnuOptions->menuAction()->isVisible());
  EXPECT_FALSE(w->mnuAA->menuAction()->isVisible());
  EXPECT_EQ(w->mnuFile_SaveItems[3]->text(), QStringLiteral("Save &32-bit TGA (RGBA)"));
  EXPECT_EQ(w->mnuEdit_CopyItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
  EXPECT_EQ(w->mnuHelp_About->shortcut(), QKeySequence(Qt::Key_F1));

  // The viewport fills the client below the controls and keeps the sheet centred.
  EXPECT_EQ(w->picViewport->width(), w->centralWidget()->width());
  EXPECT_EQ(w->picFont->size(), QSize(512, 512));
}

TEST_F(MainWindowTest, FirstStartTakesTheDefaults) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  auto w = Open();
  EXPECT_FALSE(w->Loading());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(w->AutoSize(i));
    EXPECT_TRUE(w->chkAutoFontSize[i]->isChecked());
    EXPECT_FALSE(w->txtFontSize[i]->isEnabled());
    EXPECT_GT(LeadingNumber(w->txtFontSize[i]->text()), 1.0) << "the fitted size is shown";
    EXPECT_EQ(w->Align(i), kAlignCenter);
    // Arial, or where it is not installed its metric-compatible stand-in, not the first family.
    const bool arial = FindItemStartingWith(InstalledFontFamilies(), QStringLiteral("Arial")) >= 0;
    if (!arial && test::HasFamily(QStringLiteral("Liberation Sans"))) {
      EXPECT_EQ(w->cboFonts[i]->currentText(), QStringLiteral("Liberation Sans"));
      EXPECT_TRUE(w->lblStatus->text().startsWith(QStringLiteral("Arial is not installed; using Liberation Sans.")))
          << w->lblStatus->text().toStdString();
    } else if (arial) {
      EXPECT_TRUE(w->cboFonts[i]->currentText().startsWith(QStringLiteral("Arial")));
    }
  }
  EXPECT_EQ(w->cboTextureSize->currentIndex(), 3);
  EXPECT_EQ(w->usrColor[0]->Color(), 0u);
  EXPECT_EQ(w->usrColor[1]->Color(), 16777215u);
  EXPECT_EQ(w->usrGridColor->Color(), 65535u);
  EXPECT_FALSE(w->chkDrawGrid->isChecked());
  EXPECT_FALSE(w->fraGrid->isEnabled());
  EXPECT_FALSE(w->usrGridColor->isEnabled());
  EXPECT_EQ(w->Mode(), 0);
  EXPECT_TRUE(w->mnuCharSet_SelectItems[0]->isChecked());
  EXPECT_TRUE(w->mnuFontSmoothing_SelItems[1]->isChecked());
  EXPECT_FALSE(w->mnuFontSmoothing_SelItems[0]->isChecked());
  EXPECT_EQ(w->SheetImage().size(), QSize(512, 512));
  EXPECT_EQ(dialogs_.value(QStringLiteral("runefold::frmWhatsNew")), 1);
  EXPECT_EQ(Setting("Version"), QStringLiteral("1"));

  w->Activate();  // later activations redraw but do not welcome again
  EXPECT_EQ(dialogs_.value(QStringLiteral("runefold::frmWhatsNew")), 1);
  w.reset();
  auto again = Open();
  EXPECT_EQ(dialogs_.value(QStringLiteral("runefold::frmWhatsNew")), 1) << "the stored version is current";
}

TEST_F(MainWindowTest, TheFirstWindowShowsTheWholeSheetWhereTheScreenAllows) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  for (int index : {2, 3, 5}) {  // 256, 512 and 2048 pixels
    {
      QFile ini(SettingsFile().Filename());
      ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
      ini.write("[Settings]\r\nVersion=99\r\nTextureListIdx=" + QByteArray::number(index) + "\r\n");
    }
    auto w = Open();
    QApplication::processEvents();
    const int sheet = kTextureSizes[static_cast<std::size_t>(index)];
    EXPECT_TRUE(available.contains(w->geometry())) << "sheet " << sheet;
    const bool room = w->picViewport->height() - w->hsbViewport->height() >= sheet &&
                      w->picViewport->width() - w->vsbViewport->width() >= sheet;
    // Whole where the screen is large enough (this one is 800 x 600 offscreen); else the window
    // takes the room there is.
    if (sheet + 200 < available.height()) {
      EXPECT_TRUE(room) << "sheet " << sheet;
      EXPECT_FALSE(w->vsbViewport->isEnabled());
      EXPECT_FALSE(w->hsbViewport->isEnabled());
    } else {
      EXPECT_GE(w->height(), available.height() - Twips(720)) << "sheet " << sheet;
    }
  }
}

TEST_F(MainWindowTest, SmallWindowsWrapTheirTextAndShowTheWholeLogo) {
  frmWhatsNew notes(nullptr);
  notes.show();
  QApplication::processEvents();
  EXPECT_EQ(notes.txtWhatsNew->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(notes.txtWhatsNew->horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";

  const QImage logo = ProgramBitmap(QStringLiteral("LOGO")).toImage();
  ASSERT_EQ(logo.size(), QSize(240, 69));
  // The name's letters (near-white) keep clear of the right edge.
  for (int y = 0; y < logo.height(); ++y) {
    for (int x = logo.width() - 8; x < logo.width(); ++x)
      ASSERT_LT(qGray(logo.pixel(x, y)), 128) << "lettering at " << x << "," << y;
  }
}

TEST_F(MainWindowTest, FullCharacterSetDisablesTheSecondFontFrame) {
  auto w = Open();
  w->mnuCharSet_Select(1);
  EXPECT_EQ(w->Mode(), 1);
  EXPECT_TRUE(w->mnuCharSet_SelectItems[1]->isChecked());
  EXPECT_FALSE(w->mnuCharSet_SelectItems[0]->isChecked());
  EXPECT_FALSE(w->fraSet[1]->isEnabled());
  for (QWidget* c : w->fraSet[1]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) EXPECT_FALSE(c->isEnabled());
  EXPECT_TRUE(w->fraSet[0]->isEnabled());
  w->mnuCharSet_Select(0);
  EXPECT_TRUE(w->fraSet[1]->isEnabled());
  for (QWidget* c : w->fraSet[1]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) EXPECT_TRUE(c->isEnabled());
  EXPECT_TRUE(w->txtFontSize[1]->isEnabled()) << "enabled with its frame, although auto size is on";
}

TEST_F(MainWindowTest, SettingsAreWrittenOnCloseAndReadAtStart) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  RUNEFOLD_NEED_FONT("Liberation Serif");
  {
    auto w = Open();
    FindComboItem(w->cboFonts[0], QStringLiteral("dejavu sans"));
    FindComboItem(w->cboFonts[1], QStringLiteral("Liberation Serif"));
    w->chkAutoFontSize[0]->click();  // auto off for set 0
    w->txtFontSize[0]->setText(QStringLiteral("12.5"));
    w->chkBold[1]->click();
    w->SetAlign(1, kAlignRight);
    w->chkDrawGrid->click();
    w->cboTextureSize->setCurrentIndex(1);
    w->cboTextureSize_Click();
    w->usrColor[1]->SetColor(0x0000FF);
    w->mnuFontSmoothing_Sel(0);
    ASSERT_EQ(messages_.size(), 1) << "the smoothing note";
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("desktop's font settings"))) << "a Linux wording";
    w->txtFontSize[1]->setText(QStringLiteral("27.75"));  // as an automatic size shows it
    w->close();
  }
  EXPECT_EQ(Setting("Size0"), QStringLiteral("12.5"));
  EXPECT_EQ(Setting("Size1"), QStringLiteral("27.75"));
  EXPECT_EQ(Setting("FontSmoothing"), QStringLiteral("-1"));
  EXPECT_EQ(Setting("Font1"), QStringLiteral("Liberation Serif"));
  // Every key the close writes, in its order.
  const QList<QByteArray> lines = test::ReadAll(SettingsFile().Filename()).split('\n');
  QStringList keys;
  for (const QByteArray& line : lines)
    if (line.contains('=')) keys.append(QString::fromLatin1(line.left(line.indexOf('='))));
  keys.removeAll(QStringLiteral("Version"));
  EXPECT_EQ(keys, (QStringList{"Font0", "Size0", "Bold0", "Italic0", "Underline0", "AutoFontSize0", "Align0",
                               "Font1", "Size1", "Bold1", "Italic1", "Underline1", "AutoFontSize1", "Align1",
                               "DrawGrid", "TextureListIdx", "BackgroundColor", "ForegroundColor", "GridColor",
                               "CharacterSetMode", "FontSmoothing"}));

  frmMain w;  // read back before the first activation
  EXPECT_EQ(w.txtFontSize[0]->text(), QStringLiteral("12"));
  EXPECT_EQ(w.txtFontSize[1]->text(), QStringLiteral("28"));
  EXPECT_FALSE(w.AutoSize(0));
  EXPECT_TRUE(w.txtFontSize[0]->isEnabled());
  EXPECT_TRUE(w.AutoSize(1));
  EXPECT_EQ(w.cboFonts[0]->currentText(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(w.cboFonts[1]->currentText(), QStringLiteral("Liberation Serif"));
  EXPECT_TRUE(w.chkBold[1]->isChecked());
  EXPECT_EQ(w.Align(1), kAlignRight);
  EXPECT_TRUE(w.chkDrawGrid->isChecked());
  EXPECT_TRUE(w.fraGrid->isEnabled());
  EXPECT_EQ(w.cboTextureSize->currentIndex(), 1);
  EXPECT_EQ(w.picFont->size(), QSize(128, 128));
  EXPECT_EQ(w.usrColor[1]->Color(), 0x0000FFu);
  EXPECT_TRUE(w.FontSmoothing());
  EXPECT_TRUE(w.mnuFontSmoothing_SelItems[0]->isChecked());
}

TEST_F(MainWindowTest, EnterInTheSizeBoxRedrawsAndDismissedPopupChangesNothing) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  auto w = Open();
  w->chkAutoFontSize[0]->click();
  w->txtFontSize[0]->setText(QStringLiteral("8"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w->txtFontSize[0], &enter);
  const int small = w->Tables().charWidths[33];
  w->txtFontSize[0]->setText(QStringLiteral("20"));
  QApplication::sendEvent(w->txtFontSize[0], &enter);
  EXPECT_GT(w->Tables().charWidths[33], small);
  EXPECT_EQ(w->txtFontSize[0]->text(), QStringLiteral("20"));

  const qint64 picture = w->cmdAlign[0]->icon().cacheKey();
  QTimer::singleShot(50, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  w->cmdAlign_Click(0);
  EXPECT_EQ(w->Align(0), kAlignCenter);
  EXPECT_EQ(w->cmdAlign[0]->icon().cacheKey(), picture);
  EXPECT_TRUE(w->mnuJustify_Select[1]->isChecked());

  QTimer::singleShot(50, [&] { w->mnuJustify_Select[0]->trigger(); w->mnuJustify->close(); });
  w->cmdAlign_Click(0);
  EXPECT_EQ(w->Align(0), kAlignLeft);
  EXPECT_EQ(w->Tables().charMetrics[33].x, 16 * 2 * 0 + 32 * (33 % 16));
}

TEST_F(MainWindowTest, CopyPutsTheSheetOnTheClipboardAndResizingKeepsTheViewportFull) {
  auto w = Open();
  w->mnuEdit_Copy();
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), w->SheetImage().size());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), w->SheetImage());

  w->resize(900, 700);
  QApplication::processEvents();
  const QWidget* client = w->centralWidget();
  EXPECT_EQ(w->picViewport->geometry(), QRect(0, Twips(1800), client->width(), client->height() - Twips(1800) - Twips(30)));
  // The sheet is centred in the area the scroll bars leave free.
  const int freeWidth = w->picViewport->width() - w->vsbViewport->width();
  EXPECT_EQ(w->picFont->x(), (freeWidth - 512) / 2);
  EXPECT_EQ(w->vsbViewport->isEnabled(), 512 > w->picViewport->height() - w->hsbViewport->height());
}

TEST_F(MainWindowTest, ClickingTheSheetMakesCtrlCCopyTheSheet) {
  auto w = Open();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->chkAutoFontSize[0]->click();  // a size box that takes the focus
  w->txtFontSize[0]->setText(QStringLiteral("12"));
  w->txtFontSize[0]->setFocus();
  w->txtFontSize[0]->selectAll();
  QApplication::clipboard()->clear();
  QTest::keyClick(w->txtFontSize[0], Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12")) << "in a text box Ctrl+C copies its text";

  QTest::mouseClick(w->picFont, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(QApplication::focusWidget(), w->picFont);
  QApplication::clipboard()->clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), w->SheetImage());
}

TEST_F(MainWindowTest, TheWheelScrollsTheSheet) {
  auto w = Open();
  w->cboTextureSize->setCurrentIndex(5);  // 2048 x 2048: larger than the view both ways
  w->cboTextureSize_Click();
  ASSERT_TRUE(w->vsbViewport->isEnabled());
  ASSERT_TRUE(w->hsbViewport->isEnabled());
  auto turn = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at(20, 20);
    QWheelEvent wheel(at, w->picFont->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->picFont, &wheel);
  };
  const QPoint before = w->picFont->pos();
  turn(QPoint(0, -120), Qt::NoModifier);  // one notch down
  EXPECT_LT(w->picFont->y(), before.y());
  EXPECT_EQ(w->picFont->y(), -w->vsbViewport->value());
  EXPECT_EQ(w->picFont->x(), before.x());
  turn(QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_LT(w->picFont->x(), before.x());
  EXPECT_EQ(w->picFont->x(), -w->hsbViewport->value());
}

TEST_F(MainWindowTest, SwatchRaisesChangeOnlyForANewColour) {
  usrBorderlessButton swatch;
  int changes = 0;
  QObject::connect(&swatch, &usrBorderlessButton::Change, [&] { ++changes; });
  swatch.SetColor(0);
  EXPECT_EQ(changes, 0);
  swatch.SetColor(0x123456);
  swatch.SetColor(0x123456);
  EXPECT_EQ(changes, 1);
  swatch.resize(33, 25);
  swatch.show();
  EXPECT_EQ(swatch.FocusBox(), QRect(QPoint(4, 4), QPoint(33 - 5, 25 - 5)));
  // Space opens the colour dialog; confirming the same colour changes nothing.
  SetModalRunner([&](QDialog& d) { ++dialogs_[QStringLiteral("colour")]; return static_cast<int>(d.result() == 99); });
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&swatch, &space);
  EXPECT_EQ(dialogs_.value(QStringLiteral("colour")), 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(MainWindowTest, SavingAskOriginRemembersItAndOverwritesOnYes) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  auto w = Open();
  chosenFile_ = dir_.filePath(QStringLiteral("sheet.raw"));
  originAnswer_ = 1;
  w->mnuFile_Save(4);
  EXPECT_EQ(originShown_, 0);
  EXPECT_EQ(test::ReadAll(chosenFile_).size(), 512 * 512);
  EXPECT_EQ(Setting("Origin"), QStringLiteral("1"));
  EXPECT_EQ(Setting("LastSavePath"), dir_.path() + u'/');

  // The next save preselects the remembered origin and asks before overwriting.
  messageAnswer_ = QMessageBox::No;
  w->mnuFile_Save(4);
  EXPECT_EQ(messages_.last(), QStringLiteral("'") + chosenFile_ + QStringLiteral("' already exists.  OK to overwrite?"));
  EXPECT_EQ(dialogs_.value(QStringLiteral("runefold::frmOrigin")), 1) << "No ends the command";
  messageAnswer_ = QMessageBox::Yes;
  w->mnuFile_Save(4);
  EXPECT_EQ(originShown_, 1);

  // BMP never asks for the origin.
  chosenFile_ = dir_.filePath(QStringLiteral("sheet.bmp"));
  w->mnuFile_Save(0);
  EXPECT_EQ(dialogs_.value(QStringLiteral("runefold::frmOrigin")), 2);
  EXPECT_EQ(test::ReadAll(chosenFile_).size(), 54 + 512 * 512 * 3);

  // Widths: 256 bytes; a cancelled dialog writes nothing.
  chosenFile_ = dir_.filePath(QStringLiteral("widths.dat"));
  w->mnuFile_SaveMetrics(1);
  EXPECT_EQ(test::ReadAll(chosenFile_).size(), 256);
  chosenFile_.clear();
  w->mnuFile_SaveMetrics(2);
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("QVT Font Metrics.dat"))));
}

// The window and the command line draw the same sheet for the same settings, byte for byte,
// also after the window has drawn its own labels.
TEST_F(MainWindowTest, TheWindowAndTheCommandLineGiveTheSameSheet) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  for (bool smooth : {false, true}) {
    {
      QFile ini(SettingsFile().Filename());
      ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
      ini.write(QByteArray("[Settings]\r\nVersion=99\r\nFont0=DejaVu Sans\r\nFont1=DejaVu Sans\r\nFontSmoothing=") +
                (smooth ? "-1" : "0") + "\r\n");
    }
    auto w = Open();
    w->grab();  // the window paints its labels and boxes
    w->RenderFontSheet();
    const QString fromWindow = dir_.filePath(QStringLiteral("window.raw"));
    ASSERT_FALSE(SaveRawImage(w->SheetImage(), fromWindow, kOriginTopLeft).has_value());

    const QString fromBatch = dir_.filePath(QStringLiteral("batch.raw"));
    QStringList args = {"--font1", "DejaVu Sans", "--font2", "DejaVu Sans", "--image", fromBatch};
    if (smooth) args.append(QStringLiteral("--smoothing"));
    QProcess batch;
    batch.start(QStringLiteral(RUNEFOLD_BINARY), args);
    ASSERT_TRUE(batch.waitForFinished(120000));
    ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    EXPECT_TRUE(test::ReadAll(fromWindow) == test::ReadAll(fromBatch)) << (smooth ? "smooth" : "hard-edged");
  }
}

TEST_F(MainWindowTest, SettingsThatCannotBeSavedAreReportedOnce) {
  const QString folder = dir_.filePath(QStringLiteral("Runefold.INI"));
  ASSERT_TRUE(QDir().mkdir(folder));  // nothing can be written there
  SettingsFile().SetFilename(folder);
  auto w = Open();
  EXPECT_EQ(dialogs_.value(QStringLiteral("runefold::frmWhatsNew")), 1);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Runefold cannot save its settings, so changes made now will be lost")));
  EXPECT_TRUE(messages_[0].endsWith(QStringLiteral("Cannot save '") + folder + QStringLiteral("': it is a folder"))) << messages_[0].toStdString();
  w->close();
  EXPECT_EQ(messages_.size(), 1) << "told once, not again on closing";
}

TEST_F(MainWindowTest, SavingIntoAPipeNobodyReadsSaysSoInsteadOfHanging) {
  auto w = Open();
  chosenFile_ = dir_.filePath(QStringLiteral("widths.pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(chosenFile_).constData(), 0600), 0);
  w->mnuFile_SaveMetrics(1);
  ASSERT_FALSE(messages_.isEmpty());
  EXPECT_EQ(messages_.last(), QStringLiteral("Error #75\n\nCannot save '") + chosenFile_ +
                                  QStringLiteral("': no program is reading from this pipe"));
  EXPECT_TRUE(QFileInfo(chosenFile_).exists() && !QFileInfo(chosenFile_).isFile()) << "still a pipe";
}

}  // namespace
}  // namespace runefold
