// The library's TGA decoder (exported as LoadTGA): raw and run-length images with 8-bit grey,
// 15/16, 24 and 32-bit pixels, written as 32-bit ARGB into memory the caller owns. It reads
// only the bytes it is given and never allocates.
#pragma once

#include <cstdint>
#include <span>

#include "ZarnMathLIB/core.h"

namespace zarn {

// Decodes file into header (the fields marked "out") and, when header.capacity is at least
// header.required, into pixels (room for header.capacity bytes, any alignment). Returns one of
// the ZARN_TGA_ codes of the public header.
int32_t DecodeTga(std::span<const uint8_t> file, ZARN_IMAGE& header, uint8_t* pixels);

}  // namespace zarn
