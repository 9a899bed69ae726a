/* ZarnMathLIB exports: level family (Quake III BSP levels, their visibility and collision).
 *
 * One level lives in the library at a time (the level context). GetQ3BSP_INFO or GetQ3BSP_SetINFO
 * fills it, the visibility and collision queries answer against it, GetQ3BSP_Free releases it.
 * Positions are in the frame the level was loaded in: GetQ3BSP_INFO maps a file vector (x, y, z)
 * to (x, z, -y), GetQ3BSP_SetINFO to (-x, z, -y).
 *
 * Damaged files: a lump whose offset or length falls outside the file, a visibility lump that is
 * shorter than its cluster table, a node tree with a cycle, a shared subtree or more than 1024
 * levels, or patches needing more control points than the level has vertices make the load fail
 * (result 0, the previously loaded level stays). A lump length that is not a multiple of its
 * record size loses the partial record at its end. Indices that point outside their arrays are
 * accepted and answered safely: an out-of-range node, leaf or plane ends the tree walk without a
 * leaf; an out-of-range face, brush, side, leaf-face or leaf-brush entry is skipped; a brush with
 * an out-of-range side or plane does not stop traces; a patch whose control points lie outside
 * the vertex array keeps no sub-patches.
 *
 * Output pointers that are NULL are not written (the load still happens). */
#ifndef ZARNMATHLIB_LEVEL_H
#define ZARNMATHLIB_LEVEL_H

#include "base.h"
#include "records.h"

#pragma pack(push, 1)

/* The lump records handed out by GetQ3BSP_INFO, in the file's layout. */
typedef struct Q3BSP_VERTEX {
  float position[3];
  float texture[2];  /* v negated by GetQ3BSP_INFO */
  float lightmap[2];
  float normal[3];   /* as stored in the file */
  uint8_t colour[4]; /* R, G, B, A */
} Q3BSP_VERTEX;

typedef struct Q3BSP_FACE {
  int32_t texture;
  int32_t effect;
  int32_t type; /* 1 polygon, 2 patch, 3 mesh, 4 billboard */
  int32_t firstVertex;
  int32_t vertexCount;
  int32_t firstMeshVertex;
  int32_t meshVertexCount;
  int32_t lightmap;
  int32_t lightmapCorner[2];
  int32_t lightmapSize[2];
  float lightmapOrigin[3];
  float lightmapAxes[2][3];
  float normal[3];
  int32_t patchSize[2]; /* control points per row (width) and per column (height) */
} Q3BSP_FACE;

typedef struct Q3BSP_LEAF {
  int32_t cluster;
  int32_t area;
  int32_t minimum[3];
  int32_t maximum[3];
  int32_t firstLeafFace;
  int32_t leafFaceCount;
  int32_t firstLeafBrush;
  int32_t leafBrushCount;
} Q3BSP_LEAF;

/* A negative child c names leaf -(c + 1). The box is handed out as stored in the file. */
typedef struct Q3BSP_NODE {
  int32_t plane;
  int32_t children[2]; /* front, back */
  int32_t minimum[3];
  int32_t maximum[3];
} Q3BSP_NODE;

typedef struct Q3BSP_PLANE {
  float normal[3];
  float distance;
} Q3BSP_PLANE;

/* Read by GetQ3BSP_SetINFO; the counts the file gives replace the first eight values, and the two
 * visibility values too when the file has visibility data. The record itself is not written. */
typedef struct Q3BSP_INFO {
  int32_t faceCount;
  int32_t nodeCount;
  int32_t leafCount;
  int32_t leafFaceCount;
  int32_t planeCount;
  int32_t leafBrushCount;
  int32_t brushCount;
  int32_t brushSideCount;
  int32_t clusterCount;
  int32_t bytesPerCluster;
} Q3BSP_INFO;

