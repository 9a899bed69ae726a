// Bone controllers: the engine's four controller values stored as bytes, and the offsets they
// add to the channels of the bones that name them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "players/mdl_file.h"

namespace zarn {

inline constexpr int32_t kMdlTypeX = 0x1, kMdlTypeY = 0x2, kMdlTypeZ = 0x4;
inline constexpr int32_t kMdlTypeRotations = 0x8 | 0x10 | 0x20;
inline constexpr int32_t kMdlTypeLoop = 0x8000;

// The byte for `value` on one controller: rotation values are first brought into the
// controller's range; then (value - start) * 255 / (end - start) clamped to 0..255 (0 when the
// range is empty).
uint8_t MdlControllerByte(const MdlBoneController& controller, float value);

// Stores the byte of the first controller record whose index is k (none, or k outside 0..3:
// nothing happens).
void SetMdlController(std::span<const MdlBoneController> controllers, std::array<uint8_t, 4>& bytes,
                      int32_t k, float value);

// One offset per controller record: radians for rotation controllers, units for translations.
// Records past the four bytes read the mouth, which this library keeps closed.
void MdlControllerOffsets(std::span<const MdlBoneController> controllers,
                          const std::array<uint8_t, 4>& bytes, std::vector<float>& offsets);

}  // namespace zarn
