// frmMain: building the window, its controls and its menus. Positions are the design's twips
// converted at 15 twips per pixel.
#include "frm_main.h"

#include "control_helpers.h"
#include "program_info.h"
#include "std_viewport.h"
#include "usr_borderless_button.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>

namespace runefold {
namespace {

// Builds a checkable tool button showing a program bitmap, placed as a square of the given side in
// twips, while the icon side is already in pixels; the bold, italic and underline toggles use 315
// twips, which is 21 pixels at 15 twips per pixel, around an 11-pixel icon.
QToolButton* PictureToggle(QWidget* parent, const char* bitmap, int x, int y, int size, int iconSize) {
  auto* button = new QToolButton(parent);
  button->setCheckable(true);
  button->setIcon(ProgramBitmap(QString::fromLatin1(bitmap)));
  button->setIconSize(QSize(iconSize, iconSize));
  button->setGeometry(TwipsRect(x, y, size, size));
  return button;
}

// Lays out a frame's label and colour swatch pairs from left to right: each label at its design
// place or a little right of the previous swatch, each swatch at its design place or a little
// right of its label, so no label touches a swatch whatever the font's width; the frame grows
// when the last swatch would not fit.
void FitLabelSwatchRow(QWidget* frame, std::initializer_list<std::pair<QLabel*, QWidget*>> pairs) {
  // Both gaps are in pixels, since they are added to widget positions that are already converted
  // from twips.
  constexpr int kLabelGap = 6;
  constexpr int kPairGap = 12;
  // Zero marks "no swatch yet", so the first label always keeps its design place and only later
  // labels can be pushed right.
  int right = 0;
  for (const auto& [label, swatch] : pairs) {
    if (right > 0) label->move(std::max(label->x(), right + kPairGap), label->y());
    // Example: a label at x 16 that is 70 pixels wide ends at 86, so its swatch moves to 92 unless
    // its design place is already further right.
    swatch->move(std::max(swatch->x(), label->x() + label->width() + kLabelGap), swatch->y());
    right = swatch->x() + swatch->width();
  }
  // The first label's offset serves as the margin on both sides, so pairs must hold at least one
  // pair; both callers pass one or two.
  const int margin = pairs.begin()->first->x();
  // The frame only ever grows here and is never shrunk below its design width.
  if (right + margin > frame->width()) frame->resize(right + margin, frame->height());
}

// adjustSize gives the label the width its text needs in the current font, and FitLabelSwatchRow
// reads that width to keep the swatch clear of it.
QLabel* PlacedLabel(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->move(Twips(x), Twips(y));
  label->adjustSize();
  return label;
}

// Every colour swatch is 495 x 375 twips, which is 33 x 25 pixels.
usrBorderlessButton* Swatch(QWidget* parent, int x, int y) {
  auto* swatch = new usrBorderlessButton(parent);
  swatch->setGeometry(TwipsRect(x, y, 495, 375));
  return swatch;
}

}  // namespace

// The central widget must exist before the Build steps, because they parent their controls to
// centralWidget(). Connect runs after every control exists, and SizeFirstWindow comes last because
// it measures the frames and sheet picture built above. loading_ stays true until Activate ends
// it.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  loading_ = true;
  setWindowTitle(QString::fromLatin1(kAppTitle));
  QIcon icon(ProgramBitmap(QStringLiteral("ICON16")));
  icon.addPixmap(ProgramBitmap(QStringLiteral("ICON32")));
  setWindowIcon(icon);

  // The design's controls were sized for an 8.25-point dialog font.
  QFont dialogFont = font();
  // The font is set before any child is created, so every control inherits it.
  dialogFont.setPointSizeF(8.25);
  setFont(dialogFont);

  auto* client = new QWidget(this);
  setCentralWidget(client);
  client->installEventFilter(this);
  BuildMenus();
  BuildFontSet(0);
  BuildFontSet(1);
  BuildTextureControls();
  BuildViewport();
  lblStatus = new QLabel(this);
  // A stretch factor of 1 lets the status label take the whole width of the status bar.
  statusBar()->addWidget(lblStatus, 1);
  statusBar()->setSizeGripEnabled(true);
  Connect();
  ReadSettings();
  SizeFirstWindow();
}

