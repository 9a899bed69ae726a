/* Loads an MD3 player, selects the walk for its legs and the stand for its torso, and poses the
 * legs' first mesh halfway between the walk's first two frames.
 *   players PLAYER_DIRECTORY      (a folder holding lower.md3, upper.md3, head.md3, animation.cfg) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ZarnMathLIB.h>

enum { kLegs = 1, kLegsWalk = 14, kTorsoStand = 11 };

/* The triangle count of an MD3 file's first surface, read from the file as an engine does to size
 * the vertex array: the header's surface offset (byte 100), then the count at byte 84 of the
 * surface. 0 when the file cannot tell. */
static int32_t first_surface_triangles(const char* path) {
  int32_t offset = 0, triangles = 0;
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  if (fseek(file, 100, SEEK_SET) != 0 || fread(&offset, 4, 1, file) != 1 || offset < 0 ||
      fseek(file, offset + 84, SEEK_SET) != 0 || fread(&triangles, 4, 1, file) != 1) {
    triangles = 0;
  }
  fclose(file);
  return triangles > 0 && triangles <= 65536 ? triangles : 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PLAYER_DIRECTORY\n", argv[0]);
    return 2;
  }
  char lower[4096];
  snprintf(lower, sizeof lower, "%s/lower.md3", argv[1]);
  const int32_t triangles = first_surface_triangles(lower);
  if (triangles == 0) {
    fprintf(stderr, "%s: no MD3 legs\n", lower);
    return 1;
  }
  InitMathLIB();
  ZARN_MD3_SKIN legsSkin, torsoSkin, headSkin;
  memset(&legsSkin, 0, sizeof legsSkin);
  GetModelMD3(argv[1], &legsSkin, &torsoSkin, &headSkin);  /* the player goes to slot 0 */
  printf("%s: legs %d meshes, %d frames, skin %s\n", argv[1], GetModelMD3numMESH(0, kLegs),
         GetModelMD3numAnim(0, 0, kLegs), legsSkin.textureName);

  const int32_t first = GetModelMD3ani(0, kLegsWalk, kTorsoStand);
  const size_t count = 3 * (size_t)triangles;
  ZARN_VERTEX* from = calloc(count, sizeof(ZARN_VERTEX));
  ZARN_VERTEX* to = calloc(count, sizeof(ZARN_VERTEX));
  ZARN_VERTEX* posed = calloc(count, sizeof(ZARN_VERTEX));
  const int32_t written = GetModelMD3Data(0, from, 0, first, kLegs);
  GetModelMD3Data(0, to, 0, first + 1, kLegs);
  BBOX box;
  GetMD2_InterpolatedFrame(0.5f, from, to, posed, written, &box);
  printf("walk from frame %d: %d vertices posed halfway to the next, %.1f units tall\n", first, written,
         box.maxy - box.miny);

  GetModelMD3free(0);
  FreeMathLIB();
  free(from), free(to), free(posed);
  return written > 0 ? 0 : 1;
}
