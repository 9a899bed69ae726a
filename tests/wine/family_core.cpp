// The math core through the real DLL: float and int returns, records by reference, arrays with
// counts, the second names and the decorated 4x4 product.
#include "check.h"

#include "ZarnMathLIB/core.h"

ZARN_WINE_FAMILY(core) {
  auto init = c.Bind<int(__stdcall*)()>("InitMathLIB");
  if (init) init();

  auto fSqrt = c.Bind<float(__stdcall*)(float)>("fSqrt");
  if (fSqrt) c.Near(fSqrt(16.0f), 4.0, 0, "fSqrt");
  auto fastSqrt2 = c.Bind<float(__stdcall*)(float)>("FastSqrt2");
  if (fastSqrt2) c.Expect(fastSqrt2(2.0f) == 1.41421354f, "FastSqrt2 from the table");
  auto sin2 = c.Bind<float(__stdcall*)(float)>("Fast_Sin2");
  if (sin2) c.Expect(sin2(1.57079637f) == 1.0f, "Fast_Sin2 after InitMathLIB");
  auto fSin = c.Bind<float(__stdcall*)(float)>("fSin");
  auto fastSin = c.Bind<float(__stdcall*)(float)>("FastSin");
  if (fSin && fastSin) c.Expect(fSin(0.5f) == fastSin(0.5f), "fSin is FastSin");
  auto radToDeg = c.Bind<float(__stdcall*)(float)>("ZARN_RADtoDEG");
  auto pi = c.Bind<float(__stdcall*)()>("ZARN_PI");
  if (radToDeg && pi) c.Expect(radToDeg(pi()) == 180.0f, "ZARN_RADtoDEG(ZARN_PI)");
  auto invSqrt = c.Bind<float(__stdcall*)(float)>("InverseSqrt");
  if (invSqrt) c.Near(invSqrt(4.0f), 0.5, 6e-8, "InverseSqrt");

  auto shiftLeft = c.Bind<int(__stdcall*)(int, int)>("Shift_LEFT");
  if (shiftLeft) c.Expect(shiftLeft(1, 33) == 2, "Shift_LEFT count mod 32");
  auto rgbf = c.Bind<uint32_t(__stdcall*)(float, float, float)>("ZarnRGBf");
  if (rgbf) c.Expect(rgbf(1.0f, 0.5f, 0.0f) == 0xFFFF7F00u, "ZarnRGBf");

  auto add = c.Bind<void(__stdcall*)(const VECTOR*, const VECTOR*, VECTOR*)>("VECTOR_Add");
  const VECTOR a{1, 2, 3}, b{4, 5, 6};
  VECTOR sum{};
  if (add) {
    add(&a, &b, &sum);
    c.Expect(sum.x == 5 && sum.y == 7 && sum.z == 9, "VECTOR_Add by reference");
  }
  auto dot = c.Bind<float(__stdcall*)(const VECTOR*, const VECTOR*)>("Vec3Dot");
  if (dot) c.Near(dot(&a, &b), 32.0, 0, "Vec3Dot");
  auto normalize = c.Bind<float(__stdcall*)(VECTOR*)>("VECTOR_Normalize");
  VECTOR v{3, 0, 4};
  if (normalize) {
    c.Near(normalize(&v), 5.0, 0, "VECTOR_Normalize length");
    c.Near(v.z, 0.8f, 0, "VECTOR_Normalize in place");  // the float nearest 0.8
  }

  // The 4x4 product exists only under its decorated name; out may be an input.
  auto mulDE = c.Bind<void(__stdcall*)(MATRIX*, const MATRIX*, const MATRIX*)>(
      "?MatrixMultiplyDE@@YGXAAUMATRIX@@00@Z");
  if (mulDE) {
    MATRIX m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const MATRIX t{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    mulDE(&m, &m, &t);
    c.Expect(m._11 == 2 && m._41 == 2 && m._43 == 6 && m._44 == 1, "MatrixMultiplyDE");
  }
  c.Expect(GetProcAddress(c.dll, "MatrixMultiplyDE") == nullptr,
           "the 4x4 product has no plain name on Windows");

  auto euler = c.Bind<int(__stdcall*)(const MATRIX3*, float*, float*, float*)>(
      "ZarnMATRIX3ToAngleEulerXYZ");
  if (euler) {
    const MATRIX3 pole{0, 0, 1, 0, 1, 0, -1, 0, 0};
    float ax = 0, ay = 0, az = 1;
    c.Expect((euler(&pole, &ax, &ay, &az) & 0xFF) == 0 && az == 0.0f,
             "ZarnMATRIX3ToAngleEulerXYZ low byte at the pole");
  }
  auto sub = c.Bind<void(__stdcall*)(QUATERNION*, const QUATERNION*, const QUATERNION*)>(
      "ZarnQUATERNIONSub");
  if (sub) {
    const QUATERNION q{1, 2, 3, 4}, zero{0, 0, 0, 0};
    QUATERNION out{};
    sub(&out, &q, &zero);
    c.Expect(out.q0 == 4 && out.q1 == 1 && out.q3 == 3, "ZarnQUATERNIONSub slot order");
  }

  // Arrays with counts.
  auto copy = c.Bind<void(__stdcall*)(const VEC3*, ZARN_TLVERTEX*, int, uint32_t)>(
      "Zarn_CopyVEC3toZARN_TLVERTEX");
  if (copy) {
    const VEC3 in[2] = {{1, 2, 3}, {4, 5, 6}};
    ZARN_TLVERTEX out[3] = {};
    out[2].sx = 9;
    copy(in, out, 2, 0xFF123456u);
    c.Expect(out[1].sz == 6 && out[1].rhw == 1 && out[1].color == 0xFF123456u && out[2].sx == 9,
             "Zarn_CopyVEC3toZARN_TLVERTEX");
  }
  auto indices = c.Bind<int(__stdcall*)(uint16_t*, int)>("Zarn_CopyIndiceOrder");
  if (indices) {
    uint16_t idx[7] = {};
    c.Expect(indices(idx, 7) == 6 && idx[5] == 5, "Zarn_CopyIndiceOrder");
  }
  auto circle = c.Bind<void(__stdcall*)(ZARN_TLVERTEX*, float, float, float, int, uint32_t)>(
      "GenerateTLVERTEX_CIRCLE");
  if (circle) {
    ZARN_TLVERTEX ring[4] = {};
    circle(ring, 10, 20, 2, 2, 7u);
    c.Expect(ring[0].sx == 12 && ring[3].sx == 12 && ring[3].color == 7u, "GenerateTLVERTEX_CIRCLE");
  }

  // The TGA decoder: a 1x1 24-bit image into a caller block.
  auto loadTga = c.Bind<int32_t(__stdcall*)(ZARN_IMAGE*, const void*, int32_t)>("LoadTGA");
  if (loadTga) {
    const unsigned char file[21] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20,
                                    0x33, 0x22, 0x11};
    uint32_t block[9] = {};
    ZARN_IMAGE* img = reinterpret_cast<ZARN_IMAGE*>(block);
    img->capacity = 4;
    c.Expect(loadTga(img, file, 21) == ZARN_TGA_OK && img->width == 1 && block[8] == 0xFF112233u,
             "LoadTGA");
  }

  auto cpu = c.Bind<void(__stdcall*)(CPUINFO*)>("GetCPUinfo");
  if (cpu) {
    CPUINFO info{};
    cpu(&info);
    c.Expect(info.mhz > 0 && info.vendor[12] == 0, "GetCPUinfo");
  }
}
