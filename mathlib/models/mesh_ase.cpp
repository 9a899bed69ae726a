// ASE (ASCII scene export) reader. The file is read as white-space separated tokens; a token
// that is not one of the keywords below has the rest of its line skipped. Materials and
// geometry objects are found by counting their keyword tokens; each block runs to the next
// token of its kind. Array sizes come from the file's counts, which may not exceed the number
// of entries the block actually holds.
#include <algorithm>
#include <string_view>

#include "models/mesh_model.h"
#include "io/text_scanner.h"

namespace zarn {

namespace {

using namespace std::string_view_literals;

std::string CutName(std::string_view name) {
  return std::string(name.substr(0, std::min(name.size(), kMeshNameMax)));
}

std::string_view Block(std::string_view text, const std::vector<size_t>& starts, size_t i) {
  const size_t begin = starts[i];
  const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
  return text.substr(begin, end - begin);
}

// Reads "L:" followed by an integer; false when the label is not there.
bool Labelled(TextScanner& s, char label, int32_t& out) {
  s.SkipSpace();
  return s.Match(label) && s.Match(':') && s.ReadInt(out);
}

}  // namespace

MeshStatus ParseAse(std::span<const uint8_t> data, MeshModel& model) {
  model = MeshModel{};
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  MeshModel loaded;

  // One pass for the block keywords and the declared material count.
  std::vector<size_t> objectStarts, materialStarts;
  int32_t materialCount = 0;
  bool haveMaterialCount = false;
  {
    TextScanner s(text);
    for (;;) {
      const std::string_view t = s.NextToken();
      if (t.empty()) break;
      if (t == "*GEOMOBJECT"sv) {
        objectStarts.push_back(size_t(t.data() - text.data()));
      } else if (t == "*MATERIAL"sv) {
        materialStarts.push_back(size_t(t.data() - text.data()));
      } else if (t == "*MATERIAL_COUNT"sv && !haveMaterialCount) {
        haveMaterialCount = true;
        if (!s.ReadInt(materialCount)) materialCount = 0;
      }
    }
  }
  if (materialCount < 0 || size_t(materialCount) > materialStarts.size()) return MeshStatus::kDamaged;

  loaded.materials.resize(size_t(materialCount));
  for (size_t m = 0; m < size_t(materialCount); ++m) {
    MeshMaterial& mat = loaded.materials[m];
    TextScanner s(Block(text, materialStarts, m));
    s.NextToken();  // the *MATERIAL keyword itself
    s.SkipLine();
    for (;;) {
      const std::string_view t = s.NextToken();
      if (t.empty()) break;
      if (t == "*MATERIAL_DIFFUSE"sv) {
        (void)(s.ReadFloat(mat.diffuse[0]) && s.ReadFloat(mat.diffuse[1]) &&
               s.ReadFloat(mat.diffuse[2]));
      } else if (t == "*BITMAP"sv || t == "*MATERIAL_NAME"sv) {
        s.SkipSpace();
        s.Match('"');
        std::string_view word = s.NextToken();
        // The bitmap's closing quote is the word's last character; the name keeps it.
        if (t == "*BITMAP"sv && !word.empty()) word.remove_suffix(1);
        (t == "*BITMAP"sv ? mat.textureFile : mat.name) = CutName(word);
      } else if (t == "*UVW_U_TILING"sv) {
        s.ReadFloat(mat.uTiling);
      } else if (t == "*UVW_V_TILING"sv) {
        s.ReadFloat(mat.vTiling);
      } else {
        s.SkipLine();
      }
    }
  }

  loaded.objects.resize(objectStarts.size());
  for (size_t j = 0; j < objectStarts.size(); ++j) {
    MeshObject& o = loaded.objects[j];
    o.materialIndex = -1;
    const std::string_view block = Block(text, objectStarts, j);

    // Counts, the material reference and how many entries the block really holds.
    int32_t numVertex = 0, numFaces = 0, numTVertex = 0;
    size_t vertexTokens = 0, faceTokens = 0, tvertTokens = 0;
    bool haveRef = false;
    {
      TextScanner s(block);
      for (;;) {
        const std::string_view t = s.NextToken();
        if (t.empty()) break;
        if (t == "*MESH_NUMVERTEX"sv) {
          s.ReadInt(numVertex);
        } else if (t == "*MESH_NUMFACES"sv) {
          s.ReadInt(numFaces);
        } else if (t == "*MESH_NUMTVERTEX"sv) {
          s.ReadInt(numTVertex);
        } else if (t == "*MATERIAL_REF"sv) {
          float ref = 0.0f;
          if (!haveRef && s.ReadFloat(ref)) {
            haveRef = true;
            // A reference beyond the int range means no material.
            o.materialIndex = ref > -2147483648.0f && ref < 2147483648.0f ? int32_t(ref) : -1;
          }
        } else if (t == "*MESH_VERTEX"sv) {
          ++vertexTokens;
        } else if (t == "*MESH_FACE"sv) {
          ++faceTokens;
        } else if (t == "*MESH_TVERT"sv) {
          ++tvertTokens;
        }
        s.SkipLine();
      }
    }
    if (numVertex < 0 || numFaces < 0 || numTVertex < 0 || size_t(numVertex) > vertexTokens ||
        size_t(numFaces) > faceTokens || size_t(numTVertex) > tvertTokens)
      return MeshStatus::kDamaged;
    o.positions.resize(size_t(numVertex));
    o.faces.assign(size_t(numFaces), std::array<int32_t, 6>{});
    o.texCoords.resize(size_t(numTVertex));

    float uTiling = 1.0f, vTiling = 1.0f;
    if (o.materialIndex >= 0 && size_t(o.materialIndex) < loaded.materials.size()) {
      uTiling = loaded.materials[size_t(o.materialIndex)].uTiling;
      vTiling = loaded.materials[size_t(o.materialIndex)].vTiling;
    }

    TextScanner s(block);
    for (;;) {
      const std::string_view t = s.NextToken();
      if (t.empty()) break;
      int32_t i = 0;
      if (t == "*MESH_VERTEX"sv) {
        float x = 0, y = 0, z = 0;
        if (!s.ReadInt(i)) continue;
        if (i < 0 || i >= numVertex) return MeshStatus::kDamaged;
        (void)(s.ReadFloat(x) && s.ReadFloat(y) && s.ReadFloat(z));
        o.positions[size_t(i)] = {x, z, -y};
      } else if (t == "*MESH_TVERT"sv) {
        float u = 0, v = 0;
        if (!s.ReadInt(i)) continue;
        if (i < 0 || i >= numTVertex) return MeshStatus::kDamaged;
        (void)(s.ReadFloat(u) && s.ReadFloat(v));
        o.texCoords[size_t(i)] = {u * uTiling, v * vTiling};
        o.hasTexture = true;
      } else if (t == "*MESH_FACE"sv) {
        if (!s.ReadInt(i)) continue;
        if (i < 0 || i >= numFaces) return MeshStatus::kDamaged;
        s.Match(':');
        auto& f = o.faces[size_t(i)];
        (void)(Labelled(s, 'A', f[0]) && Labelled(s, 'B', f[1]) && Labelled(s, 'C', f[2]));
      } else if (t == "*MESH_TFACE"sv) {
        if (!s.ReadInt(i)) continue;
        if (i < 0 || i >= numFaces) return MeshStatus::kDamaged;
        s.Match(':');
        auto& f = o.faces[size_t(i)];
        (void)(s.ReadInt(f[3]) && s.ReadInt(f[4]) && s.ReadInt(f[5]));
      }
      s.SkipLine();
    }
  }

  if (!MeshIndicesValid(loaded)) return MeshStatus::kDamaged;
  for (MeshObject& o : loaded.objects) ComputeMeshNormals(o);
  model = std::move(loaded);
  return MeshStatus::kOk;
}

}  // namespace zarn
