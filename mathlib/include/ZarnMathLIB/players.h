/* ZarnMathLIB exports: players family (MD3 player models, MDL studio models).
 *
 * Paths are zero-terminated 8-bit strings; either '\' or '/' may separate their parts, and the
 * file names the library builds from them (player part, skin, animation and shader files; the
 * MDL texture and sequence-group files) use the platform's separator. Nothing is ever written
 * to the current folder.
 *
 * Damaged files: every count, offset and index read from a file is checked against the file's
 * size and the counts it was read with before it is used, and nothing is allocated from an
 * unchecked count. An MD3 part file that fails a check ends the player load like a missing file
 * (the part stays empty); an MDL file (main, texture or sequence-group file) that fails a check
 * fails the load: the result is 0 and the model count is unchanged. Indices the caller passes
 * (player, part, mesh, frame, model, texture) outside what was loaded write nothing. */
#ifndef ZARNMATHLIB_PLAYERS_H
#define ZARNMATHLIB_PLAYERS_H

#include "base.h"
#include "records.h"

#pragma pack(push, 1)

/* One animation of an MD3 player part, from the player's animation.cfg. */
typedef struct ZARN_MD3_ANIMATION {
  char name[256]; /* zero-terminated */
  int32_t startFrame;
  int32_t endFrame;
  int32_t loopingFrames;
  int32_t framesPerSecond;
} ZARN_MD3_ANIMATION;

/* What GetModelMD3 and GetModelMD3weapon tell about a part's skin: the texture file name of the
 * part's first material and the part's material count. The bytes between are never written. */
typedef struct ZARN_MD3_SKIN {
  char textureName[255]; /* zero-terminated; not written when the part has no material */
  uint8_t reserved[2297];
  int32_t materialCount;
} ZARN_MD3_SKIN;

#pragma pack(pop)

