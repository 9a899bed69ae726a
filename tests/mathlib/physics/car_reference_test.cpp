// The car update against a second, independent transcription of the same update rule, step by
// step in double precision: the same steps, the same names, nothing shared with the library's
// code. It therefore checks the library's arithmetic, not the physics: single-precision rounding
// and the order of operations, the branches taken at every threshold (crawling speeds, braking a
// slow wheel, zero tilt targets, slip-angle wrap), the field offsets, and that an update writes
// no field it should not, from thousands of random states (every gear, slippery ground) and along
// a long drive. A fault in the rule itself would be copied here; car_physics_test.cpp checks the
// motion against physics instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <random>

#include "ZarnMathLIB.h"

namespace {

double Sign(double x) { return x >= 0 ? 1.0 : -1.0; }

// A shown value moving towards its target at 10 per unit of time, snapping once that close.
double Towards(double shown, double target, double dt) {
  if (std::fabs(target - shown) <= 10 * dt) return target;
  return shown + 10 * dt * Sign(target - shown);
}

double EngineTorque(int32_t rpm) {
  if (rpm < 5000) return 390;
  if (rpm >= 6000) return 0;
  return ((6000 - rpm) * 390) * 0.001;
}

// An angle brought back once into [-pi, pi] (a second turn is not taken off).
double WrapOnce(double a) {
  const double pi = std::numbers::pi;
  if (a < -pi) return a + 2 * pi;
  if (a > pi) return a - 2 * pi;
  return a;
}

void ReferenceUpdate(CAR& car, double dt) {
  const double pi = std::numbers::pi;
  const double heading = car.heading, s = std::sin(heading), c = std::cos(heading);
  const double vx = car.velocity.x, vy = car.velocity.y;
  const double ratio = car.gearRatios[car.gear];
  const bool slippery = car.reducedGrip != 0;

  // The car's own frame and the driven wheel's slip.
  const double vLong = s * vx + c * vy;
  const double vLat = c * vx - s * vy;
  const double wheelSurface = car.wheelRadius * car.drivenWheelSpin;
  double norm = std::max(std::fabs(wheelSurface), std::fabs(vLong));
  if (norm < 1) norm = 1;
  const double slipRatio = (wheelSurface - vLong) / norm;
  car.freeWheelSpin = vLong / car.wheelRadius;

  // Engine, traction and brake on the driven wheel.
  car.engineRpm = static_cast<int32_t>(ratio * car.differentialRatio * car.drivenWheelSpin * 60.0 / (2 * pi));
  double driveTorque = EngineTorque(car.engineRpm) * ratio * car.throttle * car.transmissionEfficiency *
                           car.differentialRatio +
                       car.engineRpm / -20;
  car.tractionForce = car.tractionCoefficient * slipRatio * car.rearAxleLoad;
  const double tractionTorque = car.tractionForce * car.wheelRadius;
  double brakeTorque = 0;
  if (car.brake > 0) {
    driveTorque = 0;
    if (std::fabs(car.drivenWheelSpin) >= 1) {
      brakeTorque = car.drivenWheelSpin > 0 ? -car.brakeTorque : car.brakeTorque;
    } else {
      car.drivenWheelSpin = 0;
      brakeTorque = tractionTorque;
    }
  }
  car.drivenWheelSpin += dt * (driveTorque + brakeTorque - tractionTorque) / car.wheelInertia;

  // Slip angles and the cornering forces of the two axles.
  const double yawSpeed = car.angularVelocity * car.wheelbase * 0.5;
  double rotAngle = 0, sideSlip = 0;
  if (std::fabs(car.angularVelocity) >= 0.1 || std::fabs(vLong) >= 1) rotAngle = std::atan2(yawSpeed, vLong);
  if (std::fabs(vLat) >= 1 || std::fabs(vLong) >= 1) sideSlip = std::atan2(vLat, vLong);
  const double slipFront = WrapOnce(sideSlip + rotAngle - car.steerAngle);
  const double slipRear = WrapOnce(sideSlip - rotAngle);
  const double frontAngle = car.steerAngle + heading;
  const double frontLatVel = std::cos(frontAngle) * vx - std::sin(frontAngle) * vy + yawSpeed;
  double ff = std::clamp(-car.frontCornering * slipFront, -double(car.maxGrip), double(car.maxGrip));
  ff *= car.frontAxleLoad;
  if (slippery) ff *= 0.1;
  if (ff * frontLatVel > 0) ff = 0;
  double fr = std::clamp(-car.rearCornering * slipRear, -double(car.maxGrip), double(car.maxGrip));
  fr *= car.rearAxleLoad;
  if (slippery) fr *= 0.1;
  if (fr * (vLat - yawSpeed) > 0) fr = 0;

  // Body forces and accelerations.
  const double drive = slippery ? car.tractionForce * 0.1 : car.tractionForce;
  const double fLong = drive - vLong * (car.rollingResistance + car.drag * std::fabs(vLong));
  const double fLat = ff * std::cos(car.steerAngle) - vLat * (car.rollingResistance + car.drag * std::fabs(vLat)) + fr;
  const double torque = ff * car.cgToFront - fr * car.cgToRear;
  const double accLong = fLong / car.mass;
  const double accLat = std::fabs(vLong) < 1 ? -vLat : fLat / car.mass;

  // Tilt and follow values.
  car.tiltLong = -0.4 * accLong;
  if (std::fabs(car.tiltLong) > 1.5) car.tiltLong = 1.5 * Sign(car.tiltLong);
  car.tiltLongShown = car.tiltLongTarget == 0 ? car.tiltLong : Towards(car.tiltLongShown, car.tiltLongTarget, dt);
  car.tiltLat = std::clamp(0.5 * accLat, -8.0, 8.0);
  car.tiltLatShown = car.tiltLatTarget == 0 ? car.tiltLat : Towards(car.tiltLatShown, car.tiltLatTarget, dt);
  car.followShown = Towards(car.followShown, car.followTarget, dt);

  // Axle loads for the next step.
  const double mass = car.mass, wheelbase = car.wheelbase;
  const double transfer = double(car.cgHeight) * mass * accLong / wheelbase;
  car.rearAxleLoad = mass * car.gravity * car.cgToRear / wheelbase + transfer;
  car.frontAxleLoad = mass * car.gravity * car.cgToFront / wheelbase - transfer;

  // Integration, velocities first.
  const double angularAcc = std::fabs(vLong) >= 1 ? torque / car.inertia : -double(car.angularVelocity);
  car.velocity.x = static_cast<float>(vx + dt * (accLong * s + accLat * c));
  car.velocity.y = static_cast<float>(vy + dt * (accLong * c - accLat * s));
  car.position.x = static_cast<float>(car.position.x + dt * car.velocity.x);
  car.position.y = static_cast<float>(car.position.y + dt * car.velocity.y);
  car.angularVelocity = static_cast<float>(car.angularVelocity + dt * angularAcc);
  car.heading = static_cast<float>(car.heading + dt * car.angularVelocity);
  car.freeWheelAngle += dt * car.freeWheelSpin;
  car.drivenWheelAngle += dt * car.drivenWheelSpin;
}

// Agreement relative to the size of the terms a value is made of: the two sides may round a
// product in another order or precision, and a sum of large terms may cancel to a small value.
void ExpectClose(double got, double want, double termSize, const char* field, int sample) {
  const double tolerance = 1e-5 * std::max({1.0, std::fabs(want), termSize});
  EXPECT_NEAR(got, want, tolerance) << field << " in sample " << sample;
}

void ExpectSameCar(const CAR& got, const CAR& want, int sample) {
  // The axle loads are the car's weight shares, plus or minus the load transfer.
  const double weight = double(want.mass) * want.gravity;
  ExpectClose(got.frontAxleLoad, want.frontAxleLoad, weight, "frontAxleLoad", sample);
  ExpectClose(got.rearAxleLoad, want.rearAxleLoad, weight, "rearAxleLoad", sample);
#define ZARN_SAME(field) ExpectClose(got.field, want.field, 0.0, #field, sample)
  ZARN_SAME(position.x);
  ZARN_SAME(position.y);
  ZARN_SAME(velocity.x);
  ZARN_SAME(velocity.y);
  ZARN_SAME(heading);
  ZARN_SAME(angularVelocity);
  ZARN_SAME(tiltLongShown);
  ZARN_SAME(tiltLong);
  ZARN_SAME(tiltLatShown);
  ZARN_SAME(tiltLat);
  ZARN_SAME(tractionForce);
  ZARN_SAME(freeWheelAngle);
  ZARN_SAME(drivenWheelAngle);
  ZARN_SAME(drivenWheelSpin);
  ZARN_SAME(freeWheelSpin);
  ZARN_SAME(followShown);
#undef ZARN_SAME
  // The rpm is truncated from a product both sides form alike; a rounding step apart at most.
  EXPECT_NEAR(got.engineRpm, want.engineRpm, 1) << "engineRpm in sample " << sample;
  // Inputs, parameters and the caller's own fields are not written.
  EXPECT_EQ(std::memcmp(&got, &want, offsetof(CAR, position)), 0) << "sample " << sample;
  EXPECT_EQ(std::memcmp(&got.steerAngle, &want.steerAngle, offsetof(CAR, frontAxleLoad) - offsetof(CAR, steerAngle)),
            0)
      << "sample " << sample;
  EXPECT_EQ(std::memcmp(&got.tiltLongTarget, &want.tiltLongTarget, sizeof(double)), 0) << "sample " << sample;
  EXPECT_EQ(std::memcmp(&got.tiltLatTarget, &want.tiltLatTarget, sizeof(double)), 0) << "sample " << sample;
  EXPECT_EQ(std::memcmp(&got.callerField200, &want.callerField200, sizeof(double)), 0) << "sample " << sample;
  EXPECT_EQ(std::memcmp(got.unused248, want.unused248, sizeof(got.unused248)), 0) << "sample " << sample;
  EXPECT_EQ(std::memcmp(&got.followTarget, &want.followTarget, sizeof(CAR) - offsetof(CAR, followTarget)), 0)
      << "sample " << sample;
}

// A car in some state a game may put it in: defaults with some parameters changed, then random
// motion, wheel spin, inputs and targets, with crawling speeds, zero targets and the brake each
// common enough to be met often.
CAR RandomCar(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0, 1), sym(-1, 1);
  auto pick = [&](float p) { return unit(rng) < p; };
  CAR car;
  std::memset(&car, 0x3C, sizeof car);  // the fields without a default keep these bytes
  Zarn_CarInitDefault(&car, 800 + 1200 * unit(rng), 900 + 2000 * unit(rng));
  car.gearRatios[6] = 0.8f;
  if (pick(0.3f)) car.cgHeight = 0.5f + unit(rng);
  if (pick(0.3f)) car.drag = 0.8f * unit(rng);
  const float speed = pick(0.25f) ? 1.5f : 45.0f;
  car.velocity = {speed * sym(rng), speed * sym(rng)};
  car.position = {500 * sym(rng), 500 * sym(rng)};
  car.heading = 4 * sym(rng);
  car.angularVelocity = pick(0.25f) ? 0.15f * sym(rng) : 3 * sym(rng);
  car.steerAngle = 0.6f * sym(rng);
  car.throttle = unit(rng);
  car.brake = pick(0.3f) ? unit(rng) : (pick(0.5f) ? 0.0f : -unit(rng));
  car.gear = static_cast<int32_t>(rng() % 7);
  car.reducedGrip = pick(0.2f) ? 1 : 0;
  car.drivenWheelSpin = pick(0.2f) ? 1.5 * sym(rng) : 220.0 * sym(rng);
  car.frontAxleLoad = 9000 * unit(rng);
  car.rearAxleLoad = 9000 * unit(rng);
  car.tiltLongShown = 2 * sym(rng);
  car.tiltLongTarget = pick(0.5f) ? 0.0 : 2 * sym(rng);
  car.tiltLatShown = 8 * sym(rng);
  car.tiltLatTarget = pick(0.5f) ? 0.0 : 8 * sym(rng);
  car.followShown = sym(rng);
  car.followTarget = sym(rng);
  car.freeWheelAngle = 100 * sym(rng);
  car.drivenWheelAngle = 100 * sym(rng);
  return car;
}

