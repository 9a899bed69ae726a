// 2D bodies: set-up, mass properties, integration and the world step.
#include "physics/rigid_body_2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/export.h"
#include "physics/contact_2d.h"
#include "physics/pair_sweep_2d.h"
#include "physics/quad_lanes_2d.h"

namespace zarn::physics {

constinit ContactParams2D g_contactParams2D{};

void SetOrientation(RIGIDBODY2D& b, float angle) {
  b.angle = angle;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  b.orientationMatrix[0] = c;
  b.orientationMatrix[1] = s;
  b.orientationMatrix[2] = -s;
  b.orientationMatrix[3] = c;
}

void BuildWorldCorners(RIGIDBODY2D& b) {
  const int n = CornerCount(b);
#if defined(__SSE2__)
  if (n == 4) {  // a box: the same products and sums, four corners at once
    const float* m = b.orientationMatrix;
    const Quad w = TurnQuad(LoadQuad(b.localVertices), m[0], m[2], m[1], m[3]);
    const __m128 x = _mm_add_ps(w.x, _mm_set1_ps(b.position.x));
    const __m128 y = _mm_add_ps(w.y, _mm_set1_ps(b.position.y));
    _mm_storeu_ps(&b.worldVertices[0].x, _mm_unpacklo_ps(x, y));  // x0 y0 x1 y1
    _mm_storeu_ps(&b.worldVertices[2].x, _mm_unpackhi_ps(x, y));  // x2 y2 x3 y3
    return;
  }
#endif
  for (int i = 0; i < n; ++i) b.worldVertices[i] = ToWorld(b, b.localVertices[i]) + b.position;
}

void SetDensity(RIGIDBODY2D& b, float density) {
  b.density = density;
  b.mass = b.inertia = b.invMass = b.invInertia = 0.0f;
  const int n = CornerCount(b);
  if (!(density > 0.0f) || n < 1) return;

  // Triangles fanned from the body origin: right for convex outlines around the origin.
  float crossSum = 0.0f;
  float weighted = 0.0f;
  for (int i = 0; i < n; ++i) {
    const VEC2 a = b.localVertices[(i + n - 1) % n];
    const VEC2 c = b.localVertices[i];
    const float k = std::fabs(Cross(a, c));
    crossSum += k;
    weighted += k * (Dot(a, a) + Dot(a, c) + Dot(c, c));
  }
  const float area = 0.5f * (n < 3 ? 10.0f : crossSum);
  b.mass = area * density;
  // A flat outline (all corners in line with the origin) has no fan to weigh: no inertia rather
  // than 0/0, so such a body slides without turning.
  b.inertia = (n == 1 || crossSum == 0.0f) ? 0.0f : b.mass / 6.0f * weighted / crossSum;
  b.invMass = b.mass > 0.0f ? 1.0f / b.mass : 0.0f;
  b.invInertia = b.inertia > 0.0f ? 1.0f / b.inertia : 0.0f;
}

namespace {

void InitCommon(RIGIDBODY2D& b, VEC2 position, float density) {
  b.velocity = {0, 0};
  b.force = {0, 0};
  b.torque = 0.0f;
  b.angularSpeed = 0.0f;
  b.position = position;
  SetDensity(b, density);
  SetOrientation(b, 0.0f);
  BuildWorldCorners(b);
}

}  // namespace

void InitOutline(RIGIDBODY2D& b, VEC2 position, float density, std::span<const VEC2> corners) {
  const size_t n = std::min<size_t>(corners.size(), kMaxCorners2D);
  std::copy_n(corners.begin(), n, b.localVertices);
  b.vertexCount = static_cast<int32_t>(n);
  InitCommon(b, position, density);
}

void InitBox(RIGIDBODY2D& b, float width, float height, float density, VEC2 position) {
  const float w = width / 2, h = height / 2;
  const VEC2 corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  InitOutline(b, position, density, corners);
}

void InitEllipse(RIGIDBODY2D& b, float radiusX, float radiusY, float density, VEC2 position, int segments) {
  VEC2 corners[kMaxCorners2D];
  const int n = std::clamp(segments, 0, kMaxCorners2D);
  if (n == 1) {
    corners[0] = {0, 0};
  } else {
    const double step = 2.0 * std::numbers::pi / n;
    for (int k = 1; k <= n; ++k) {
      const double a = std::numbers::pi / n + k * step;  // the first corner lies at 3 pi / n
      corners[k - 1] = {static_cast<float>(std::cos(a)) * radiusX, static_cast<float>(std::sin(a)) * radiusY};
    }
  }
  InitOutline(b, position, density, std::span<const VEC2>(corners, static_cast<size_t>(n)));
}

void AddForce(RIGIDBODY2D& b, VEC2 force) {
  if (!IsStatic(b)) b.force = b.force + force;
}

void AddForceAt(RIGIDBODY2D& b, VEC2 force, VEC2 point) {
  if (IsStatic(b)) return;
  b.force = b.force + force;
  b.torque += Cross(point - b.position, force);
}

void Integrate(RIGIDBODY2D& b, float dt) {
  if (IsStatic(b)) {
    b.velocity = {0, 0};
    b.angularSpeed = 0.0f;
    return;
  }
  constexpr float kTwoPi = static_cast<float>(2.0 * std::numbers::pi);
  b.position = b.position + b.velocity * dt;
  float angle = b.angle + b.angularSpeed * dt;
  if (angle > kTwoPi) {
    angle -= 2.0f * kTwoPi;
  } else if (angle < -kTwoPi) {
    angle += 2.0f * kTwoPi;
  }
  SetOrientation(b, angle);
  b.velocity = b.velocity + b.force * (b.invMass * dt);
  b.force = {0, 0};
  b.angularSpeed += b.torque * b.invInertia * dt;
  b.torque = 0.0f;
  BuildWorldCorners(b);
}

namespace {

// Every pair in order, as the broad phase must match.
int StepAllPairs(std::span<RIGIDBODY2D> bodies, float dt, ZarnRigidBody2DPairProc onPair) {
  int pairs = 0;
  const size_t n = bodies.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (IsStatic(bodies[i]) && IsStatic(bodies[j])) continue;
      if (!Collide(bodies[i], bodies[j], dt)) continue;
      ++pairs;
      if (onPair) onPair(static_cast<int32_t>(i), static_cast<int32_t>(j));
    }
  }
  return pairs;
}