ZARN_STATIC_ASSERT(sizeof(ZARN_MD3_ANIMATION) == 272, "MD3 animation record is 272 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD3_ANIMATION, startFrame) == 256, "MD3 animation start");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD3_ANIMATION, endFrame) == 260, "MD3 animation end");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD3_ANIMATION, loopingFrames) == 264, "MD3 looping frames");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD3_ANIMATION, framesPerSecond) == 268, "MD3 frames per second");
ZARN_STATIC_ASSERT(sizeof(ZARN_MD3_SKIN) == 2556, "MD3 skin answer is 2556 bytes");
ZARN_STATIC_ASSERT(offsetof(ZARN_MD3_SKIN, materialCount) == 2552, "MD3 skin material count");

ZARN_BEGIN_DECLS

/* ---- MD3 players -----------------------------------------------------------------------
 * A player lives in slot 0 of the 51-slot MD3 table; the player index of the other exports is
 * a slot (0 to 50), and an empty or unknown slot writes nothing. Part numbers: 1 legs, 2 torso,
 * 3 head, 4 weapon; any other part writes nothing and counts as empty.
 *
 * GetModelMD3 reads <dir>/head.md3, upper.md3, lower.md3, then lower_default.skin,
 * upper_default.skin, head_default.skin, then animation.cfg; the first file that is missing or
 * damaged (or whose header is not "IDP3" version 15) ends the load silently, leaving the parts
 * loaded so far and, before the skins are all read, the skin answers unwritten. It always
 * returns 0. A new load replaces the player in slot 0; the replaced player can no longer be
 * reached by any index and its memory is given back then. InitMathLIB and FreeMathLIB only
 * empty the slots: a player they forget is likewise given back at the next load. The player
 * keeps its texture names (each once) and which part hangs at which tag, though no export reads
 * them.
 *
 * Skin files: for each line and each mesh whose name occurs in it, the mesh gets a new material
 * named by the text after the line's last '/'. Text files are read as Windows reads them in text
 * mode: a carriage return before a line feed is not part of the line. A part keeps at most 4096
 * materials; further matches are ignored (no genuine player comes near that).
 *
 * animation.cfg: a line starting with a digit is "first count looping fps word name"; names
 * with "BOTH" go to legs and torso, "TORSO" to the torso, "LEGS" to the legs after subtracting
 * the legs offset (start of the 14th animation line minus start of the 7th, taken at the first
 * LEGS line; 0 when the file has not yet given both lines). Reading stops at a number that does
 * not parse; the rest of a line after an animation's name is a comment. */
/* Loads the player in `directory` into slot 0 and fills the skin answers of legs, torso and
 * head (see above). Returns 0. */
ZARN_API int32_t ZARN_CALL GetModelMD3(const char* directory, ZARN_MD3_SKIN* legsSkin,
                                       ZARN_MD3_SKIN* torsoSkin, ZARN_MD3_SKIN* headSkin);

/* Reads <dir>/<weapon>.md3 into the weapon part and <dir>/<weapon>.shader (line i names the
 * texture of mesh i) and links the torso's "tag_weapon" to it: 1, or 0 when either file is
 * missing or damaged (the weapon part is then left as it was) or the slot is empty. */
ZARN_API uint8_t ZARN_CALL GetModelMD3weapon(int32_t player, const char* directory,
                                             const char* weapon, ZARN_MD3_SKIN* weaponSkin);

/* Writes mesh `mesh` at frame `frame` as 3 x triangle count vertices (corners 2, 1, 0) and
 * returns that number; a mesh or frame outside the part, or a released player, writes nothing
 * and returns 0. */
ZARN_API int32_t ZARN_CALL GetModelMD3Data(int32_t player, ZARN_VERTEX* vertices, int32_t mesh,
                                           int32_t frame, int32_t part);
/* The part's mesh count. */
ZARN_API int32_t ZARN_CALL GetModelMD3numMESH(int32_t player, int32_t part);
/* The part's frame count (from its file's header). */
ZARN_API int32_t ZARN_CALL GetModelMD3numAnim(int32_t player, int32_t ignored, int32_t part);
/* Copies the part's animation records at a stride of 272 bytes (the first 264 bytes of each
 * for legs, torso and weapon; all 272 for the head) and returns 25. At most 25 records are
 * written, the number this export announces, so a caller array of 25 is never overrun. */
ZARN_API int32_t ZARN_CALL GetModelMD3DataANI(int32_t player, int32_t part,
                                              ZARN_MD3_ANIMATION* records);
/* Selects the legs animation for code `legs` and the torso animation for code `torso` and
 * returns the selected start frame; an empty slot returns -1. Codes 0 to 5 name the same
 * animation for both parts: 0 BOTH_DEATH1, 1 BOTH_DEAD1, 2 BOTH_DEATH2, 3 BOTH_DEAD2,
 * 4 BOTH_DEATH3, 5 BOTH_DEAD3. Torso codes: 6 TORSO_GESTURE, 7 TORSO_ATTACK, 8 TORSO_ATTACK2,
 * 9 TORSO_DROP, 10 TORSO_RAISE, 11 TORSO_STAND, 12 TORSO_STAND2. Legs codes: 13 LEGS_WALKCR,
 * 14 LEGS_WALK, 15 LEGS_RUN, 16 LEGS_BACK, 17 LEGS_SWIM, 18 LEGS_JUMP, 19 LEGS_LAND,
 * 20 LEGS_JUMPB, 21 LEGS_LANDB, 22 LEGS_IDLE, 23 LEGS_IDLECR, 24 LEGS_TURN. A name the part
 * does not have changes nothing for it. */
ZARN_API int32_t ZARN_CALL GetModelMD3ani(int32_t player, int32_t legs, int32_t torso);
/* Stores value as the player's speed; no export reads it. */
ZARN_API void ZARN_CALL GetModelMD3speed(int32_t player, int32_t value);
/* Kept for older scripts: does nothing and returns 0. */
ZARN_API int32_t ZARN_CALL GetModelMD3mesh(int32_t player, int32_t a, int32_t b, int32_t c,
                                           int32_t d, int32_t e, int32_t f, int32_t g);
/* Releases the player's mesh data: 0 when it did, 1 when it was already released (or the slot
 * is empty). */
ZARN_API uint8_t ZARN_CALL GetModelMD3free(int32_t player);

/* ---- MDL studio models -----------------------------------------------------------------
 * GetmodelMDL loads a Half-Life studio model (id "IDST", version 10) into the next of the five
 * MDL records and returns the new model count (the model's index + 1). When the main file has
 * no textures, <path minus ".mdl">T.mdl supplies textures and skins; GetmodelMDL also reads
 * the sequence-group files <path minus ".mdl">01.mdl, 02.mdl, ...; GetmodelMDLEx does not (its
 * sequences stored in those files show the skeleton's rest pose).
 * A load that cannot be completed returns 0, writes neither out value and leaves the count
 * unchanged: a missing or damaged main, texture or sequence-group file, a model with more than
 * 100 textures (each converted image may take 196 KiB; no genuine model comes near that), or a
 * sixth model (the five records are all taken; they are never released).
 * Every texture of a model is converted and kept (at most 100, see above), so GetModelMDLtex
 * reaches all of them. The mesh count written at load is 0: no sub-model is chosen until
 * GetModelMDLmesh.
 *
 * GetModelMDLmesh advances the model's animation with the tick clock, poses the skeleton and
 * writes mesh `mesh` of sub-model 0 of body part 0 as strip and fan vertices, then the strip and
 * fan vertex counts minus 1 (so -1 when a mesh has no strip or no fan); it returns the model
 * index. Chrome textures take their coordinates from a viewer at the model's origin whose right
 * vector is +y. An unknown model returns -1 and writes nothing; an unknown mesh writes 0 counts.
 *
 * GetModelMDLtex writes the converted texture (blue, green, red bytes; sides powers of two up
 * to 256) and its size and returns the model index; an unknown model or texture returns -1 and
 * writes nothing.
 *
 * ZarnFillMDLVertex writes vertex i from positions[indices[i]] as (x, -z, y) with the colour
 * and texture pair i, and the bounds of the written positions; a negative index (which cannot
 * name an element of the array) leaves its vertex unwritten and out of the bounds. */
/* Loads `path` with its texture and sequence-group files (see above): the new model count,
 * or 0. */
ZARN_API int32_t ZARN_CALL GetmodelMDL(const char* path, int32_t* textureCount, int32_t* meshCount);
/* The same without the sequence-group files. */
ZARN_API int32_t ZARN_CALL GetmodelMDLEx(const char* path, int32_t* textureCount,
                                         int32_t* meshCount);
/* Poses model `model` and writes mesh `mesh` as strips and fans (see above); returns the model
 * index. */
ZARN_API int32_t ZARN_CALL GetModelMDLmesh(int32_t model, int32_t mesh, LITVERTEX* strips,
                                           LITVERTEX* fans, int32_t* stripCount, int32_t* fanCount);
/* Texture `texture` of model `model` as blue, green, red bytes, and its size (see above);
 * returns the model index. */
ZARN_API int32_t ZARN_CALL GetModelMDLtex(int32_t model, int32_t texture, int32_t* width,
                                          int32_t* height, uint8_t* image);
/* Builds LITVERTEX records from indexed positions (see above); returns 0. */
ZARN_API int32_t ZARN_CALL ZarnFillMDLVertex(LITVERTEX* vertices, const VECTOR* positions,
                                             const float* texCoords, const int16_t* indices,
                                             int32_t count, VECTOR* minimum, VECTOR* maximum,
                                             int32_t colour);

ZARN_END_DECLS

#endif