TEST(CarReference, OneUpdateFromRandomStatesAgreesInEveryField) {
  std::mt19937 rng(20240611);
  for (int sample = 0; sample < 20000; ++sample) {
    const CAR start = RandomCar(rng);
    const float dt = sample % 3 == 0 ? 1.0f / 60 : 0.002f + 0.05f * static_cast<float>(rng() % 1000) / 1000;
    CAR fast = start, slow = start;
    Zarn_PhysicsCarUpdate(&fast, dt);
    ReferenceUpdate(slow, dt);
    ExpectSameCar(fast, slow, sample);
    if (HasFailure()) break;  // one sample's report is enough to go on
  }
}

// A drive of a few thousand steps (away, braking, reversing, sliding on slippery ground): every
// step of the library agrees with the reference taken from the same state.
TEST(CarReference, EveryStepOfADriveAgrees) {
  CAR car;
  std::memset(&car, 0, sizeof car);
  Zarn_CarInitDefault(&car, 1500, 1500);
  const float dt = 1.0f / 60;
  for (int step = 0; step < 4000; ++step) {
    const int phase = step / 500;
    car.throttle = phase % 4 == 3 ? 0.0f : 1.0f;
    car.brake = phase % 4 == 3 ? 1.0f : 0.0f;
    car.gear = phase == 5 ? 0 : 1 + phase % 4;
    car.steerAngle = 0.4f * std::sin(0.01f * static_cast<float>(step));
    car.reducedGrip = phase == 6 ? 1 : 0;
    car.tiltLatTarget = phase == 2 ? 1.0 : 0.0;
    CAR slow = car;
    Zarn_PhysicsCarUpdate(&car, dt);
    ReferenceUpdate(slow, dt);
    ExpectSameCar(car, slow, step);
    if (HasFailure()) break;
  }
  EXPECT_GT(std::hypot(car.position.x, car.position.y), 50.0f);  // the drive went somewhere
}

}  // namespace
