/*
 * Converts controller values to the bytes kept per model, and those bytes back into per-record
 * offsets. SetMdlController quantises through MdlControllerByte, and MdlControllerOffsets expands
 * the bytes, so every value passes through byte-wide rounding before it moves a bone.
 */
#include "players/mdl_controllers.h"

#include <cmath>

namespace zarn {

uint8_t MdlControllerByte(const MdlBoneController& c, float value) {
  double v = value;
  const double start = c.start, end = c.end;
  if (c.type & kMdlTypeRotations) {
    // A reversed range flips the sign, so the value still runs from start towards end.
    if (end < start) v = -v;
    if (end - start > 359.0) {
      // A range of nearly a full turn wraps the angle, for example -90 becomes 270.
      v -= 360.0 * std::floor(v / 360.0);  // into [0, 360)
    } else {
      // Otherwise the value moves by one turn towards the range's middle: start -30, end 30 and
      // value 350 give -10.
      const double middle = (start + end) / 2.0;
      if (v > middle + 180.0) v -= 360.0;
      if (v < middle - 180.0) v += 360.0;
    }
  }
  const double range = end - start;
  if (range == 0.0 || !std::isfinite(range) || !std::isfinite(v)) return 0;
  // Example: start 0, end 90 and value 45 give floor(45 * 255 / 90) = 127.
  const double setting = std::floor((v - start) * 255.0 / range);
  // Both negative and NaN settings fail this test and give 0.
  if (!(setting > 0.0)) return 0;
  if (setting > 255.0) return 255;
  return static_cast<uint8_t>(setting);
}

void SetMdlController(std::span<const MdlBoneController> controllers, std::array<uint8_t, 4>& bytes,
                      int32_t k, float value) {
  if (k < 0 || k > 3) return;
  for (const MdlBoneController& c : controllers) {
    if (c.index == k) {
      bytes[size_t(k)] = MdlControllerByte(c, value);
      return;
    }
  }
}

void MdlControllerOffsets(std::span<const MdlBoneController> controllers,
                          const std::array<uint8_t, 4>& bytes, std::vector<float>& offsets) {
  constexpr double kDegrees = 3.14159265358979323846 / 180.0;
  offsets.assign(controllers.size(), 0.0f);
  for (size_t j = 0; j < controllers.size(); ++j) {
    const MdlBoneController& c = controllers[j];
    double value;
    if (c.index >= 0 && c.index <= 3 && (c.type & kMdlTypeLoop)) {
      // Looping controllers split a full turn into 256 steps from start, so byte 64 gives start +
      // 90.
      value = bytes[size_t(c.index)] * (360.0 / 256.0) + c.start;
    } else {
      // A closed mouth is 0; the controller bytes run over the whole range.
      const double t = c.index >= 0 && c.index <= 3 ? bytes[size_t(c.index)] / 255.0 : 0.0;
      value = (1.0 - t) * c.start + t * c.end;
    }
    if (c.type & kMdlTypeRotations) {
      offsets[j] = static_cast<float>(value * kDegrees);
    } else if (c.type & (kMdlTypeX | kMdlTypeY | kMdlTypeZ)) {
      offsets[j] = static_cast<float>(value);
    }
  }
}

}  // namespace zarn
