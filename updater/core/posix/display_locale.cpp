// The user's number format as Qt reads it from the environment.
#include <QLocale>

#include "core/display_text.h"

namespace zarnx {

std::string UserDecimalSeparator() { return QLocale::system().decimalPoint().toStdString(); }

}  // namespace zarnx