void frmMain::SizeFirstWindow() {
  // At least the design's outer size (8490 x 6300 twips less a usual frame and title bar), wide
  // enough for every frame with the design's margin, and tall enough to show the whole sheet
  // without scroll bars; but no larger than the screen, less room for the window manager's
  // frame. The window opens centred.
  const int margin = Twips(120);
  // Holds the rightmost pixel reached by any of the five frames.
  int controlsRight = 0;
  for (const QWidget* frame : {fraSet[0], fraSet[1], fraColors, fraTexture, fraGrid})
    controlsRight = std::max(controlsRight, frame->x() + frame->width());
  const int sheet = picFont->width();
  const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  // Example with a 512-pixel sheet, 16-pixel scroll bars, a 50-pixel menu plus status bar and an
  // 8-pixel margin: the width is the largest of 558, controlsRight + 8 and 512 + 16 + 16 = 544;
  // the height is the larger of 386 and 50 + 120 + 2 + 512 + 16 + 16 = 716.
  QSize size(std::max({Twips(8490) - 8, controlsRight + margin, sheet + vsbViewport->sizeHint().width() + 2 * margin}),
             std::max(Twips(6300) - 34, chrome + picViewport->y() + Twips(30) + sheet +
                                            hsbViewport->sizeHint().height() + 2 * margin));
  if (const QScreen* display = screen()) {
    const QRect available = display->availableGeometry();
    // boundedTo only shrinks the size, here to the available area less 16 pixels of width and 48
    // of height, and never enlarges it.
    size = size.boundedTo(available.size() - QSize(2 * margin, 6 * margin));
    resize(size);
    // Centres using width() and height() after the resize, so the bounded size is the one centred.
    move(available.center() - QPoint(width() / 2, height() / 2));
  } else {
    // Without a screen the computed size is used unbounded and the window is not moved.
    resize(size);
  }
}

