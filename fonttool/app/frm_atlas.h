#pragma once
// frmAtlas: the atlas mode's window. A font, its style and pixel size, the characters (Unicode
// ranges and/or literal text, or a text file's characters), padding, spacing, page size,
// power-of-two pages, antialiasing, hinting, distance field and kerning; the packed pages shown
// with a page list and zoom; Save writes the pages and a BMFont (.fnt) or JSON descriptor.
// Every change rebuilds the atlas shortly after the last edit. The choices live in the settings
// file's section "Atlas", read when the window opens and written when it closes (or goes with
// the main window). The controls take their limits and tips from the options' table
// (atlas_options.h), so whatever the command line can ask for, the window can too.
#include "atlas_request.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace runefold {

class AtlasPreview;

class frmAtlas : public QWidget {
  Q_OBJECT
 public:
  explicit frmAtlas(QWidget* parent = nullptr);
  ~frmAtlas() override;  // keeps the choices also when the main window closes first

  atlas::AtlasRequest CurrentRequest() const;
  void ApplyRequest(const atlas::AtlasRequest& request);
  void Rebuild();  // builds now (the timer calls it after edits)
  const atlas::AtlasBuild& Build() const { return build_; }
  void ShowPage(int page);
  void cmdSave_Click();
  void cmdLoadCharacters_Click();
  void ZoomBy(int steps);

  QComboBox* cboFont = nullptr;
  QCheckBox* chkBold = nullptr;
  QCheckBox* chkItalic = nullptr;
  QSpinBox* spnSize = nullptr;
  QLineEdit* txtRanges = nullptr;
  QLineEdit* txtCharacters = nullptr;
  QPushButton* cmdLoadCharacters = nullptr;
  QLineEdit* txtPadding = nullptr;  // N or up,right,down,left, as on the command line
  QLineEdit* txtSpacing = nullptr;  // N or horizontal,vertical
  QSpinBox* spnPageWidth = nullptr;
  QSpinBox* spnPageHeight = nullptr;
  QCheckBox* chkPowerOfTwo = nullptr;
  QComboBox* cboAntialias = nullptr;
  QCheckBox* chkHinting = nullptr;
  QCheckBox* chkDistanceField = nullptr;
  QDoubleSpinBox* spnDistanceRange = nullptr;
  QCheckBox* chkKerning = nullptr;
  QComboBox* cboPage = nullptr;
  QComboBox* cboZoom = nullptr;
  QScrollArea* picScroll = nullptr;
  AtlasPreview* picAtlas = nullptr;
  QLabel* lblStatus = nullptr;
  QPushButton* cmdSave = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ScheduleRebuild();
  void SaveChoices();

  QTimer* rebuildTimer_ = nullptr;
  atlas::AtlasBuild build_;
  bool applying_ = false;
};

}  // namespace runefold
