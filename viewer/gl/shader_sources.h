// The viewer's GLSL 3.30 programs. Matrices arrive in the library's row-vector layout and are
// handed to OpenGL untransposed, so M * v in GLSL is the library's v x M.
#pragma once

namespace viewer::shaders {

// The level: surface image times lightmap (or vertex colour where a face has no lightmap).
inline constexpr const char* kWorldVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec2 lightcoord;
layout(location = 3) in float layer;
layout(location = 4) in vec4 colour;
uniform mat4 viewProjection;
out vec2 vTexcoord;
out vec2 vLightcoord;
flat out float vLayer;
out vec4 vColour;
void main() {
  gl_Position = viewProjection * vec4(position, 1.0);
  vTexcoord = texcoord;
  vLightcoord = lightcoord;
  vLayer = layer;
  vColour = colour;
}
)";

inline constexpr const char* kWorldFragment = R"(#version 330 core
in vec2 vTexcoord;
in vec2 vLightcoord;
flat in float vLayer;
in vec4 vColour;
uniform sampler2D surface;
uniform sampler2DArray lightmaps;
uniform int alphaTest;
uniform int fullbright;
uniform float brightness;
out vec4 fragment;
void main() {
  vec4 t = texture(surface, vTexcoord);
  if (alphaTest == 1 && t.a < 0.5) discard;
  vec3 light = vLayer >= 0.0 ? texture(lightmaps, vec3(vLightcoord, vLayer)).rgb : vColour.rgb;
  if (fullbright == 1) light = vec3(1.0 / brightness);
  fragment = vec4(min(t.rgb * light * brightness, vec3(1.0)), t.a);
}
)";

// Models: their image under a fixed light from above.
inline constexpr const char* kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
uniform mat4 viewProjection;
uniform mat4 world;
out vec3 vNormal;
out vec2 vTexcoord;
void main() {
  gl_Position = viewProjection * (world * vec4(position, 1.0));
  vNormal = mat3(world) * normal;
  vTexcoord = texcoord;
}
)";

inline constexpr const char* kModelFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vTexcoord;
uniform sampler2D image;
uniform vec3 toLight;
out vec4 fragment;
void main() {
  float diffuse = max(dot(normalize(vNormal), toLight), 0.0);
  vec4 t = texture(image, vTexcoord);
  fragment = vec4(t.rgb * (0.55 + 0.6 * diffuse), 1.0);
}
)";

// One colour: shadow volumes, the cursor ray, face numbers for the tests.
inline constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 viewProjection;
uniform mat4 world;
void main() { gl_Position = viewProjection * (world * vec4(position, 1.0)); }
)";

inline constexpr const char* kFlatFragment = R"(#version 330 core
uniform vec4 colour;
out vec4 fragment;
void main() { fragment = colour; }
)";

// Item markers: view-space quads from RenderBboard with a soft round glow.
inline constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texcoord;
uniform mat4 projection;
out vec4 vColour;
out vec2 vTexcoord;
void main() {
  gl_Position = projection * vec4(position, 1.0);
  vColour = colour;
  vTexcoord = texcoord;
}
)";

inline constexpr const char* kSpriteFragment = R"(#version 330 core
in vec4 vColour;
in vec2 vTexcoord;
out vec4 fragment;
void main() {
  float r = length(vTexcoord - vec2(0.5)) * 2.0;
  float glow = clamp(1.0 - r, 0.0, 1.0);
  fragment = vec4(vColour.rgb * glow * glow * 1.5, 1.0);
}
)";

}  // namespace viewer::shaders
