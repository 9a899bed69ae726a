#pragma once
// File dialog filters are written as "description|pattern|description|pattern".
#include <QString>
#include <QStringList>

namespace runefold {

// The system dialog's form: every "|" becomes a NUL and the text ends in a double NUL.
QString NativeFilterText(const QString& filter);
// Qt's form: one "description (pattern)" entry per pair, blanks collapsed; a pattern the
// description already shows in parentheses is replaced by the real one, so "Targa File
// (*.TGA)|*.tga" reads "Targa File (*.tga)".
QStringList QtNameFilters(const QString& filter);

}  // namespace runefold
