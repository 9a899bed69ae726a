/* ZarnMathLIB exports: physics family (3D rigid box, 2D rigid bodies, 2D collision, car model).
 *
 * Every record here is owned by the caller and passed by reference; the library only writes the
 * fields the exports describe. Layouts are part of the interface and checked below. */
#ifndef ZARNMATHLIB_PHYSICS_H
#define ZARNMATHLIB_PHYSICS_H

#include "base.h"
#include "records.h"

#pragma pack(push, 1)

/* A rigid box. Inputs: size, angles, mass, correction, restitution (and start velocities);
 * ZarnRigidBody3D_Reset derives the rest. orientation holds (x, y, z, w) in q0..q3; rotation and
 * the inertia matrices are row-major and act on column vectors (M * v). */
typedef struct RIGIDBODY3D {
  VECTOR size;        /* full extents along the local axes; corners at +-size/2 */
  VECTOR position;    /* centre of mass */
  VECTOR angles;      /* start rotation about x, y, z used by ZarnRigidBody3D_Reset */
  MATRIX3 rotation;   /* matrix of orientation */
  QUATERNION orientation;
  float mass;
  MATRIX3 bodyInvInertia;
  MATRIX3 worldInvInertia; /* rotation * bodyInvInertia * rotation^T */
  VECTOR velocity;
  VECTOR angularVelocity;
  VECTOR acceleration;        /* force / mass of the last step */
  VECTOR angularAcceleration; /* worldInvInertia * torque of the last step */
  VECTOR force;               /* accumulated until the next step */
  VECTOR torque;
  float timeStep;    /* step of the last update; contact impulses are spread over it */
  float correction;  /* share of a plane penetration removed per contact */
  float restitution; /* bounce coefficient */
} RIGIDBODY3D;

/* A convex 2D body of at most ZARN_RIGIDBODY2D_MAX_CORNERS corners; arrays of bodies have a
 * stride of 556 bytes. A body with mass < 0.0001 is static scenery. The initialisers keep at most
 * 30 corners (a longer outline is cut to its first 30 corners, an ellipse gets 30 segments), and
 * every routine reads vertexCount clamped to 0..30, so the corner arrays are never overrun. */
#define ZARN_RIGIDBODY2D_MAX_CORNERS 30
typedef struct RIGIDBODY2D {
  VEC2 localVertices[ZARN_RIGIDBODY2D_MAX_CORNERS]; /* body space, convex */
  VEC2 worldVertices[ZARN_RIGIDBODY2D_MAX_CORNERS]; /* rebuilt after every move */
  int32_t vertexCount;
  VEC2 velocity;
  VEC2 position;
  float density;
  float mass;
  float inertia;
  float invMass;    /* 0 when mass <= 0 */
  float invInertia; /* 0 when inertia <= 0 */
  float angle;
  float angularSpeed;
  float orientationMatrix[4]; /* cos a, sin a, -sin a, cos a, row-major; world = local x M =
                               * (m0 x + m2 y, m1 x + m3 y): a counter-clockwise turn by angle */
  VEC2 force;
  float torque;
} RIGIDBODY2D;

/* Colliding-pair report of ZarnRigidBody2D2_DoPhysicsEx: the indices i < j of the pair. */
typedef void(ZARN_CALL *ZarnRigidBody2DPairProc)(int32_t i, int32_t j);

typedef struct RECT2D { float left, top, right, bottom; } RECT2D;
typedef struct AABOX2D { float minX, minY, maxX, maxY; } AABOX2D;
typedef struct SPHERE2D { float x, y, radius; } SPHERE2D;
typedef struct LINE2D { float x0, y0, x1, y1; } LINE2D; /* two points of an infinite line */

/* An oriented box; axisX, axisY and corners are derived by ZarnOBB2D_Init / ZarnOBB2D_Update. */
typedef struct OBB2D {
  VEC2 centre;
  VEC2 halfExtents; /* along axisX, along axisY */
  VEC2 axisX;       /* (cos a, sin a) */
  VEC2 axisY;       /* (-sin a, cos a) */
  VEC2 corners[4];  /* c-x-y, c-x+y, c+x+y, c+x-y (x = hx*axisX, y = hy*axisY) */
  float angle;
} OBB2D;

