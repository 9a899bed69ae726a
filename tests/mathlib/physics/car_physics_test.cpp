// The car against the physics it models rather than against its own steps: terminal speed where
// the drive balances the resistances, the resistance law on a freely rolling car, load transfer
// from the moment balance, energy that only drains while coasting, and the invariances any
// planar model owes (turning or moving the whole scene, mirroring it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "ZarnMathLIB.h"
#include "car_fixture.h"

namespace {

using car_test::kMass;
using car_test::MakeCar;

constexpr float kStep = 1.0f / 60;

double Speed(const CAR& car) { return std::hypot(double(car.velocity.x), double(car.velocity.y)); }

// Body and wheel kinetic energy (translation, yaw, driven-wheel spin).
double KineticEnergy(const CAR& car) {
  const double v2 = double(car.velocity.x) * car.velocity.x + double(car.velocity.y) * car.velocity.y;
  return 0.5 * car.mass * v2 + 0.5 * car.inertia * double(car.angularVelocity) * car.angularVelocity +
         0.5 * car.wheelInertia * car.drivenWheelSpin * car.drivenWheelSpin;
}

// Rolling resistance and air drag on a body moving at v (signed): they oppose the motion.
double Resistance(const CAR& car, double v) { return v * (car.rollingResistance + car.drag * std::fabs(v)); }

// The engine's torque at an engine speed: flat to 5000 rpm, falling to nothing at 6000.
double EngineTorque(double rpm) { return rpm < 5000 ? 390.0 : rpm >= 6000 ? 0.0 : (6000 - rpm) * 0.39; }

// The forward speed at which a car driving straight stops gaining speed. There the traction
// force equals the resistance; the rear tyre carries it by slipping (slip = force / (traction
// coefficient x rear load)), so the wheel's surface runs at v / (1 - slip); and the wheel's
// torques balance: engine torque through the gearbox, less the engine's own braking
// (rpm / 20), equals the traction force times the wheel radius. Found by bisection on v.
double TerminalSpeed(const CAR& car) {
  const double ratio = double(car.gearRatios[car.gear]) * car.differentialRatio;
  const double rearLoad = double(car.mass) * car.gravity * car.cgToRear / car.wheelbase;  // no transfer at rest
  auto surplus = [&](double v) {
    const double force = Resistance(car, v);
    const double slip = force / (car.tractionCoefficient * rearLoad);
    if (slip >= 1) return -1.0;  // beyond what the tyre can carry
    const double rpm = ratio * (v / (1 - slip) / car.wheelRadius) * 60 / (2 * std::numbers::pi);
    return EngineTorque(rpm) * ratio * car.transmissionEfficiency * car.throttle - rpm / 20 -
           force * car.wheelRadius;
  };
  double slow = 0, fast = 200;
  for (int i = 0; i < 100; ++i) (surplus(0.5 * (slow + fast)) > 0 ? slow : fast) = 0.5 * (slow + fast);
  return slow;
}

TEST(CarPhysics, TopSpeedInEachGearBalancesDriveAgainstResistance) {
  struct Case {
    int32_t gear;
    float throttle;
  } cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {3, 0.5f}, {5, 0.3f}};
  for (const Case& c : cases) {
    CAR car = MakeCar();
    car.gear = c.gear;
    car.throttle = c.throttle;
    // Heading 0 keeps the sideways speed exactly 0: above about 7 units per second the model's
    // straight run is unstable (its static load shares make it oversteer), and the rounding of
    // another heading's sine and cosine alone grows into a spin within the run.
    car.heading = 0.0f;
    for (int i = 0; i < 240 * 60; ++i) Zarn_PhysicsCarUpdate(&car, kStep);
    const double want = TerminalSpeed(car);
    // 0.2%: the engine speed is truncated to whole rpm each step, and the fixed step leaves a
    // small ripple around the balance.
    EXPECT_NEAR(Speed(car), want, 2e-3 * want) << "gear " << c.gear << ", throttle " << c.throttle;
    EXPECT_EQ(car.velocity.x, 0.0f) << "goes straight along its heading";
  }
}

// A wheel rolling exactly at ground speed makes no traction force, so only the resistances act:
// deceleration (rolling resistance + drag x |v|) x v / mass, against the motion, in either
// direction of travel; nothing pushes sideways or turns the car.
TEST(CarPhysics, AFreelyRollingCarSlowsByItsResistancesAlone) {
  for (float v : {0.8f, 2.0f, 20.0f, 45.0f, -3.0f, -15.0f}) {
    for (float heading : {0.0f, 1.1f, -2.5f}) {
      CAR car = MakeCar();
      car.heading = heading;
      car.velocity = {v * std::sin(heading), v * std::cos(heading)};
      car.drivenWheelSpin = v / car.wheelRadius;
      const float dt = 0.01f;
      Zarn_PhysicsCarUpdate(&car, dt);
      const double along = car.velocity.x * std::sin(heading) + car.velocity.y * std::cos(heading);
      const double across = car.velocity.x * std::cos(heading) - car.velocity.y * std::sin(heading);
      const double want = v - dt * Resistance(car, v) / car.mass;
      EXPECT_NEAR(along, want, 1e-5 * std::fabs(v) + 1e-6) << v << " at heading " << heading;
      EXPECT_NEAR(across, 0.0, 1e-5 * std::fabs(v)) << v << " at heading " << heading;
      EXPECT_NEAR(car.angularVelocity, 0.0f, 1e-6f);
    }
  }
}

