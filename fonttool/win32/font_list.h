#pragma once
// The installed font families as GDI enumerates them: each face once, sorted without regard to
// case, vertical-writing faces ("@...") left out.
#include <string>
#include <vector>

namespace runefold::win {

std::vector<std::string> InstalledFontFamilies();
// The index of the first family that begins with `text`, compared without case; -1 for an empty
// text or when none does ("arial" finds "Arial" before "Arial Black").
int FindItemStartingWith(const std::vector<std::string>& items, const std::string& text);

}  // namespace runefold::win