/* One car. Zarn_CarInitDefault fills the defaults; the caller then sets the driver inputs
 * (steerAngle, throttle, brake, gear, reducedGrip) and the targets between updates. Fields named
 * callerField* and unused* are never read or written by the updates. */
typedef struct CAR {
  float wheelbase;          /*   0 */
  float cgToFront;          /*   4 */
  float cgToRear;           /*   8 */
  float cgHeight;           /*  12 */
  float mass;               /*  16 */
  float inertia;            /*  20 */
  float callerField24;      /*  24 */
  float callerField28;      /*  28 */
  float wheelRadius;        /*  32 */
  float callerField36;      /*  36 */
  float callerField40;      /*  40 */
  float gearRatios[7];      /*  44: index 0 reverse, 1..6 forward; [6] has no default */
  float differentialRatio;  /*  72 */
  float transmissionEfficiency; /* 76 */
  VEC2 position;            /*  80 */
  VEC2 velocity;            /*  88 */
  float heading;            /*  96: forward is (sin heading, cos heading) */
  float angularVelocity;    /* 100 */
  float steerAngle;         /* 104 */
  float throttle;           /* 108: 0..1 */
  float brake;              /* 112: > 0 brakes fully */
  int32_t gear;             /* 116: 0..6; other values use no gear ratio (no drive) */
  uint8_t reducedGrip;      /* 120: nonzero scales cornering and traction by 0.1 */
  uint8_t unused121[7];     /* 121 */
  double frontAxleLoad;     /* 128 */
  double rearAxleLoad;      /* 136 */
  double tiltLongShown;     /* 144 */
  double tiltLong;          /* 152 */
  double tiltLongTarget;    /* 160: 0 = follow tiltLong */
  double tiltLatShown;      /* 168 */
  double tiltLat;           /* 176 */
  double tiltLatTarget;     /* 184: 0 = follow tiltLat */
  double tractionForce;     /* 192 */
  double callerField200;    /* 200 */
  int32_t engineRpm;        /* 208 */
  uint8_t unused212[4];     /* 212 */
  double freeWheelAngle;    /* 216 */
  double drivenWheelAngle;  /* 224 */
  double drivenWheelSpin;   /* 232 */
  double freeWheelSpin;     /* 240 */
  uint8_t unused248[32];    /* 248 */
  double followShown;       /* 280 */
  double followTarget;      /* 288 */
  float gravity;            /* 296 */
  float wheelInertia;       /* 300 */
  float brakeTorque;        /* 304 */
  float drag;               /* 308 */
  float rollingResistance;  /* 312 */
  float rearCornering;      /* 316 */
  float frontCornering;     /* 320 */
  float maxGrip;            /* 324 */
  float tractionCoefficient; /* 328 */
} CAR;

#pragma pack(pop)

ZARN_STATIC_ASSERT(sizeof(RIGIDBODY3D) == 248, "RIGIDBODY3D is 248 bytes");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, position) == 12, "RIGIDBODY3D position");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, angles) == 24, "RIGIDBODY3D angles");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, rotation) == 36, "RIGIDBODY3D rotation");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, orientation) == 72, "RIGIDBODY3D orientation");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, mass) == 88, "RIGIDBODY3D mass");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, bodyInvInertia) == 92, "RIGIDBODY3D bodyInvInertia");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, worldInvInertia) == 128, "RIGIDBODY3D worldInvInertia");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, velocity) == 164, "RIGIDBODY3D velocity");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, angularVelocity) == 176, "RIGIDBODY3D angularVelocity");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, acceleration) == 188, "RIGIDBODY3D acceleration");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, angularAcceleration) == 200, "RIGIDBODY3D angularAcceleration");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, force) == 212, "RIGIDBODY3D force");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, torque) == 224, "RIGIDBODY3D torque");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, timeStep) == 236, "RIGIDBODY3D timeStep");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, correction) == 240, "RIGIDBODY3D correction");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY3D, restitution) == 244, "RIGIDBODY3D restitution");

