#pragma once
// The character width files (layouts in metrics_encoding.h), written through OutputFile
// (output_file.h), like the images.
#include "metrics_encoding.h"
#include "write_error.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace runefold {

QByteArray MetricsFileContent(MetricsFormat format, const SheetTables& tables);
std::optional<WriteError> SaveFontMetrics(MetricsFormat format, const SheetTables& tables,
                                          const QString& path);

}  // namespace runefold
