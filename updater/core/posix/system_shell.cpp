#include "core/system_shell.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zarnx {

bool StartSetupProgram(const std::filesystem::path& file) {
  return QProcess::startDetached(QStringLiteral("xdg-open"),
                                 QStringList{QString::fromStdString(file.string())},
                                 QDir::homePath());
}

void SystemBeep(unsigned, unsigned) {}

}  // namespace zarnx