ZARN_STATIC_ASSERT(sizeof(RIGIDBODY2D) == 556, "RIGIDBODY2D has a 556-byte stride");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, worldVertices) == 240, "RIGIDBODY2D worldVertices");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, vertexCount) == 480, "RIGIDBODY2D vertexCount");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, velocity) == 484, "RIGIDBODY2D velocity");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, position) == 492, "RIGIDBODY2D position");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, density) == 500, "RIGIDBODY2D density");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, mass) == 504, "RIGIDBODY2D mass");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, inertia) == 508, "RIGIDBODY2D inertia");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, invMass) == 512, "RIGIDBODY2D invMass");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, invInertia) == 516, "RIGIDBODY2D invInertia");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, angle) == 520, "RIGIDBODY2D angle");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, angularSpeed) == 524, "RIGIDBODY2D angularSpeed");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, orientationMatrix) == 528, "RIGIDBODY2D orientationMatrix");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, force) == 544, "RIGIDBODY2D force");
ZARN_STATIC_ASSERT(offsetof(RIGIDBODY2D, torque) == 552, "RIGIDBODY2D torque");

ZARN_STATIC_ASSERT(sizeof(RECT2D) == 16, "RECT2D is 16 bytes");
ZARN_STATIC_ASSERT(sizeof(AABOX2D) == 16, "AABOX2D is 16 bytes");
ZARN_STATIC_ASSERT(offsetof(AABOX2D, maxX) == offsetof(RECT2D, right), "AABOX2D matches RECT2D");
ZARN_STATIC_ASSERT(sizeof(SPHERE2D) == 12, "SPHERE2D is 12 bytes");
ZARN_STATIC_ASSERT(sizeof(LINE2D) == 16, "LINE2D is 16 bytes");
ZARN_STATIC_ASSERT(sizeof(OBB2D) == 68, "OBB2D is 68 bytes");
ZARN_STATIC_ASSERT(offsetof(OBB2D, halfExtents) == 8, "OBB2D halfExtents");
ZARN_STATIC_ASSERT(offsetof(OBB2D, axisX) == 16, "OBB2D axisX");
ZARN_STATIC_ASSERT(offsetof(OBB2D, axisY) == 24, "OBB2D axisY");
ZARN_STATIC_ASSERT(offsetof(OBB2D, corners) == 32, "OBB2D corners");
ZARN_STATIC_ASSERT(offsetof(OBB2D, angle) == 64, "OBB2D angle");

