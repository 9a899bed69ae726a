#include "ini_text.h"

#include "ansi_codepage.h"

namespace runefold {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

bool IsSectionHeader(std::string_view line, std::string_view* name) {
  const std::string_view t = Trimmed(line);
  if (t.empty() || t.front() != '[') return false;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  if (name) *name = Trimmed(t.substr(1, close - 1));
  return true;
}

// The key of a "key=value" line, or an empty view for lines that hold no key.
std::string_view KeyOf(std::string_view line) {
  const std::string_view t = Trimmed(line);
  if (t.empty() || t.front() == ';') return {};
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return t;  // a key without "=" still names itself, as the profile calls treat it
  return Trimmed(t.substr(0, eq));
}

char32_t Folded(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

}  // namespace

bool SameIniName(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  const std::u32string ca = CodePoints(a);
  const std::u32string cb = CodePoints(b);
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (Folded(ca[i]) != Folded(cb[i])) return false;
  }
  return true;
}

IniText IniText::Parse(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Utf8FromAnsi(bytes);
  IniText doc;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    doc.lines_.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (!doc.lines_.empty() && doc.lines_.back().empty()) doc.lines_.pop_back();
  return doc;
}

std::string IniText::Serialize() const {
  std::string bytes;
  for (const std::string& line : lines_) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

std::optional<IniText::SectionRange> IniText::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!IsSectionHeader(lines_[i], &name) || !SameIniName(name, section)) continue;
    SectionRange range{i, lines_.size()};
    for (std::size_t j = i + 1; j < lines_.size(); ++j) {
      if (IsSectionHeader(lines_[j], nullptr)) {
        range.end = j;
        break;
      }
    }
    return range;
  }
  return std::nullopt;
}

std::optional<std::size_t> IniText::FindKey(const SectionRange& range, std::string_view key) const {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const std::string_view k = KeyOf(lines_[i]);
    if (!k.empty() && SameIniName(k, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto line = FindKey(*range, key);
  if (!line) return std::nullopt;
  const std::string& text = lines_[*line];
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return std::string();
  std::string_view value = Trimmed(std::string_view(text).substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

void IniText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + '=' + std::string(value);
  const auto range = FindSection(section);
  if (!range) {
    lines_.push_back('[' + std::string(section) + ']');
    lines_.push_back(std::move(line));
    return;
  }
  if (const auto at = FindKey(*range, key)) {
    lines_[*at] = std::move(line);
    return;
  }
  // Appended after the section's last non-empty line, keeping blank separators where they were.
  std::size_t insert = range->end;
  while (insert > range->header + 1 && Trimmed(lines_[insert - 1]).empty()) --insert;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), std::move(line));
}

void IniText::RemoveKey(std::string_view section, std::string_view key) {
  const auto range = FindSection(section);
  if (!range) return;
  if (const auto at = FindKey(*range, key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
}

void IniText::RemoveSection(std::string_view section) {
  const auto range = FindSection(section);
  if (!range) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

}  // namespace runefold
