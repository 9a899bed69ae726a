#pragma once
// What the window and the command line share when they ask for an atlas: finding the font
// file of a family name (matched like the font lists: the first installed family that begins
// with the name, without regard to case) and gathering the characters.
#include "font_locator.h"

#include <QString>
#include <optional>
#include <vector>

namespace runefold::atlas {

// The file of `wanted` in the given style; nothing, and a message, when no family matches.
std::optional<FontFile> ResolveFamily(const QString& wanted, bool bold, bool italic, QString& error);

// The code points of a range list plus the characters of `text`; false and a message on a bad
// range list.
bool GatherCharacters(const QString& ranges, const QString& text, std::vector<char32_t>& out, QString& error);

// Parses "N" or "A,B,..." with exactly `count` values (one value fills all) in 0..max.
bool ParseIntList(const QString& text, int count, int max, int* out);

}  // namespace runefold::atlas
