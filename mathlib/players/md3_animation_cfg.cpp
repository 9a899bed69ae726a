#include "players/md3_animation_cfg.h"

#include <algorithm>
#include <cstdint>

#include "io/byte_reader.h"
#include "io/text_scanner.h"

namespace zarn {

namespace {

// The first frame is the word's leading decimal digits, as a conversion of the whole word
// would give it.
int32_t LeadingValue(std::string_view word) {
  int64_t value = 0;
  for (char c : word) {
    if (!IsDigit(c)) break;
    if (value < INT32_MAX) value = value * 10 + (c - '0');
  }
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Only 25 records are ever handed out; a list is not let grow far beyond that.
constexpr size_t kMaxAnimations = 1024;

void Append(std::vector<ZARN_MD3_ANIMATION>& list, const ZARN_MD3_ANIMATION& record) {
  if (list.size() < kMaxAnimations) list.push_back(record);
}

int32_t Difference(int32_t a, int32_t b) {
  const int64_t d = int64_t(a) - int64_t(b);
  return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}

}  // namespace

void ParseMd3AnimationConfig(std::string_view text, std::vector<ZARN_MD3_ANIMATION>& torso,
                             std::vector<ZARN_MD3_ANIMATION>& legs) {
  TextScanner in(text);
  int32_t lineCount = 0;     // animation lines read so far
  int32_t start7 = 0, start14 = 0;
  bool offsetKnown = false;
  int32_t legsOffset = 0;
  while (true) {
    const std::string_view word = in.NextToken();
    if (word.empty()) break;
    if (!IsDigit(word.front())) {
      in.SkipLine();
      continue;
    }
    ZARN_MD3_ANIMATION record{};
    int32_t count = 0;
    record.startFrame = LeadingValue(word);
    if (!in.ReadInt(count) || !in.ReadInt(record.loopingFrames) ||
        !in.ReadInt(record.framesPerSecond)) {
      break;
    }
    in.NextToken();
    const std::string_view name = in.NextToken();
    // Whatever follows the name is commentary; tools write frame notes there ("LEGS_WALK 124")
    // that must not be read as the next animation.
    in.SkipLine();
    record.endFrame = static_cast<int32_t>(
        std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, int64_t(record.startFrame) + count)));
    CopyName(record.name, name);

    ++lineCount;
    if (lineCount == 7) start7 = record.startFrame;
    if (lineCount == 14) start14 = record.startFrame;

    // Each mark is looked at on its own: a name may carry more than one.
    if (name.find("BOTH") != std::string_view::npos) {
      Append(torso, record);
      Append(legs, record);
    }
    if (name.find("TORSO") != std::string_view::npos) Append(torso, record);
    if (name.find("LEGS") != std::string_view::npos) {
      if (!offsetKnown) {
        offsetKnown = true;
        legsOffset = lineCount >= 14 ? Difference(start14, start7) : 0;
      }
      record.startFrame = Difference(record.startFrame, legsOffset);
      record.endFrame = Difference(record.endFrame, legsOffset);
      Append(legs, record);
    }
  }
}

}  // namespace zarn