void frmMain::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  const char* saves[5] = {"&Save BMP", "Save &8-bit TGA", "Save &24-bit TGA (RGB)",
                          "Save &32-bit TGA (RGBA)", "Save &RAW"};
  // The loop index is the value mnuFile_Save receives, so 0 is BMP and 4 is RAW, following the
  // captions' order.
  for (int i = 0; i < 5; ++i) {
    mnuFile_SaveItems[i] = file->addAction(QString::fromLatin1(saves[i]));
    connect(mnuFile_SaveItems[i], &QAction::triggered, this, [this, i] { mnuFile_Save(i); });
  }
  mnuFile_SavePngItem = file->addAction(QStringLiteral("Save &PNG (RGBA)"));
  connect(mnuFile_SavePngItem, &QAction::triggered, this, &frmMain::mnuFile_SavePng);
  file->addSeparator();
  const char* metrics[3] = {"Save &Font Widths (INI Format)", "Save &Font Widths (Byte Format)",
                            "Save &Font Widths (L+W+ABC Format)"};
  for (int i = 0; i < 3; ++i) {
    mnuFile_SaveMetricsItems[i] = file->addAction(QString::fromLatin1(metrics[i]));
    connect(mnuFile_SaveMetricsItems[i], &QAction::triggered, this, [this, i] { mnuFile_SaveMetrics(i); });
  }
  mnuFile_SaveDescriptorItem = file->addAction(QStringLiteral("Save Font &Descriptor (BMFont / JSON)..."));
  connect(mnuFile_SaveDescriptorItem, &QAction::triggered, this, &frmMain::mnuFile_SaveDescriptor);
  file->addSeparator();
  mnuFile_Exit = file->addAction(QStringLiteral("E&xit"));
  connect(mnuFile_Exit, &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  mnuEdit_CopyItem = edit->addAction(QStringLiteral("&Copy"));
  mnuEdit_CopyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(mnuEdit_CopyItem, &QAction::triggered, this, &frmMain::mnuEdit_Copy);

  mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
  // The Options menu is built but hidden from the menu bar.
  mnuOptions->menuAction()->setVisible(false);
  mnuOptions_SaveMetrics = mnuOptions->addAction(QStringLiteral("Save Font &Metrics"));
  mnuOptions_SaveMetrics->setCheckable(true);  // toggles its own mark; nothing reads it

  QMenu* charSet = menuBar()->addMenu(QStringLiteral("&Character Set"));
  mnuCharSet_SelectItems[0] = charSet->addAction(QStringLiteral("&Paxu Two-Font Texture (32-159 x2)"));
  mnuCharSet_SelectItems[1] = charSet->addAction(QStringLiteral("Full &ASCII Character Set (0-255)"));
  for (int i = 0; i < 2; ++i) {
    mnuCharSet_SelectItems[i]->setCheckable(true);
    connect(mnuCharSet_SelectItems[i], &QAction::triggered, this, [this, i] { mnuCharSet_Select(i); });
  }
  // These separators and custom-charset items are hidden and have no handlers connected.
  charSet->addSeparator()->setVisible(false);
  charSet->addAction(QStringLiteral("Load Custom Charset Definition File"))->setVisible(false);
  charSet->addAction(QStringLiteral("Edit &Custom Charset"))->setVisible(false);

  QMenu* smoothing = menuBar()->addMenu(QStringLiteral("Font &Smoothing"));
  mnuFontSmoothing_SelItems[0] = smoothing->addAction(QStringLiteral("&Enable (Default)"));
  mnuFontSmoothing_SelItems[1] = smoothing->addAction(QStringLiteral("Disable"));
  for (int i = 0; i < 2; ++i) {
    mnuFontSmoothing_SelItems[i]->setCheckable(true);
    connect(mnuFontSmoothing_SelItems[i], &QAction::triggered, this, [this, i] { mnuFontSmoothing_Sel(i); });
  }

  mnuAA = menuBar()->addMenu(QStringLiteral("&Anti-Aliasing"));
  mnuAA->menuAction()->setVisible(false);
  // Each first value is the factor times ten, so 15 becomes 1.5f and 0 becomes 0.0f. The group
  // keeps at most one item checked, but no item starts checked here.
  const std::pair<int, const char*> aa[4] = {{0, "Disabled"}, {15, "1.5x"}, {20, "2.0x"}, {30, "3.0x"}};
  auto* aaGroup = new QActionGroup(this);
  for (const auto& [index, caption] : aa) {
    QAction* item = mnuAA->addAction(QString::fromLatin1(caption));
    item->setCheckable(true);
    aaGroup->addAction(item);
    // The init-capture copies the structured binding, because C++17 lambdas cannot capture a
    // structured binding directly.
    connect(item, &QAction::triggered, this, [this, index = index] { aaFactor_ = index / 10.0f; });
  }

  QMenu* atlasMenu = menuBar()->addMenu(QStringLiteral("At&las"));
  mnuAtlas_OpenItem = atlasMenu->addAction(QStringLiteral("&Open Atlas Window..."));
  connect(mnuAtlas_OpenItem, &QAction::triggered, this, &frmMain::mnuAtlas_Open);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  mnuHelp_WhatsNew = help->addAction(QStringLiteral("Whats &New"));
  help->addSeparator();
  mnuHelp_About = help->addAction(QStringLiteral("&About"));
  mnuHelp_About->setShortcut(QKeySequence(Qt::Key_F1));
  connect(mnuHelp_WhatsNew, &QAction::triggered, this, &frmMain::ShowWhatsNew);
  connect(mnuHelp_About, &QAction::triggered, this, &frmMain::ShowAbout);

  // Only ever shown as the alignment pop-up, never in the menu bar.
  mnuJustify = new QMenu(QStringLiteral("Justify"), this);
  const char* justify[3] = {"&Left", "&Center", "&Right"};
  // The group makes the three alignment items mutually exclusive; no triggered handler is
  // connected to them here.
  auto* justifyGroup = new QActionGroup(this);
  for (int i = 0; i < 3; ++i) {
    mnuJustify_Select[i] = mnuJustify->addAction(QString::fromLatin1(justify[i]));
    mnuJustify_Select[i]->setCheckable(true);
    justifyGroup->addAction(mnuJustify_Select[i]);
  }
}

