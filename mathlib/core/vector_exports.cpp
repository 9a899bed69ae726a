// Vector and plane exports. The Vec3 names take the destination first, the VECTOR_ names last.
// Sums are formed in double and rounded once; every input is read before anything is written.
#include <cmath>

#include "core/export.h"
#include "core/vector_ops.h"

namespace {
double Dot3(const VECTOR& a, const VECTOR& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
         static_cast<double>(a.z) * b.z;
}
double Length3(const VECTOR& v) { return std::sqrt(Dot3(v, v)); }
VECTOR CrossOf(const VECTOR& a, const VECTOR& b) {
  const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
  return {static_cast<float>(ay * bz - az * by), static_cast<float>(az * bx - ax * bz),
          static_cast<float>(ax * by - ay * bx)};
}
VECTOR Combine(const VECTOR& a, double s, const VECTOR& b) {
  return {static_cast<float>(a.x + s * b.x), static_cast<float>(a.y + s * b.y),
          static_cast<float>(a.z + s * b.z)};
}
}  // namespace

ZARN_EXPORT float ZARN_CALL Vec3Length(const VECTOR* v) { return static_cast<float>(Length3(*v)); }

ZARN_EXPORT float ZARN_CALL Vec3Dist(const VECTOR* a, const VECTOR* b) {
  const double dx = static_cast<double>(a->x) - b->x;
  const double dy = static_cast<double>(a->y) - b->y;
  const double dz = static_cast<double>(a->z) - b->z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

ZARN_EXPORT void ZARN_CALL Vec3Cross(VECTOR* out, const VECTOR* a, const VECTOR* b) {
  *out = CrossOf(*a, *b);
}

ZARN_EXPORT void ZARN_CALL Vec3Normalize(VECTOR* out, const VECTOR* v) {
  const double len = Length3(*v);
  const VECTOR in = *v;
  *out = {static_cast<float>(in.x / len), static_cast<float>(in.y / len),
          static_cast<float>(in.z / len)};
}

ZARN_EXPORT float ZARN_CALL PlaneDotVec(const PLANE* plane, const VECTOR* v) {
  return static_cast<float>(static_cast<double>(plane->a) * v->x +
                            static_cast<double>(plane->b) * v->y +
                            static_cast<double>(plane->c) * v->z + plane->d);
}

ZARN_EXPORT float ZARN_CALL BSPPlaneDotVec(const PLANE* plane, const VECTOR* v) {
  return static_cast<float>(static_cast<double>(plane->a) * v->x +
                            static_cast<double>(plane->b) * v->y +
                            static_cast<double>(plane->c) * v->z - plane->d);
}

ZARN_EXPORT void ZARN_CALL PlaneNormalize(PLANE* out, const PLANE* plane) {
  const double a = plane->a, b = plane->b, c = plane->c, d = plane->d;
  // The length runs over all four coefficients, so d is scaled like the normal.
  const double len = std::sqrt(a * a + b * b + c * c + d * d);
  *out = {static_cast<float>(a / len), static_cast<float>(b / len), static_cast<float>(c / len),
          static_cast<float>(d / len)};
}

ZARN_EXPORT float ZARN_CALL fDotProduct(const VECTOR* a, const VECTOR* b) {
  const double xy = static_cast<double>(a->x) * b->x + static_cast<double>(a->y) * b->y;
  return static_cast<float>(xy + static_cast<double>(a->z) * b->z);
}

ZARN_EXPORT float ZARN_CALL VECTOR_DotProduct(const VECTOR* a, const VECTOR* b) {
  return static_cast<float>(Dot3(*a, *b));
}
ZARN_EXPORT_ALIAS(float, Vec3Dot, VECTOR_DotProduct, (const VECTOR* a, const VECTOR* b))

ZARN_EXPORT void ZARN_CALL VECTOR_CrossProduct(const VECTOR* a, const VECTOR* b, VECTOR* out) {
  *out = CrossOf(*a, *b);
}

ZARN_EXPORT void ZARN_CALL VECTOR_Set(VECTOR* v, float x, float y, float z) { *v = {x, y, z}; }

ZARN_EXPORT void ZARN_CALL VECTOR_Get(const VECTOR* v, float* x, float* y, float* z) {
  const VECTOR in = *v;
  *x = in.x;
  *y = in.y;
  *z = in.z;
}

ZARN_EXPORT void ZARN_CALL VECTOR_Copy(const VECTOR* src, VECTOR* dst) { *dst = *src; }

ZARN_EXPORT void ZARN_CALL VECTOR_Clear(VECTOR* v) { *v = {0.0f, 0.0f, 0.0f}; }

ZARN_EXPORT void ZARN_CALL VECTOR_Inverse(VECTOR* v) { *v = {-v->x, -v->y, -v->z}; }

ZARN_EXPORT void ZARN_CALL VECTOR_Add(const VECTOR* a, const VECTOR* b, VECTOR* out) {
  *out = Combine(*a, 1.0, *b);
}

ZARN_EXPORT void ZARN_CALL VECTOR_Subtract(const VECTOR* a, const VECTOR* b, VECTOR* out) {
  *out = Combine(*a, -1.0, *b);
}

ZARN_EXPORT void ZARN_CALL VECTOR_Scale(const VECTOR* v, float s, VECTOR* out) {
  const double k = s;
  *out = {static_cast<float>(k * v->x), static_cast<float>(k * v->y), static_cast<float>(k * v->z)};
}

ZARN_EXPORT void ZARN_CALL VECTOR_MA(const VECTOR* a, float s, const VECTOR* b, VECTOR* out) {
  *out = Combine(*a, s, *b);
}

ZARN_EXPORT void ZARN_CALL VECTOR_AddScaled(const VECTOR* a, const VECTOR* b, float s,
                                            VECTOR* out) {
  *out = Combine(*a, s, *b);
}

ZARN_EXPORT float ZARN_CALL VECTOR_Length(const VECTOR* v) { return zarn::FastLength(*v); }

ZARN_EXPORT float ZARN_CALL VECTOR_DistanceBetween(const VECTOR* a, const VECTOR* b) {
  const double dx = static_cast<double>(a->x) - b->x;
  const double dy = static_cast<double>(a->y) - b->y;
  const double dz = static_cast<double>(a->z) - b->z;
  return zarn::FastLength({static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)});
}

ZARN_EXPORT float ZARN_CALL VECTOR_Normalize(VECTOR* v) { return zarn::NormalizeInPlace(*v); }

ZARN_EXPORT int ZARN_CALL VECTOR_Compare(const VECTOR* a, const VECTOR* b, float eps) {
  const double e = eps;
  return std::fabs(static_cast<double>(b->x) - a->x) <= e &&
                 std::fabs(static_cast<double>(b->y) - a->y) <= e &&
                 std::fabs(static_cast<double>(b->z) - a->z) <= e
             ? 1
             : 0;
}

ZARN_EXPORT void ZARN_CALL VECTOR_Reflects(const VECTOR* v, const VECTOR* n, VECTOR* out) {
  *out = zarn::Reflect(*v, *n);
}

ZARN_EXPORT void ZARN_CALL VECTOR_RotateAroundPoint(const VECTOR* p, const VECTOR* centre,
                                                    float ax, float ay, float az, VECTOR* out) {
  zarn::RotateAroundPoint(*p, *centre, ax, ay, az, *out);
}

ZARN_EXPORT void ZARN_CALL VECTOR_NormalUpRight(const VECTOR* n, VECTOR* up, VECTOR* right) {
  const zarn::UpRight r = zarn::NormalUpRight(*n);
  *up = r.up;
  *right = r.right;
}
