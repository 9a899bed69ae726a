/* ZarnMathLIB exports: effects family (curves, Bezier patches, lightmaps, shadow volumes, water,
 * billboards, heightmaps, procedural textures). */
#ifndef ZARNMATHLIB_EFFECTS_H
#define ZARNMATHLIB_EFFECTS_H

#include "base.h"
#include "records.h"

#pragma pack(push, 1)

/* A point light for CreateLightmaps. The colour factors are summed into the texel bytes in the
 * order c0, c2, c1. */
typedef struct LIGHTMAP_LIGHT {
  VECTOR position;
  float brightness;
  float radius;
  float c0, c1, c2;
} LIGHTMAP_LIGHT;

/* One billboard item; the two reserved words are never read. */
typedef struct BILLBOARD {
  float width;
  float height;
  uint32_t reserved0;
  float x, y, z;
  uint32_t reserved1;
  uint32_t color; /* ARGB */
} BILLBOARD;

#pragma pack(pop)

ZARN_STATIC_ASSERT(sizeof(LIGHTMAP_LIGHT) == 32, "LIGHTMAP_LIGHT is 32 bytes");
ZARN_STATIC_ASSERT(offsetof(LIGHTMAP_LIGHT, brightness) == 12, "LIGHTMAP_LIGHT brightness");
ZARN_STATIC_ASSERT(offsetof(LIGHTMAP_LIGHT, radius) == 16, "LIGHTMAP_LIGHT radius");
ZARN_STATIC_ASSERT(offsetof(LIGHTMAP_LIGHT, c0) == 20, "LIGHTMAP_LIGHT c0");
ZARN_STATIC_ASSERT(offsetof(LIGHTMAP_LIGHT, c1) == 24, "LIGHTMAP_LIGHT c1");
ZARN_STATIC_ASSERT(offsetof(LIGHTMAP_LIGHT, c2) == 28, "LIGHTMAP_LIGHT c2");
ZARN_STATIC_ASSERT(sizeof(BILLBOARD) == 32, "BILLBOARD is 32 bytes");
ZARN_STATIC_ASSERT(offsetof(BILLBOARD, height) == 4, "BILLBOARD height");
ZARN_STATIC_ASSERT(offsetof(BILLBOARD, x) == 12, "BILLBOARD position");
ZARN_STATIC_ASSERT(offsetof(BILLBOARD, z) == 20, "BILLBOARD position z");
ZARN_STATIC_ASSERT(offsetof(BILLBOARD, color) == 28, "BILLBOARD color");

/* The routine RenderZarnPoly hands each accepted polygon to. */
typedef void(ZARN_CALL *ZarnPolygonProc)(POLYGON *polygon);

ZARN_BEGIN_DECLS

/* ---- Curves and splines ------------------------------------------------------------------- */
/* The Bernstein evaluators take t as a double; t = 0 gives the first and t = 1 the last point
 * exactly. n is the degree (n + 1 points); a negative n gives the empty sum (0, 0, 0). */
ZARN_API void ZARN_CALL Zarn_Bezier3(VECTOR *out, const VECTOR *p0, const VECTOR *p1,
                                     const VECTOR *p2, double t);
ZARN_API void ZARN_CALL Zarn_Bezier4(VECTOR *out, const VECTOR *p0, const VECTOR *p1,
                                     const VECTOR *p2, const VECTOR *p3, double t);
ZARN_API void ZARN_CALL Zarn_Bezier(VECTOR *out, const VECTOR *points, int n, double t);
/* Both write the whole 32-byte vertex: the fields the sum does not fill are set to 0. */
ZARN_API void ZARN_CALL Zarn_BezierTLVERT(ZARN_TLVERTEX *out, const VECTOR *points, int n,
                                          double t);
ZARN_API void ZARN_CALL Zarn_BezierVec2TLVERT(ZARN_TLVERTEX *out, const VEC2 *points, int n,
                                              double t);
