// Runs every getter of the 3DS / ASE / OBJ staging model over what a parser accepted, with
// caller arrays sized exactly as the counts say.
#pragma once

#include <vector>

#include "models/mesh_model.h"

inline void ExerciseMeshModel(const zarn::MeshModel& model) {
  size_t faces = 0;
  for (size_t j = 0; j < model.objects.size(); ++j) {
    const auto& o = model.objects[j];
    faces += o.faces.size();
    std::vector<ZARN_VERTEX2> out(o.faces.size() * 3);
    int32_t count = 0;
    BBOX box;
    zarn::WriteMeshObject(model, int32_t(j), out.data(), &count, &box);
  }
  std::vector<POLYGON> polygons(faces * 3);
  int32_t count = 0;
  zarn::WriteMeshPolygons(model, polygons.data(), &count);
  for (size_t m = 0; m < model.materials.size(); ++m) {
    ZARN_3DS_MATERIAL answer;
    char name[255];
    zarn::WriteMeshMaterial(model, int32_t(m), &answer, name);
  }
}