ZARN_STATIC_ASSERT(sizeof(CAR) == 332, "CAR is 332 bytes");
ZARN_STATIC_ASSERT(offsetof(CAR, cgToFront) == 4, "CAR cgToFront");
ZARN_STATIC_ASSERT(offsetof(CAR, cgToRear) == 8, "CAR cgToRear");
ZARN_STATIC_ASSERT(offsetof(CAR, cgHeight) == 12, "CAR cgHeight");
ZARN_STATIC_ASSERT(offsetof(CAR, mass) == 16, "CAR mass");
ZARN_STATIC_ASSERT(offsetof(CAR, inertia) == 20, "CAR inertia");
ZARN_STATIC_ASSERT(offsetof(CAR, callerField24) == 24, "CAR caller field 24");
ZARN_STATIC_ASSERT(offsetof(CAR, callerField28) == 28, "CAR caller field 28");
ZARN_STATIC_ASSERT(offsetof(CAR, wheelRadius) == 32, "CAR wheelRadius");
ZARN_STATIC_ASSERT(offsetof(CAR, callerField36) == 36, "CAR caller field 36");
ZARN_STATIC_ASSERT(offsetof(CAR, callerField40) == 40, "CAR caller field 40");
ZARN_STATIC_ASSERT(offsetof(CAR, gearRatios) == 44, "CAR gearRatios");
ZARN_STATIC_ASSERT(offsetof(CAR, differentialRatio) == 72, "CAR differentialRatio");
ZARN_STATIC_ASSERT(offsetof(CAR, transmissionEfficiency) == 76, "CAR transmissionEfficiency");
ZARN_STATIC_ASSERT(offsetof(CAR, position) == 80, "CAR position");
ZARN_STATIC_ASSERT(offsetof(CAR, velocity) == 88, "CAR velocity");
ZARN_STATIC_ASSERT(offsetof(CAR, heading) == 96, "CAR heading");
ZARN_STATIC_ASSERT(offsetof(CAR, angularVelocity) == 100, "CAR angularVelocity");
ZARN_STATIC_ASSERT(offsetof(CAR, steerAngle) == 104, "CAR steerAngle");
ZARN_STATIC_ASSERT(offsetof(CAR, throttle) == 108, "CAR throttle");
ZARN_STATIC_ASSERT(offsetof(CAR, brake) == 112, "CAR brake");
ZARN_STATIC_ASSERT(offsetof(CAR, gear) == 116, "CAR gear");
ZARN_STATIC_ASSERT(offsetof(CAR, reducedGrip) == 120, "CAR reducedGrip");
ZARN_STATIC_ASSERT(offsetof(CAR, unused121) == 121, "CAR unused 121");
ZARN_STATIC_ASSERT(offsetof(CAR, frontAxleLoad) == 128, "CAR frontAxleLoad");
ZARN_STATIC_ASSERT(offsetof(CAR, rearAxleLoad) == 136, "CAR rearAxleLoad");
ZARN_STATIC_ASSERT(offsetof(CAR, tiltLongShown) == 144, "CAR tiltLongShown");
ZARN_STATIC_ASSERT(offsetof(CAR, tiltLong) == 152, "CAR tiltLong");
ZARN_STATIC_ASSERT(offsetof(CAR, tiltLongTarget) == 160, "CAR tiltLongTarget");
ZARN_STATIC_ASSERT(offsetof(CAR, tiltLatShown) == 168, "CAR tiltLatShown");
ZARN_STATIC_ASSERT(offsetof(CAR, tiltLat) == 176, "CAR tiltLat");
ZARN_STATIC_ASSERT(offsetof(CAR, tiltLatTarget) == 184, "CAR tiltLatTarget");
ZARN_STATIC_ASSERT(offsetof(CAR, tractionForce) == 192, "CAR tractionForce");
ZARN_STATIC_ASSERT(offsetof(CAR, callerField200) == 200, "CAR caller field 200");
ZARN_STATIC_ASSERT(offsetof(CAR, engineRpm) == 208, "CAR engineRpm");
ZARN_STATIC_ASSERT(offsetof(CAR, unused212) == 212, "CAR unused 212");
ZARN_STATIC_ASSERT(offsetof(CAR, freeWheelAngle) == 216, "CAR freeWheelAngle");
ZARN_STATIC_ASSERT(offsetof(CAR, drivenWheelAngle) == 224, "CAR drivenWheelAngle");
ZARN_STATIC_ASSERT(offsetof(CAR, drivenWheelSpin) == 232, "CAR drivenWheelSpin");
ZARN_STATIC_ASSERT(offsetof(CAR, freeWheelSpin) == 240, "CAR freeWheelSpin");
ZARN_STATIC_ASSERT(offsetof(CAR, unused248) == 248, "CAR unused 248");
ZARN_STATIC_ASSERT(offsetof(CAR, followShown) == 280, "CAR followShown");
ZARN_STATIC_ASSERT(offsetof(CAR, followTarget) == 288, "CAR followTarget");
ZARN_STATIC_ASSERT(offsetof(CAR, gravity) == 296, "CAR gravity");
ZARN_STATIC_ASSERT(offsetof(CAR, wheelInertia) == 300, "CAR wheelInertia");
ZARN_STATIC_ASSERT(offsetof(CAR, brakeTorque) == 304, "CAR brakeTorque");
ZARN_STATIC_ASSERT(offsetof(CAR, drag) == 308, "CAR drag");
ZARN_STATIC_ASSERT(offsetof(CAR, rollingResistance) == 312, "CAR rollingResistance");
ZARN_STATIC_ASSERT(offsetof(CAR, rearCornering) == 316, "CAR rearCornering");
ZARN_STATIC_ASSERT(offsetof(CAR, frontCornering) == 320, "CAR frontCornering");
ZARN_STATIC_ASSERT(offsetof(CAR, maxGrip) == 324, "CAR maxGrip");
ZARN_STATIC_ASSERT(offsetof(CAR, tractionCoefficient) == 328, "CAR tractionCoefficient");

ZARN_BEGIN_DECLS

/* --- 3D rigid box ------------------------------------------------------------------------
 * Mass and time step are divisors: the caller keeps them nonzero. The box keeps all its state in
 * its record, so distinct bodies may be stepped on different threads. */
/* Rebuilds orientation, inertia and the derived matrices from size, mass and angles; clears
 * force and torque. */
