#pragma once
// frmMain: the font sheet tool's main window. Two font sets, the texture colours, size and grid,
// the scrolling sheet view, and the menus that save images and widths. Settings are read from
// the shared settings file while the window is created and written when it closes; the first
// redraw happens when the window is first activated.
//
// Choices for values only a hand-edited settings file holds:
//  - "Align" other than 0, 1, 2: kept as it is (and written back on close), no button picture;
//    the sheet places that set's characters centred.
//  - "CharacterSetMode" other than 0: the full character set, as the menu then shows it.
//  - "TextureListIdx" outside 0..5: the default 512 x 512.
//  - A size box whose leading number is 0 or negative sizes its set automatically; manual sizes
//    above 1000 points are drawn at 1000 points.
// Values that do not fit the metric tables (widths above 255, placements or ABC widths outside
// 16 bits) are clamped, and the status bar says how many were.
//
// Every modal window and message box goes through RunModal / ShowMessage (modal_hooks.h).
#include "sheet_settings.h"
#include "sheet_tables.h"

#include <QMainWindow>
#include <QPointer>
#include <array>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QToolButton;

namespace runefold {

class SheetPicture;
class frmAtlas;
class usrBorderlessButton;

class frmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);

  // Public properties; each setter ends with a redraw request unless noted.
  int Mode() const { return mode_; }
  void SetMode(int value);  // no redraw of its own
  bool FontSmoothing() const { return fontSmoothing_; }
  void SetFontSmoothing(bool value);
  bool AutoSize(int set) const { return autoSize_[set]; }
  void SetAutoSize(int set, bool value);
  int Align(int set) const { return align_[set]; }
  void SetAlign(int set, int value);

  bool Loading() const { return loading_; }
  // What the window does when it is activated: end loading, redraw, welcome once.
  void Activate();
  void RenderFontSheet();
  const SheetTables& Tables() const { return tables_; }
  const QImage& SheetImage() const;
  // The settings the controls hold right now, as a redraw reads them.
  SheetSettings CurrentSettings() const;

  // Commands of the menus.
  void mnuFile_Save(int index);
  void mnuFile_SaveMetrics(int index);
  void mnuEdit_Copy();
  void mnuCharSet_Select(int index);
  void mnuFontSmoothing_Sel(int index);
  void cmdAlign_Click(int set);
  void chkAutoFontSize_Click(int set);
  void chkDrawGrid_Click();
  void cboTextureSize_Click();
  void WriteSettings();

  // The sheet as PNG and as a bitmap-font descriptor, and the atlas mode's window.
  void mnuFile_SavePng();
  void mnuFile_SaveDescriptor();
  void mnuAtlas_Open();
  frmAtlas* AtlasWindow() const;

  // Controls, named as the window's design names them (index = font set).
  std::array<QGroupBox*, 2> fraSet{};
  std::array<QComboBox*, 2> cboFonts{};
  std::array<QLineEdit*, 2> txtFontSize{};
  std::array<QCheckBox*, 2> chkAutoFontSize{};
  std::array<QFrame*, 2> Shape1{};
  std::array<QToolButton*, 2> chkBold{};
  std::array<QToolButton*, 2> chkItalicized{};
  std::array<QToolButton*, 2> chkUnderline{};
  std::array<QToolButton*, 2> cmdAlign{};
  QGroupBox* fraColors = nullptr;
  std::array<QLabel*, 4> lblMisc{};
  std::array<usrBorderlessButton*, 2> usrColor{};
  QGroupBox* fraTexture = nullptr;
  QComboBox* cboTextureSize = nullptr;
  QCheckBox* chkDrawGrid = nullptr;
  QGroupBox* fraGrid = nullptr;
  usrBorderlessButton* usrGridColor = nullptr;
  QFrame* fraSeperator = nullptr;
  QWidget* picViewport = nullptr;
  SheetPicture* picFont = nullptr;
  QScrollBar* hsbViewport = nullptr;
  QScrollBar* vsbViewport = nullptr;
  QFrame* fraViewportCorner = nullptr;
  QLabel* lblStatus = nullptr;

  // Menu items.
  std::array<QAction*, 5> mnuFile_SaveItems{};
  std::array<QAction*, 3> mnuFile_SaveMetricsItems{};
  QAction* mnuFile_SavePngItem = nullptr;
  QAction* mnuFile_SaveDescriptorItem = nullptr;
  QAction* mnuFile_Exit = nullptr;
  QAction* mnuAtlas_OpenItem = nullptr;
  QAction* mnuEdit_CopyItem = nullptr;
  QMenu* mnuOptions = nullptr;
  QAction* mnuOptions_SaveMetrics = nullptr;
  std::array<QAction*, 2> mnuCharSet_SelectItems{};
  std::array<QAction*, 2> mnuFontSmoothing_SelItems{};
  QMenu* mnuAA = nullptr;
  QMenu* mnuJustify = nullptr;
  std::array<QAction*, 3> mnuJustify_Select{};  // Left, Center, Right
  QAction* mnuHelp_WhatsNew = nullptr;
  QAction* mnuHelp_About = nullptr;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildFontSet(int set);
  void BuildTextureControls();
  void BuildViewport();
  void Connect();
  void ReadSettings();
  void WelcomeUser();
  void SizeFirstWindow();
  void ResizeSheet(int size);
  void RecenterSheet();
  void LayoutClient();
  void ShowWhatsNew();
  void ShowAbout();
  // Tells the user, once per run, that a settings write failed.
  void ReportUnsavedSettings();

  bool loading_ = true;
  bool drawing_ = false;
  bool welcomed_ = false;
  bool toldSettingsUnsaved_ = false;
  int mode_ = 0;
  bool fontSmoothing_ = false;
  std::array<bool, 2> autoSize_{};
  std::array<int, 2> align_{};
  float aaFactor_ = 0.0f;
  std::array<double, 2> rememberedSize_{};
  // Per set: which installed family stands in for a settings font that is not installed, until
  // the user picks a font for that set.
  std::array<QString, 2> fontNotes_;
  SheetTables tables_;
  QPointer<frmAtlas> atlasWindow_;
};

}  // namespace runefold
