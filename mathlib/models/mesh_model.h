// The staging model shared by the 3DS, ASE and OBJ readers, and the getters that hand it out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ZarnMathLIB/models.h"

namespace zarn {

struct MeshObject {
  int32_t materialIndex = -1;
  bool hasTexture = false;
  std::string name;                               // at most 254 characters
  std::vector<VECTOR> positions;
  std::vector<VECTOR> normals;                    // computed after loading
  std::vector<VEC2> texCoords;
  std::vector<std::array<int32_t, 6>> faces;      // three vertex, then three texture indices
};

struct MeshMaterial {
  std::string name;         // at most 254 characters
  std::string textureFile;  // at most 254 characters
  uint8_t color[3] = {0, 0, 0};
  float diffuse[3] = {0, 0, 0};
  int32_t textureNumber = 0;
  // ASE texture tiling. A material that states none does not scale its coordinates (a zero
  // here would collapse every texture coordinate of its objects to 0).
  float uTiling = 1.0f;
  float vTiling = 1.0f;
  float extra[2] = {0, 0};
};

struct MeshModel {
  std::vector<MeshObject> objects;
  std::vector<MeshMaterial> materials;
};

enum class MeshFormat : int32_t { k3ds = 0, kObj = 1, kAse = 2 };

enum class MeshStatus {
  kOk,
  kPrimaryChunkMissing,  // 3DS file whose first chunk is not the primary chunk
  kDamaged,              // sizes, counts or indices that do not fit the file
};

// Names are cut to this many characters so they always fit the 255-byte fields.
inline constexpr size_t kMeshNameMax = 254;

// Parsers over a file image. On anything but kOk the model is left empty. The 3DS parser
// reports its version warning through warn (may be null).
MeshStatus Parse3ds(std::span<const uint8_t> file, MeshModel& model, void (*warn)() = nullptr);
MeshStatus ParseObj(std::span<const uint8_t> file, MeshModel& model);
MeshStatus ParseAse(std::span<const uint8_t> file, MeshModel& model);

// The OBJ reader straight from a file, read in blocks of `block` bytes so a large file is never
// held whole in memory. nullopt when the file cannot be opened or read.
std::optional<MeshStatus> ParseObjFile(const char* path, MeshModel& model,
                                       size_t block = size_t{1} << 20);

// Face indices of every object lie inside its vertex list.
bool MeshIndicesValid(const MeshModel& model);

// Per-vertex normals: the normalised sum of the (unnormalised) normals of the faces using it.
void ComputeMeshNormals(MeshObject& object);

// The getters' work; see the export declarations for their contracts.
int32_t WriteMeshObject(const MeshModel& model, int32_t object, ZARN_VERTEX2* out, int32_t* count,
                        BBOX* box);
int32_t WriteMeshPolygons(const MeshModel& model, POLYGON* out, int32_t* count);
bool WriteMeshMaterial(const MeshModel& model, int32_t material, ZARN_3DS_MATERIAL* answer,
                       char* textureName);

MeshModel& MeshStaging();

}  // namespace zarn
