// The user's number format from the regional settings.
#include <windows.h>

#include "core/display_text.h"

namespace zarnx {

std::string UserDecimalSeparator() {
  char text[8] = {};
  const int length = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text);
  return length > 1 ? std::string(text, static_cast<std::size_t>(length - 1)) : std::string(".");
}

}  // namespace zarnx
