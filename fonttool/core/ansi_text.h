#pragma once
// The code page of ansi_codepage.h for Qt text.
#include "ansi_codepage.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

namespace runefold {

QChar AnsiToUnicode(unsigned char code);
QString FromAnsi(QByteArrayView bytes);
// Characters outside the code page become '?', as the system's conversion would write them.
QByteArray ToAnsi(QStringView text);

}  // namespace runefold
