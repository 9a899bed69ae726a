// The car the car tests drive: the default set-up of a 1500 kg car.
#pragma once

#include <cstring>

#include "ZarnMathLIB.h"

namespace car_test {

inline constexpr float kMass = 1500.0f;
inline constexpr float kInertia = 1500.0f;

inline CAR MakeCar() {
  CAR car;
  std::memset(&car, 0, sizeof car);
  Zarn_CarInitDefault(&car, kMass, kInertia);
  return car;
}

}  // namespace car_test
