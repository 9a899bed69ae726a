// The car model: defaults, rest, engine and gearbox, brakes, grip, slip-angle wrap and the tilt
// follower, with numbers worked out by hand from the drivetrain.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ZarnMathLIB.h"
#include "car_fixture.h"
#include "physics/car.h"

namespace {

using car_test::kInertia;
using car_test::kMass;
using car_test::MakeCar;


TEST(CarInit, StoresTheDefaultsAndLeavesTheRest) {
  CAR car;
  std::memset(&car, 0x5A, sizeof car);
  const CAR before = car;
  Zarn_CarInitDefault(&car, kMass, kInertia);
  EXPECT_EQ(car.wheelbase, 1.462f + 1.032f);
  EXPECT_EQ(car.mass, kMass);
  EXPECT_EQ(car.inertia, kInertia);
  EXPECT_EQ(car.gearRatios[0], -3.5f);
  EXPECT_EQ(car.gearRatios[5], 0.94f);
  EXPECT_EQ(car.gear, 1);
  EXPECT_EQ(car.frontAxleLoad, kMass * 9.8 * 0.5);
  EXPECT_EQ(car.callerField200, 190.0);
  EXPECT_EQ(car.tractionCoefficient, 2.0f);
  EXPECT_EQ(car.drivenWheelSpin, 0.0);
  // The fields without a default keep what the caller had.
  EXPECT_EQ(std::memcmp(&car.gearRatios[6], &before.gearRatios[6], 4), 0);
  EXPECT_EQ(std::memcmp(&car.brake, &before.brake, 4), 0);
  EXPECT_EQ(car.reducedGrip, before.reducedGrip);
  EXPECT_EQ(std::memcmp(car.unused121, before.unused121, 7), 0);
  EXPECT_EQ(std::memcmp(&car.tiltLongShown, &before.tiltLongShown, 48), 0);  // 144..191
  EXPECT_EQ(std::memcmp(car.unused212, before.unused212, 4), 0);
  EXPECT_EQ(std::memcmp(&car.freeWheelSpin, &before.freeWheelSpin, 8 + 32 + 16), 0);  // 240..295
}

TEST(CarUpdate, AtRestStaysExactlyAtRestWhateverTheSteering) {
  for (float steer : {0.0f, 0.3f, -0.6f}) {
    CAR car = MakeCar();
    car.brake = 0;
    car.steerAngle = steer;
    for (int i = 0; i < 200; ++i) Zarn_PhysicsCarUpdate(&car, 1.0f / 60);
    EXPECT_EQ(car.position.x, 0.0f) << steer;
    EXPECT_EQ(car.position.y, 0.0f) << steer;
    EXPECT_EQ(car.velocity.x, 0.0f) << steer;
    EXPECT_EQ(car.heading, 0.0f) << steer;
    EXPECT_EQ(car.angularVelocity, 0.0f) << steer;
    EXPECT_EQ(car.drivenWheelSpin, 0.0) << steer;
  }
}

TEST(CarUpdate, FullThrottleInFirstSpinsTheWheelThenPullsAlongTheHeading) {
  CAR car = MakeCar();
  car.brake = 0;
  car.throttle = 1;
  car.heading = 0.5f;
  const float dt = 0.01f;
  Zarn_PhysicsCarUpdate(&car, dt);
  EXPECT_EQ(car.engineRpm, 0);
  // 390 Nm x 3.5 x 0.7 x 3.6 at the wheel, no traction yet (no slip), wheel inertia 34.
  EXPECT_NEAR(car.drivenWheelSpin, dt * 390.0 * 3.5 * 0.7 * 3.6 / 34.0, 1e-4);
  EXPECT_EQ(car.velocity.x, 0.0f);
  for (int i = 0; i < 300; ++i) Zarn_PhysicsCarUpdate(&car, dt);
  const float speed = std::hypot(car.velocity.x, car.velocity.y);
  EXPECT_GT(speed, 1.0f);
  EXPECT_NEAR(car.velocity.x / speed, std::sin(0.5f), 1e-3);
  EXPECT_NEAR(car.velocity.y / speed, std::cos(0.5f), 1e-3);
  EXPECT_GT(car.engineRpm, 0);
  EXPECT_GT(car.tractionForce, 0.0);
  EXPECT_NEAR(car.freeWheelSpin * car.wheelRadius, speed, 0.05);  // undriven wheels roll
}

TEST(CarUpdate, ReverseGearDrivesTheWheelBackwards) {
  CAR car = MakeCar();
  car.brake = 0;
  car.throttle = 1;
  car.gear = 0;
  for (int i = 0; i < 100; ++i) Zarn_PhysicsCarUpdate(&car, 0.01f);
  EXPECT_LT(car.drivenWheelSpin, 0.0);
  EXPECT_LT(car.velocity.y, 0.0f);
  // A forward-rolling wheel in reverse turns the engine backwards: negative rpm, full torque.
  car.drivenWheelSpin = 10.0;
  Zarn_PhysicsCarUpdate(&car, 0.01f);
  EXPECT_EQ(car.engineRpm, static_cast<int32_t>(-3.5f * 3.6f * 10.0 * 9.549296585513721));
}

TEST(CarTorque, CurveBands) {
  struct Case {
    int32_t rpm;
    double torque;
  } cases[] = {{-3000, 390}, {0, 390}, {4999, 390}, {5000, 390}, {5500, 195}, {5999, 0.39}, {6000, 0}, {9000, 0}};
  for (const Case& c : cases) EXPECT_NEAR(zarn::physics::TorqueCurve(c.rpm), c.torque, 1e-9) << c.rpm;
}

TEST(CarUpdate, EngineAboveTheRedLineGivesNoTorque) {
  CAR car = MakeCar();
  car.brake = 0;
  car.throttle = 1;
  // 7000 rpm in first: spin = 7000 / (3.5 x 3.6 x 60 / 2 pi).
  car.drivenWheelSpin = 7000.0 / (3.5 * 3.6 * 9.549296585513721);
  car.velocity = {0, static_cast<float>(car.drivenWheelSpin * 0.33)};  // rolling, no slip
  const double spin = car.drivenWheelSpin;
  Zarn_PhysicsCarUpdate(&car, 0.01f);
  EXPECT_GE(car.engineRpm, 6000);
  // Only engine braking (rpm / -20) and the tiny traction torque act: the wheel slows.
  EXPECT_LT(car.drivenWheelSpin, spin);
}

TEST(CarUpdate, BrakingASlowWheelLocksIt) {
  CAR car = MakeCar();
  car.velocity = {0, 5};  // rolling forward, the wheel nearly stopped
  car.drivenWheelSpin = 0.5;
  car.brake = 1;
  car.throttle = 1;  // ignored while braking
  for (int i = 0; i < 50; ++i) {
    Zarn_PhysicsCarUpdate(&car, 0.01f);
    ASSERT_EQ(car.drivenWheelSpin, 0.0) << i;
  }
  EXPECT_LT(car.velocity.y, 5.0f);  // the locked wheel's traction slows the car
}

TEST(CarUpdate, BrakingAFastWheelAppliesTheBrakeTorque) {
  CAR car = MakeCar();
  car.velocity = {0, 10};
  car.drivenWheelSpin = 10.0 / 0.33;  // rolling without slip: no traction torque
  car.brake = 1;
  const double spin = car.drivenWheelSpin;
  Zarn_PhysicsCarUpdate(&car, 0.01f);
  EXPECT_NEAR(car.drivenWheelSpin, spin - 0.01 * 5000.0 / 34.0, 1e-3);
}

TEST(CarUpdate, ReducedGripGivesOneTenthOfTheTyreForces) {
  auto step = [](bool reduced) {
    CAR car = MakeCar();
    car.brake = 0;
    car.drag = 0;  // only tyre forces act
    car.rollingResistance = 0;
    car.velocity = {3, 20};
    car.steerAngle = 0.2f;
    car.angularVelocity = 0.3f;
    car.drivenWheelSpin = 25.0 / 0.33;  // spinning faster than the ground: traction
    car.reducedGrip = reduced ? 1 : 0;
    const CAR start = car;
    Zarn_PhysicsCarUpdate(&car, 0.01f);
    return std::array<double, 3>{car.velocity.x - start.velocity.x, car.velocity.y - start.velocity.y,
                                 car.angularVelocity - start.angularVelocity};
  };
  const auto full = step(false);
  const auto reduced = step(true);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(reduced[i], 0.1 * full[i], 2e-3 * std::fabs(full[i]) + 1e-6) << i;
}

TEST(CarSlip, AngleIsWrappedOnce) {
  const double pi = std::numbers::pi;
  struct Case {
    double in, out;
  } cases[] = {{3.5, 3.5 - 2 * pi}, {-3.5, -3.5 + 2 * pi}, {10, 10 - 2 * pi}, {1, 1}, {-pi, -pi}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(zarn::physics::WrapSlipAngle(c.in), c.out) << c.in;
  EXPECT_GT(zarn::physics::WrapSlipAngle(10), pi);
}

TEST(CarTilt, ZeroTargetCopiesAndNonzeroTargetIsReachedAtTenPerTimeUnit) {
  CAR car = MakeCar();
  car.tiltLongTarget = 0;
  car.tiltLatTarget = 0;
  car.followShown = 0;
  car.followTarget = 0;
  zarn::physics::TiltFollow(car, -10.0, 20.0, 0.01);
  EXPECT_EQ(car.tiltLong, 1.5);  // -0.4 x -10 = 4, limited to 1.5
  EXPECT_EQ(car.tiltLongShown, 1.5);
  EXPECT_EQ(car.tiltLat, 8.0);  // 0.5 x 20 = 10, limited to 8
  EXPECT_EQ(car.tiltLatShown, 8.0);

  car.tiltLongTarget = 1.0;
  car.tiltLongShown = 0.0;
  car.followTarget = -0.25;
  for (int i = 0; i < 5; ++i) zarn::physics::TiltFollow(car, 0.0, 0.0, 0.01);
  EXPECT_NEAR(car.tiltLongShown, 0.5, 1e-12);  // 0.1 per step
  EXPECT_EQ(car.followShown, -0.25);           // snapped once within 0.1
  for (int i = 0; i < 10; ++i) zarn::physics::TiltFollow(car, 0.0, 0.0, 0.01);
  EXPECT_EQ(car.tiltLongShown, 1.0);  // reached and held
  EXPECT_EQ(car.tiltLong, -0.0);
}

TEST(CarUpdate, GearOutsideTheTableDrivesNothing) {
  CAR car = MakeCar();
  car.brake = 0;
  car.throttle = 1;
  for (int32_t gear : {7, -1, 1000000}) {
    car.gear = gear;
    Zarn_PhysicsCarUpdate(&car, 0.01f);
    EXPECT_EQ(car.drivenWheelSpin, 0.0) << gear;
  }
}

}  // namespace
