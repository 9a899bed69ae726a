/* Loads an MD2 model, sizes its frame arrays from the file's header, lists its animations and
 * blends two key frames into the vertices a renderer draws.
 *   models MODEL.md2 */
#include <stdio.h>
#include <stdlib.h>

#include <ZarnMathLIB.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s MODEL.md2\n", argv[0]);
    return 2;
  }
  /* The header: 17 little-endian ints; the triangle count is the 9th, the frame count the 11th. */
  int32_t header[17] = {0};
  FILE* file = fopen(argv[1], "rb");
  if (!file || fread(header, 4, 17, file) != 17) {
    fprintf(stderr, "%s: no MD2 header\n", argv[1]);
    return 1;
  }
  fclose(file);
  const int32_t triangles = header[8], frames = header[10];
  if (triangles <= 0 || triangles > 65536 || frames <= 0 || frames > 4096) return 1;

  InitMathLIB();
  if (!GetMD2_MODEL(argv[1])) return 1;
  ZARN_MD2_ANIMATION* animations = calloc((size_t)frames, sizeof(ZARN_MD2_ANIMATION));
  int32_t animationCount = 0;
  GetMD2_ANIMATIONS(argv[1], animations, &animationCount);
  printf("%s: %d triangles, %d frames, %d animations, the first %s (frames %d to %d)\n", argv[1], triangles, frames,
         animationCount, animationCount > 0 ? animations[0].name : "-", animations[0].startFrame,
         animations[0].endFrame);

  const size_t count = 3 * (size_t)triangles;
  ZARN_VERTEX* from = calloc(count, sizeof(ZARN_VERTEX));
  ZARN_VERTEX* to = calloc(count, sizeof(ZARN_VERTEX));
  ZARN_VERTEX* blended = calloc(count, sizeof(ZARN_VERTEX));
  int32_t n0 = 0, n1 = 0;
  GetMD2_MESH(0, from, &n0);
  GetMD2_MESH(frames > 1 ? 1 : 0, to, &n1);
  BBOX box;
  GetMD2_InterpolatedFrame(0.25f, from, to, blended, n0 < n1 ? n0 : n1, &box);
  printf("a quarter from frame 0 to 1: %d vertices, %.1f units tall\n", n0, box.maxy - box.miny);
  FreeMD2();
  FreeMathLIB();
  free(animations), free(from), free(to), free(blended);
  return n0 == (int32_t)count ? 0 : 1;
}
