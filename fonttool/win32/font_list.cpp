/*
 * Lists the installed font families through GDI's enumeration and finds a family by prefix. The
 * callback gathers names into a set, which drops the repeats the enumeration gives. The list is
 * then sorted by lower-cased name and converted to UTF-8.
 */
#include "font_list.h"

#include "win_text.h"

#include <windows.h>

#include <algorithm>
#include <set>

namespace runefold::win {
namespace {

int CALLBACK AddFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  auto* names = reinterpret_cast<std::set<std::wstring>*>(param);
  // lfFaceName is a fixed array, and wcsnlen stops at its end even if no terminator is there.
  // Returning 1 keeps the enumeration going.
  const std::wstring face(lf->lfFaceName, wcsnlen(lf->lfFaceName, LF_FACESIZE));
  if (!face.empty() && face.front() != L'@') names->insert(face);
  return 1;
}

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace

std::vector<std::string> InstalledFontFamilies() {
  std::set<std::wstring> names;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &lf, AddFamily, reinterpret_cast<LPARAM>(&names), 0);
  DeleteDC(dc);
  std::vector<std::wstring> sorted(names.begin(), names.end());
  // The set is already in exact order, so the stable sort keeps names that differ only in case in
  // that order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });
  std::vector<std::string> out;
  for (const std::wstring& name : sorted) out.push_back(Utf8(name));
  return out;
}

int FindItemStartingWith(const std::vector<std::string>& items, const std::string& text) {
  if (text.empty()) return -1;
  const std::wstring wanted = Lower(Wide(text));
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A match at position 0 is a prefix match, and the first one in list order wins.
    if (Lower(Wide(items[i])).rfind(wanted, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace runefold::win
