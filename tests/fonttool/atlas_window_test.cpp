// The atlas window on the offscreen platform, and what the atlas mode added to the main window:
// the sheet's PNG and descriptor commands and the way into the atlas window.
#include "atlas_preview.h"
#include "atlas_options.h"
#include "frm_atlas.h"
#include "frm_main.h"
#include "modal_hooks.h"
#include "program_run.h"
#include "settings_file.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

namespace runefold {
namespace {

class AtlasWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SettingsFile().SetFilename(dir_.filePath(QStringLiteral("Runefold.INI")));
    SetModalRunner([this](QDialog& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      if (!files || chosenFile_.isEmpty()) return static_cast<int>(QDialog::Rejected);
      files->selectFile(chosenFile_);
      return static_cast<int>(QDialog::Accepted);
    });
    SetMessageRunner([this](QWidget*, QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
      messages_.append(text);
      return QMessageBox::Yes;
    });
  }
  void TearDown() override {
    SetModalRunner({});
    SetMessageRunner({});
  }

  QTemporaryDir dir_;
  QString chosenFile_;
  QStringList messages_;
};

TEST_F(AtlasWindowTest, EditsRebuildThePreviewAndZoomScalesIt) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  frmAtlas w;
  w.show();
  atlas::AtlasRequest request;
  request.family = QStringLiteral("DejaVu Sans");
  request.ranges = QStringLiteral("ascii");
  request.size = 24;
  w.ApplyRequest(request);
  w.Rebuild();
  ASSERT_TRUE(w.Build().error.isEmpty()) << w.Build().error.toStdString();
  EXPECT_EQ(w.cboFont->currentText(), QStringLiteral("DejaVu Sans"));
  const QSize page = w.picAtlas->Image().size();
  EXPECT_EQ(page, QSize(w.Build().atlas.pages[0].width, w.Build().atlas.pages[0].height));
  EXPECT_TRUE(w.lblStatus->text().startsWith(QStringLiteral("95 characters on 1 page")));
  // A new page shows its top-left corner first.
  w.ZoomBy(3);
  w.spnSize->setValue(40);
  w.Rebuild();
  EXPECT_EQ(w.picScroll->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(w.picScroll->verticalScrollBar()->value(), 0);
  w.ZoomBy(-3);
  w.spnSize->setValue(24);
  w.Rebuild();

  w.ZoomBy(1);  // 100 % -> 200 %
  EXPECT_EQ(w.picAtlas->size(), page * 2);
  w.ZoomBy(-3);  // down to the smallest step, 25 %
  EXPECT_EQ(w.picAtlas->size(), page / 4);

  // Small fixed pages: several pages to choose from.
  w.chkPowerOfTwo->setChecked(false);
  w.spnPageWidth->setValue(64);
  w.spnPageHeight->setValue(64);
  w.Rebuild();
  ASSERT_GT(w.cboPage->count(), 1);
  w.cboPage->setCurrentIndex(w.cboPage->count() - 1);
  EXPECT_EQ(w.picAtlas->Image().size(), QSize(64, 64));

  // A bad range list is shown, and nothing can be saved.
  w.txtRanges->setText(QStringLiteral("32-"));
  w.Rebuild();
  EXPECT_TRUE(w.lblStatus->text().contains(QStringLiteral("32-")));
  EXPECT_FALSE(w.cmdSave->isEnabled());
}

TEST_F(AtlasWindowTest, SaveWritesPagesAndDescriptorAndChoicesAreKept) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  {
    frmAtlas w;
    atlas::AtlasRequest request;
    request.family = QStringLiteral("DejaVu Sans");
    request.ranges = QStringLiteral("65-70");
    request.distanceField = true;
    request.distanceRange = 5;
    request.antialias = 4;
    w.ApplyRequest(request);
    chosenFile_ = dir_.filePath(QStringLiteral("letters.json"));
    w.cmdSave_Click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(chosenFile_));
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("letters_0.png"))));
    EXPECT_TRUE(test::ReadAll(chosenFile_).contains("\"distanceRange\": 5"));
  }  // the window goes without being closed, as with the main window: the choices are kept
  frmAtlas again;
  const atlas::AtlasRequest kept = again.CurrentRequest();
  EXPECT_EQ(kept.ranges, QStringLiteral("65-70"));
  EXPECT_TRUE(kept.distanceField);
  EXPECT_DOUBLE_EQ(kept.distanceRange, 5.0);
  EXPECT_EQ(kept.antialias, 4);
  // The sheet's own settings are not touched by the atlas window.
  EXPECT_EQ(SettingsFile().GetString(QStringLiteral("Font0"), kSettingsSection, QStringLiteral("<none>")), QStringLiteral("<none>"));
}

