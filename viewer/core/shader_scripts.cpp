#include "shader_scripts.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "pak_files.h"

namespace viewer {
namespace {

// Splits a script into words, dropping // and /* */ comments; a line break is its own word "\n"
// so directives can be read line by line.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      out.emplace_back("\n");
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? s.size() : end + 2;
    } else if (c == '{' || c == '}') {
      out.emplace_back(1, c);
      ++i;
    } else {
      const size_t start = i;
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '{' && s[i] != '}') ++i;
      out.push_back(s.substr(start, i - start));
    }
  }
  return out;
}

struct Stage {
  std::string image;
  bool lightmap = false;
  bool alphaTest = false;
  bool blended = false;  // a blendFunc was given
  uint32_t source = blend_factor::kOne, destination = blend_factor::kZero;
};

// A factor's name as the scripts write it (lower case already); false for an unknown name.
bool Factor(const std::string& name, uint32_t& out) {
  using namespace blend_factor;
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"gl_zero", kZero},
      {"gl_one", kOne},
      {"gl_src_color", kSrcColour},
      {"gl_one_minus_src_color", kOneMinusSrcColour},
      {"gl_src_alpha", kSrcAlpha},
      {"gl_one_minus_src_alpha", kOneMinusSrcAlpha},
      {"gl_dst_alpha", kDstAlpha},
      {"gl_one_minus_dst_alpha", kOneMinusDstAlpha},
      {"gl_dst_color", kDstColour},
      {"gl_one_minus_dst_color", kOneMinusDstColour},
      {"gl_src_alpha_saturate", kSrcAlphaSaturate}};
  for (const auto& [n, v] : kNames) {
    if (name == n) {
      out = v;
      return true;
    }
  }
  return false;
}

// blendFunc's shorthands or its two factors.
void ReadBlend(const std::string& a, const std::string& b, Stage& stage) {
  using namespace blend_factor;
  uint32_t source = 0, destination = 0;
  if (a == "add") {
    source = kOne, destination = kOne;
  } else if (a == "filter") {
    source = kDstColour, destination = kZero;
  } else if (a == "blend") {
    source = kSrcAlpha, destination = kOneMinusSrcAlpha;
  } else if (!Factor(a, source) || !Factor(b, destination)) {
    return;
  }
  if (source == kOne && destination == kZero) return;  // written out, the default: not blended
  stage.blended = true;
  stage.source = source;
  stage.destination = destination;
}

// Multiplies what is drawn by the stage: the light a lit image is drawn with.
bool Multiplies(const Stage& s) {
  using namespace blend_factor;
  return (s.source == kDstColour && s.destination == kZero) || (s.source == kZero && s.destination == kSrcColour);
}

// The look of a shader's stages (those with an image or the lightmap).
void Compose(const std::vector<Stage>& stages, SurfaceLook& look) {
  size_t next = 0;
  if (stages.empty()) return;
  const Stage& first = stages[0];
  if (stages.size() >= 2 && first.lightmap && !stages[1].lightmap && Multiplies(stages[1])) {
    // The lightmap, then the image multiplied onto it: the image drawn lit.
    look.image = stages[1].image;
    look.blend = stages[1].alphaTest ? Blend::kAlphaTest : Blend::kOpaque;
    next = 2;
  } else if (!first.lightmap) {
    look.image = first.image;
    look.blend = first.alphaTest ? Blend::kAlphaTest : Blend::kOpaque;
    if (first.blended) {
      const bool add = first.source == blend_factor::kOne && first.destination == blend_factor::kOne;
      look.blend = add ? Blend::kAdd : Blend::kAlpha;
      look.source = first.source;
      look.destination = first.destination;
    }
    next = 1;
    if (stages.size() >= 2 && stages[1].lightmap && Multiplies(stages[1])) {
      next = 2;  // the image, then its lightmap multiplied onto it: the image drawn lit
    } else {
      // A blended image is drawn as it is (a decal multiplying the floor, a glow added); so is one
      // whose light comes from a lightmap stage later on.
      look.lit = !first.blended && std::none_of(stages.begin() + 1, stages.end(), [](const Stage& s) { return s.lightmap; });
    }
  } else {
    // A lightmap stage on its own first: the base is white lit, the rest drawn over it.
    look.image.clear();
    next = 1;
  }
  for (size_t k = next; k < stages.size(); ++k) {
    SurfaceLayer layer;
    layer.image = stages[k].image;
    layer.lightmap = stages[k].lightmap;
    if (stages[k].blended) {
      layer.source = stages[k].source;
      layer.destination = stages[k].destination;
    }
    look.layers.push_back(layer);
  }
}

}  // namespace

void ShaderScripts::Parse(const std::string& script) {
  const std::vector<std::string> words = Words(script);
  size_t i = 0;
  auto skipBreaks = [&] {
    while (i < words.size() && words[i] == "\n") ++i;
  };
  while (true) {
    skipBreaks();
    if (i >= words.size()) return;
    const std::string name = PakName(words[i++]);
    skipBreaks();
    if (i >= words.size() || words[i] != "{") return;
    ++i;
    SurfaceLook look;
    std::vector<Stage> stages;
    int depth = 1;
    Stage* stage = nullptr;
    std::vector<std::string> line;
    // Directives are handled a line at a time: the words up to the next line break or brace.
    auto directive = [&](const std::vector<std::string>& d) {
      if (d.empty()) return;
      const std::string key = PakName(d[0]);
      auto arg = [&d](size_t k) { return k < d.size() ? PakName(d[k]) : std::string(); };
      if (!stage) {
        if (key == "surfaceparm" && arg(1) == "nodraw") look.noDraw = true;
        if (key == "skyparms") look.sky = true;
        return;
      }
      if ((key == "map" || key == "clampmap") && d.size() > 1) {
        if (arg(1) == "$lightmap") stage->lightmap = true;
        if (d[1][0] != '$') stage->image = arg(1);
      }
      if (key == "animmap" && d.size() > 2) stage->image = arg(2);
      if (key == "alphafunc") stage->alphaTest = true;
      if (key == "blendfunc") ReadBlend(arg(1), arg(2), *stage);
    };
    while (i < words.size() && depth > 0) {
      const std::string& w = words[i++];
      if (w == "\n" || w == "{" || w == "}") {
        directive(line);
        line.clear();
      }
      if (w == "{") {
        if (++depth == 2) {
          stages.emplace_back();
          stage = &stages.back();
        }
      } else if (w == "}") {
        if (--depth == 1) stage = nullptr;
      } else if (w != "\n") {
        line.push_back(w);
      }
    }
    if (depth > 0) return;  // the script ends inside a shader
    std::erase_if(stages, [](const Stage& st) { return st.image.empty() && !st.lightmap; });
    // Stages past eight are effects the viewer cannot show anyway; a script cannot make it draw more.
    if (stages.size() > 8) stages.resize(8);
    Compose(stages, look);
    looks_[name] = look;
  }
}

SurfaceLook ShaderScripts::Look(const std::string& name) const {
  const auto it = looks_.find(PakName(name));
  if (it != looks_.end() && (!it->second.image.empty() || !it->second.layers.empty() || it->second.noDraw)) {
    return it->second;
  }
  SurfaceLook look;
  look.image = PakName(name);
  if (it != looks_.end()) look.sky = it->second.sky;
  return look;
}

}  // namespace viewer