/* Writes steps vertices at t = 1/steps ... 1 (t = 0 is not sampled) with rhw 1 and the colour;
 * returns steps + 1, or 1 with nothing written when steps <= 0. */
ZARN_API int ZARN_CALL Zarn_GenerateBezierFromVec2ToTLVERT(const VEC2 *points, int n,
                                                           ZARN_TLVERTEX *out, int steps,
                                                           uint32_t color);
/* out = a + (b - a) * t. */
ZARN_API void ZARN_CALL Zarn_InterpolateLinear(VECTOR *out, const VECTOR *a, const VECTOR *b,
                                               float t);
/* The cubic Bezier curve of p0..p3 at t. */
ZARN_API void ZARN_CALL Zarn_InterpolateBezier(VECTOR *out, const VECTOR *p0, const VECTOR *p1,
                                               const VECTOR *p2, const VECTOR *p3, float t);
/* Catmull-Rom between p1 (t = 0) and p2 (t = 1). */
ZARN_API void ZARN_CALL Zarn_InterpolateCatmullRom(VECTOR *out, const VECTOR *p0,
                                                   const VECTOR *p1, const VECTOR *p2,
                                                   const VECTOR *p3, float t);
/* Cardinal Hermite curve between p1 (t = 0) and p2 (t = 1) with the given tension. */
ZARN_API void ZARN_CALL Zarn_InterpolateHermite(VECTOR *out, const VECTOR *p0, const VECTOR *p1,
                                                const VECTOR *p2, const VECTOR *p3, float t,
                                                float tension);
/* count * n points; the last segment stays on the last point. Returns count. */
ZARN_API int ZARN_CALL Zarn_GenerateLinearSpline(const VECTOR *points, int count, int n,
                                                 VECTOR *out);
/* (count - 1) * n points, t = 1 of the last segment never sampled. Return count - 1 (0 when
 * count <= 1). */
ZARN_API int ZARN_CALL Zarn_GenerateCatmullRomSpline(const VECTOR *points, int count, int n,
                                                     VECTOR *out);
ZARN_API int ZARN_CALL Zarn_GenerateHermiteSpline(const VECTOR *points, int count, int n,
                                                  VECTOR *out, float tension);
/* Open uniform B-spline of order 3 through points[0..last]; writes samples points, the first
 * equal to points[0] and the last to points[last]. A negative last or samples < 1 writes
 * nothing. */
ZARN_API void ZARN_CALL Zarn_GenerateCubicSpline(const VECTOR *points, int last, int samples,
                                                 VECTOR *out);
/* Every float of every vertex from + t * (to - from). The two trailing arguments are unused. */
ZARN_API void ZARN_CALL AnimateLinear(ZARN_VERTEX *out, const ZARN_VERTEX *from,
                                      const ZARN_VERTEX *to, int count, float t, int unused1,
                                      int unused2);
/* Catmull-Rom between key frames k1 and k2; boxMin/boxMax receive the bounds of the resulting
 * positions (nothing is written when count <= 0). */
ZARN_API void ZARN_CALL AnimateCatmullRom(ZARN_VERTEX *out, const ZARN_VERTEX *k0,
                                          const ZARN_VERTEX *k1, const ZARN_VERTEX *k2,
                                          const ZARN_VERTEX *k3, int count, float t,
                                          VECTOR *boxMin, VECTOR *boxMax);

/* ---- Bezier patches ------------------------------------------------------------------------ */
/* Tessellates width x height control vertices (biquadratic 3 x 3 patches sharing borders) and
 * keeps the result until MakeBezierPatchFill. Only whole patches are used: with an even width
 * (height) the last control column (row) is ignored. The indices are 16-bit, so a result of more
 * than 65536 vertices, a width or height below 3 or a negative level is refused: both counts
 * receive 0 and no result is pending. Returns 0. */
ZARN_API int ZARN_CALL MakeBezierPatch(const ZARN_VERTEX *control, int width, int height,
                                       int levelX, int levelY, int *vertexCount,
                                       int *indexCount);
