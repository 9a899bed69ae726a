#include "dialog_filter.h"

namespace runefold {

QString NativeFilterText(const QString& filter) {
  QString text = filter;
  text.replace(u'|', QChar(0));
  const QString doubleNul(2, QChar(0));
  if (!text.contains(doubleNul)) {
    if (text.endsWith(QChar(0))) text.append(QChar(0));
    else text.append(doubleNul);
  }
  return text;
}

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // The descriptions were padded with blanks to line up in the system's list, and show their
    // pattern in capitals or without its "*"; Qt's list shows the patterns it matches instead.
    QString description = parts[i].simplified();
    const qsizetype shown = description.lastIndexOf(QStringLiteral(" ("));
    if (shown > 0 && description.endsWith(u')')) description.truncate(shown);
    filters.append(description + QStringLiteral(" (") + patterns + u')');
  }
  return filters;
}

}  // namespace runefold