/* Written by the trace exports. */
typedef struct Q3BSP_TRACE {
  float fraction;      /* free part of the movement, 0 to 1 */
  VECTOR end;          /* where the point or sphere centre stops */
  VECTOR normal;       /* plane of the brush side that stopped it */
  VECTOR finalPosition; /* GetQ3BSP_CollisionSphereSlide only; zero otherwise */
  uint8_t startsOut;   /* 0 when the start lies inside a solid brush */
  uint8_t allSolid;    /* 1 when start and end lie inside one solid brush */
  uint8_t padding[2];
} Q3BSP_TRACE;

#pragma pack(pop)

ZARN_STATIC_ASSERT(sizeof(Q3BSP_VERTEX) == 44, "Q3BSP_VERTEX is 44 bytes");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_VERTEX, normal) == 28, "Q3BSP_VERTEX normal");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_VERTEX, colour) == 40, "Q3BSP_VERTEX colour");
ZARN_STATIC_ASSERT(sizeof(Q3BSP_FACE) == 104, "Q3BSP_FACE is 104 bytes");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_FACE, lightmapOrigin) == 48, "Q3BSP_FACE lightmap origin");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_FACE, normal) == 84, "Q3BSP_FACE normal");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_FACE, patchSize) == 96, "Q3BSP_FACE patch size");
ZARN_STATIC_ASSERT(sizeof(Q3BSP_LEAF) == 48, "Q3BSP_LEAF is 48 bytes");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_LEAF, firstLeafFace) == 32, "Q3BSP_LEAF leaf faces");
ZARN_STATIC_ASSERT(sizeof(Q3BSP_NODE) == 36, "Q3BSP_NODE is 36 bytes");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_NODE, minimum) == 12, "Q3BSP_NODE box");
ZARN_STATIC_ASSERT(sizeof(Q3BSP_PLANE) == 16, "Q3BSP_PLANE is 16 bytes");
ZARN_STATIC_ASSERT(sizeof(Q3BSP_INFO) == 40, "Q3BSP_INFO is 40 bytes");
ZARN_STATIC_ASSERT(sizeof(Q3BSP_TRACE) == 44, "Q3BSP_TRACE is 44 bytes");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_TRACE, end) == 4, "Q3BSP_TRACE end");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_TRACE, normal) == 16, "Q3BSP_TRACE normal");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_TRACE, finalPosition) == 28, "Q3BSP_TRACE final");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_TRACE, startsOut) == 40, "Q3BSP_TRACE starts out");
ZARN_STATIC_ASSERT(offsetof(Q3BSP_TRACE, allSolid) == 41, "Q3BSP_TRACE all solid");

/* Callbacks by reference: the caller passes the address of its variable holding the routine. */
typedef void(ZARN_CALL* ZarnQ3FaceProc)(int32_t face);
typedef int32_t(ZARN_CALL* ZarnQ3CallProc)(void);

ZARN_BEGIN_DECLS

/* Loading. Every output array is caller-allocated for the level's counts (lump length / record
 * size; visibility: cluster count x bytes per cluster) and receives the converted lump in file
 * order. makePatches = 1 builds the patches of the type-2 faces (patchCount, and patchNumbers[face]
 * for those faces only). Entity origins are the "origin" lines of the entity text (every line,
 * whatever its length) in file order, with integer coordinates; a caller sizes entityPositions
 * from GetQ3BSP_EntitiesPOS's count. Result 1 loaded, 0 failed (no message, except the patch
 * build's allocation messages). */
ZARN_API uint8_t ZARN_CALL GetQ3BSP_INFO(const char* path, Q3BSP_VERTEX* vertices, Q3BSP_FACE* faces,
                                         Q3BSP_LEAF* leaves, int32_t* leafFaces, Q3BSP_NODE* nodes,
                                         Q3BSP_PLANE* planes, uint8_t* visibility, int32_t makePatches,
                                         int32_t tessellation, int32_t* patchCount,
                                         int32_t* patchNumbers, int32_t* entityCount,
                                         VECTOR* entityPositions);
/* Collision and visibility only, in (-x, z, -y); 1 loaded, 0 not. */
ZARN_API int32_t ZARN_CALL GetQ3BSP_SetINFO(const char* path, const Q3BSP_INFO* info);
/* Entity origins only, in (-x, z, -y); returns their count (0 when the file cannot be read).
 * With entityPositions NULL only the count is given, so a caller can size its array first.
 * The level context is not touched. */
