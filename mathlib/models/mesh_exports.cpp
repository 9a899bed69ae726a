// 3DS / ASE / OBJ exports: the loader fills the shared staging model, the getters copy it out.
#include "core/export.h"
#include "io/file_image.h"
#include "models/mesh_model.h"
#include "platform/platform.h"

namespace zarn {

// The single staging model that every load replaces and every getter reads; as a function-local
// static it is built on first use and lives for the rest of the process.
MeshModel& MeshStaging() {
  static MeshModel model;
  return model;
}

namespace {

void Warn3dsVersion() {
  platform::ShowMessage("Warning", "This 3DS file is over version 3 so it may load incorrectly");
}

void LoadMesh(const char* path, MeshFormat format) {
  MeshModel& model = MeshStaging();
  // Clearing first means that a file that cannot be opened or parsed leaves no objects or
  // materials from an earlier load behind.
  model = MeshModel{};
  if (format == MeshFormat::kObj) {
    if (!ParseObjFile(path, model)) ShowPathMessage("Error", "Unable to find or open the file: ", path, "");
    return;
  }
  // The 3DS and ASE readers work on the whole file image, while OBJ was read above from the path
  // in blocks.
  const auto image = ReadFileImage(path);
  switch (format) {
    case MeshFormat::k3ds:
      if (!image) {
        ShowPathMessage("Error", "Unable to find the file: ", path, "!");
      } else if (Parse3ds(*image, model, &Warn3dsVersion) == MeshStatus::kPrimaryChunkMissing) {
        ShowPathMessage("Error", "Unable to load PRIMARY chuck from file: ", path, "!");
      }
      break;
    case MeshFormat::kObj:
    case MeshFormat::kAse:
      if (!image) {
        ShowPathMessage("Error", "Unable to find or open the file: ", path, "");
      } else {
        // Its status is not checked, so a damaged ASE file silently gives an empty model.
        ParseAse(*image, model);
      }
      break;
  }
}

}  // namespace
}  // namespace zarn

ZARN_EXPORT void ZARN_CALL Get3DS_INFO(const char* path, ZARN_3DS_INFO* info, int32_t type) {
  try {
    // Type 0, 1 and 2 map to k3ds, kObj and kAse; any other value empties the staging model, so
    // the counts below report 0.
    if (type >= 0 && type <= 2) {
      zarn::LoadMesh(path, static_cast<zarn::MeshFormat>(type));
    } else {
      zarn::MeshStaging() = zarn::MeshModel{};
    }
  } catch (...) {
    // Out of memory part-way: the model is left empty, as after any failed load.
    zarn::MeshStaging() = zarn::MeshModel{};
  }
  // The counts describe whatever the staging model holds now, which is 0 and 0 after any failed
  // load.
  if (info) {
    info->objectCount = static_cast<int32_t>(zarn::MeshStaging().objects.size());
    info->materialCount = static_cast<int32_t>(zarn::MeshStaging().materials.size());
  }
}

ZARN_EXPORT int32_t ZARN_CALL Get3DS_MESH(int32_t, int32_t object, ZARN_VERTEX2* vertices,
                                          int32_t* count, BBOX* box, int32_t) {
  return zarn::WriteMeshObject(zarn::MeshStaging(), object, vertices, count, box);
}

ZARN_EXPORT int32_t ZARN_CALL Get3DS_MESHPOLY(POLYGON* polygons, int32_t* count, int32_t) {
  return zarn::WriteMeshPolygons(zarn::MeshStaging(), polygons, count);
}

ZARN_EXPORT int32_t ZARN_CALL Get3DS_MATERIAL(int32_t, int32_t material, ZARN_3DS_MATERIAL* answer,
                                              char* textureName, int32_t) {
  // The answer is 0 whether or not the material index existed.
  zarn::WriteMeshMaterial(zarn::MeshStaging(), material, answer, textureName);
  return 0;
}
