#include "shader_scripts.h"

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
  Blend blend = Blend::kOpaque;
};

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
      if ((key == "map" || key == "clampmap") && d.size() > 1 && d[1][0] != '$') stage->image = arg(1);
      if (key == "animmap" && d.size() > 2) stage->image = arg(2);
      if (key == "alphafunc" && stage->blend == Blend::kOpaque) stage->blend = Blend::kAlphaTest;
      if (key == "blendfunc") {
        const std::string a = arg(1), b = arg(2);
        if (a == "add" || (a == "gl_one" && b == "gl_one")) stage->blend = Blend::kAdd;
        if (a == "blend" || (a == "gl_src_alpha" && b == "gl_one_minus_src_alpha")) stage->blend = Blend::kAlpha;
      }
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
    // The first stage with an image gives the picture; its blending matters only when it is the
    // shader's first stage (a later stage is blended onto the lightmap stage before it).
    for (size_t k = 0; k < stages.size(); ++k) {
      if (stages[k].image.empty()) continue;
      look.image = stages[k].image;
      if (k == 0) look.blend = stages[k].blend;
      break;
    }
    looks_[name] = look;
  }
}

SurfaceLook ShaderScripts::Look(const std::string& name) const {
  const auto it = looks_.find(PakName(name));
  if (it != looks_.end() && (!it->second.image.empty() || it->second.noDraw)) return it->second;
  SurfaceLook look;
  look.image = PakName(name);
  if (it != looks_.end()) look.sky = it->second.sky;
  return look;
}

}  // namespace viewer