TEST_F(AtlasWindowTest, MainWindowSavesThePngAndDescriptorsAndOpensTheAtlas) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  frmMain w;
  w.show();
  w.Activate();
  chosenFile_ = dir_.filePath(QStringLiteral("sheet.png"));
  w.mnuFile_SavePngItem->trigger();
  const QImage png(chosenFile_);
  ASSERT_FALSE(png.isNull());
  EXPECT_TRUE(png.hasAlphaChannel());
  EXPECT_EQ(png.size(), w.SheetImage().size());

  chosenFile_ = dir_.filePath(QStringLiteral("sheet.fnt"));
  w.mnuFile_SaveDescriptorItem->trigger();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  // Two-font mode: one descriptor per font set, both pointing at the sheet's PNG.
  for (const char* name : {"sheet.fnt", "sheet-2.fnt"}) {
    const QByteArray text = test::ReadAll(dir_.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(text.startsWith("info face=")) << name;
    EXPECT_TRUE(text.contains("page id=0 file=\"sheet.png\"")) << name;
    EXPECT_TRUE(text.contains("chars count=128")) << name;
  }

  w.mnuAtlas_OpenItem->trigger();
  ASSERT_NE(w.AtlasWindow(), nullptr);
  EXPECT_TRUE(w.AtlasWindow()->isVisible());
  frmAtlas* first = w.AtlasWindow();
  w.mnuAtlas_OpenItem->trigger();
  EXPECT_EQ(w.AtlasWindow(), first);  // one atlas window at a time
}

TEST_F(AtlasWindowTest, AnAtlasMadeOnTheCommandLineIsMadeAgainInTheWindow) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  // Limits the window once refused (padding past 64, pages under 16) and uneven spacing.
  const QString cli = dir_.filePath(QStringLiteral("cli.fnt"));
  const test::ProgramRun run = test::RunProgram({"atlas", "--font", "DejaVu Sans", "--chars", "AVg", "--padding", "100",
                                                 "--spacing", "3,7", "--page", "700x1000", "--supersample", "4",
                                                 "--output", cli});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  frmAtlas w;
  w.cboFont->setCurrentText(QStringLiteral("DejaVu Sans"));
  w.txtRanges->setText(QString());
  w.txtCharacters->setText(QStringLiteral("AVg"));
  w.txtPadding->setText(QStringLiteral("100"));
  w.txtSpacing->setText(QStringLiteral("3,7"));
  w.spnPageWidth->setValue(700);
  w.spnPageHeight->setValue(1000);
  EXPECT_EQ(w.spnPageWidth->value(), 700);
  w.chkPowerOfTwo->setChecked(false);
  w.cboAntialias->setCurrentIndex(w.cboAntialias->findData(4));
  w.Rebuild();
  ASSERT_TRUE(w.Build().error.isEmpty()) << w.Build().error.toStdString();
  chosenFile_ = dir_.filePath(QStringLiteral("window.fnt"));
  w.cmdSave_Click();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  QByteArray fromWindow = test::ReadAll(chosenFile_);
  fromWindow.replace("window_0.png", "cli_0.png");
  EXPECT_EQ(fromWindow, test::ReadAll(cli));
  EXPECT_EQ(test::ReadAll(dir_.filePath(QStringLiteral("window_0.png"))), test::ReadAll(dir_.filePath(QStringLiteral("cli_0.png"))));

  // A text the options cannot read is shown, and nothing can be saved.
  w.txtPadding->setText(QStringLiteral("1,2"));
  w.Rebuild();
  EXPECT_TRUE(w.lblStatus->text().startsWith(QStringLiteral("Invalid padding"))) << w.lblStatus->text().toStdString();
  EXPECT_FALSE(w.cmdSave->isEnabled());
}