// Random motion for the balance and invariance checks: a car at speed, turning, steered,
// driving or braking, with its wheel slipping either way.
CAR MovingCar(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0, 1), sym(-1, 1);
  CAR car = MakeCar();
  car.velocity = {30 * sym(rng), 30 * sym(rng)};
  car.heading = 3 * sym(rng);
  car.angularVelocity = 2 * sym(rng);
  car.steerAngle = 0.5f * sym(rng);
  car.throttle = unit(rng);
  car.brake = unit(rng) < 0.2f ? 1.0f : 0.0f;
  car.gear = 1 + static_cast<int32_t>(rng() % 5);
  car.reducedGrip = unit(rng) < 0.2f ? 1 : 0;
  car.drivenWheelSpin = 150.0 * sym(rng);
  car.tiltLongTarget = car.tiltLatTarget = 0;  // tilt follows the acceleration
  return car;
}

// The axles share the car's weight whatever it does, and accelerating moves load from the front
// to the rear by cgHeight x mass x acceleration / wheelbase (moments about the contact points).
// The acceleration is measured from the change of velocity along the heading.
TEST(CarPhysics, LoadTransferFollowsTheMeasuredAcceleration) {
  std::mt19937 rng(515);
  for (int sample = 0; sample < 2000; ++sample) {
    CAR car = MovingCar(rng);
    car.cgHeight = 0.4f + static_cast<float>(sample % 5) * 0.2f;
    const CAR start = car;
    const float dt = 0.05f;
    Zarn_PhysicsCarUpdate(&car, dt);
    const double s = std::sin(start.heading), c = std::cos(start.heading);
    const double accLong =
        ((double(car.velocity.x) - start.velocity.x) * s + (double(car.velocity.y) - start.velocity.y) * c) / dt;
    const double weight = double(car.mass) * car.gravity;
    ASSERT_NEAR(car.frontAxleLoad + car.rearAxleLoad, weight, 1e-9 * weight) << "sample " << sample;
    const double staticRear = weight * car.cgToRear / car.wheelbase;  // the model's static share
    // Velocities are single precision: their rounding over dt is the tolerance.
    ASSERT_NEAR(car.rearAxleLoad - staticRear, car.cgHeight * car.mass * accLong / car.wheelbase, 1.0)
        << "sample " << sample;
    // The tilt is the same acceleration, leaning the body back under drive (up to 1.5).
    EXPECT_NEAR(car.tiltLong, std::clamp(-0.4 * accLong, -1.5, 1.5), 1e-3) << "sample " << sample;
  }
}

// Coasting straight in a forward gear, with the wheel faster or slower than the ground: the
// traction force only evens out the two speeds and the engine only brakes, so the kinetic
// energy of body and wheel never grows, and the car ends at rest.
TEST(CarPhysics, CoastingStraightOnlyLosesEnergy) {
  for (int32_t gear = 1; gear <= 5; ++gear) {
    for (double speed : {3.0, 20.0, 40.0}) {
      for (double wheel : {0.5, 1.0, 1.5}) {
        CAR car = MakeCar();
        car.gear = gear;
        car.velocity = {0, static_cast<float>(speed)};
        car.drivenWheelSpin = wheel * speed / car.wheelRadius;
        double energy = KineticEnergy(car);
        for (int i = 0; i < 300 * 60; ++i) {
          Zarn_PhysicsCarUpdate(&car, kStep);
          const double now = KineticEnergy(car);
          ASSERT_LE(now, energy) << "gear " << gear << ", " << speed << " m/s, wheel x" << wheel << ", step " << i;
          energy = now;
        }
        EXPECT_LT(Speed(car), 0.05) << "gear " << gear << ", " << speed << " m/s";
      }
    }
  }
}