// The search and resolution of a pair that may touch; true when it did.
bool Touch(std::span<RIGIDBODY2D> bodies, std::span<ContactShape2D> shapes, std::span<ScreenBody2D> screen, int32_t i,
           int32_t j, float dt, ZarnRigidBody2DPairProc onPair, int& pairs) {
  RIGIDBODY2D& a = bodies[size_t(i)];
  RIGIDBODY2D& b = bodies[size_t(j)];
  Contact2D contact;
  if (!SearchContact(a, shapes[size_t(i)], b, shapes[size_t(j)], dt, contact)) return false;
  ResolveContact(a, b, contact);
  screen[size_t(i)].position = a.position;
  screen[size_t(i)].velocity = a.velocity;
  screen[size_t(j)].position = b.position;
  screen[size_t(j)].velocity = b.velocity;
  ++pairs;
  if (onPair) onPair(i, j);
  return true;
}

// What a step keeps of each body and of its broad phase; one per thread, so its memory is
// allocated once for a world of a given size.
struct StepScratch {
  std::vector<ContactShape2D> shapes;
  std::vector<ScreenBody2D> screen;
  PairSweep2D sweep;
};

}  // namespace

int StepWorld(std::span<RIGIDBODY2D> bodies, VEC2 gravity, float dt, ZarnRigidBody2DPairProc onPair) {
  for (RIGIDBODY2D& b : bodies) AddForce(b, gravity * b.mass);
  int pairs = 0;
  thread_local StepScratch scratch;
  bool screened = true;
  try {
    scratch.shapes.resize(bodies.size());
    scratch.screen.resize(bodies.size());
    for (size_t k = 0; k < bodies.size(); ++k) {
      SetShape(bodies[k], scratch.shapes[k]);
      scratch.screen[k] = ScreenOf(bodies[k], scratch.shapes[k]);
    }
    if (!scratch.sweep.Resume(bodies, scratch.shapes, dt)) scratch.sweep.Build(bodies, scratch.shapes, dt);
  } catch (...) {
    screened = false;  // no memory for the broad phase: the plain order of all pairs
  }
  if (screened) {
    const std::span<ContactShape2D> shapes = scratch.shapes;
    const std::span<ScreenBody2D> screen = scratch.screen;
    // Most candidate pairs are clearly apart: that test stays in the walk, the rest is a call.
    scratch.sweep.Walk(bodies, [&](int32_t i, int32_t j) {
      return MayTouch(screen[size_t(i)], screen[size_t(j)], dt) &&
             Touch(bodies, shapes, screen, i, j, dt, onPair, pairs);
    });
    try {
      scratch.sweep.Settle();  // the pairs kept for the next step
    } catch (...) {
      // Without the memory to keep them the next step sweeps afresh (Settle left it so).
    }
  } else {
    pairs = StepAllPairs(bodies, dt, onPair);
  }
  for (RIGIDBODY2D& b : bodies) {
    if (!IsStatic(b)) Integrate(b, dt);
  }
  return pairs;
}

}  // namespace zarn::physics

