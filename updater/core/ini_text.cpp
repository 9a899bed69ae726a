#include "core/ini_text.h"

#include <cstdint>

namespace zarnx {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line of the text: where it starts, where its content ends and where the next one starts.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;   // before the line feed
  std::size_t next = 0;  // after the line feed, or the text's end
};

// Walks the lines and tells for each whether it is a section header (and which) or a key line
// (and which key), so that reading and changing agree on what counts as what.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  std::string_view section;
  bool inSection = false;
  for (std::size_t at = 0; at < text.size();) {
    Line line;
    line.begin = at;
    const auto feed = text.find('\n', at);
    line.end = feed == std::string_view::npos ? text.size() : feed;
    line.next = feed == std::string_view::npos ? text.size() : feed + 1;
    at = line.next;
    const std::string_view content = Trim(text.substr(line.begin, line.end - line.begin));
    if (content.empty() || content.front() == ';' || content.front() == '#') {
      if (!visit(line, section, inSection, std::string_view{}, std::string_view{})) return;
      continue;
    }
    if (content.front() == '[') {
      const auto close = content.find(']');
      inSection = close != std::string_view::npos;
      section = inSection ? Trim(content.substr(1, close - 1)) : std::string_view{};
      if (!visit(line, section, inSection, std::string_view{}, std::string_view{})) return;
      continue;
    }
    const auto equals = content.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view{} : Trim(content.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : Trim(content.substr(equals + 1));
    if (!visit(line, section, inSection, key, value)) return;
  }
}

}  // namespace

std::optional<std::string> IniValue(std::string_view text, std::string_view section,
                                    std::string_view key) {
  std::optional<std::string> found;
  ForEachLine(text, [&](const Line&, std::string_view inName, bool inSection, std::string_view k,
                        std::string_view value) {
    if (inSection && !k.empty() && EqualNoCase(inName, section) && EqualNoCase(k, key)) {
      found = std::string(value);
      return false;
    }
    return true;
  });
  return found;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::string_view newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const std::string entry = std::string(key) + "=" + std::string(value);

  // Where the key's line is, or where the section's last non-blank line ends.
  std::size_t replaceBegin = std::string_view::npos, replaceEnd = 0;
  std::size_t sectionTail = std::string_view::npos;
  ForEachLine(text, [&](const Line& line, std::string_view inName, bool inSection,
                        std::string_view k, std::string_view) {
    if (!inSection || !EqualNoCase(inName, section)) return true;
    if (!k.empty() && EqualNoCase(k, key)) {
      replaceBegin = line.begin;
      replaceEnd = line.end;
      if (replaceEnd > replaceBegin && text[replaceEnd - 1] == '\r') --replaceEnd;
      return false;
    }
    if (!Trim(text.substr(line.begin, line.end - line.begin)).empty()) sectionTail = line.next;
    return true;
  });

  std::string out;
  if (replaceBegin != std::string_view::npos) {
    out.append(text.substr(0, replaceBegin)).append(entry).append(text.substr(replaceEnd));
    return out;
  }
  if (sectionTail != std::string_view::npos) {
    out.append(text.substr(0, sectionTail));
    if (sectionTail == text.size() && !text.empty() && text.back() != '\n') out.append(newline);
    out.append(entry).append(newline).append(text.substr(sectionTail));
    return out;
  }
  out.append(text);
  if (!out.empty() && out.back() != '\n') out.append(newline);
  if (!out.empty()) out.append(newline);
  out.append("[").append(section).append("]").append(newline).append(entry).append(newline);
  return out;
}

std::string SettingsTextToUtf8(std::string_view raw) {
  // Valid UTF-8 (shortest forms, no surrogates) stays as it is.
  auto isUtf8 = [&] {
    for (std::size_t i = 0; i < raw.size();) {
      const auto c = static_cast<unsigned char>(raw[i]);
      std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
      if (length == 0 || i + length > raw.size()) return false;
      std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        const auto t = static_cast<unsigned char>(raw[i + k]);
        if ((t & 0xC0) != 0x80) return false;
        code = code << 6 | (t & 0x3F);
      }
      if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
          (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return false;
      i += length;
    }
    return true;
  };
  if (isUtf8()) return std::string(raw);

  // Windows-1252: 0x80 to 0x9F have characters of their own (five codes are unassigned and
  // kept as the C1 controls of the same number); the rest is Latin-1.
  static constexpr std::uint16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(raw.size() + raw.size() / 2);
  for (const char byte : raw) {
    const auto c = static_cast<unsigned char>(byte);
    const std::uint32_t code = c >= 0x80 && c <= 0x9F ? kHigh[c - 0x80] : c;
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | code >> 6));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

}  // namespace zarnx
