/* ZarnMathLIB exports: core family (start and stop, scalar math, vectors, 4x4 and 3x3 matrices,
 * quaternions, CPU information, vertex copies, colours, circles and the TGA decoder). */
#ifndef ZARNMATHLIB_CORE_H
#define ZARNMATHLIB_CORE_H

#include "base.h"
#include "records.h"

#pragma pack(push, 1)

/* What GetCPUinfo fills (112 bytes). Bytes marked "not written" keep the caller's content. */
typedef struct CPUINFO {
  uint32_t mhz;              /* clock rate, rounded to the usual marketing value (733, 1400, 2000) */
  uint32_t features;         /* EDX of the feature leaf (AMD: extended leaf when present) */
  uint8_t has3DNow;          /* feature bit 31 */
  uint8_t has3DNowExt;       /* feature bit 30 */
  uint8_t hasSSE;            /* feature bit 25 */
  uint8_t hasSSE2;           /* feature bit 26 */
  uint8_t hasMMX;            /* feature bit 23 */
  uint8_t notWritten13[3];
  uint32_t family;           /* signature bits 8..11 */
  char brand[45];            /* the first 45 bytes of the 48-byte processor brand string */
  uint8_t notWritten65[7];
  uint32_t model;            /* signature bits 4..7 */
  uint32_t stepping;         /* signature bits 0..3 */
  float counterFrequency;    /* performance-counter counts per second (low 32 bits converted) */
  float secondsPerCycle;     /* 1 / (mhz * 1e6) */
  uint32_t maxStandardLeaf;  /* EAX of CPUID leaf 0 */
  char vendor[13];           /* e.g. "GenuineIntel", then a terminating zero */
  uint8_t notWritten105[3];
  uint32_t type;             /* signature bits 12..13 */
} CPUINFO;

/* The caller-owned image that LoadTGA decodes into. The library never allocates for the caller:
 * the caller passes one block that starts with this 32-byte header and continues with room for
 * the pixels (ZARN_IMAGE_PIXELS). A caller without pointers of its own allocates an int array of
 * 8 + width * height elements and passes its first element.
 *
 * Use: set capacity to 0 and call LoadTGA once to learn width, height and required; then make
 * the block 32 + required bytes long, set capacity to required and call again.
 *
 * Pixels are written as 32-bit ARGB words (alpha in the top byte, blue in the low byte, so the
 * bytes in memory are B, G, R, A), the top row first and each row left to right whatever the
 * file's origin. Grey images give R = G = B = grey and alpha 255; 24-bit images alpha 255;
 * 16-bit images expand each 5-bit channel to 8 bits, with alpha from the top bit when the file
 * declares one attribute bit and 255 otherwise; 32-bit images keep their fourth byte as alpha
 * (alphaBits tells whether the file declared it meaningful). */
typedef struct ZARN_IMAGE {
  int32_t width;       /* out: pixels per row */
  int32_t height;      /* out: rows */
  int32_t sourceBits;  /* out: bits per pixel in the file: 8, 16, 24 or 32 */
  int32_t alphaBits;   /* out: attribute (alpha) bits the file declares */
  int32_t compressed;  /* out: 1 for run-length encoded data, 0 for raw */
  int32_t pitch;       /* out: bytes per written row, width * 4 */
  int32_t required;    /* out: bytes of pixels the image needs, pitch * height */
  int32_t capacity;    /* in: bytes of room for pixels after this header */
} ZARN_IMAGE;

#pragma pack(pop)

/* The pixel area that follows the header. */
#define ZARN_IMAGE_PIXELS(image) ((uint32_t*)((unsigned char*)(image) + sizeof(ZARN_IMAGE)))

/* LoadTGA results (HRESULT style: negative means failure). */
#define ZARN_TGA_OK 0
/* A null image, null bytes with a positive count, or a negative count or capacity. */
#define ZARN_TGA_E_INVALIDARG ((int32_t)0x80070057)
/* The header is complete but capacity is smaller than required: width, height and required
 * are filled, no pixel is written. */
