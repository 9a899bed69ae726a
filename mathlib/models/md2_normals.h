// The fixed normal table of the MD2 format (file axes, before the library's axis change).
#pragma once

#include "ZarnMathLIB/records.h"

namespace zarn {

inline constexpr int kMd2NormalCount = 162;
extern const VECTOR kMd2Normals[kMd2NormalCount];

}  // namespace zarn
