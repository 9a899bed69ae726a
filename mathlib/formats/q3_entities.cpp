// Entity positions, parsed in memory: the lines of the entity text are split into tokens and the
// "origin" lines converted to integers, with no temporary file.
#include "formats/q3_entities.h"

#include <string_view>

#include "core/export.h"
#include "formats/q3_level_load.h"

namespace zarn::q3 {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space, an optional sign and decimal digits; saturates instead of overflowing.
int32_t LeadingInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Up to four whitespace-separated tokens; missing ones are empty.
void SplitTokens(std::string_view line, std::string_view tokens[4]) {
  size_t i = 0;
  for (int t = 0; t < 4; ++t) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    tokens[t] = line.substr(start, i - start);
  }
}

}  // namespace

std::vector<EntityOrigin> ParseEntityOrigins(std::span<const char> text) {
  std::vector<EntityOrigin> origins;
  const std::string_view all(text.data(), text.size());
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    const size_t next = end == std::string_view::npos ? all.size() : end + 1;
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(pos, end - pos);
    pos = next;
    std::string_view tokens[4];
    SplitTokens(line, tokens);
    if (tokens[0].find("origin") == std::string_view::npos) continue;
    const std::string_view first = tokens[1].empty() ? tokens[1] : tokens[1].substr(1);
    origins.push_back({LeadingInteger(first), LeadingInteger(tokens[2]), LeadingInteger(tokens[3])});
  }
  return origins;
}

VECTOR OriginForLevel(EntityOrigin o) {
  return {static_cast<float>(o.x), static_cast<float>(o.z), -static_cast<float>(o.y)};
}

VECTOR OriginForEntityQuery(EntityOrigin o) {
  return {-static_cast<float>(o.x), static_cast<float>(o.z), -static_cast<float>(o.y)};
}

}  // namespace zarn::q3

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_EntitiesPOS(const char* path, int32_t* entityCount,
                                                   VECTOR* entityPositions) {
  try {
    std::vector<uint8_t> bytes;
    std::vector<char> text;
    if (!zarn::q3::ReadWholeFile(path, bytes) || !zarn::q3::ReadEntityText(bytes, text)) return 0;
    const auto origins = zarn::q3::ParseEntityOrigins(text);
    const auto count = static_cast<int32_t>(origins.size());
    if (entityCount) *entityCount = count;
    if (entityPositions) {
      for (size_t i = 0; i < origins.size(); ++i) {
        entityPositions[i] = zarn::q3::OriginForEntityQuery(origins[i]);
      }
    }
    return count;
  } catch (...) {
    return 0;
  }
}