ZARN_API void ZARN_CALL ZarnRigidBody3D_Reset(RIGIDBODY3D *body);
/* One step against the plane n . p = planeOffset (n unit length). gravity is the y component of
 * the acceleration (negative for "down"); damping scales both velocities after the step. */
ZARN_API void ZARN_CALL ZarnRigidBody3D_Update(RIGIDBODY3D *body, VECTOR *planeNormal, float planeOffset,
                                               float timeStep, float gravity, float damping);
/* Steps once per triangle (vertices 3k..3k+2) until a step touches its triangle's infinite plane.
 * A trailing incomplete triangle is ignored; vertexCount <= 2 makes no step. */
ZARN_API void ZARN_CALL ZarnRigidBody3D_UpdateVERT2(RIGIDBODY3D *body, ZARN_VERTEX2 *vertices, int32_t vertexCount,
                                                    float timeStep, float gravity, float damping);
/* force += *force; torque += (*point - position) x *force. */
ZARN_API void ZARN_CALL ZarnRigidBody3D_AddForce(RIGIDBODY3D *body, VECTOR *point, VECTOR *force);
/* A bounce impulse at point along normal, integrated as a force over the last step's timeStep. */
ZARN_API void ZARN_CALL ZarnRigidBody3D_AddCollisionInpulse(RIGIDBODY3D *body, VECTOR *point, VECTOR *normal);
/* The average of the corners lowest along direction (within 0.0001). */
ZARN_API void ZARN_CALL ZarnRigidBody3D_GetSupportPoint(RIGIDBODY3D *body, VECTOR *direction, VECTOR *out);

/* --- 2D rigid bodies ------------------------------------------------------------------------
 * Outlines longer than 30 corners are cut to their first 30 (still convex); cornerCount < 0
 * counts as 0, and a body without corners is static and collides with nothing. */
/* A body at position from a convex outline of cornerCount corners (body space). */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_Init(RIGIDBODY2D *body, VEC2 *position, float density, VEC2 *corners,
                                              int32_t cornerCount);
/* A width x height box centred on position. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_InitBox(RIGIDBODY2D *body, float width, float height, float density,
                                                 VEC2 *position);
/* The same box as ZarnRigidBody2D2_InitBox. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_InitBoxEx(RIGIDBODY2D *body, float width, float height, float density,
                                                   VEC2 *position);
/* An ellipse of radii (radiusX, radiusY) around position, approximated by a polygon of
 * `segments` corners: 1 gives a single corner at the origin, more than 30 gives 30, 0 or less no
 * corner. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_InitSphere(RIGIDBODY2D *body, float radiusX, float radiusY, float density,
                                                    VEC2 *position, int32_t segments);
/* Recomputes mass, inertia and their inverses for density. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_SetDensity(RIGIDBODY2D *body, float density);
/* Sets angle and orientationMatrix; the world corners are not rebuilt. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_Orientation(RIGIDBODY2D *body, float angle);
/* force += *force (dynamic bodies only). */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_AddForce(RIGIDBODY2D *body, VEC2 *force);
/* force += *force, torque += (*point - position) x *force (dynamic bodies only). */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_AddForceEx(RIGIDBODY2D *body, VEC2 *force, VEC2 *point);
/* Integrates one body over dt and rebuilds its world corners. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_Update(RIGIDBODY2D *body, float dt);
/* 1 when a contact within dt was found and resolved, else 0. The contact is found by separating
 * axes (edge normals of both bodies and, for moving pairs, the normal of the relative velocity;
 * zero-length edges give no axis) with a swept time of impact. A face-to-face contact gives two
 * contact pairs; an overlap is reduced by `separation` of the mean of their depths (so a resting
 * face loses the same share per step as a resting corner), and the bounce and friction impulse
 * acts once, at the middle of the pairs, so a flat landing does not start the body spinning. A pair
 * of bodies with no axis at all (single points at rest to each other) prints "Error" on standard
 * output and does not collide. A body without corners collides with nothing. */
ZARN_API int32_t ZARN_CALL ZarnRigidBody2D2_Collide(RIGIDBODY2D *a, RIGIDBODY2D *b, float dt);
/* Library-wide; defaults friction 0.2, bounce 0.3, restingBounce 0.4, separation 0.5. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_SetParam(float friction, float bounce, float restingBounce,
                                                  float separation);
/* One world step of count bodies: gravity, collisions of every pair, integration. */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_DoPhysics(RIGIDBODY2D *bodies, int32_t count, VEC2 *gravity, float dt);
/* The same step, reporting each colliding pair through proc: the address of the caller's
 * variable holding the routine (null, or a null routine, reports nothing). */
