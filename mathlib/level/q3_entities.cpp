// Entity positions, parsed in memory: the lines of the entity text are split into tokens and the
// "origin" lines converted to integers, with no temporary file.
#include "level/q3_entities.h"

#include <string_view>

#include "core/export.h"
#include "io/file_image.h"
#include "level/q3_level_load.h"
#include "io/text_scanner.h"

namespace zarn::q3 {
namespace {

// Leading white space, an optional sign and decimal digits (%d); saturates instead of
// overflowing, and is 0 without digits.
int32_t LeadingInteger(std::string_view s) {
  int32_t value = 0;
  TextScanner(s).ReadInt(value);
  return value;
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
    const auto image = zarn::ReadFileImage(path);
    std::vector<char> text;
    if (!image || !zarn::q3::ReadEntityText(*image, text)) return 0;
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