#define ZARN_TGA_E_BUFFERTOOSMALL ((int32_t)0x8007007A)
/* A well-formed image of a kind the decoder does not read (colour-mapped, 16-bit grey, ...). */
#define ZARN_TGA_E_UNSUPPORTED ((int32_t)0x80004001)
/* More pixel bytes than a 32-bit count can describe (65535 x 65535 and the like). */
#define ZARN_TGA_E_TOOLARGE ((int32_t)0x8007000E)
/* A damaged image: truncated header or data, zero size, or a run that overruns the image.
 * Nothing is read past the given bytes; pixels already written are not meaningful. */
#define ZARN_TGA_E_INVALIDDATA ((int32_t)0x88760B59)

ZARN_STATIC_ASSERT(sizeof(CPUINFO) == 112, "CPUINFO is 112 bytes");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, features) == 4, "CPUINFO features");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, has3DNow) == 8, "CPUINFO 3DNow flag");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, has3DNowExt) == 9, "CPUINFO extended 3DNow flag");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, hasSSE) == 10, "CPUINFO SSE flag");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, hasSSE2) == 11, "CPUINFO SSE2 flag");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, hasMMX) == 12, "CPUINFO MMX flag");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, family) == 16, "CPUINFO family");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, brand) == 20, "CPUINFO brand string");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, model) == 72, "CPUINFO model");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, stepping) == 76, "CPUINFO stepping");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, counterFrequency) == 80, "CPUINFO counter frequency");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, secondsPerCycle) == 84, "CPUINFO seconds per cycle");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, maxStandardLeaf) == 88, "CPUINFO highest leaf");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, vendor) == 92, "CPUINFO vendor");
ZARN_STATIC_ASSERT(offsetof(CPUINFO, type) == 108, "CPUINFO processor type");
ZARN_STATIC_ASSERT(sizeof(ZARN_IMAGE) == 32, "ZARN_IMAGE header is 32 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_IMAGE, capacity) == 28, "ZARN_IMAGE capacity");

ZARN_BEGIN_DECLS

/* ---- Library start and stop ---------------------------------------------------------------- */

/* Builds the sine and square-root tables and forgets every slot-table entry; returns 1. */
ZARN_API int ZARN_CALL InitMathLIB(void);
/* Forgets every slot-table entry; destroys nothing. */
ZARN_API void ZARN_CALL FreeMathLIB(void);
/* Decodes a TGA image (raw or run-length; 8-bit grey, 16, 24, 32 bits) held in bytes[0..count)
 * into the caller's image block (see ZARN_IMAGE). Returns ZARN_TGA_OK or a ZARN_TGA_E_ code. */
ZARN_API int32_t ZARN_CALL LoadTGA(ZARN_IMAGE* image, const void* bytes, int32_t count);

/* ---- Vectors --------------------------------------------------------------------------------
 * Every routine reads its inputs completely before writing, so an output may be an input. */

/* Exact length sqrt(x*x + y*y + z*z). */
ZARN_API float ZARN_CALL Vec3Length(const VECTOR* v);
/* Vec3Length of a - b. */
ZARN_API float ZARN_CALL Vec3Dist(const VECTOR* a, const VECTOR* b);
/* out = a x b. */
ZARN_API void ZARN_CALL Vec3Cross(VECTOR* out, const VECTOR* a, const VECTOR* b);
/* No zero test: a zero v gives not-a-number components. */
ZARN_API void ZARN_CALL Vec3Normalize(VECTOR* out, const VECTOR* v);
/* a*x + b*y + c*z + d: the signed distance of v for a plane of unit normal. */
ZARN_API float ZARN_CALL PlaneDotVec(const PLANE* plane, const VECTOR* v);
/* a*x + b*y + c*z - d: level files store d as the distance along the normal. */
ZARN_API float ZARN_CALL BSPPlaneDotVec(const PLANE* plane, const VECTOR* v);
/* Divides all four coefficients by the length over all four of them. */
ZARN_API void ZARN_CALL PlaneNormalize(PLANE* out, const PLANE* plane);
/* a . b, summed as (a.x*b.x + a.y*b.y) + a.z*b.z and rounded to float. */
ZARN_API float ZARN_CALL fDotProduct(const VECTOR* a, const VECTOR* b);
/* a . b. Second name: Vec3Dot. */
ZARN_API float ZARN_CALL VECTOR_DotProduct(const VECTOR* a, const VECTOR* b);
/* a . b: the second name of VECTOR_DotProduct. */
ZARN_API float ZARN_CALL Vec3Dot(const VECTOR* a, const VECTOR* b);
/* out = a x b (the destination comes last). */
ZARN_API void ZARN_CALL VECTOR_CrossProduct(const VECTOR* a, const VECTOR* b, VECTOR* out);
/* v = (x, y, z). */
ZARN_API void ZARN_CALL VECTOR_Set(VECTOR* v, float x, float y, float z);
/* *x, *y, *z = the components of v. */
ZARN_API void ZARN_CALL VECTOR_Get(const VECTOR* v, float* x, float* y, float* z);
/* dst = src. */
ZARN_API void ZARN_CALL VECTOR_Copy(const VECTOR* src, VECTOR* dst);
/* v = (0, 0, 0). */
ZARN_API void ZARN_CALL VECTOR_Clear(VECTOR* v);
/* v = -v in place. */
ZARN_API void ZARN_CALL VECTOR_Inverse(VECTOR* v);
/* out = a + b. */
ZARN_API void ZARN_CALL VECTOR_Add(const VECTOR* a, const VECTOR* b, VECTOR* out);
/* out = a - b. */
ZARN_API void ZARN_CALL VECTOR_Subtract(const VECTOR* a, const VECTOR* b, VECTOR* out);
/* out = s * v. */
ZARN_API void ZARN_CALL VECTOR_Scale(const VECTOR* v, float s, VECTOR* out);
/* out = a + s * b. */
ZARN_API void ZARN_CALL VECTOR_MA(const VECTOR* a, float s, const VECTOR* b, VECTOR* out);
/* out = a + s * b (VECTOR_MA with another argument order). */
ZARN_API void ZARN_CALL VECTOR_AddScaled(const VECTOR* a, const VECTOR* b, float s, VECTOR* out);
/* Fast length through InverseSqrt; exactly 0 for a zero vector. */
ZARN_API float ZARN_CALL VECTOR_Length(const VECTOR* v);
/* VECTOR_Length of a - b. */
ZARN_API float ZARN_CALL VECTOR_DistanceBetween(const VECTOR* a, const VECTOR* b);
/* Normalises v in place and returns its former length; a zero v is left alone and 0 returned. */
ZARN_API float ZARN_CALL VECTOR_Normalize(VECTOR* v);
/* 1 when every component differs by at most eps, else 0. */
ZARN_API int ZARN_CALL VECTOR_Compare(const VECTOR* a, const VECTOR* b, float eps);
/* v reflected about the plane with normal n (n is used as given). A zero v gives
 * not-a-number components. */
ZARN_API void ZARN_CALL VECTOR_Reflects(const VECTOR* v, const VECTOR* n, VECTOR* out);
/* Rotates p about centre, one axis per non-zero angle, each step from the original offsets; a
 * component no step writes keeps out's entry value, so pass out = p (or a copy of p). */
ZARN_API void ZARN_CALL VECTOR_RotateAroundPoint(const VECTOR* p, const VECTOR* centre, float ax,
                                                 float ay, float az, VECTOR* out);
/* Two perpendicular unit vectors built from n (which need not be unit). */
ZARN_API void ZARN_CALL VECTOR_NormalUpRight(const VECTOR* n, VECTOR* up, VECTOR* right);

/* ---- Scalar math ----------------------------------------------------------------------------
 * Fast_Sin2, Fast_Cos2 and FastSqrt2 read the tables and answer zeros (or exponent-only values)
 * until InitMathLIB has run. */

ZARN_API float ZARN_CALL InverseSqrt(float x);  /* three Newton steps; 0 gives +infinity */
ZARN_API float ZARN_CALL rSqrtEX(float x);      /* one Newton step, about 0.2 % error */
ZARN_API float ZARN_CALL FastSqrtEX(float x);   /* 1 / InverseSqrt(x) */
ZARN_API float ZARN_CALL FastSqrt2(float x);    /* table square root (low 8 mantissa bits ignored) */
ZARN_API float ZARN_CALL fSqrt(float x);        /* exact square root */
ZARN_API float ZARN_CALL FastSin(float x);      /* exact; second name fSin */
ZARN_API float ZARN_CALL fSin(float x);         /* FastSin under its second name */
ZARN_API float ZARN_CALL FastCos(float x);      /* exact; second name fCos */
ZARN_API float ZARN_CALL fCos(float x);         /* FastCos under its second name */
ZARN_API float ZARN_CALL Fast_Sin2(float x);    /* table sine, angle quantised to 2*pi/512 */
ZARN_API float ZARN_CALL Fast_Cos2(float x);    /* table cosine, angle quantised to 2*pi/512 */
ZARN_API float ZARN_CALL fTan(float x);         /* tangent */
ZARN_API float ZARN_CALL farcSin(float x);      /* arc sine */
ZARN_API float ZARN_CALL farcCos(float x);      /* arc cosine */
ZARN_API float ZARN_CALL farcTan(float x);      /* arc tangent */
ZARN_API float ZARN_CALL farcTan2(float y, float x);  /* angle of the point (x, y); y first */
ZARN_API float ZARN_CALL fSinh(float x);        /* hyperbolic sine */
ZARN_API float ZARN_CALL fCosh(float x);        /* hyperbolic cosine */
ZARN_API float ZARN_CALL fTanh(float x);        /* hyperbolic tangent */
ZARN_API float ZARN_CALL fExp(float x);         /* e to the power x */
ZARN_API float ZARN_CALL fLogN(float x);        /* natural logarithm */
ZARN_API float ZARN_CALL fLog10(float x);       /* base-10 logarithm */
ZARN_API float ZARN_CALL fPow(float a, float b);  /* a to the power b */
ZARN_API float ZARN_CALL FAbs(float x);         /* |x| */
ZARN_API float ZARN_CALL fCeil(float x);        /* smallest whole number >= x */
ZARN_API float ZARN_CALL fFloor(float x);       /* largest whole number <= x */
ZARN_API int ZARN_CALL Shift_LEFT(int a, int n);   /* count taken mod 32 */
ZARN_API int ZARN_CALL Shift_RIGHT(int a, int n);  /* arithmetic, count taken mod 32 */
ZARN_API int ZARN_CALL Shift_NONE(int a);          /* bitwise complement */
ZARN_API float ZARN_CALL ZARN_PI(void);         /* pi as float, 3.1415927 */
ZARN_API float ZARN_CALL ZARN_TWOPI(void);      /* 2 pi as float, 6.2831855 */
ZARN_API float ZARN_CALL ZARN_RAD(void);        /* pi / 180 as float */
ZARN_API float ZARN_CALL ZARN_DEGtoRAD(float degrees);  /* degrees * pi / 180 */
ZARN_API float ZARN_CALL ZARN_RADtoDEG(float radians);  /* radians * 180 / pi */

/* ---- 4x4 matrices (row vectors: p' = p x M) ------------------------------------------------ */

/* out = a x b; out may be a (b is read completely first, yet callers should not pass out = b). */
ZARN_API void ZARN_CALL MatrixMultiply(MATRIX* out, const MATRIX* a, const MATRIX* b);
/* out = a x b through a temporary; out may be either input. The 32-bit Windows DLL exports this
 * routine only as "?MatrixMultiplyDE@@YGXAAUMATRIX@@00@Z": bind it by that name there. */
ZARN_API void ZARN_CALL MatrixMultiplyDE(MATRIX* out, const MATRIX* a, const MATRIX* b);
/* Rotation by angle about the Z axis. */
ZARN_API void ZARN_CALL MatrixRotationZ(MATRIX* out, float angle);
/* Texture-coordinate matrix about the texture centre; one unit of angle is 100 degrees. */
ZARN_API void ZARN_CALL CreateTexMatrix(MATRIX* out, float su, float sv, float tu, float tv,
                                        float angle);
/* Scale, then rotation about X, Y, Z by angles.x, .y, .z, then translation. */
ZARN_API void ZARN_CALL MatrixCreate(MATRIX* out, const VECTOR* scale, const VECTOR* angles,
                                     const VECTOR* translation);
/* (v, 1) x M without division by w. */
ZARN_API void ZARN_CALL MatrixVectorTransform(VECTOR* out, const MATRIX* m, const VECTOR* v);
/* out[i] = (in[i], 1) x M divided by w, unconditionally, for i < count. */
ZARN_API void ZARN_CALL ZarnVectorMultMatrix(const MATRIX* m, const VECTOR* in, VECTOR* out,
                                             int count);
/* Each box's two corners are transformed as independent points (divided by w). */
ZARN_API void ZARN_CALL ZarnBoxesMultMatrix(const MATRIX* m, const BBOX* in, BBOX* out, int count);
/* Axis-aligned box around the eight transformed corners of in. */
ZARN_API void ZARN_CALL MatrixBboxMultiply(BBOX* out, const BBOX* in, const MATRIX* m);
/* Transforms the corner positions of polygons 0..last in place; nothing when last < 0. */
ZARN_API void ZARN_CALL MatrixPolygonMultiply(POLYGON* polygons, const MATRIX* m, int last);
/* p rotated about axis through the origin; the axis record is normalised in place. */
ZARN_API void ZARN_CALL ArbitraryRotate(VECTOR* out, const VECTOR* p, float angle, VECTOR* axis);
/* p rotated about the line from a to b; the caller's p is left holding p - a. */
ZARN_API void ZARN_CALL ArbitraryRotate2(VECTOR* out, VECTOR* p, float angle, const VECTOR* a,
                                         const VECTOR* b);
/* The rotation (for column vectors) that turns unit vector from into unit vector to. */
ZARN_API void ZARN_CALL GetRotation_FromTo(const VECTOR* from, const VECTOR* to, MATRIX3* out);
/* The point one unit in front of the camera of a view matrix; the second argument is ignored.
 * Returns 0. */
ZARN_API int ZARN_CALL GetView_FromMatrix(const MATRIX* view, const void* ignored, VECTOR* out);

/* ---- 3x3 matrices (column vectors: v' = M v) and quaternions --------------------------------
 * Quaternion slot order A (x, y, z, w): ZarnQuaternionMultiply, Slerp, Squad.
 * Slot order B (w, x, y, z): the From and To conversions. */

/* out = a * b; out may be either input. */
ZARN_API void ZARN_CALL ZarnMATRIX3Multiply(MATRIX3* out, const MATRIX3* a, const MATRIX3* b);
/* out = the identity. */
ZARN_API void ZARN_CALL ZarnMATRIX3Identity(MATRIX3* out);
/* Transposes m in place. */
ZARN_API void ZARN_CALL ZarnMATRIX3Transpose(MATRIX3* m);
/* out = the upper-left 3x3 of m. */
ZARN_API void ZARN_CALL ZarnMATRIX3from4x4(MATRIX3* out, const MATRIX* m);
/* Writes only the upper-left 3x3 of m. */
ZARN_API void ZARN_CALL ZarnMATRIX3To4x4(MATRIX* m, const MATRIX3* in);
/* Rotation by angle about axis (of unit length). */
ZARN_API void ZARN_CALL ZarnMATRIX3FromAxisAngle(MATRIX3* out, const VECTOR* axis, float angle);
/* Axis and angle of the rotation m. */
ZARN_API void ZARN_CALL ZarnMATRIX3ToAxisAngle(const MATRIX3* m, VECTOR* axis, float* angle);
/* out = Rx(ax) * Ry(ay) * Rz(az). */
ZARN_API void ZARN_CALL ZarnMATRIX3FromAngleEulerXYZ(MATRIX3* out, float ax, float ay, float az);
/* The angles with m = Rx * Ry * Rz: 1 when they are unique, 0 at the poles (ay = +-pi/2,
 * where az is set to 0). */
ZARN_API int ZARN_CALL ZarnMATRIX3ToAngleEulerXYZ(const MATRIX3* m, float* ax, float* ay,
                                                  float* az);
/* As ZarnMATRIX3ToAngleEulerXYZ, writing angles[0], [1] and [2]. */
ZARN_API int ZARN_CALL ZarnMATRIX3ToAngleEulerXYZeX(const MATRIX3* m, float* angles);
/* out = a * b (slot order A). */
ZARN_API void ZARN_CALL ZarnQuaternionMultiply(QUATERNION* out, const QUATERNION* a,
                                               const QUATERNION* b);
/* out = a + b, slot by slot. */
ZARN_API void ZARN_CALL ZarnQUATERNIONAdd(QUATERNION* out, const QUATERNION* a,
                                          const QUATERNION* b);
/* out = (a3 - b3, a0 - b0, a1 - b1, a2 - b2). */
ZARN_API void ZARN_CALL ZarnQUATERNIONSub(QUATERNION* out, const QUATERNION* a,
                                          const QUATERNION* b);
/* Spherical interpolation from a (t = 0) to b (t = 1), slot order A. */
ZARN_API void ZARN_CALL ZarnQUATERNIONSlerp(QUATERNION* out, const QUATERNION* a,
                                            const QUATERNION* b, float t);
/* Slerp(2t(1 - t), Slerp(t, p, q), Slerp(t, a, b)), slot order A. */
ZARN_API void ZARN_CALL ZarnQUATERNIONSquad(QUATERNION* out, const QUATERNION* p,
                                            const QUATERNION* a, const QUATERNION* b,
                                            const QUATERNION* q, float t);
/* out = (cos(angle / 2), sin(angle / 2) * axis), slot order B; axis of unit length. */
ZARN_API void ZARN_CALL ZarnQUATERNIONFromAxisAngle(QUATERNION* out, const VECTOR* axis,
                                                    float angle);
/* Axis and angle of the rotation q (slot order B). */
ZARN_API void ZARN_CALL ZarnQUATERNIONToAxisAngle(const QUATERNION* q, VECTOR* axis, float* angle);
/* The rotation whose matrix has the three axes as columns (slot order B). */
ZARN_API void ZARN_CALL ZarnQUATERNIONFromAxes(QUATERNION* out, const VECTOR* xAxis,
                                               const VECTOR* yAxis, const VECTOR* zAxis);
/* The three columns of the rotation matrix of q (slot order B). */
ZARN_API void ZARN_CALL ZarnQUATERNIONToAxes(const QUATERNION* q, VECTOR* xAxis, VECTOR* yAxis,
                                             VECTOR* zAxis);
/* The quaternion of the rotation m (slot order B). */
ZARN_API void ZARN_CALL ZarnQUATERNIONFromMatrixRotation(QUATERNION* out, const MATRIX3* m);
/* m = the rotation matrix of q (slot order B). */
ZARN_API void ZARN_CALL ZarnQUATERNIONToMatrixRotation(const QUATERNION* q, MATRIX3* m);

/* ---- CPU information (both block the caller while they measure) ----------------------------- */

/* Clock rate in MHz measured against the performance counter (a short busy loop). */
ZARN_API int ZARN_CALL ZARN_CPUfrequency(void);
/* Fills info; takes at least half a second. */
ZARN_API void ZARN_CALL GetCPUinfo(CPUINFO* info);

/* ---- Vertex copies, colours and circles -------------------------------------------------------
 * Copies write only the named fields of count elements (nothing for count <= 0); the source
 * comes first except in the last two. */

/* out[i].x, .y = in[i].x, .y. */
ZARN_API void ZARN_CALL Zarn_CopyVEC2toVEC3(const VEC2* in, VEC3* out, int count);
/* out[i].x, .y = in[i].x, .y. */
ZARN_API void ZARN_CALL Zarn_CopyVEC3toVEC2(const VEC3* in, VEC2* out, int count);
/* out[i].x, .y = in[i].x, .y. */
ZARN_API void ZARN_CALL Zarn_CopyVEC2toZARN_VERTEX(const VEC2* in, ZARN_VERTEX* out, int count);
/* out[i].x, .y = in[i].x, .y. */
ZARN_API void ZARN_CALL Zarn_CopyVEC2toZARN_VERTEX2(const VEC2* in, ZARN_VERTEX2* out, int count);
/* out[i].x, .y, .z = in[i].x, .y, .z. */
ZARN_API void ZARN_CALL Zarn_CopyVEC3toZARN_VERTEX(const VEC3* in, ZARN_VERTEX* out, int count);
/* out[i].x, .y, .z = in[i].x, .y, .z. */
ZARN_API void ZARN_CALL Zarn_CopyVEC3toZARN_VERTEX2(const VEC3* in, ZARN_VERTEX2* out, int count);
/* out[i].sx, .sy = in[i].x, .y; rhw = 1; color. */
ZARN_API void ZARN_CALL Zarn_CopyVEC2toZARN_TLVERTEX(const VEC2* in, ZARN_TLVERTEX* out, int count,
                                                     uint32_t color);
/* out[i].sx, .sy = in[i].x, .y; rhw = 1; color. */
ZARN_API void ZARN_CALL Zarn_CopyVEC2toZARN_TLVERTEX2(const VEC2* in, ZARN_TLVERTEX2* out,
                                                      int count, uint32_t color);
/* out[i].sx, .sy, .sz = in[i].x, .y, .z; rhw = 1; color. */
ZARN_API void ZARN_CALL Zarn_CopyVEC3toZARN_TLVERTEX(const VEC3* in, ZARN_TLVERTEX* out, int count,
                                                     uint32_t color);
/* out[i].sx, .sy, .sz = in[i].x, .y, .z; rhw = 1; color. */
ZARN_API void ZARN_CALL Zarn_CopyVEC3toZARN_TLVERTEX2(const VEC3* in, ZARN_TLVERTEX2* out,
                                                      int count, uint32_t color);
/* out[i] = in[i], all ten fields (the destination comes first). */
ZARN_API void ZARN_CALL Zarn_CopyZARN_VERTEX2toZARN_VERTEX2(ZARN_VERTEX2* out,
                                                            const ZARN_VERTEX2* in, int count);
/* out[i].sx, .sy = in[i].x, .y; rhw = 1; color (the destination comes first). */
ZARN_API void ZARN_CALL Zarn_CopyVecToTLVERTEX(ZARN_TLVERTEX* out, const VEC2* in, int count,
                                               uint32_t color);
/* Writes 0, 1, 2, ... in whole triangles (3 * floor(count / 3) indices) and returns how many. */
ZARN_API int ZARN_CALL Zarn_CopyIndiceOrder(uint16_t* indices, int count);
/* 0x00BBGGRR to 0x00RRGGBB: red and blue swap, alpha stays 0. */
ZARN_API uint32_t ZARN_CALL RGBtoARGB(uint32_t c);
/* Opaque ARGB from components 0..1 (truncated; only red is masked to 8 bits). */
ZARN_API uint32_t ZARN_CALL ZarnRGBf(float r, float g, float b);
/* Opaque ARGB from components 0..255, each masked to 8 bits. */
ZARN_API uint32_t ZARN_CALL ZarnRGBb(int r, int g, int b);
/* count + 2 outline vertices from angle 0 to 2*pi (first and last coincide); sx, sy, rhw and
 * color are written, the rest keeps its content. The array must hold count + 2 vertices. */
ZARN_API void ZARN_CALL GenerateTLVERTEX_CIRCLE(ZARN_TLVERTEX* out, float cx, float cy,
                                                float radius, int count, uint32_t color);
ZARN_API void ZARN_CALL GenerateTLVERTEX_CIRCLEeX(ZARN_TLVERTEX* out, float cx, float cy, float rx,
                                                  float ry, int count, uint32_t color);

ZARN_END_DECLS

#endif