/* Copies the pending result (arrays sized from MakeBezierPatch's counts) and releases it;
 * without a pending result nothing is written. */
ZARN_API void ZARN_CALL MakeBezierPatchFill(ZARN_VERTEX *vertices, uint16_t *indices);

/* ---- Lightmaps ----------------------------------------------------------------------------- */
/* Writes lightmap coordinates into each polygon's second texture pair and 16 x 16 x 3 bytes per
 * polygon to output. A polygon with no extent along a projected axis gets coordinate 0 there. */
ZARN_API void ZARN_CALL CreateLightmaps(int polygonCount, POLYGON *polygons,
                                        const LIGHTMAP_LIGHT *lights, int lightCount,
                                        uint8_t *output);
ZARN_API void ZARN_CALL CreateLightmaps2(int polygonCount, POLYGON *polygons,
                                         const LIGHTMAP_LIGHT *lights, int lightCount,
                                         uint8_t *output);

/* ---- Shadow volumes and polygon culling ---------------------------------------------------- */
/* Six VECTORs per silhouette edge go to volume (room for 18 per triangle). Vertex numbers are
 * 16-bit: a consecutive-triangle mesh of more than 65536 vertices is refused (result 0, count 0).
 * Only whole triangles are read. */
ZARN_API int ZARN_CALL GetShadowVERTEX(const ZARN_VERTEX *vertices, int vertexCount,
                                       const VECTOR *light, VECTOR *volume, int *volumeCount);
ZARN_API int ZARN_CALL GetShadowVERTEX2(const ZARN_VERTEX *vertices, const uint16_t *indices,
                                        int unused1, int triangleCount, const VECTOR *light,
                                        VECTOR *volume, int unused2);
ZARN_API int ZARN_CALL GetShadowVERTEX2ex(const ZARN_VERTEX *vertices, int vertexCount,
                                          const VECTOR *light, VECTOR *volume,
                                          int *volumeCount);
ZARN_API int ZARN_CALL GetShadowVERTEX2ex2(const ZARN_VERTEX2 *vertices, int vertexCount,
                                           const VECTOR *light, VECTOR *volume,
                                           int *volumeCount);
/* edges holds *count pairs of 16-bit vertex numbers; an equal edge in either direction is
 * removed (the last edge moves into its place), otherwise (a, b) is appended. A negative count
 * changes nothing. */
ZARN_API void ZARN_CALL Zarn_AddEdge(uint16_t *edges, int *count, int a, int b);
/* mode > 0: the callback receives every polygon whose corner box passes the frustum box test;
 * mode 0: every polygon; mode < 0: none. Returns mode. */
ZARN_API int ZARN_CALL RenderZarnPoly(POLYGON *polygons, int count, const FRUSTUM *frustum,
                                      int mode, ZarnPolygonProc *callback);

/* ---- Water and billboards ------------------------------------------------------------------ */
/* Wave water: at most 49 objects over the library's lifetime (indices 0 to 48; the creation
 * counter is never reset). Returns -1 beyond that (the counter still advances), and also, without
 * advancing the counter, for a width or depth below 1, a mesh too large to count in an int, or
 * parameters that let fewer than sixteen waves through in 100 000 draws (for example a zero wind
 * speed). Sizes need not be powers of two: heights are looked up modulo width and depth. */
ZARN_API int ZARN_CALL IniWater(float windSpeed, float windDirection, float gravity, int width,
                                int depth, int unused);
/* Writes 6 x width x depth vertices (two triangles per cell, the grid wrapping at its edges)
 * and their number to *count. RenderWATER first moves the waves on with the tick clock and
 * writes the bounds; RenderWATER2 writes the heights of the last update. An unknown index writes
 * nothing. */
ZARN_API void ZARN_CALL RenderWATER(int index, ZARN_VERTEX *out, int *count, VECTOR *boxMin,
                                    VECTOR *boxMax);
