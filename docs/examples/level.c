/* Loads a level with its arrays sized from the file's lump table, as an engine sizes them before
 * the load, then traces a ray from the first entity origin down to the floor.
 *   level LEVEL.bsp */
#include <stdio.h>
#include <stdlib.h>

#include <ZarnMathLIB.h>

/* A lump's length from the table after the identifier and version: (offset, length) pairs. */
static size_t lump_length(FILE* file, int lump) {
  int32_t entry[2] = {0, 0};
  if (fseek(file, 8 + 8 * lump, SEEK_SET) != 0 || fread(entry, 4, 2, file) != 2) return 0;
  return entry[1] > 0 ? (size_t)entry[1] : 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s LEVEL.bsp\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  FILE* file = fopen(path, "rb");
  if (!file) {
    perror(path);
    return 1;
  }
  /* One record per lump entry: planes 2, nodes 3, leaves 4, leaf faces 5, vertices 10, faces 13,
   * visibility 16 (bytes). calloc(0) may give NULL, which the loader takes as "not wanted". */
  const size_t faces = lump_length(file, 13) / sizeof(Q3BSP_FACE);
  Q3BSP_PLANE* planes = calloc(lump_length(file, 2) / sizeof(Q3BSP_PLANE), sizeof(Q3BSP_PLANE));
  Q3BSP_NODE* nodes = calloc(lump_length(file, 3) / sizeof(Q3BSP_NODE), sizeof(Q3BSP_NODE));
  Q3BSP_LEAF* leaves = calloc(lump_length(file, 4) / sizeof(Q3BSP_LEAF), sizeof(Q3BSP_LEAF));
  int32_t* leafFaces = calloc(lump_length(file, 5) / sizeof(int32_t), sizeof(int32_t));
  const size_t vertexCount = lump_length(file, 10) / sizeof(Q3BSP_VERTEX);
  Q3BSP_VERTEX* vertices = calloc(vertexCount, sizeof(Q3BSP_VERTEX));
  Q3BSP_FACE* faceRecords = calloc(faces, sizeof(Q3BSP_FACE));
  uint8_t* visibility = calloc(lump_length(file, 16), 1);
  int32_t* patchNumbers = calloc(faces, sizeof(int32_t));
  fclose(file);
  /* The entity origins: the library counts them first. */
  int32_t entityCount = GetQ3BSP_EntitiesPOS(path, NULL, NULL);
  VECTOR* origins = calloc(entityCount > 0 ? (size_t)entityCount : 1, sizeof(VECTOR));

  InitMathLIB();
  int32_t patchCount = 0;
  if (!GetQ3BSP_INFO(path, vertices, faceRecords, leaves, leafFaces, nodes, planes, visibility, 1, 8, &patchCount,
                     patchNumbers, &entityCount, origins) ||
      entityCount < 1) {
    fprintf(stderr, "%s: not a level with entities\n", path);
    return 1;
  }
  printf("%s: %zu vertices, %zu faces, %d patches, %d entity origins\n", path, vertexCount, faces, patchCount,
         entityCount);

  /* Positions are in the engine's axes, y up: the ray goes 4096 units down. */
  const VECTOR start = origins[0];
  const VECTOR end = {start.x, start.y - 4096, start.z};
  Q3BSP_TRACE trace;
  if (GetQ3BSP_CollisionLine(&start, &end, &trace)) {
    printf("floor %.1f units below entity 0, normal (%.2f, %.2f, %.2f)\n", start.y - trace.end.y, trace.normal.x,
           trace.normal.y, trace.normal.z);
  } else {
    printf("no floor below entity 0\n");
  }

  GetQ3BSP_Free();
  FreeMathLIB();
  free(planes), free(nodes), free(leaves), free(leafFaces), free(vertices), free(faceRecords);
  free(visibility), free(patchNumbers), free(origins);
  return 0;
}
