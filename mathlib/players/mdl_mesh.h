// Handing a studio model to the engine: the animation clock, and one mesh of the posed model as
// lit strip and fan vertices.
#pragma once

#include <cstdint>

#include "ZarnMathLIB.h"
#include "players/mdl_model.h"

namespace zarn {

// Moves the model's frame on by the time since `clock` (seconds, shared by all models) times
// the model's speed, at most 0.1 s per step, wrapped into [0, frames - 1); then clock = now.
void AdvanceMdlAnimation(MdlModel& model, double now, double& clock);

// Writes mesh `mesh` of sub-model 0 of body part 0, posed at the model's current frame: strip
// vertices to `strips`, fan vertices to `fans`, and their numbers. False (nothing written) when
// the model has no such mesh. A null array receives nothing but its vertices are still counted.
bool WriteMdlMesh(const MdlModel& model, int32_t mesh, LITVERTEX* strips, LITVERTEX* fans,
                  int32_t& stripVertices, int32_t& fanVertices);

// Lit vertices from indexed positions: vertex i from positions[indices[i]] as (x, -z, y) with
// texture pair i, and the bounds of what was written.
void FillMdlVertices(LITVERTEX* vertices, const VECTOR* positions, const float* texCoords,
                     const int16_t* indices, int32_t count, VECTOR* minimum, VECTOR* maximum,
                     uint32_t colour);

}  // namespace zarn
