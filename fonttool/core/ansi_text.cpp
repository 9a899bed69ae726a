#include "ansi_text.h"

namespace runefold {

QChar AnsiToUnicode(unsigned char code) { return QChar(static_cast<char16_t>(AnsiCodePoint(code))); }

QString FromAnsi(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char c : bytes) text.append(AnsiToUnicode(static_cast<unsigned char>(c)));
  return text;
}

QByteArray ToAnsi(QStringView text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar ch : text) {
    const int code = AnsiCode(ch.unicode());
    bytes.append(code < 0 ? '?' : static_cast<char>(code));
  }
  return bytes;
}

}  // namespace runefold