void frmMain::BuildFontSet(int set) {
  QWidget* client = centralWidget();
  auto* frame = new QGroupBox(set == 0 ? QStringLiteral("Font &1") : QStringLiteral("Font &2"), client);
  // Font set 0 sits 120 twips (8 pixels) from the top and set 1 at 960 twips (64 pixels); both
  // frames are 297 x 49 pixels.
  frame->setGeometry(TwipsRect(120, set == 0 ? 120 : 960, 4455, 735));
  fraSet[set] = frame;

  Shape1[set] = new QFrame(frame);  // drawn first, so it lies behind the size box
  Shape1[set]->setGeometry(TwipsRect(1875, 180, 885, 420));
  Shape1[set]->setAutoFillBackground(true);
  QPalette face = Shape1[set]->palette();
  // The window role takes the button colour, so the shape reads as a raised face behind the size
  // box.
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  Shape1[set]->setPalette(face);

  cboFonts[set] = new QComboBox(frame);
  cboFonts[set]->setEditable(false);
  cboFonts[set]->setGeometry(TwipsRect(120, 240, 1695, 315));

  txtFontSize[set] = new QLineEdit(frame);
  txtFontSize[set]->setAlignment(Qt::AlignCenter);
  txtFontSize[set]->setGeometry(TwipsRect(1920, 240, 495, 285));
  // The window's eventFilter sees the size box's events.
  txtFontSize[set]->installEventFilter(this);

  chkAutoFontSize[set] = new QCheckBox(frame);
  chkAutoFontSize[set]->setToolTip(QStringLiteral("Auto Font Size"));
  // The check box has no caption, so its tooltip is its only label.
  chkAutoFontSize[set]->setGeometry(TwipsRect(2490, 300, 180, 195));

  chkBold[set] = PictureToggle(frame, "TLB_BOLD", 2880, 255, 315, 11);
  chkItalicized[set] = PictureToggle(frame, "TLB_ITALIC", 3240, 255, 315, 11);
  chkUnderline[set] = PictureToggle(frame, "TLB_UNDERLINE", 3600, 255, 315, 11);
  cmdAlign[set] = new QToolButton(frame);
  cmdAlign[set]->setIconSize(QSize(16, 16));
  cmdAlign[set]->setGeometry(TwipsRect(3960, 255, 315, 315));
}

