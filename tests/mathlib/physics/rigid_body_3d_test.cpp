// The rigid box: reset, support points, plane contact and the update step, checked against
// hand-computed free-fall and rigid-body numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZarnMathLIB.h"
#include "physics/rigid_body_3d.h"

namespace {

RIGIDBODY3D MakeBox(VECTOR size, VECTOR position, VECTOR angles = {0, 0, 0}, float mass = 12.0f) {
  RIGIDBODY3D b{};
  b.size = size;
  b.position = position;
  b.angles = angles;
  b.mass = mass;
  b.correction = 0.5f;
  b.restitution = 0.0f;
  ZarnRigidBody3D_Reset(&b);
  return b;
}

VECTOR Up() { return {0, 1, 0}; }

TEST(RigidBody3DReset, ZeroAnglesGiveIdentityAndKeepVelocities) {
  RIGIDBODY3D b{};
  b.size = {2, 1, 1};
  b.mass = 12;
  b.velocity = {1, 2, 3};
  b.angularVelocity = {4, 5, 6};
  b.force = {7, 7, 7};
  b.torque = {8, 8, 8};
  ZarnRigidBody3D_Reset(&b);
  EXPECT_FLOAT_EQ(b.orientation.q3, 1.0f);
  EXPECT_FLOAT_EQ(b.orientation.q0, 0.0f);
  EXPECT_FLOAT_EQ(b.rotation.m00, 1.0f);
  EXPECT_FLOAT_EQ(b.rotation.m11, 1.0f);
  EXPECT_FLOAT_EQ(b.rotation.m01, 0.0f);
  // Solid box: I = m/12 (sy^2 + sz^2, ...) = (2, 5, 5).
  EXPECT_NEAR(b.bodyInvInertia.m00, 0.5f, 1e-6);
  EXPECT_NEAR(b.bodyInvInertia.m11, 0.2f, 1e-6);
  EXPECT_NEAR(b.bodyInvInertia.m22, 0.2f, 1e-6);
  EXPECT_EQ(b.velocity.y, 2.0f);
  EXPECT_EQ(b.angularVelocity.z, 6.0f);
  EXPECT_EQ(b.force.x, 0.0f);
  EXPECT_EQ(b.torque.x, 0.0f);
}

TEST(RigidBody3DReset, QuarterTurnAboutYMovesTheLongAxisInWorldInertia) {
  const RIGIDBODY3D b = MakeBox({2, 1, 1}, {0, 0, 0}, {0, 1.5707963f, 0});
  // The local x axis now points along -z.
  EXPECT_NEAR(b.rotation.m20, -1.0f, 1e-6);
  EXPECT_NEAR(b.worldInvInertia.m00, 0.2f, 1e-6);
  EXPECT_NEAR(b.worldInvInertia.m11, 0.2f, 1e-6);
  EXPECT_NEAR(b.worldInvInertia.m22, 0.5f, 1e-6);
}

struct SupportCase {
  const char* name;
  VECTOR angles;
  VECTOR direction;
  VECTOR expected;  // relative to the centre (1, 2, 3)
};

class RigidBody3DSupport : public testing::TestWithParam<SupportCase> {};

TEST_P(RigidBody3DSupport, AveragesTheEquallyLowCorners) {
  const SupportCase& c = GetParam();
  RIGIDBODY3D b = MakeBox({2, 1, 4}, {1, 2, 3}, c.angles);
  VECTOR dir = c.direction, out{};
  ZarnRigidBody3D_GetSupportPoint(&b, &dir, &out);
  EXPECT_NEAR(out.x - 1, c.expected.x, 1e-5) << c.name;
  EXPECT_NEAR(out.y - 2, c.expected.y, 1e-5) << c.name;
  EXPECT_NEAR(out.z - 3, c.expected.z, 1e-5) << c.name;
}

const float kHalfDiagXY = std::sqrt(1.0f + 0.25f) ;  // corner distance in the x-y plane
INSTANTIATE_TEST_SUITE_P(
    Cases, RigidBody3DSupport,
    testing::Values(SupportCase{"four corners: face centre", {0, 0, 0}, {0, 1, 0}, {0, -0.5f, 0}},
                    SupportCase{"four corners along +x", {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
                    // Rotated about z so an edge (two corners along z) is lowest: their midpoint.
                    SupportCase{"edge midpoint", {0, 0, 1.1071487f}, {0, 1, 0}, {0, -kHalfDiagXY, 0}}));

TEST(RigidBody3DUpdate, FreeFallFollowsTheIntegrator) {
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 10, 0});
  const zarn::physics::PlaneContact contact = zarn::physics::StepAgainstPlane(b, Up(), -100.0f, 0.1f, -10.0f, 1.0f);
  // v = g dt; x += v dt + g dt^2 / 2 with the new velocity.
  EXPECT_NEAR(b.velocity.y, -1.0f, 1e-6);
  EXPECT_NEAR(b.position.y, 10.0f - 0.1f - 0.05f, 1e-5);
  EXPECT_FLOAT_EQ(b.timeStep, 0.1f);
  EXPECT_EQ(b.force.y, 0.0f);
  EXPECT_EQ(b.acceleration.y, 0.0f);
  // The plane test ran before the fall, with the bottom face 109.5 above the plane.
  EXPECT_FALSE(contact.touched);
  EXPECT_FLOAT_EQ(contact.depth, 109.5f);
  EXPECT_FLOAT_EQ(contact.point.y, 9.5f);
}

TEST(RigidBody3DUpdate, DampingOneKeepsAndZeroStopsTheVelocities) {
  for (float damping : {1.0f, 0.0f}) {
    RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 10, 0});
    b.velocity = {1, 2, 3};
    b.angularVelocity = {0.5f, 0, 0};
    VECTOR n = Up();
    ZarnRigidBody3D_Update(&b, &n, -100.0f, 0.5f, 0.0f, damping);
    EXPECT_FLOAT_EQ(b.velocity.x, 1.0f * damping);
    EXPECT_FLOAT_EQ(b.velocity.z, 3.0f * damping);
    EXPECT_FLOAT_EQ(b.angularVelocity.x, 0.5f * damping);
    // The step integrates first and damps afterwards: the body moved either way.
    EXPECT_FLOAT_EQ(b.position.x, 0.5f);
    EXPECT_FLOAT_EQ(b.position.y, 11.0f);
  }
}

