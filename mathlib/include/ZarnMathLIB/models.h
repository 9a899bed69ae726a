/* ZarnMathLIB exports: models family (MD2, 3DS / ASE / OBJ, MS3D).
 *
 * Loaders take the file's path as a zero-terminated 8-bit string; either '\' or '/' may separate
 * its parts. Arrays are owned by the caller and must hold the counts the loader reports.
 *
 * Damaged files: every count, offset and index read from a file is checked against the file's
 * size and the counts it was read with. A file that fails a check is rejected as a whole: the
 * export reports a failed load (0; the MD2 and 3DS / ASE / OBJ loads also leave their staging
 * model as a failed load of their format does), nothing is half-loaded and nothing is allocated
 * from an unchecked count. Indices the caller passes (frame, object, material, group) that lie
 * outside what was loaded write nothing. */
#ifndef ZARNMATHLIB_MODELS_H
#define ZARNMATHLIB_MODELS_H

#include "base.h"
#include "records.h"

#pragma pack(push, 1)

/* One MD2 animation as derived from the frame names. */
typedef struct ZARN_MD2_ANIMATION {
  char name[255]; /* zero-terminated */
  uint8_t padding;
  int32_t startFrame;
  int32_t endFrame;
} ZARN_MD2_ANIMATION;

/* Counts of the 3DS / ASE / OBJ staging model after Get3DS_INFO. */
typedef struct ZARN_3DS_INFO {
  int32_t objectCount;
  int32_t materialCount;
} ZARN_3DS_INFO;

/* A material's colour and texture number as Get3DS_MATERIAL hands them out. */
typedef struct ZARN_3DS_MATERIAL {
  uint8_t r, g, b;
  uint8_t padding; /* not written */
  int32_t textureNumber;
} ZARN_3DS_MATERIAL;

typedef struct ZARN_MS3D_INFO {
  int32_t groupCount;
  int32_t materialCount;
  int32_t vertexCount;
  int32_t triangleCount;
} ZARN_MS3D_INFO;

typedef struct ZARN_MS3D_VERTEX {
  int8_t boneIndex;     /* as stored, -1 for none */
  uint8_t reserved[3];  /* not written */
  float x, y, z;
} ZARN_MS3D_VERTEX;

typedef struct ZARN_MS3D_TRIANGLE {
  float normals[9];     /* three vertex normals, as stored */
  float s[3];
  float t[3];           /* 1 - t as stored */
  int32_t indices[3];
} ZARN_MS3D_TRIANGLE;

typedef struct ZARN_MS3D_GROUP {
  int32_t materialIndex; /* -1 for none */
  int32_t triangleCount;
} ZARN_MS3D_GROUP;

typedef struct ZARN_MS3D_MATERIAL {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float emissive[4];
  float shininess;
  int32_t reserved;    /* not written */
  /* Address of a zero-terminated copy of the texture file name. The library owns the copies
   * and keeps one per distinct name until it is unloaded, so repeated calls do not grow memory.
   * A 64-bit build cannot return an address in 32 bits and writes 0: use GetMSD3_Texture,
   * which is the export for the name on every build. */
  int32_t textureName;
} ZARN_MS3D_MATERIAL;

#pragma pack(pop)

