// The atlas window on the offscreen platform, and what the atlas mode added to the main window:
// the sheet's PNG and descriptor commands and the way into the atlas window.
#include "atlas_preview.h"
#include "frm_atlas.h"
#include "frm_main.h"
#include "modal_hooks.h"
#include "settings_file.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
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

}  // namespace
}  // namespace runefold
