// The player's text files that give parts their textures: the per-part skin files and the
// weapon's shader list.
#pragma once

#include <cstddef>
#include <string_view>

#include "players/md3_file.h"

namespace zarn {

// A part keeps at most this many materials; matches beyond it are ignored. Skin lines times
// meshes could otherwise grow a list far beyond anything either file holds.
inline constexpr size_t kMd3MaxMaterials = 4096;

// Skin file: every mesh whose name occurs in a line gets a new material named by the text after
// the line's last '/'. Names match without regard to case, as in the game: real players name
// a mesh "Body" in the model and "body" in the skin.
void ApplyMd3Skin(std::string_view text, Md3Part& part);

// Shader list: line i names the texture of mesh i (the whole line); extra lines are ignored.
void ApplyMd3ShaderList(std::string_view text, Md3Part& part);

// Calls fn(line) for each line of text. A carriage return before the line feed is dropped, as
// a text-mode read on Windows drops it.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace zarn
