/* An octree over a level's triangles: built once, then asked each frame for the leaves inside
 * the view frustum, whose triangles are the only ones drawn.
 *   octree */
#include <stdio.h>
#include <string.h>

#include <ZarnMathLIB.h>

static int g_drawnVertices = 0;
/* Called once per visible leaf with the leaf's vertices (the tree's; read them, never write). */
static void ZARN_CALL DrawLeaf(const ZARN_VERTEX2* vertices, int32_t vertexCount) {
  (void)vertices;
  g_drawnVertices += vertexCount;
}

int main(void) {
  InitMathLIB();
  /* A 16 x 16 grid of 64-unit floor cells, two triangles each, from (0, 0) to (1024, 1024). */
  static POLYGON floor[16 * 16 * 2];
  memset(floor, 0, sizeof floor);
  for (int cell = 0; cell < 16 * 16; ++cell) {
    const float x = (float)(cell % 16) * 64, z = (float)(cell / 16) * 64;
    const float corners[4][2] = {{x, z}, {x + 64, z}, {x + 64, z + 64}, {x, z + 64}};
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
      for (int k = 0; k < 3; ++k) {
        floor[cell * 2 + t].v[k].x = corners[order[t][k]][0];
        floor[cell * 2 + t].v[k].z = corners[order[t][k]][1];
      }
    }
  }
  int leaves = 0, vertices = 0, visible = 0;
  const int tree = Init_Octree(floor, 16 * 16 * 2, 16, 8, &leaves, &vertices);

  /* A camera in one corner at eye height, looking along +z, 90 degrees wide, 400 units deep. */
  MATRIX view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -64, -48, 0, 1};
  const float zNear = 4, zFar = 400, q = zFar / (zFar - zNear);
  MATRIX projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0};
  FRUSTUM frustum;
  CalculateFrustum(&frustum, &view, &projection);
  ZarnOctreeLeafProc proc = &DrawLeaf;
  Draw_Octree(tree, &frustum, &proc, &visible);
  printf("%d leaves holding %d vertices; in view: %d leaves, %d vertices drawn\n", leaves, vertices, visible,
         g_drawnVertices);
  Free_Octree(tree);
  FreeMathLIB();
  return tree >= 0 && visible > 0 && visible < leaves ? 0 : 1;
}