ZARN_API void ZARN_CALL RenderWATER2(int index, ZARN_VERTEX *out, int *count, int unused1,
                                     int unused2);
/* Static water: room for eight objects (indices 0 to 7). A ninth and later creation, a width or
 * depth below 1 or a grid too large returns -1 and creates nothing; only successful creations
 * use up an index. Grids are row-major (cell (x, z) at z * width + x). */
ZARN_API int ZARN_CALL Zarn_InitWaterStatic(int width, int depth, float waveSpeed,
                                            float viscosity, float dx, float dz, float timeStep);
/* One step, then the mesh: 6 x (width - 1) x (depth - 1) vertices, two triangles per cell in
 * row order (none when depth < 2). Returns that count, also written to *count; an unknown index
 * returns 0 and writes nothing. */
ZARN_API int ZARN_CALL Zarn_UpdateWaterStatic(int index, ZARN_VERTEX2 *out, int *count);
/* Returns index; -1 (nothing added) for an unknown index or a cell outside the grid. */
ZARN_API int ZARN_CALL Zarn_WaterStaticAddDisplacement(int index, int column, int row,
                                                       float amount);
/* templates: four 32-byte vertices (top-left, top-right, bottom-left, bottom-right) with the
 * position in the first three floats and tu, tv in the last two. *vertexCount receives
 * 6 * count + 1. An item whose transform has |w| < 1e-10 keeps its untransformed position. */
ZARN_API void ZARN_CALL RenderBboard(const ZARN_VERTEX *templates, const BILLBOARD *items,
                                     int count, const MATRIX *m, LITVERTEX *out, int unused1,
                                     int *vertexCount, int unused2);
ZARN_API void ZARN_CALL RenderBboardEx(const ZARN_VERTEX *templates, const BILLBOARD *items,
                                       int count, const MATRIX *m, ZARN_VERTEX *out, int unused,
                                       int *vertexCount);

/* ---- Heightmaps (3 equal bytes per cell, row-major) --------------------------------------- */
/* width x height cells by fault formation: `iterations` random faults whose height step falls
 * from startDelta to endDelta, smoothed with filterFactor every filterInterval iterations. */
ZARN_API void ZARN_CALL ZarnGenerateHeightmapFaultFormation(uint8_t *out, int width, int height,
                                                            float startDelta, float endDelta,
                                                            int iterations, int filterInterval,
                                                            float filterFactor);
/* Returns the grid side (2^n + 1, n = log2(size) for a power of two, else n = size). size or
 * size2 above 1024, a negative size, or an exponent above 10 returns size and writes nothing. */
ZARN_API int ZARN_CALL ZarnGenerateHeightmapMidpointDisplacement(uint8_t *out, int size,
                                                                 int size2, float range,
                                                                 float roughness,
                                                                 float filterFactor);
/* minParticles and maxParticles may come in either order. */
ZARN_API void ZARN_CALL ZarnGenerateHeightmapParticleDeposition(uint8_t *out, int width,
                                                                int height, float filterFactor,
                                                                int moveInterval, int drops,
                                                                int minParticles,
                                                                int maxParticles, int unused);

/* ---- Procedural textures (3 bytes per pixel) ---------------------------------------------- */
/* Reseeds the library's generator from the tick count. Returns the milliseconds taken. A cell
 * count below 1 gives no octave (every pixel 0.5 * scale). */
ZARN_API int ZARN_CALL Perlin_Texture(int width, int height, uint8_t *out, int cellsX, int cellsY,
                                      int unused, double persistence, double amplitude,
                                      double offsetX, double offsetY, double offsetZ,
                                      float scale0, float scale1, float scale2);
/* Sobel normal map of the first byte of each pixel; destination bytes z, y, x. Returns height. */
ZARN_API int ZARN_CALL Zarn_FilterDOT3(const uint8_t *src, uint8_t *dst, int width, int height,
                                       float scale);

ZARN_END_DECLS

#endif
