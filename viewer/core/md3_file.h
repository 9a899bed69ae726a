// What an MD3 file holds beyond what the library hands out: the tags of every frame (the
// library links the parts by tag but gives no tag positions, and drawing the parts at their tags
// is the engine's work), the mesh names that a skin file refers to, and each mesh's triangle
// count (the size of GetModelMD3Data's answer). Read from the file with every count and offset
// checked against its size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

struct Md3Tag {
  std::string name;
  float origin[3];
  float axis[3][3];  // axis[i] is the attached part's i-th axis in this part's frame
};

struct Md3Mesh {
  std::string name;
  int32_t triangleCount = 0;
  int32_t vertexCount = 0;
};

struct Md3File {
  int32_t frameCount = 0;
  int32_t tagCount = 0;
  std::vector<Md3Tag> tags;  // frameCount x tagCount, frame by frame
  std::vector<Md3Mesh> meshes;

  // The tag named name (compared without regard to case) at frame, or nullptr.
  const Md3Tag* Tag(const std::string& name, int32_t frame) const;
};

// false when the file is missing, not "IDP3" version 15, or damaged.
bool ReadMd3File(const std::vector<uint8_t>& bytes, Md3File& out);
bool ReadMd3File(const std::string& path, Md3File& out);

// A skin file's mesh-to-image table: for each line "mesh,image", the image of every mesh whose
// name is the line's first field. Lines end at a carriage return or a line feed.
std::vector<std::pair<std::string, std::string>> ReadSkinFile(const std::string& text);

}  // namespace viewer
