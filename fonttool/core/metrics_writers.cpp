#include "metrics_writers.h"

#include "output_file.h"

namespace runefold {

QByteArray MetricsFileContent(MetricsFormat format, const SheetTables& tables) {
  const std::string bytes = MetricsFileBytes(format, tables);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::optional<WriteError> SaveFontMetrics(MetricsFormat format, const SheetTables& tables,
                                          const QString& path) {
  return WriteWholeFile(path, MetricsFileContent(format, tables));
}

}  // namespace runefold
