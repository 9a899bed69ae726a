/*
 * Checks, completes and hands out the staging model that the 3DS, ASE and OBJ readers fill. The
 * parsers call MeshIndicesValid and then ComputeMeshNormals, and the writers afterwards index
 * positions and normals by face vertex without bounds checks, so they rely on both having run. The
 * writers flatten faces into caller buffers in the engine's vertex layouts, and the material
 * getter copies one material's colour and texture name.
 */
#include "models/mesh_model.h"

#include <cstring>

#include "core/fast_math.h"
#include "core/vec.h"

namespace zarn {

bool MeshIndicesValid(const MeshModel& model) {
  for (const MeshObject& o : model.objects) {
    const size_t n = o.positions.size();
    for (const auto& f : o.faces) {
      for (int k = 0; k < 3; ++k) {
        // Only the three vertex indices are checked; texture indices are not, and the writers take
        // texture coordinates by vertex index.
        if (f[size_t(k)] < 0 || size_t(f[size_t(k)]) >= n) return false;
      }
    }
  }
  return true;
}

void ComputeMeshNormals(MeshObject& object) {
  std::vector<VECTOR> sums(object.positions.size(), VECTOR{0.0f, 0.0f, 0.0f});
  const auto& p = object.positions;
  for (const auto& f : object.faces) {
    const auto a = size_t(f[0]), b = size_t(f[1]), c = size_t(f[2]);
    // The cross product is left unnormalised, so larger faces weigh more in the sum; a degenerate
    // face adds nothing.
    const VECTOR n = Cross(p[b] - p[a], p[c] - p[a]);
    // A face that names one vertex twice still counts once for it.
    sums[a] = sums[a] + n;
    if (b != a) sums[b] = sums[b] + n;
    if (c != a && c != b) sums[c] = sums[c] + n;
  }
  for (VECTOR& s : sums) {
    const float d = Dot(s, s);
    // A vertex used by no face, or only by degenerate ones, keeps a zero normal.
    if (d > 0.0f) s = s * FastInvSqrt(d);
  }
  object.normals = std::move(sums);
}

int32_t WriteMeshObject(const MeshModel& model, int32_t object, ZARN_VERTEX2* out, int32_t* count,
                        BBOX* box) {
  if (model.objects.empty()) {
    // With no objects the box is inverted (minimum huge, maximum negative), the buffer is
    // untouched and count is not written.
    if (box) *box = {99999997952.0f, 99999997952.0f, 99999997952.0f, -10000000000.0f,
                     -10000000000.0f, -10000000000.0f};
    return 0;
  }
  // A bad index or a null buffer returns 0 without touching box or count.
  if (object < 0 || size_t(object) >= model.objects.size() || !out) return 0;
  BBOX b{99999997952.0f, 99999997952.0f, 99999997952.0f,
         -10000000000.0f, -10000000000.0f, -10000000000.0f};
  const MeshObject& o = model.objects[size_t(object)];
  const bool textured = o.hasTexture && !o.texCoords.empty();
  int32_t written = 0;
  for (const auto& f : o.faces) {
    // The reversed corner order flips the winding, which the axis exchange below mirrors.
    for (int corner = 2; corner >= 0; --corner) {
      const auto vi = size_t(f[size_t(corner)]);
      const VECTOR& p = o.positions[vi];
      const VECTOR& n = o.normals[vi];
      // The buffer needs three vertices per face; 10 faces write 30.
      ZARN_VERTEX2& v = out[written++];
      // The engine's second and third axes are exchanged against the stored ones.
      v.x = p.x;
      v.y = p.z;
      v.z = p.y;
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      // Texture coordinates are taken by vertex index; a vertex beyond the texture list keeps
      // the caller's values, as an untextured object does.
      if (textured && vi < o.texCoords.size()) {
        const VEC2& t = o.texCoords[vi];
        v.tu = v.tu2 = t.x;
        v.tv = v.tv2 = -t.y;
      }
      if (v.x < b.minx) b.minx = v.x;
      if (v.x > b.maxx) b.maxx = v.x;
      if (v.y < b.miny) b.miny = v.y;
      if (v.y > b.maxy) b.maxy = v.y;
      if (v.z < b.minz) b.minz = v.z;
      if (v.z > b.maxz) b.maxz = v.z;
    }
  }
  if (box) *box = b;
  if (count) *count = written;
  return written;
}

int32_t WriteMeshPolygons(const MeshModel& model, POLYGON* out, int32_t* count) {
  if (model.objects.empty() || !out) return 0;
  int32_t r = 0;
  for (const MeshObject& o : model.objects) {
    const bool textured = o.hasTexture && !o.texCoords.empty();
    for (const auto& f : o.faces) {
      // The polygon is taken at out[r] while r steps by 3, so the buffer needs three records per
      // face across all objects; the second face writes into out[3].
      POLYGON& poly = out[r];
      for (int corner = 0; corner < 3; ++corner) {
        const auto vi = size_t(f[size_t(corner)]);
        const VECTOR& p = o.positions[vi];
        const VECTOR& n = o.normals[vi];
        ZARN_VERTEX2& v = poly.v[corner];
        // Unlike WriteMeshObject, no axes are exchanged here.
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        v.nx = n.x;
        v.ny = n.y;
        v.nz = n.z;
        if (textured && vi < o.texCoords.size()) {
          const VEC2& t = o.texCoords[vi];
          v.tu = -t.x;
          v.tv = -t.y;
          v.tu2 = t.x;
          v.tv2 = -t.y;
        }
      }
      // Each face owns three records; the second caller value of all three is set to all bits.
      for (int k = 0; k < 3; ++k) out[r + k].user[1] = 0xFFFFFFFFu;
      r += 3;
    }
  }
  if (count) *count = r;
  return r;
}

bool WriteMeshMaterial(const MeshModel& model, int32_t material, ZARN_3DS_MATERIAL* answer,
                       char* textureName) {
  if (material < 0 || size_t(material) >= model.materials.size()) return false;
  const MeshMaterial& m = model.materials[size_t(material)];
  if (answer) {
    answer->r = m.color[0];
    answer->g = m.color[1];
    answer->b = m.color[2];
    answer->textureNumber = m.textureNumber;
  }
  if (textureName) {
    // The name and its terminator are copied, at most 255 bytes since names are cut to 254
    // characters, so the caller's buffer must hold 255.
    std::memcpy(textureName, m.textureFile.c_str(), m.textureFile.size() + 1);
  }
  return true;
}

}  // namespace zarn