TEST(RigidBody3DUpdate, BoxRestingOnThePlaneStaysAtTheSurface) {
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 0.5f, 0});
  VECTOR n = Up();
  const float dt = 1.0f / 60, sinkPerStep = 9.8f * dt * dt;
  for (int i = 0; i < 300; ++i) ZarnRigidBody3D_Update(&b, &n, 0.0f, dt, -9.8f, 1.0f);
  const float early = b.position.y;
  for (int i = 0; i < 300; ++i) ZarnRigidBody3D_Update(&b, &n, 0.0f, dt, -9.8f, 1.0f);
  // Each step gravity sinks it by about g dt^2 and the contact stops it again; the correction
  // lifts a share back, so it hovers a few sink steps below the surface and does not drift.
  EXPECT_NEAR(b.position.y, 0.5f, 3 * sinkPerStep);
  EXPECT_NEAR(b.position.y, early, sinkPerStep);
  EXPECT_LT(std::fabs(b.velocity.y), 0.2f);
  EXPECT_NEAR(b.position.x, 0.0f, 1e-4);
  EXPECT_NEAR(b.orientation.q3, 1.0f, 1e-5);  // the face-centre contact exerts no torque
  const zarn::physics::PlaneContact contact = zarn::physics::StepAgainstPlane(b, n, 0.0f, dt, -9.8f, 1.0f);
  EXPECT_TRUE(contact.touched);
  EXPECT_NEAR(contact.point.x, 0.0f, 1e-4);  // the bottom face's centre
  EXPECT_NEAR(contact.point.z, 0.0f, 1e-4);
  EXPECT_LE(contact.depth, zarn::physics::kContactTolerance);
}

TEST(RigidBody3DUpdate, CornerFirstDropStartsSpinning) {
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 0, 0}, {0.3f, 0.2f, 0.5f});
  VECTOR up = Up(), corner{};
  ZarnRigidBody3D_GetSupportPoint(&b, &up, &corner);
  // A single corner: it sits at half the body diagonal from the centre.
  const VECTOR r{corner.x - b.position.x, corner.y - b.position.y, corner.z - b.position.z};
  EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), std::sqrt(3.0f) / 2, 1e-5);
  b.position.y -= corner.y;  // lowest corner exactly on the plane y = 0
  b.velocity = {0, -2, 0};
  ZarnRigidBody3D_Update(&b, &up, 0.0f, 0.01f, 0.0f, 1.0f);
  // The contact impulse acts at an arm off the centre of mass: the torque r x (0, F, 0) has
  // x = -r.z F and z = r.x F, and the box turns that way.
  EXPECT_GT(std::fabs(b.angularVelocity.x) + std::fabs(b.angularVelocity.z), 0.1f);
  EXPECT_EQ(b.angularVelocity.x > 0, -r.z > 0);
  EXPECT_EQ(b.angularVelocity.z > 0, r.x > 0);
  EXPECT_GT(b.velocity.y, -2.0f);  // the approach is slowed
}

TEST(RigidBody3DUpdate, SeparatingContactGetsCorrectionButNoImpulse) {
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 0.4f, 0});  // 0.1 below the plane
  b.velocity = {0, 1, 0};
  b.timeStep = 0.1f;
  const zarn::physics::PlaneContact contact = zarn::physics::BoxContactStep(b, Up(), 0.0f);
  EXPECT_TRUE(contact.touched);
  EXPECT_NEAR(contact.depth, -0.1f, 1e-6);
  EXPECT_NEAR(b.position.y, 0.45f, 1e-6);  // half of the depth removed
  EXPECT_EQ(b.force.y, 0.0f);
}

