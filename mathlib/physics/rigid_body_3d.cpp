// The rigid box's reset, contact response and update step.
#include "physics/rigid_body_3d.h"

#include "core/export.h"
#include "core/matrix3.h"
#include "core/quaternion.h"
#include "physics/rotation.h"

namespace zarn::physics {

namespace {

// rotation and worldInvInertia follow the orientation.
void RefreshDerived(RIGIDBODY3D& b) {
  b.rotation = QuatToMatrix(FromSlotsA(b.orientation));
  b.worldInvInertia = Multiply3(Multiply3(b.rotation, b.bodyInvInertia), Transpose3(b.rotation));
}

QUATERNION Scaled(const QUATERNION& q, float s) { return {q.q0 * s, q.q1 * s, q.q2 * s, q.q3 * s}; }

// 0.5 * (v, 0) * q: the rate of change of q under the angular rate v.
QUATERNION Spin(VECTOR v, const QUATERNION& q) {
  return Scaled(ToSlotsA(QuatMultiply({v.x, v.y, v.z, 0.0f}, FromSlotsA(q))), 0.5f);
}

// a * b on records in slot order A.
QUATERNION Product(const QUATERNION& a, const QUATERNION& b) {
  return ToSlotsA(QuatMultiply(FromSlotsA(a), FromSlotsA(b)));
}

}  // namespace

void ResetBody(RIGIDBODY3D& b) {
  const QUATERNION qx = QuatFromAxisAngleSingle({1, 0, 0}, b.angles.x);
  const QUATERNION qy = QuatFromAxisAngleSingle({0, 1, 0}, b.angles.y);
  const QUATERNION qz = QuatFromAxisAngleSingle({0, 0, 1}, b.angles.z);
  b.orientation = QuatNormalized(Product(Product(Product({0, 0, 0, 1}, qx), qy), qz));

  const float sx = b.size.x, sy = b.size.y, sz = b.size.z;
  b.bodyInvInertia = MATRIX3{};
  b.bodyInvInertia.m00 = 1.0f / (b.mass * (sy * sy + sz * sz) * kBoxInertiaFactor);
  b.bodyInvInertia.m11 = 1.0f / (b.mass * (sx * sx + sz * sz) * kBoxInertiaFactor);
  b.bodyInvInertia.m22 = 1.0f / (b.mass * (sx * sx + sy * sy) * kBoxInertiaFactor);

  b.force = {0, 0, 0};
  b.torque = {0, 0, 0};
  RefreshDerived(b);
}

void AddForceAt(RIGIDBODY3D& b, VECTOR point, VECTOR force) {
  b.force = b.force + force;
  b.torque = b.torque + Cross(point - b.position, force);
}

VECTOR LowestCorners(const RIGIDBODY3D& b, VECTOR d) {
  const VECTOR h = b.size * 0.5f;
  VECTOR corners[8];
  float p[8];
  float lowest = 0.0f;
  for (int i = 0; i < 8; ++i) {
    const VECTOR local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    corners[i] = b.position + Mul(b.rotation, local);
    p[i] = Dot(corners[i], d);
    if (i == 0 || p[i] < lowest) lowest = p[i];
  }
  VECTOR sum{0, 0, 0};
  int n = 0;
  for (int i = 0; i < 8; ++i) {
    if (p[i] < lowest + kLowestCornerTolerance) {
      sum = sum + corners[i];
      ++n;
    }
  }
  // n == 0 only when the projections are not numbers; the centre is then the honest answer.
  return n > 0 ? sum * (1.0f / static_cast<float>(n)) : b.position;
}

void ApplyContactImpulse(RIGIDBODY3D& b, VECTOR p, VECTOR n) {
  const VECTOR r = p - b.position;
  const VECTOR vRel = b.velocity + Cross(b.angularVelocity, r);
  const float numerator = -(1.0f + b.restitution) * Dot(vRel, n);
  const float denominator = 1.0f / b.mass + Dot(n, Cross(Mul(b.worldInvInertia, Cross(r, n)), r));
  const float j = numerator / denominator;
  if (j < 0.0f) return;  // the point moves away from the plane
  AddForceAt(b, p, n * (j / b.timeStep));
}

PlaneContact BoxContactStep(RIGIDBODY3D& b, VECTOR n, float offset) {
  PlaneContact contact;
  contact.point = LowestCorners(b, n);
  contact.depth = Dot(n, contact.point) - offset;
  if (Dot(n, contact.point) <= offset + kContactTolerance) {
    contact.touched = true;
    ApplyContactImpulse(b, contact.point, n);
    b.position = b.position - n * (contact.depth * b.correction);
  }
  return contact;
}

PlaneContact StepAgainstPlane(RIGIDBODY3D& b, VECTOR n, float offset, float dt, float gravity, float damping) {
  b.timeStep = dt;
  const PlaneContact contact = BoxContactStep(b, n, offset);
  AddForceAt(b, b.position, {0.0f, gravity * b.mass, 0.0f});

  b.acceleration = b.force * (1.0f / b.mass);
  b.angularAcceleration = Mul(b.worldInvInertia, b.torque);
  b.velocity = b.velocity + b.acceleration * dt;
  b.angularVelocity = b.angularVelocity + b.angularAcceleration * dt;
  const float halfDt2 = 0.5f * dt * dt;
  b.position = b.position + b.velocity * dt + b.acceleration * halfDt2;

  const QUATERNION dq = Spin(b.angularVelocity, b.orientation);
  const QUATERNION ddq = Spin(b.angularAcceleration, b.orientation);
  QUATERNION& q = b.orientation;
  q = {q.q0 + dq.q0 * dt + ddq.q0 * halfDt2, q.q1 + dq.q1 * dt + ddq.q1 * halfDt2,
       q.q2 + dq.q2 * dt + ddq.q2 * halfDt2, q.q3 + dq.q3 * dt + ddq.q3 * halfDt2};
  q = QuatNormalized(q);

  b.velocity = b.velocity * damping;
  b.angularVelocity = b.angularVelocity * damping;
  b.acceleration = b.angularAcceleration = b.force = b.torque = {0, 0, 0};
  RefreshDerived(b);
  return contact;
}

int StepAgainstTriangles(RIGIDBODY3D& b, std::span<const ZARN_VERTEX2> vertices, float dt, float gravity,
                         float damping) {
  int steps = 0;
  // Only whole triangles: a trailing incomplete triple is never read.
  for (size_t k = 0; k + 3 <= vertices.size(); k += 3) {
    const VECTOR t0 = PositionOf(vertices[k]);
    const VECTOR c = Cross(PositionOf(vertices[k + 1]) - t0, PositionOf(vertices[k + 2]) - t0);
    float length = FastLengthFromSquared(LengthSquared(c));
    if (length == 0.0f) length = 1.0f;
    const VECTOR n = c * (1.0f / length);
    ++steps;
    if (StepAgainstPlane(b, n, Dot(n, t0), dt, gravity, damping).touched) break;
  }
  return steps;
}

}  // namespace zarn::physics

