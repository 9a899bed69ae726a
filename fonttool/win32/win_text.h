#pragma once
// UTF-8 (the portable core's text) to and from the UTF-16 of the Windows calls.
#include <string>
#include <string_view>

namespace runefold::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace runefold::win