// Turning the whole scene about the origin by an angle turns every answer by it: position and
// velocity rotate, the heading gains the angle, and nothing that lives in the car's own frame
// (spins, loads, forces, tilts) changes. Moving the scene moves only the position.
TEST(CarPhysics, TurningOrMovingTheSceneTurnsOrMovesTheAnswer) {
  std::mt19937 rng(8080);
  std::uniform_real_distribution<float> angle(-3, 3), shift(-400, 400);
  // Heading increases from +y towards +x (forward is (sin, cos)): rotating by a turns a vector so.
  auto rotate = [](VEC2 v, double a) {
    return VEC2{static_cast<float>(v.x * std::cos(a) + v.y * std::sin(a)),
                static_cast<float>(v.y * std::cos(a) - v.x * std::sin(a))};
  };
  for (int sample = 0; sample < 3000; ++sample) {
    const CAR start = MovingCar(rng);
    const float a = angle(rng);
    const VEC2 offset{shift(rng), shift(rng)};
    CAR plain = start, turned = start, moved = start;
    turned.velocity = rotate(start.velocity, a);
    turned.heading = start.heading + a;
    moved.position = {offset.x, offset.y};
    Zarn_PhysicsCarUpdate(&plain, kStep);
    Zarn_PhysicsCarUpdate(&turned, kStep);
    Zarn_PhysicsCarUpdate(&moved, kStep);
    const VEC2 velocity = rotate(plain.velocity, a), position = rotate(plain.position, a);
    const double v = 1e-4 * (1 + Speed(plain));
    ASSERT_NEAR(turned.velocity.x, velocity.x, v) << "sample " << sample;
    ASSERT_NEAR(turned.velocity.y, velocity.y, v) << "sample " << sample;
    ASSERT_NEAR(turned.position.x, position.x, v * kStep) << "sample " << sample;
    ASSERT_NEAR(turned.position.y, position.y, v * kStep) << "sample " << sample;
    ASSERT_NEAR(turned.heading - plain.heading, a, 1e-5) << "sample " << sample;
    ASSERT_NEAR(turned.angularVelocity, plain.angularVelocity, 1e-4 * (1 + std::fabs(plain.angularVelocity)));
    ASSERT_NEAR(turned.drivenWheelSpin, plain.drivenWheelSpin, 1e-4 * (1 + std::fabs(plain.drivenWheelSpin)));
    ASSERT_NEAR(turned.rearAxleLoad, plain.rearAxleLoad, 1e-3 * plain.mass);
    ASSERT_NEAR(turned.tiltLat, plain.tiltLat, 1e-3);

    ASSERT_NEAR(moved.position.x - offset.x, plain.position.x, 1e-4) << "sample " << sample;
    ASSERT_NEAR(moved.position.y - offset.y, plain.position.y, 1e-4) << "sample " << sample;
    moved.position = plain.position;
    ASSERT_EQ(std::memcmp(&moved, &plain, sizeof moved), 0) << "sample " << sample;
  }
}

// A drive and its mirror image (every lateral quantity negated: the x axis at heading 0, the
// heading, yaw rate and steering) stay mirror images step for step: the model has no preferred
// side. Negation is exact in floating point, so the two agree to the last bit or nearly.
TEST(CarPhysics, AMirroredDriveIsTheMirrorImage) {
  CAR car = MakeCar(), mirror = MakeCar();
  for (int step = 0; step < 6000; ++step) {
    const int phase = step / 600;
    car.throttle = mirror.throttle = phase % 4 == 3 ? 0.0f : 1.0f;
    car.brake = mirror.brake = phase % 4 == 3 ? 1.0f : 0.0f;
    car.gear = mirror.gear = phase == 5 ? 0 : 1 + phase % 4;
    car.reducedGrip = mirror.reducedGrip = phase == 6 ? 1 : 0;
    car.steerAngle = 0.4f * std::sin(0.013f * static_cast<float>(step));
    mirror.steerAngle = -car.steerAngle;
    Zarn_PhysicsCarUpdate(&car, kStep);
    Zarn_PhysicsCarUpdate(&mirror, kStep);
    const float far = 1e-4f * (1 + std::fabs(car.position.x) + std::fabs(car.position.y));
    ASSERT_NEAR(mirror.position.x, -car.position.x, far) << "step " << step;
    ASSERT_NEAR(mirror.position.y, car.position.y, far) << "step " << step;
    ASSERT_NEAR(mirror.heading, -car.heading, 1e-5f * (1 + std::fabs(car.heading))) << "step " << step;
    ASSERT_NEAR(mirror.angularVelocity, -car.angularVelocity, 1e-5f) << "step " << step;
    ASSERT_NEAR(mirror.tiltLat, -car.tiltLat, 1e-5) << "step " << step;
    ASSERT_NEAR(mirror.drivenWheelSpin, car.drivenWheelSpin, 1e-5 * (1 + std::fabs(car.drivenWheelSpin)));
  }
  EXPECT_GT(std::fabs(car.position.x), 10.0f);  // the drive turned
}

// In a steady turn the velocity swings round at the same rate as the body (the sideways slip
// settles), and the car turns towards the steered side.
TEST(CarPhysics, InASteadyTurnTheVelocityTurnsWithTheBody) {
  for (float steer : {0.05f, 0.2f, -0.4f}) {
    CAR car = MakeCar();
    car.throttle = 0.5f;
    car.steerAngle = steer;
    for (int i = 0; i < 120 * 60; ++i) Zarn_PhysicsCarUpdate(&car, kStep);
    const double before = std::atan2(car.velocity.x, car.velocity.y);
    Zarn_PhysicsCarUpdate(&car, kStep);
    const double turned = std::remainder(std::atan2(car.velocity.x, car.velocity.y) - before, 2 * std::numbers::pi);
    EXPECT_NEAR(turned / kStep, car.angularVelocity, 2e-3 * std::fabs(car.angularVelocity)) << steer;
    EXPECT_GT(car.angularVelocity * steer, 0.0f) << steer;
    EXPECT_GT(Speed(car), 1.0) << steer;
  }
}

}  // namespace