using namespace zarn::physics;

ZARN_EXPORT void ZARN_CALL ZarnRigidBody3D_Reset(RIGIDBODY3D* body) {
  if (body) ResetBody(*body);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody3D_Update(RIGIDBODY3D* body, VECTOR* planeNormal, float planeOffset,
                                                  float timeStep, float gravity, float damping) {
  if (!body || !planeNormal) return;
  StepAgainstPlane(*body, *planeNormal, planeOffset, timeStep, gravity, damping);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody3D_UpdateVERT2(RIGIDBODY3D* body, ZARN_VERTEX2* vertices, int32_t vertexCount,
                                                       float timeStep, float gravity, float damping) {
  if (!body || !vertices || vertexCount < 3) return;
  StepAgainstTriangles(*body, {vertices, static_cast<size_t>(vertexCount)}, timeStep, gravity, damping);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody3D_AddForce(RIGIDBODY3D* body, VECTOR* point, VECTOR* force) {
  if (body && point && force) AddForceAt(*body, *point, *force);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody3D_AddCollisionInpulse(RIGIDBODY3D* body, VECTOR* point, VECTOR* normal) {
  if (body && point && normal) ApplyContactImpulse(*body, *point, *normal);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody3D_GetSupportPoint(RIGIDBODY3D* body, VECTOR* direction, VECTOR* out) {
  if (body && direction && out) *out = LowestCorners(*body, *direction);
}
