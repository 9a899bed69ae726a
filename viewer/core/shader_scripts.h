// What a level surface looks like, taken from the game's shader scripts (scripts/*.shader): its
// stages, each an image (or the lightmap) and how it is blended onto what is drawn before it. The
// usual pair of an image and its lightmap becomes one base stage drawn lit; any other stage is a
// layer drawn over it with its own blend factors (glows added, decals blended). The scripts'
// moving effects (tcMod, rgbGen waves, animation) are not reproduced.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace viewer {

enum class Blend { kOpaque, kAlphaTest, kAdd, kAlpha };

// OpenGL's numbers for the blend factors the scripts name (GL_ONE, GL_DST_COLOR, ...).
namespace blend_factor {
inline constexpr uint32_t kZero = 0, kOne = 1, kSrcColour = 0x0300, kOneMinusSrcColour = 0x0301,
                          kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kDstAlpha = 0x0304,
                          kOneMinusDstAlpha = 0x0305, kDstColour = 0x0306, kOneMinusDstColour = 0x0307,
                          kSrcAlphaSaturate = 0x0308;
}  // namespace blend_factor

// A stage drawn over the surface's base: final = source factor x stage + destination factor x drawn.
struct SurfaceLayer {
  std::string image;      // "" for the lightmap stage
  bool lightmap = false;  // the stage draws the lightmap (white times the light)
  uint32_t source = blend_factor::kOne, destination = blend_factor::kZero;
  bool operator==(const SurfaceLayer&) const = default;
};

struct SurfaceLook {
  std::string image;  // archive path of the base image, possibly with an extension that is not there
  Blend blend = Blend::kOpaque;
  uint32_t source = blend_factor::kOne, destination = blend_factor::kZero;  // when blend is kAdd or kAlpha
  bool lit = true;    // the base image is multiplied by the lightmap
  std::vector<SurfaceLayer> layers;  // drawn over the base in order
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