ZARN_API int32_t ZARN_CALL GetQ3BSP_EntitiesPOS(const char* path, int32_t* entityCount,
                                                VECTOR* entityPositions);
/* Releases the level; queries then answer as for an empty level. Returns 1. */
ZARN_API int32_t ZARN_CALL GetQ3BSP_Free(void);
/* Patches stay control points (the engine tessellates them): does nothing, returns 1. */
ZARN_API uint8_t ZARN_CALL GetQ3BSP_PATCH(const void* unused1, const void* unused2,
                                          const void* unused3);

/* Visible faces: leaves seen from the camera's cluster whose box is in the frustum, each face
 * reported once. Faces2 and Process2 take the leaves from the last to the first and each leaf's
 * faces from the last to the first. FrontToBack walks the tree nearer side first and tests only
 * the first node or leaf box on each path (a box that passes lets its whole subtree through);
 * its count is set to 0. Process calls the callback with count - 1 down to 0; Call_Process calls
 * it once and returns its result. A NULL callback is not called. */
ZARN_API int32_t ZARN_CALL GetQ3BSP_Faces2(const VECTOR* camera, const FRUSTUM* frustum,
                                           int32_t* faces, int32_t* count);
ZARN_API int32_t ZARN_CALL GetQ3BSP_Process2(const VECTOR* camera, const FRUSTUM* frustum,
                                             ZarnQ3FaceProc* proc, const void* unused);
ZARN_API void ZARN_CALL GetQ3FrontToBack(const VECTOR* camera, const FRUSTUM* frustum,
                                         ZarnQ3FaceProc* proc, int32_t* count);
ZARN_API int32_t ZARN_CALL GetQ3BSP_Process(const void* unused, int32_t count, ZarnQ3FaceProc* proc);
ZARN_API int32_t ZARN_CALL Call_Process(ZarnQ3CallProc* proc);

/* Collision against the solid brushes (contents bit 0). Line and Sphere trace start to end and
 * return 1 when the movement is stopped (fraction < 1). SphereSlide moves by `movement` with up
 * to three traces, sliding along the planes it meets; trace->finalPosition receives the result
 * and the return is 1 when it differs from start. Box returns 1 when a corner of the box spanned
 * by A and B lies inside a brush (fraction 0.5, normal zero) or a ray from A to B or to one of
 * the eight corners is stopped. Collision: the sphere touches a polygon face of a visible leaf.
 * Collision3: the point lies within radius of the inside of a brush of its leaf;
 * SimpleCollision: inside one. CollisionSliding is kept for old scripts and returns -1. */
ZARN_API int32_t ZARN_CALL GetQ3BSP_CollisionLine(const VECTOR* start, const VECTOR* end,
                                                  Q3BSP_TRACE* trace);
ZARN_API int32_t ZARN_CALL GetQ3BSP_CollisionSphere(const VECTOR* start, const VECTOR* end,
                                                    float radius, Q3BSP_TRACE* trace);
ZARN_API int32_t ZARN_CALL GetQ3BSP_CollisionSphereSlide(const VECTOR* start, const VECTOR* movement,
                                                         float radius, Q3BSP_TRACE* trace,
                                                         const void* unused);
ZARN_API int32_t ZARN_CALL GetQ3BSP_CollisionBox(const VECTOR* cornerA, const VECTOR* cornerB,
                                                 Q3BSP_TRACE* trace);
ZARN_API int32_t ZARN_CALL GetQ3BSP_Collision(const VECTOR* centre, float radius);
ZARN_API uint8_t ZARN_CALL GetQ3BSP_Collision3(const VECTOR* point, float radius, const void* unused);
ZARN_API uint8_t ZARN_CALL GetQ3BSP_SimpleCollision(const VECTOR* point);
ZARN_API int32_t ZARN_CALL GetQ3BSP_CollisionSliding(const void* unused1, const void* unused2,
                                                     const void* unused3, const void* unused4);

ZARN_END_DECLS

#endif
