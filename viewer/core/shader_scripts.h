// What a level surface looks like, taken from the game's shader scripts (scripts/*.shader): the
// image of its first textured stage and how that stage is blended. The viewer draws one image
// per surface with its lightmap; the scripts' many other effects are not reproduced.
#pragma once

#include <string>
#include <unordered_map>

namespace viewer {

enum class Blend { kOpaque, kAlphaTest, kAdd, kAlpha };

struct SurfaceLook {
  std::string image;  // archive path of the image, possibly with an extension that is not there
  Blend blend = Blend::kOpaque;
  bool sky = false;
  bool noDraw = false;
};

class ShaderScripts {
 public:
  // Adds the shaders of one script; a later definition of a name replaces an earlier one.
  // Unbalanced braces end the script; nothing is read past the text.
  void Parse(const std::string& script);

  // The look of a surface named name (without extension): its shader's when a script defines
  // it, else the image of the same name.
  SurfaceLook Look(const std::string& name) const;

  size_t size() const { return looks_.size(); }

 private:
  std::unordered_map<std::string, SurfaceLook> looks_;
};

}  // namespace viewer
