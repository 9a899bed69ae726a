#pragma once
// The project's own INI reader and writer with the behaviour of the Windows profile calls:
// section and key names compare without case, a value is the text after the first "=" with the
// surrounding blanks (and one pair of enclosing quotes) removed.
//
// The text is held as UTF-8 lines. Parsing takes a file's bytes: UTF-8 (a byte order mark is
// skipped), or, when they are not valid UTF-8, Windows-1252 (an older settings file, or one
// written in the code page). Changes keep every other line of the file as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runefold {

class IniText {
 public:
  static IniText Parse(std::string_view bytes);
  // The lines in UTF-8, each ended by CR LF.
  std::string Serialize() const;

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // Replaces the key's line in place, or appends the key at the end of its section, or appends
  // the section at the end of the file.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  void RemoveKey(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  struct SectionRange {
    std::size_t header = 0;  // line of "[name]"
    std::size_t end = 0;     // one past the section's last line
  };
  std::optional<SectionRange> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const SectionRange& range, std::string_view key) const;

  std::vector<std::string> lines_;
};

// Names compared as the profile calls compare them: without case (ASCII and Latin-1 letters).
bool SameIniName(std::string_view a, std::string_view b);

}  // namespace runefold
