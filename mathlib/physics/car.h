// A single-track car on a flat plane: engine torque curve and gearbox driving one wheel spin,
// traction from the slip ratio, cornering forces from the axle slip angles with a grip limit,
// drag and rolling resistance, load transfer, and smoothed tilt values for the caller.
#pragma once

#include "ZarnMathLIB/physics.h"

namespace zarn::physics {

// Engine torque at an rpm: flat 390 below 5000, falling linearly to 0 at 6000.
double TorqueCurve(int32_t rpm);
// A slip angle brought back by one turn when it lies outside [-pi, pi]; one correction only.
double WrapSlipAngle(double a);
void InitCarDefaults(CAR& car, float mass, float inertia);
// The smoothed tilt and follow values of a step, from the step's body accelerations.
void TiltFollow(CAR& car, double accLong, double accLat, double dt);
void UpdateCar(CAR& car, double dt);

}  // namespace zarn::physics