void frmMain::BuildTextureControls() {
  QWidget* client = centralWidget();
  fraColors = new QGroupBox(QStringLiteral("&Texture Colors"), client);
  fraColors->setGeometry(TwipsRect(4680, 120, 3735, 735));
  lblMisc[2] = PlacedLabel(fraColors, "Background", 240, 330);
  usrColor[0] = Swatch(fraColors, 1320, 240);
  lblMisc[3] = PlacedLabel(fraColors, "Foreground", 2040, 330);
  usrColor[1] = Swatch(fraColors, 3000, 240);
  FitLabelSwatchRow(fraColors, {{lblMisc[2], usrColor[0]}, {lblMisc[3], usrColor[1]}});

  fraTexture = new QGroupBox(QStringLiteral("Texture Si&ze"), client);
  fraTexture->setGeometry(TwipsRect(4680, 960, 1935, 735));
  cboTextureSize = new QComboBox(fraTexture);
  // Each item reads "N x N", in the order of kTextureSizes, so the combo index is an index into
  // that table.
  for (int size : kTextureSizes) cboTextureSize->addItem(QStringLiteral("%1 x %1").arg(size));
  cboTextureSize->setGeometry(TwipsRect(240, 255, 1575, 315));

  fraGrid = new QGroupBox(client);
  fraGrid->setGeometry(TwipsRect(6720, 960, 1695, 735));
  lblMisc[0] = PlacedLabel(fraGrid, "Color", 360, 360);
  usrGridColor = Swatch(fraGrid, 840, 240);
  FitLabelSwatchRow(fraGrid, {{lblMisc[0], usrGridColor}});
  // The check box sits over the frame's top edge, where a caption would be.
  chkDrawGrid = new QCheckBox(QStringLiteral("&Grid"), client);
  chkDrawGrid->setGeometry(TwipsRect(6840, 960, 615, 255));
  // Wider where the style's check mark and caption need more than the design's width.
  chkDrawGrid->resize(std::max(chkDrawGrid->width(), chkDrawGrid->sizeHint().width()), chkDrawGrid->height());
  // The filled background hides the frame's border line behind the check box, and raise keeps the
  // box above the frame it overlaps.
  chkDrawGrid->setAutoFillBackground(true);
  chkDrawGrid->raise();

  fraSeperator = new QFrame(client);
  fraSeperator->setFrameShape(QFrame::HLine);
  fraSeperator->setFrameShadow(QFrame::Sunken);
  // The separator runs 297 pixels from x 64 at the client's top, 2 pixels high.
  fraSeperator->setGeometry(Twips(960), 0, Twips(4455), Twips(30));
}

void frmMain::BuildViewport() {
  picViewport = new QWidget(centralWidget());
  // Twips(1800) is 120 pixels, just below the lower row of frames, which ends at 1695 twips.
  picViewport->move(0, Twips(1800));
  picViewport->installEventFilter(this);
  picFont = new SheetPicture(picViewport);
  // A click on the sheet takes the focus from a size box, so Ctrl+C then copies the sheet, not
  // the box's text. The wheel over the sheet scrolls it (eventFilter).
  picFont->setFocusPolicy(Qt::ClickFocus);
  picViewport->setFocusPolicy(Qt::ClickFocus);
  picFont->installEventFilter(this);
  vsbViewport = new QScrollBar(Qt::Vertical, picViewport);
  hsbViewport = new QScrollBar(Qt::Horizontal, picViewport);
  // Each arrow click on either scroll bar scrolls 16 pixels.
  for (QScrollBar* bar : {vsbViewport, hsbViewport}) bar->setSingleStep(16);
  fraViewportCorner = new QFrame(picViewport);
  // The corner frame fills the square where the two scroll bars meet.
  fraViewportCorner->setAutoFillBackground(true);
  // The picture moves by the negative of the bar's value and the viewport clips it; a value of 100
  // puts the sheet's top at y -100.
  connect(vsbViewport, &QScrollBar::valueChanged, this, [this](int v) { picFont->move(picFont->x(), -v); });
  connect(hsbViewport, &QScrollBar::valueChanged, this, [this](int v) { picFont->move(-v, picFont->y()); });
}

void frmMain::Connect() {
  for (int i = 0; i < 2; ++i) {
    connect(cboFonts[i], &QComboBox::activated, this, [this, i] {
      fontNotes_[i].clear();
      RenderFontSheet();
    });
    for (QToolButton* toggle : {chkBold[i], chkItalicized[i], chkUnderline[i]})
      connect(toggle, &QToolButton::clicked, this, &frmMain::RenderFontSheet);
    connect(chkAutoFontSize[i], &QCheckBox::clicked, this, [this, i] { chkAutoFontSize_Click(i); });
    connect(cmdAlign[i], &QToolButton::clicked, this, [this, i] { cmdAlign_Click(i); });
  }
  for (usrBorderlessButton* swatch : {usrColor[0], usrColor[1], usrGridColor})
    connect(swatch, &usrBorderlessButton::Change, this, &frmMain::RenderFontSheet);
  connect(cboTextureSize, &QComboBox::activated, this, &frmMain::cboTextureSize_Click);
  connect(chkDrawGrid, &QCheckBox::clicked, this, &frmMain::chkDrawGrid_Click);
}

}  // namespace runefold
