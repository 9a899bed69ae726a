/*
 * Skips white space, then moves past the number only when the scanner returns a stop; on failure
 * only the space is consumed.
 */
#include "io/text_scanner.h"

#include "io/decimal_number.h"

namespace zarn {

bool TextScanner::ReadInt(int32_t& out) {
  SkipSpace();
  const char* stop = ScanDecimalInt(p_, end_, out);
  if (!stop) return false;
  p_ = stop;
  return true;
}

bool TextScanner::ReadFloat(float& out) {
  SkipSpace();
  const char* stop = ScanDecimalFloat(p_, end_, out);
  if (!stop) return false;
  p_ = stop;
  return true;
}

}  // namespace zarn