TEST_F(AtlasWindowTest, EveryKeptOptionGoesThroughTheSettingsFileAndTheHelp) {
  atlas::AtlasRequest r;
  r.family = QStringLiteral("DejaVu Serif");
  r.bold = true;
  r.italic = true;
  r.size = 1024;
  r.ranges = QStringLiteral("greek, 0x41");
  r.characters = QStringLiteral("\u00e9,=;\"");
  r.padding = {1, 2, 3, 256};
  r.spacing = {0, 9};
  r.pageWidth = 1;
  r.pageHeight = 8192;
  r.powerOfTwo = true;
  r.antialias = 8;
  r.lightHinting = true;
  r.distanceField = true;
  r.distanceRange = 2.5;
  r.kerning = false;
  atlas::WriteAtlasRequest(SettingsFile(), r);
  const atlas::AtlasRequest back = atlas::ReadAtlasRequest(SettingsFile());
  const atlas::AtlasRequest defaults;
  for (const atlas::AtlasOption& option : atlas::AtlasOptions()) {
    if (!option.key) continue;
    if (option.flag) {
      EXPECT_EQ(back.*option.flag, r.*option.flag) << option.name;
      EXPECT_NE(back.*option.flag, defaults.*option.flag) << option.name << ": the case shows nothing";
    } else {
      EXPECT_EQ(option.format(back), option.format(r)) << option.name;
      EXPECT_NE(option.format(back), option.format(defaults)) << option.name << ": the case shows nothing";
    }
  }
  // Values beyond the limits read as the nearest limit, unreadable ones as the default.
  const QString& s = atlas::kAtlasSection;
  SettingsFile().SetValue(QStringLiteral("Padding"), s, QStringLiteral("999"));
  SettingsFile().SetValue(QStringLiteral("Page"), s, QStringLiteral("0x9000"));
  SettingsFile().SetValue(QStringLiteral("Size"), s, QStringLiteral("big"));
  const atlas::AtlasRequest clamped = atlas::ReadAtlasRequest(SettingsFile());
  EXPECT_EQ(clamped.padding, (std::array<int, 4>{256, 256, 256, 256}));
  EXPECT_EQ(clamped.pageWidth, 1);
  EXPECT_EQ(clamped.pageHeight, 8192);
  EXPECT_EQ(clamped.size, defaults.size);

  // The command line offers every option of the table, with its limits.
  const test::ProgramRun help = test::RunProgram({"atlas", "--help"});
  const QString text = QString::fromUtf8(help.out).simplified();
  for (const atlas::AtlasOption& option : atlas::AtlasOptions()) {
    EXPECT_TRUE(text.contains(QStringLiteral("--") + QString::fromLatin1(option.name))) << option.name;
    EXPECT_TRUE(text.contains(atlas::AtlasOptionHelp(option).simplified())) << option.name;
  }
}

// A settings file as the earlier version wrote it: the page size as two keys, padding and spacing
// as one number each, booleans as -1 and 0. Every kept choice reads back, and the next write
// keeps the page size in its one current key.
TEST_F(AtlasWindowTest, SettingsKeptByTheEarlierVersionAreRead) {
  {
    QFile file(SettingsFile().Filename());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Atlas]\r\nFont=DejaVu Serif\r\nBold=-1\r\nItalic=-1\r\nSize=48\r\nRanges=latin1\r\n"
               "Characters=AVg\r\nPadding=3\r\nSpacing=2\r\nPageWidth=512\r\nPageHeight=256\r\n"
               "PowerOfTwo=-1\r\nAntialias=4\r\nLightHinting=-1\r\nDistanceField=-1\r\nDistanceRange=6.5\r\n"
               "Kerning=0\r\n");
  }
  atlas::AtlasRequest expected;
  expected.family = QStringLiteral("DejaVu Serif");
  expected.bold = true;
  expected.italic = true;
  expected.size = 48;
  expected.ranges = QStringLiteral("latin1");
  expected.characters = QStringLiteral("AVg");
  expected.padding = {3, 3, 3, 3};
  expected.spacing = {2, 2};
  expected.pageWidth = 512;
  expected.pageHeight = 256;
  expected.powerOfTwo = true;
  expected.antialias = 4;
  expected.lightHinting = true;
  expected.distanceField = true;
  expected.distanceRange = 6.5;
  expected.kerning = false;
  auto expectRead = [&](const atlas::AtlasRequest& read, const char* when) {
    for (const atlas::AtlasOption& option : atlas::AtlasOptions()) {
      if (!option.key) continue;
      if (option.flag) EXPECT_EQ(read.*option.flag, expected.*option.flag) << option.name << when;
      else EXPECT_EQ(option.format(read), option.format(expected)) << option.name << when;
    }
  };
  expectRead(atlas::ReadAtlasRequest(SettingsFile()), " (earlier form)");

  atlas::WriteAtlasRequest(SettingsFile(), atlas::ReadAtlasRequest(SettingsFile()));
  const QString& s = atlas::kAtlasSection;
  EXPECT_EQ(SettingsFile().GetString(QStringLiteral("Page"), s, {}), QStringLiteral("512x256"));
  for (const char* old : {"PageWidth", "PageHeight"})
    EXPECT_EQ(SettingsFile().GetString(QString::fromLatin1(old), s, QStringLiteral("gone")), QStringLiteral("gone")) << old;
  expectRead(atlas::ReadAtlasRequest(SettingsFile()), " (rewritten)");

  // One old key alone, beyond the limits: that side at its limit, the other the default; the
  // current key, once there, wins over the old ones.
  SettingsFile().DeleteKey(QStringLiteral("Page"), s);
  SettingsFile().SetValue(QStringLiteral("PageWidth"), s, 99999);
  const atlas::AtlasRequest one = atlas::ReadAtlasRequest(SettingsFile());
  EXPECT_EQ(one.pageWidth, 8192);
  EXPECT_EQ(one.pageHeight, atlas::AtlasRequest{}.pageHeight);
  SettingsFile().SetValue(QStringLiteral("Page"), s, QStringLiteral("64"));
  EXPECT_EQ(atlas::ReadAtlasRequest(SettingsFile()).pageWidth, 64);
}

}  // namespace
}  // namespace runefold