ZARN_API void ZARN_CALL ZarnRigidBody2D2_DoPhysicsEx(RIGIDBODY2D *bodies, int32_t count, VEC2 *gravity, float dt,
                                                     ZarnRigidBody2DPairProc *proc);

/* --- 2D collision and oriented boxes: tests return 1 on contact, else 0 ------------------- */
/* Sets centre, halfExtents = (hx, hy), angle, the axes and the corners. */
ZARN_API void ZARN_CALL ZarnOBB2D_Init(OBB2D *box, VEC2 *centre, float hx, float hy, float angle);
/* Sets centre and angle and rebuilds the axes and corners; halfExtents stay. */
ZARN_API void ZARN_CALL ZarnOBB2D_Update(OBB2D *box, VEC2 *centre, float angle);
/* The box as an oriented box of angle 0. */
ZARN_API void ZARN_CALL Zarn_AABOX2DToOBB(AABOX2D *in, OBB2D *out);
/* The rectangle, read as a box, as an oriented box of angle 0. */
ZARN_API void ZARN_CALL Zarn_RectToOBB(RECT2D *in, OBB2D *out);
/* Copies the four fields in order. */
ZARN_API void ZARN_CALL Zarn_RectToBox(RECT2D *in, AABOX2D *out);
/* Copies the four fields in order. */
ZARN_API void ZARN_CALL Zarn_BoxToRect(AABOX2D *in, RECT2D *out);
/* p inside the box, edges included. */
ZARN_API int32_t ZARN_CALL Zarn_Point2DinBox(VEC2 *p, AABOX2D *b);
/* p inside the rectangle, edges included. */
ZARN_API int32_t ZARN_CALL Zarn_Point2DinRect(VEC2 *p, RECT2D *r);
/* Centre distance below the radius sum (touching circles do not collide). */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DSphereSphere(SPHERE2D *a, SPHERE2D *b);
/* p strictly inside the circle. */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DPointInSphere(VEC2 *p, SPHERE2D *s);
/* The infinite line through the two points meets the circle. */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DLineSphere(LINE2D *l, SPHERE2D *s);
/* The circle meets the rectangle: its centre inside, a corner inside the circle, the circle
 * crossing the infinite line through a side (even beyond the side's ends), or meeting the
 * inscribed circle. */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DRectSphere(RECT2D *r, SPHERE2D *s);
/* The circle's centre lies in the box, or Zarn_Collision2DRectSphere hits. */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DAABoxSphere(AABOX2D *b, SPHERE2D *s);
/* A corner inside the circle, the inscribed circle met, or the circle crossing the infinite
 * line through a side; the centre inside the box alone is not tested. */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DOBBSphere(OBB2D *o, SPHERE2D *s);
/* A corner of either box lies in the other (boxes crossing like a plus sign do not collide). */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DBoxBox(AABOX2D *a, AABOX2D *b);
/* Coordinates are truncated to integers (values beyond the 32-bit range saturate, NaN reads 0). */
ZARN_API int32_t ZARN_CALL Zarn_CollisionRectRect(RECT2D *a, RECT2D *b);
/* Separating axes (touching intervals overlap), then the touching features of both boxes must
 * meet along the contact tangent. */
ZARN_API int32_t ZARN_CALL Zarn_Collision2DOBBOBB(OBB2D *a, OBB2D *b);
/* The signed angle from a to b, in (-pi, pi]. */
ZARN_API float ZARN_CALL ZarnVECTOR2angle(VEC2 *a, VEC2 *b);

/* --- car --------------------------------------------------------------------------------------
 * The caller keeps mass, inertia, wheelbase, wheelRadius and wheelInertia nonzero. */
/* Stores the default car with the given mass and inertia. */
ZARN_API void ZARN_CALL Zarn_CarInitDefault(CAR *car, float mass, float inertia);
/* Advances the car by dt. */
ZARN_API void ZARN_CALL Zarn_PhysicsCarUpdate(CAR *car, float dt);

ZARN_END_DECLS

#endif
