// The car step, its torque curve and the tilt follower.
#include "physics/car.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include "core/export.h"
#include "physics/shapes_2d.h"

namespace zarn::physics {
namespace {

// Gravity of the static axle loads a new car starts with, and the default of its gravity field.
constexpr double kStandardGravity = 9.8;
// Wheel spin in radians per second to engine revolutions per minute: 60 / (2 pi).
constexpr double kRadiansPerSecondToRpm = 9.549296585513721;
// The torque curve: flat up to kTorqueFadeRpm, then falling linearly to nothing at the red line.
constexpr double kPeakTorque = 390.0;
constexpr int32_t kTorqueFadeRpm = 5000;
constexpr int32_t kRedLineRpm = 6000;
constexpr double kFadePerRpm = 0.001;  // 1 / (kRedLineRpm - kTorqueFadeRpm)
// A turning engine holds its wheel back by one unit of torque per this many rpm.
constexpr int32_t kEngineBrakeRpm = 20;
// A braked wheel turning slower than this (radians per second) locks.
constexpr double kLockSpin = 1.0;
// Tyre forces on a slippery surface (reducedGrip).
constexpr double kReducedGripFactor = 0.1;
// Below this forward (and sideways) speed the slip angles mean nothing: the car is all but at
// rest, and its sideways motion and yaw simply decay.
constexpr double kCrawlSpeed = 1.0;
// A yaw rate below this adds no slip angle at crawling speed.
constexpr double kCrawlYawRate = 0.1;
// Smallest divisor of the slip ratio, so a wheel at rest does not divide by zero.
constexpr double kMinSlipNorm = 1.0;
// Tilt of the body for the caller's view: forward acceleration pitches it back (limited to
// kTiltLongLimit), sideways acceleration rolls it (limited to kTiltLatLimit).
constexpr double kTiltLongGain = -0.4;
constexpr double kTiltLongLimit = 1.5;
constexpr double kTiltLatGain = 0.5;
constexpr double kTiltLatLimit = 8.0;
// How fast a shown value follows its target, per unit of time.
constexpr double kFollowRate = 10.0;

double Sign(double x) { return x >= 0.0 ? 1.0 : -1.0; }
double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// shown moves towards target by at most rate * dt, and snaps once it is that close.
double Follow(double shown, double target, double dt) {
  const double stepSize = kFollowRate * dt;
  if (std::fabs(target - shown) <= stepSize) return target;
  return shown + Sign(target - shown) * stepSize;
}

}  // namespace

double WrapSlipAngle(double a) {
  if (a < -std::numbers::pi) return a + 2.0 * std::numbers::pi;
  if (a > std::numbers::pi) return a - 2.0 * std::numbers::pi;
  return a;  // so 10 rad stays above pi
}

double TorqueCurve(int32_t rpm) {
  if (rpm < kTorqueFadeRpm) return kPeakTorque;
  if (rpm >= kRedLineRpm) return 0.0;
  return static_cast<double>((kRedLineRpm - rpm) * static_cast<int32_t>(kPeakTorque)) * kFadePerRpm;
}

void InitCarDefaults(CAR& car, float mass, float inertia) {
  car.cgToFront = 1.462f;
  car.cgToRear = 1.032f;
  car.wheelbase = car.cgToFront + car.cgToRear;
  car.cgHeight = 1.0f;
  car.mass = mass;
  car.inertia = inertia;
  car.callerField24 = 3.0f;
  car.callerField28 = 1.5f;
  car.wheelRadius = 0.33f;
  car.callerField36 = 0.86f;
  car.callerField40 = 5.0f;
  const float ratios[6] = {-3.5f, 3.5f, 2.2f, 1.5f, 1.1f, 0.94f};  // [6] keeps the caller's value
  for (int i = 0; i < 6; ++i) car.gearRatios[i] = ratios[i];
  car.differentialRatio = 3.6f;
  car.transmissionEfficiency = 0.7f;
  car.position = {0, 0};
  car.velocity = {0, 0};
  car.heading = 0.0f;
  car.angularVelocity = 0.0f;
  car.steerAngle = 0.0f;
  car.throttle = 0.0f;
  car.gear = 1;
  // Half the weight on each axle until the first step works out the real split.
  car.frontAxleLoad = static_cast<double>(mass) * kStandardGravity * 0.5;
  car.rearAxleLoad = static_cast<double>(mass) * kStandardGravity * 0.5;
  car.tractionForce = 0.0;
  car.callerField200 = 190.0;
  car.engineRpm = 0;
  car.freeWheelAngle = 0.0;
  car.drivenWheelAngle = 0.0;
  car.drivenWheelSpin = 0.0;
  car.gravity = static_cast<float>(kStandardGravity);
  car.wheelInertia = 34.0f;
  car.brakeTorque = 5000.0f;
  car.drag = 0.387f;
  car.rollingResistance = 30.0f;
  car.rearCornering = 1.2f;
  car.frontCornering = 1.0f;
  car.maxGrip = 10.0f;
  car.tractionCoefficient = 2.0f;
}

void TiltFollow(CAR& car, double accLong, double accLat, double dt) {
  car.tiltLong = kTiltLongGain * accLong;
  if (std::fabs(car.tiltLong) > kTiltLongLimit) car.tiltLong = kTiltLongLimit * Sign(car.tiltLong);
  car.tiltLongShown =
      car.tiltLongTarget == 0.0 ? car.tiltLong : Follow(car.tiltLongShown, car.tiltLongTarget, dt);

  car.tiltLat = Clamp(kTiltLatGain * accLat, -kTiltLatLimit, kTiltLatLimit);
  car.tiltLatShown = car.tiltLatTarget == 0.0 ? car.tiltLat : Follow(car.tiltLatShown, car.tiltLatTarget, dt);

  car.followShown = Follow(car.followShown, car.followTarget, dt);
}

void UpdateCar(CAR& car, double dt) {
  const double s = std::sin(static_cast<double>(car.heading));
  const double c = std::cos(static_cast<double>(car.heading));
  const double vx = car.velocity.x, vy = car.velocity.y;
  const double radius = car.wheelRadius;
  const double steer = car.steerAngle;
  const double gripScale = car.reducedGrip ? kReducedGripFactor : 1.0;
  // A gear outside 0..6 has no ratio: reading one would run past the table.
  const double ratio =
      (car.gear >= 0 && car.gear < static_cast<int32_t>(std::size(car.gearRatios))) ? car.gearRatios[car.gear] : 0.0;

  // Speeds along and across the car, and how much faster the driven wheel's surface turns than
  // the ground passes beneath it (the slip ratio). The undriven wheels simply roll.
  const double vLong = s * vx + c * vy;
  const double vLat = c * vx - s * vy;
  const double surface = radius * car.drivenWheelSpin;
  double norm = std::fmax(std::fabs(surface), std::fabs(vLong));
  if (norm < kMinSlipNorm) norm = kMinSlipNorm;
  const double slipRatio = (surface - vLong) / norm;
  car.freeWheelSpin = vLong / radius;

  // The torques on the driven wheel: the engine through the gearbox (less engine braking), the
  // ground's traction back against it, and the brake, which cuts the drive and either opposes
  // the spin or, once the wheel has all but stopped, locks it.
  car.engineRpm = TruncateToInt32(ratio * car.differentialRatio * car.drivenWheelSpin * kRadiansPerSecondToRpm);
  double driveTorque = TorqueCurve(car.engineRpm) * ratio * car.throttle * car.transmissionEfficiency *
                           car.differentialRatio +
                       static_cast<double>(car.engineRpm / -kEngineBrakeRpm);
  car.tractionForce = car.tractionCoefficient * slipRatio * car.rearAxleLoad;
  const double tractionTorque = car.tractionForce * radius;
  double brakeTorque = 0.0;
  if (car.brake > 0.0f) {
    driveTorque = 0.0;
    if (std::fabs(car.drivenWheelSpin) >= kLockSpin) {
      brakeTorque = car.drivenWheelSpin > 0.0 ? -car.brakeTorque : car.brakeTorque;
    } else {
      car.drivenWheelSpin = 0.0;
      brakeTorque = tractionTorque;  // the locked wheel stays locked
    }
  }
  car.drivenWheelSpin += dt * (driveTorque + brakeTorque - tractionTorque) / car.wheelInertia;

  // Slip angles of the axles: the body's sideways drift plus the swing of the yaw (the axles sit
  // half a wheelbase from the centre), less the steering at the front. Each axle's cornering
  // force resists its slip up to the grip limit, and never pushes the way the axle already slides.
  const double yawSpeed = car.angularVelocity * car.wheelbase * 0.5;
  const double rotAngle = (std::fabs(car.angularVelocity) >= kCrawlYawRate || std::fabs(vLong) >= kCrawlSpeed)
                              ? std::atan2(yawSpeed, vLong)
                              : 0.0;
  const double sideSlip =
      (std::fabs(vLat) >= kCrawlSpeed || std::fabs(vLong) >= kCrawlSpeed) ? std::atan2(vLat, vLong) : 0.0;
  const double slipFront = WrapSlipAngle(sideSlip + rotAngle - steer);
  const double slipRear = WrapSlipAngle(sideSlip - rotAngle);
  const double heading = car.heading;
  const double frontLatVel = std::cos(steer + heading) * vx - std::sin(steer + heading) * vy + yawSpeed;
  const double grip = car.maxGrip;
  double ff = Clamp(-car.frontCornering * slipFront, -grip, grip) * car.frontAxleLoad * gripScale;
  if (ff * frontLatVel > 0.0) ff = 0.0;
  double fr = Clamp(-car.rearCornering * slipRear, -grip, grip) * car.rearAxleLoad * gripScale;
  if (fr * (vLat - yawSpeed) > 0.0) fr = 0.0;

  // Forces on the body: traction along it, the cornering forces across it, drag (quadratic) and
  // rolling resistance (linear) against the motion; the cornering forces also turn it. At
  // crawling speed the sideways motion just decays.
  const double drive = car.tractionForce * gripScale;
  const double fLong = drive - vLong * (car.rollingResistance + car.drag * std::fabs(vLong));
  const double fLat = ff * std::cos(steer) - vLat * (car.rollingResistance + car.drag * std::fabs(vLat)) + fr;
  const double torque = ff * car.cgToFront - fr * car.cgToRear;
  const double accLong = fLong / car.mass;
  const double accLat = std::fabs(vLong) < kCrawlSpeed ? -vLat : fLat / car.mass;

  TiltFollow(car, accLong, accLat, dt);

  // The axle loads of the next step: the static split by the centre of mass, shifted to the rear
  // as the car speeds up and to the front as it slows down.
  const double transfer = car.cgHeight * car.mass * accLong / car.wheelbase;
  car.rearAxleLoad = static_cast<double>(car.mass) * car.gravity * car.cgToRear / car.wheelbase + transfer;
  car.frontAxleLoad = static_cast<double>(car.mass) * car.gravity * car.cgToFront / car.wheelbase - transfer;

  // Integrate the body (semi-implicit: positions move with the new velocities) and the wheel
  // angles. At crawling speed the yaw decays instead of following the cornering torque.
  const double angularAcc =
      std::fabs(vLong) >= kCrawlSpeed ? torque / car.inertia : -static_cast<double>(car.angularVelocity);
  const double ax = accLong * s + accLat * c;
  const double ay = accLong * c - accLat * s;
  car.velocity.x = static_cast<float>(vx + dt * ax);
  car.velocity.y = static_cast<float>(vy + dt * ay);
  car.position.x = static_cast<float>(car.position.x + dt * car.velocity.x);
  car.position.y = static_cast<float>(car.position.y + dt * car.velocity.y);
  car.angularVelocity = static_cast<float>(car.angularVelocity + dt * angularAcc);
  car.heading = static_cast<float>(car.heading + dt * car.angularVelocity);
  car.freeWheelAngle += dt * car.freeWheelSpin;
  car.drivenWheelAngle += dt * car.drivenWheelSpin;
}

}  // namespace zarn::physics

ZARN_EXPORT void ZARN_CALL Zarn_CarInitDefault(CAR* car, float mass, float inertia) {
  if (car) zarn::physics::InitCarDefaults(*car, mass, inertia);
}

ZARN_EXPORT void ZARN_CALL Zarn_PhysicsCarUpdate(CAR* car, float dt) {
  if (car) zarn::physics::UpdateCar(*car, dt);
}
