#pragma once
// Helpers shared by the Runefold tests.
#include "font_families.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace runefold::test {

inline bool HasFamily(const QString& family) { return InstalledFontFamilies().contains(family); }

#define RUNEFOLD_NEED_FONT(family)                                                            \
  do {                                                                                       \
    if (!::runefold::test::HasFamily(QStringLiteral(family)))                                \
      GTEST_SKIP() << family << " is not installed (fonts-dejavu-core / fonts-liberation2)"; \
  } while (0)

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline unsigned Byte(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); }

}  // namespace runefold::test
