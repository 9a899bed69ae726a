/* Tessellates a curved surface: a 3 x 3 grid of control points (a biquadratic patch, as the
 * levels' curved faces are) into triangles, sized from the counts the library gives first.
 *   effects */
#include <stdio.h>
#include <stdlib.h>

#include <ZarnMathLIB.h>

int main(void) {
  InitMathLIB();
  /* A bump: the middle control point raised. */
  ZARN_VERTEX control[9] = {{0}};
  for (int i = 0; i < 9; ++i) {
    control[i].x = (float)(i % 3) * 32;
    control[i].z = (float)(i / 3) * 32;
    control[i].y = i == 4 ? 48 : 0;
    control[i].tu = (float)(i % 3) / 2, control[i].tv = (float)(i / 3) / 2;
  }
  int vertexCount = 0, indexCount = 0;
  MakeBezierPatch(control, 3, 3, 3, 3, &vertexCount, &indexCount);
  ZARN_VERTEX* vertices = calloc((size_t)vertexCount, sizeof(ZARN_VERTEX));
  uint16_t* indices = calloc((size_t)indexCount, sizeof(uint16_t));
  MakeBezierPatchFill(vertices, indices);
  float top = 0;
  for (int i = 0; i < vertexCount; ++i) top = vertices[i].y > top ? vertices[i].y : top;
  printf("%d vertices, %d triangles, top %.1f (a quarter of the middle control point's 48)\n", vertexCount,
         indexCount / 3, top);
  FreeMathLIB();
  free(vertices), free(indices);
  return vertexCount > 9 && top > 11.9f && top < 12.1f ? 0 : 1;
}