// The plane test's edges: below and on the plane touch, and so does a hair above it (rounding
// must not lose a resting contact); clearly above does not.
TEST(RigidBody3DContact, TouchesUpToTheToleranceAboveThePlane) {
  const struct {
    float height;  // of the bottom face above the plane y = 0
    bool touched;
  } cases[] = {{-0.25f, true}, {0.0f, true}, {0.5f * zarn::physics::kContactTolerance, true},
               {4.0f * zarn::physics::kContactTolerance, false}, {1.0f, false}};
  for (const auto& c : cases) {
    RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 0.5f + c.height, 0});
    b.timeStep = 0.1f;
    const zarn::physics::PlaneContact contact = zarn::physics::BoxContactStep(b, Up(), 0.0f);
    EXPECT_EQ(contact.touched, c.touched) << c.height;
    EXPECT_NEAR(contact.depth, c.height, 1e-6) << c.height;
  }
}

TEST(RigidBody3DImpulse, BecomesAForceOverTheLastStep) {
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 0.5f, 0}, {0, 0, 0}, 2.0f);
  b.velocity = {0, -3, 0};
  b.timeStep = 0.5f;
  b.restitution = 1.0f;
  VECTOR p{0, 0, 0}, n = Up();
  ZarnRigidBody3D_AddCollisionInpulse(&b, &p, &n);
  // j = (1 + e) m v = 12 along the normal at the face centre; spread over 0.5 time units.
  EXPECT_NEAR(b.force.y, 24.0f, 1e-4);
  EXPECT_NEAR(b.torque.x, 0.0f, 1e-6);
}

TEST(RigidBody3DForce, OffCentrePointAddsTorque) {
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {1, 1, 1});
  VECTOR p{2, 1, 1}, f{0, 3, 0};
  ZarnRigidBody3D_AddForce(&b, &p, &f);
  EXPECT_FLOAT_EQ(b.force.y, 3.0f);
  EXPECT_FLOAT_EQ(b.torque.z, 3.0f);  // (1, 0, 0) x (0, 3, 0)
}

// A flat triangle in the plane y = h, wound so that its normal points up.
void AddFloorTriangle(std::vector<ZARN_VERTEX2>& v, float h) {
  v.push_back({0, h, 0, 0, 0, 0, 0, 0, 0, 0});
  v.push_back({0, h, 1, 0, 0, 0, 0, 0, 0, 0});
  v.push_back({1, h, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(RigidBody3DUpdateVert2, EveryUntouchedTriangleCostsOneStep) {
  std::vector<ZARN_VERTEX2> mesh;
  for (int i = 0; i < 10; ++i) AddFloorTriangle(mesh, -100.0f);
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 10, 0});
  ZarnRigidBody3D_UpdateVERT2(&b, mesh.data(), static_cast<int32_t>(mesh.size()), 0.1f, -10.0f, 1.0f);
  EXPECT_NEAR(b.velocity.y, -10.0f, 1e-4);  // ten free-fall steps of g dt
}

TEST(RigidBody3DUpdateVert2, WalkEndsAtTheFirstTouchedPlane) {
  std::vector<ZARN_VERTEX2> mesh;
  AddFloorTriangle(mesh, -100.0f);
  AddFloorTriangle(mesh, -100.0f);
  AddFloorTriangle(mesh, 9.5f);  // the box's bottom face is just below this plane
  for (int i = 0; i < 7; ++i) AddFloorTriangle(mesh, -100.0f);
  const RIGIDBODY3D start = MakeBox({1, 1, 1}, {0, 10, 0});

  RIGIDBODY3D walked = start;
  EXPECT_EQ(zarn::physics::StepAgainstTriangles(walked, mesh, 0.01f, -10.0f, 1.0f), 3);

  RIGIDBODY3D stepped = start;
  VECTOR up = Up();
  ZarnRigidBody3D_Update(&stepped, &up, -100.0f, 0.01f, -10.0f, 1.0f);
  ZarnRigidBody3D_Update(&stepped, &up, -100.0f, 0.01f, -10.0f, 1.0f);
  ZarnRigidBody3D_Update(&stepped, &up, 9.5f, 0.01f, -10.0f, 1.0f);
  EXPECT_EQ(walked.position.y, stepped.position.y);
  EXPECT_EQ(walked.velocity.y, stepped.velocity.y);
}

TEST(RigidBody3DUpdateVert2, IncompleteTrailingTriangleIsNotRead) {
  std::vector<ZARN_VERTEX2> mesh;
  AddFloorTriangle(mesh, -100.0f);
  AddFloorTriangle(mesh, -100.0f);
  RIGIDBODY3D b = MakeBox({1, 1, 1}, {0, 10, 0});
  // Five vertices: one whole triangle; the last two are ignored.
  ZarnRigidBody3D_UpdateVERT2(&b, mesh.data(), 5, 0.1f, -10.0f, 1.0f);
  EXPECT_NEAR(b.velocity.y, -1.0f, 1e-6);
  ZarnRigidBody3D_UpdateVERT2(&b, mesh.data(), 2, 0.1f, -10.0f, 1.0f);
  EXPECT_NEAR(b.velocity.y, -1.0f, 1e-6);
}

}  // namespace
