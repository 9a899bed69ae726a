/*
 * Turns the level's vertex and face arrays into one vertex array with a triangle index range for
 * each face. BuildLevelMesh first copies every level vertex in order, so a level vertex index is
 * also a mesh vertex index. It then goes face by face: it notes where the face's indices start,
 * and either appends tessellated patch vertices and indices (type 2) or appends indices into the
 * copied vertices (types 1 and 3). Each index range from the file is checked against the array it
 * points into before use. A face that fails a check adds nothing, or loses only its bad triangles.
 */
#include "level_mesh.h"

#include <algorithm>

namespace viewer {
namespace {

// Copies a level vertex and negates v back to the file's orientation; normals are not carried
// over. BuildLevelMesh passes -1 as the layer and later overwrites it with each face's layer.
LevelVertex FromLevel(const Q3BSP_VERTEX& v, float layer) {
  LevelVertex out{};
  std::copy(v.position, v.position + 3, out.position);
  out.texture[0] = v.texture[0];
  out.texture[1] = -v.texture[1];
  out.lightmap[0] = v.lightmap[0];
  out.lightmap[1] = v.lightmap[1];
  out.lightmapLayer = layer;
  std::copy(v.colour, v.colour + 4, out.colour);
  return out;
}

// True when [first, first + count) lies within size, in 64-bit arithmetic so the sum of two int32
// values cannot overflow; e.g. first 10 and count 5 pass for size 15 and fail for size 14.
bool InRange(int64_t first, int64_t count, size_t size) {
  return first >= 0 && count >= 0 && first + count <= static_cast<int64_t>(size);
}

// Triangles of a polygon or mesh face: mesh-vertex offsets from the face's first vertex; a
// polygon without them is a convex fan.
void Triangulate(const Q3BSP_FACE& face, size_t vertexCount, const std::vector<int32_t>& meshVertices,
                 std::vector<uint32_t>& indices) {
  // A face whose vertices fall outside the level array gets no triangles at all.
  if (!InRange(face.firstVertex, face.vertexCount, vertexCount)) return;
  const uint32_t first = static_cast<uint32_t>(face.firstVertex);
  // Mesh-vertex entries are read as triples of offsets from the face's first vertex; one or two
  // trailing entries are ignored by the k + 2 test.
  if (face.meshVertexCount > 0 && InRange(face.firstMeshVertex, face.meshVertexCount, meshVertices.size())) {
    const size_t start = indices.size();
    for (int32_t k = 0; k + 2 < face.meshVertexCount; k += 3) {
      bool good = true;
      for (int c = 0; c < 3; ++c) {
        const int32_t offset = meshVertices[static_cast<size_t>(face.firstMeshVertex + k + c)];
        // Each offset must index the face's own vertices, so a triple that points past them is
        // dropped whole.
        good = good && offset >= 0 && offset < face.vertexCount;
      }
      if (!good) continue;
      for (int c = 0; c < 3; ++c) {
        indices.push_back(first + static_cast<uint32_t>(meshVertices[static_cast<size_t>(face.firstMeshVertex + k + c)]));
      }
    }
    // If the mesh-vertex list gave at least one good triangle, it is used; otherwise a polygon
    // falls back to the fan below and a mesh face ends with none.
    if (indices.size() > start) return;
  }
  if (face.type != 1) return;
  // Fan from the first vertex: n vertices give n - 2 triangles, e.g. 5 give (0,1,2), (0,2,3),
  // (0,3,4) relative to first; fewer than 3 give none.
  for (int32_t k = 1; k + 1 < face.vertexCount; ++k) {
    indices.insert(indices.end(), {first, first + static_cast<uint32_t>(k), first + static_cast<uint32_t>(k + 1)});
  }
}

// MakeBezierPatch carries one texture pair, so the grid is tessellated twice: once with the
// surface coordinates and once with the lightmap coordinates in their place.
void Tessellate(const ZarnApi& api, const Q3BSP_FACE& face, const std::vector<Q3BSP_VERTEX>& vertices, float layer,
                LevelMesh& mesh) {
  // The control grid must be at least 3 x 3 and at most 1024 on a side, and all width * height
  // control vertices must lie in the level array; the product is taken in 64 bits.
  const int32_t width = face.patchSize[0], height = face.patchSize[1];
  if (width < 3 || height < 3 || width > 1024 || height > 1024 ||
      !InRange(face.firstVertex, int64_t{width} * height, vertices.size())) {
    return;
  }
  const size_t controlCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<ZARN_VERTEX> surface(controlCount), light(controlCount);
  // Control-point colours are summed here and averaged below, so every tessellated vertex of a
  // patch gets one colour; at most 1024 * 1024 values of 255 fit in uint32.
  uint32_t colour[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < controlCount; ++i) {
    const Q3BSP_VERTEX& v = vertices[static_cast<size_t>(face.firstVertex) + i];
    surface[i] = {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2],
                  v.texture[0], -v.texture[1]};
    light[i] = surface[i];
    light[i].tu = v.lightmap[0];
    light[i].tv = v.lightmap[1];
    for (int c = 0; c < 4; ++c) colour[c] += v.colour[c];
  }
  int vertexCount = 0, indexCount = 0, lightVertices = 0, lightIndices = 0;
  // The first call only reports the counts. MakeBezierPatchFill takes no control grid, so each
  // Fill is paired with the MakeBezierPatch call just before it.
  api.MakeBezierPatch(surface.data(), width, height, kPatchLevel, kPatchLevel, &vertexCount, &indexCount);
  if (vertexCount <= 0 || indexCount <= 0) return;
  std::vector<ZARN_VERTEX> grid(static_cast<size_t>(vertexCount)), lightGrid(static_cast<size_t>(vertexCount));
  std::vector<uint16_t> cells(static_cast<size_t>(indexCount));
  api.MakeBezierPatchFill(grid.data(), cells.data());
  api.MakeBezierPatch(light.data(), width, height, kPatchLevel, kPatchLevel, &lightVertices, &lightIndices);
  // The lightmap pass must give the same layout as the surface pass, so that vertex i of both
  // grids is the same point; otherwise the patch is dropped. The indices from this pass are not
  // used.
  if (lightVertices != vertexCount || lightIndices != indexCount) return;
  std::vector<uint16_t> unused(static_cast<size_t>(indexCount));
  api.MakeBezierPatchFill(lightGrid.data(), unused.data());