ZARN_STATIC_ASSERT(sizeof(ZARN_MD2_ANIMATION) == 264, "MD2 animation record is 264 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD2_ANIMATION, startFrame) == 256, "MD2 animation start");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD2_ANIMATION, endFrame) == 260, "MD2 animation end");
ZARN_STATIC_ASSERT(sizeof(ZARN_3DS_INFO) == 8, "3DS load information is 8 bytes");
ZARN_STATIC_ASSERT(sizeof(ZARN_3DS_MATERIAL) == 8, "3DS material answer is 8 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_3DS_MATERIAL, textureNumber) == 4, "3DS texture number");
ZARN_STATIC_ASSERT(sizeof(ZARN_MS3D_INFO) == 16, "MS3D information is 16 bytes");
ZARN_STATIC_ASSERT(sizeof(ZARN_MS3D_VERTEX) == 16, "MS3D vertex is 16 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_MS3D_VERTEX, x) == 4, "MS3D vertex position");
ZARN_STATIC_ASSERT(sizeof(ZARN_MS3D_TRIANGLE) == 72, "MS3D triangle is 72 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_MS3D_TRIANGLE, s) == 36, "MS3D triangle s");
ZARN_STATIC_ASSERT(offsetof(ZARN_MS3D_TRIANGLE, t) == 48, "MS3D triangle t");
ZARN_STATIC_ASSERT(offsetof(ZARN_MS3D_TRIANGLE, indices) == 60, "MS3D triangle indices");
ZARN_STATIC_ASSERT(sizeof(ZARN_MS3D_GROUP) == 8, "MS3D group is 8 bytes");
ZARN_STATIC_ASSERT(sizeof(ZARN_MS3D_MATERIAL) == 76, "MS3D material is 76 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_MS3D_MATERIAL, shininess) == 64, "MS3D material shininess");
ZARN_STATIC_ASSERT(offsetof(ZARN_MS3D_MATERIAL, textureName) == 72, "MS3D material name address");

ZARN_BEGIN_DECLS

/* ---- MD2 -------------------------------------------------------------------------------
 * GetMD2_MODEL loads into the MD2 staging model (1) or shows "Unable to find the file: %s!" /
 * "Invalid file format (Version not 8): %s!" and returns 0, keeping the previous model; a damaged
 * file also returns 0 and keeps it. GetMD2_MESH writes frame `frame` as 3 x triangle count
 * vertices; a frame outside the loaded model (or after FreeMD2) writes nothing and returns 0. */
/* Loads an MD2 file into the staging model: 1 loaded, 0 failed. */
ZARN_API uint8_t ZARN_CALL GetMD2_MODEL(const char* path);
/* Frame `frame` as a triangle list; *count = 3 x triangle count. Returns 1 (0 for a frame
 * outside the model). */
ZARN_API uint8_t ZARN_CALL GetMD2_MESH(int32_t frame, ZARN_VERTEX* vertices, int32_t* count);
/* Reads the file again and writes one record per run of equally named frames (at most the frame
 * count) and their number to *count: 1 read, 0 failed. */
ZARN_API uint8_t ZARN_CALL GetMD2_ANIMATIONS(const char* path, ZARN_MD2_ANIMATION* records,
                                              int32_t* count);
/* Releases the frame meshes of the staging model; returns 1. */
ZARN_API uint8_t ZARN_CALL FreeMD2(void);
/* Frame timing: *elapsed = milliseconds since *lastTick; once a frame period
 * (1000 / framesPerSecond) has passed, *currentFrame = nextFrame and *lastTick = now. Returns
 * elapsed / period, the blend factor (not clamped to 1). */
ZARN_API float ZARN_CALL GetMD2_FRAMPAST(float* elapsed, float* lastTick, int32_t* currentFrame,
                                         int32_t nextFrame, float framesPerSecond);
/* out[i] = from[i] + t * (to[i] - from[i]) for count vertices; *box = the bounds of the blended
 * positions. Returns 1. */
ZARN_API uint8_t ZARN_CALL GetMD2_InterpolatedFrame(float t, const ZARN_VERTEX* from,
                                                     const ZARN_VERTEX* to, ZARN_VERTEX* out,
                                                     int32_t count, BBOX* box);
/* The same into 40-byte vertices; both texture pairs take the `to` vertex u, v. */
ZARN_API uint8_t ZARN_CALL GetMD2_InterpolatedFrameEX(float t, const ZARN_VERTEX* from,
                                                       const ZARN_VERTEX* to, ZARN_VERTEX2* out,
                                                       int32_t count, BBOX* box);
/* The same over 40-byte vertices; both texture pairs are copied from the `to` vertex. */
ZARN_API uint8_t ZARN_CALL GetMD2_InterpolatedFrame2(float t, const ZARN_VERTEX2* from,
                                                      const ZARN_VERTEX2* to, ZARN_VERTEX2* out,
                                                      int32_t count, BBOX* box);

/* ---- 3DS / ASE / OBJ -------------------------------------------------------------------
 * type: 0 3DS, 1 OBJ, 2 ASE. The staging model is emptied first; info receives the counts in
 * every case (0 and 0 after a failed load). Arguments named `unused` are accepted and ignored.
 * An object or material index outside the model writes nothing and returns 0 (the box too is
 * left alone; with no objects at all Get3DS_MESH resets the box and returns 0).
 *
 * OBJ: a face corner may be written v, v/t, v/t/n or v//n; indices count from 1 over the whole
 * file (negative ones count back from the newest entry) and each object stores them relative to
 * its own first position and texture coordinate, so faces that use earlier vertices of their
 * object load correctly. Only the first three corners of a face are kept; a face with fewer
 * than three readable corners is dropped. Values are read within their own line, and a long
 * line is skipped whole. A face that names a vertex outside its object fails the load.
 * ASE: an object whose material states no tiling keeps its texture coordinates unscaled; a
 * material reference outside the material list means no material.
 * 3DS: a float diffuse colour (chunk 0x0010 / 0x0013) is stored as bytes 0..255.
 * Texture coordinates are handed out by vertex index; a vertex beyond the texture-coordinate
 * list leaves the caller's texture values as they were. */
/* Loads a 3DS, OBJ or ASE file into the staging model; *info = its object and material counts. */
ZARN_API void ZARN_CALL Get3DS_INFO(const char* path, ZARN_3DS_INFO* info, int32_t type);
/* Object `object` as a triangle list of 3 x face count vertices; the result and *count are that
 * number, *box the bounds of its positions. */
ZARN_API int32_t ZARN_CALL Get3DS_MESH(int32_t unused, int32_t object, ZARN_VERTEX2* vertices,
                                       int32_t* count, BBOX* box, int32_t unused2);
/* Every face of every object as POLYGON records, three records per face (the array must hold
 * 3 x faces); the result and *count are the records written. */
ZARN_API int32_t ZARN_CALL Get3DS_MESHPOLY(POLYGON* polygons, int32_t* count, int32_t unused);
/* Material `material`: colour and texture number into *answer, its texture file name into
 * textureName (room for 255 bytes). Returns 0. */
ZARN_API int32_t ZARN_CALL Get3DS_MATERIAL(int32_t unused, int32_t material,
                                           ZARN_3DS_MATERIAL* answer, char* textureName,
                                           int32_t unused2);

/* ---- MS3D ------------------------------------------------------------------------------
 * Every call reads the whole file again and keeps nothing; 1 when the file was read and its
 * header accepted ("MS3D000000", version 3 or 4) and its sections fit the file, else 0 with
 * nothing written. */
/* The model's group, material, vertex and triangle counts. */
ZARN_API uint8_t ZARN_CALL GetMSD3_Info(const char* path, ZARN_MS3D_INFO* info);
/* One record per vertex (GetMSD3_Info tells how many). */
ZARN_API uint8_t ZARN_CALL GetMSD3_Vertex(const char* path, ZARN_MS3D_VERTEX* vertices);
/* One record per triangle. */
ZARN_API uint8_t ZARN_CALL GetMSD3_Triangles(const char* path, ZARN_MS3D_TRIANGLE* triangles);
/* One record per group. */
ZARN_API uint8_t ZARN_CALL GetMSD3_Meshes(const char* path, ZARN_MS3D_GROUP* groups);
/* The triangle indices of group `group` (its triangleCount of them), widened to 32 bits. */
ZARN_API uint8_t ZARN_CALL GetMSD3_MesheINDICES(const char* path, int32_t group,
                                                int32_t* indices);
/* One record per material. */
ZARN_API uint8_t ZARN_CALL GetMSD3_Material(const char* path, ZARN_MS3D_MATERIAL* materials);
/* The texture file name of material `material`, zero-terminated (room for 128 bytes). */
ZARN_API uint8_t ZARN_CALL GetMSD3_Texture(const char* path, int32_t material, char* name);

ZARN_END_DECLS

#endif
