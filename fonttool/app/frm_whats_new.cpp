#include "frm_whats_new.h"

#include "control_helpers.h"
#include "program_info.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace runefold {

frmWhatsNew::frmWhatsNew(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QString::fromLatin1(kAppTitle));
  lblTitle = new QLabel(QStringLiteral("What's New?"), this);
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPointSizeF(14.25);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  lblTitle->move(Twips(120), Twips(120));
  lblTitle->adjustSize();

  txtWhatsNew = new QPlainTextEdit(this);
  QFont mono(QStringLiteral("Courier New"));
  mono.setPointSizeF(8.25);
  mono.setStyleHint(QFont::Monospace);
  txtWhatsNew->setFont(mono);
  txtWhatsNew->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtWhatsNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtWhatsNew->setGeometry(TwipsRect(120, 600, 5895, 4575));
  QString notes = ReleaseNotesResource();
  notes.replace(u'|', QStringLiteral("\r\n"));
  txtWhatsNew->setPlainText(notes);
  stdSetTextBoxReadOnly(txtWhatsNew);

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setDefault(true);
  cmdOK->setGeometry(TwipsRect(4800, 5280, 1215, 375));
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  resize(Twips(6135), Twips(5775));
}

void frmWhatsNew::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int margin = Twips(120);
  cmdOK->move(width() - cmdOK->width() - margin, height() - cmdOK->height() - margin);
  const int left = txtWhatsNew->x();
  txtWhatsNew->resize(std::max(0, width() - 2 * left), std::max(0, cmdOK->y() - margin - txtWhatsNew->y()));
}

}  // namespace runefold