  // Patch vertices go after all level vertices, and base shifts the grid's 16-bit indices into the
  // shared array.
  const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    LevelVertex out{};
    out.position[0] = grid[i].x;
    out.position[1] = grid[i].y;
    out.position[2] = grid[i].z;
    out.texture[0] = grid[i].tu;
    out.texture[1] = grid[i].tv;
    out.lightmap[0] = lightGrid[i].tu;
    out.lightmap[1] = lightGrid[i].tv;
    out.lightmapLayer = layer;
    for (int c = 0; c < 4; ++c) out.colour[c] = static_cast<uint8_t>(colour[c] / controlCount);
    mesh.vertices.push_back(out);
  }
  for (uint16_t index : cells) {
    // Indices past the grid are skipped.
    if (index < grid.size()) mesh.indices.push_back(base + index);
  }
  // A skipped index can leave a partial triangle; trimming to a multiple of three keeps the
  // triangles that follow aligned, e.g. 3001 indices become 3000.
  mesh.indices.resize(mesh.indices.size() - mesh.indices.size() % 3);
  ++mesh.patchFaces;
}

}  // namespace

LevelMesh BuildLevelMesh(const ZarnApi& api, const std::vector<Q3BSP_VERTEX>& vertices,
                         const std::vector<Q3BSP_FACE>& faces, const BspExtras& extras) {
  LevelMesh mesh;
  // Copying every level vertex first, in order, lets Triangulate's level indices address the same
  // vertices here.
  mesh.vertices.reserve(vertices.size());
  for (const Q3BSP_VERTEX& v : vertices) mesh.vertices.push_back(FromLevel(v, -1));
  mesh.faces.resize(faces.size());
  for (size_t f = 0; f < faces.size(); ++f) {
    const Q3BSP_FACE& face = faces[f];
    // A lightmap index outside the lightmap count, negative included, leaves the face with layer
    // -1.
    const bool lit = face.lightmap >= 0 && face.lightmap < extras.lightmapCount;
    const float layer = lit ? static_cast<float>(face.lightmap) : -1.0f;
    FaceRange& range = mesh.faces[f];
    range.texture = face.texture >= 0 && static_cast<size_t>(face.texture) < extras.textures.size() ? face.texture : -1;
    range.firstIndex = static_cast<uint32_t>(mesh.indices.size());
    // Type 2 is tessellated, and types 1 and 3 are triangulated; any other type appends nothing,
    // so its range stays empty.
    if (face.type == 2) {
      Tessellate(api, face, vertices, layer, mesh);
    } else if (face.type == 1 || face.type == 3) {
      const size_t start = mesh.indices.size();
      Triangulate(face, vertices.size(), extras.meshVertices, mesh.indices);
      // The level's own vertices are shared by faces; their lightmap layer is the face's.
      for (size_t i = start; i < mesh.indices.size(); ++i) mesh.vertices[mesh.indices[i]].lightmapLayer = layer;
    }
    // The count of indices this face appended, which is zero when every check failed.
    range.indexCount = static_cast<uint32_t>(mesh.indices.size()) - range.firstIndex;
  }
  return mesh;
}

}  // namespace viewer