using namespace zarn::physics;

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_Init(RIGIDBODY2D* body, VEC2* position, float density, VEC2* corners,
                                                 int32_t cornerCount) {
  if (!body || !position) return;
  const size_t n = (corners && cornerCount > 0) ? static_cast<size_t>(cornerCount) : 0;
  InitOutline(*body, *position, density, std::span<const VEC2>(corners, n));
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_InitBox(RIGIDBODY2D* body, float width, float height, float density,
                                                    VEC2* position) {
  if (body && position) InitBox(*body, width, height, density, *position);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_InitBoxEx(RIGIDBODY2D* body, float width, float height, float density,
                                                      VEC2* position) {
  if (body && position) InitBox(*body, width, height, density, *position);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_InitSphere(RIGIDBODY2D* body, float radiusX, float radiusY,
                                                       float density, VEC2* position, int32_t segments) {
  if (body && position) InitEllipse(*body, radiusX, radiusY, density, *position, segments);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_SetDensity(RIGIDBODY2D* body, float density) {
  if (body) SetDensity(*body, density);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_Orientation(RIGIDBODY2D* body, float angle) {
  if (body) SetOrientation(*body, angle);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_AddForce(RIGIDBODY2D* body, VEC2* force) {
  if (body && force) AddForce(*body, *force);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_AddForceEx(RIGIDBODY2D* body, VEC2* force, VEC2* point) {
  if (body && force && point) AddForceAt(*body, *force, *point);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_Update(RIGIDBODY2D* body, float dt) {
  if (body) Integrate(*body, dt);
}

ZARN_EXPORT int32_t ZARN_CALL ZarnRigidBody2D2_Collide(RIGIDBODY2D* a, RIGIDBODY2D* b, float dt) {
  if (!a || !b || a == b) return 0;
  return Collide(*a, *b, dt) ? 1 : 0;
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_SetParam(float friction, float bounce, float restingBounce,
                                                     float separation) {
  g_contactParams2D = {friction, bounce, separation, restingBounce};
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_DoPhysics(RIGIDBODY2D* bodies, int32_t count, VEC2* gravity, float dt) {
  if (!bodies || count <= 0) return;
  StepWorld({bodies, static_cast<size_t>(count)}, gravity ? *gravity : VEC2{0, 0}, dt, nullptr);
}

ZARN_EXPORT void ZARN_CALL ZarnRigidBody2D2_DoPhysicsEx(RIGIDBODY2D* bodies, int32_t count, VEC2* gravity, float dt,
                                                        ZarnRigidBody2DPairProc* proc) {
  if (!bodies || count <= 0) return;
  StepWorld({bodies, static_cast<size_t>(count)}, gravity ? *gravity : VEC2{0, 0}, dt, proc ? *proc : nullptr);
}
