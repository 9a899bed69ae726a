/*
 * Turns a player part's skin text or shader list into materials on its meshes. Both walk the text
 * with ForEachLine and pass each match to AddMaterial, which appends a name and points the mesh at
 * it. Materials are only ever appended, so applying a file twice adds a second set of names.
 */
#include "players/md3_skin.h"

#include <string>

#include "io/text_scanner.h"

namespace zarn {

namespace {

// Material names are stored as 255-byte fields with their terminator.
std::string MaterialName(std::string_view text) { return std::string(text.substr(0, 254)); }

void AddMaterial(Md3Part& part, Md3Mesh& mesh, std::string_view name) {
  if (part.materials.size() >= kMd3MaxMaterials) return;
  part.materials.push_back(MaterialName(name));
  // The mesh points at the newly appended name, so a mesh matched by several lines ends with the
  // last one.
  mesh.material = static_cast<int32_t>(part.materials.size() - 1);
  mesh.hasTexture = true;
}

}  // namespace

void ApplyMd3Skin(std::string_view text, Md3Part& part) {
  ForEachLine(text, [&](std::string_view line) {
    if (part.materials.size() >= kMd3MaxMaterials) return;
    const size_t slash = line.rfind('/');
    // For "a/b/body.tga" the texture is "body.tga"; a line with no slash is used whole.
    const std::string_view texture = slash == std::string_view::npos ? line : line.substr(slash + 1);
    for (Md3Mesh& mesh : part.meshes) {
      if (ContainsNoCase(line, mesh.name)) AddMaterial(part, mesh, texture);
    }
  });
}

void ApplyMd3ShaderList(std::string_view text, Md3Part& part) {
  size_t index = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (index < part.meshes.size()) AddMaterial(part, part.meshes[index], line);
    ++index;
  });
}

}  // namespace zarn
