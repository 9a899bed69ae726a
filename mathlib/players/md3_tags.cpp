/*
 * Looks up a part's tags by name, ignoring case, to record or read which part hangs on each one; a
 * tag's link slot has the same index as the tag.
 */
#include "players/md3_tags.h"

#include "io/text_scanner.h"

namespace zarn {

namespace {

// Tag names repeat in every frame; the first frame's list names them.
int32_t FindTag(const Md3Part& part, std::string_view name) {
  // Only indices present in both tags and links are searched, so links[t] stays in bounds for both
  // callers.
  const size_t named = part.tags.size() < part.links.size() ? part.tags.size() : part.links.size();
  for (size_t t = 0; t < named; ++t) {
    if (EqualsNoCase(part.tags[t].name, name)) return static_cast<int32_t>(t);
  }
  return -1;
}

}  // namespace

bool LinkMd3Tag(Md3Part& part, std::string_view tagName, int32_t target) {
  const int32_t t = FindTag(part, tagName);
  if (t < 0) return false;
  part.links[size_t(t)] = target;
  return true;
}

int32_t LinkedMd3Part(const Md3Part& part, std::string_view tagName) {
  const int32_t t = FindTag(part, tagName);
  return t < 0 ? -1 : part.links[size_t(t)];
}

}  // namespace zarn
