// The seeded sequence behind the cross-build determinism contract: a Perlin texture seeded with
// kSeed, then the three heightmaps continuing the same generator. The FNV-1a checksums were taken
// from the native build; the Windows DLL runs the same sequence under Wine and holds the same
// constants (tests/wine/family_effects.cpp). Change them only together, and only on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ZarnMathLIB.h"
#include "effects/procedural_textures.h"

namespace zarn_cross_build {

inline constexpr uint32_t kSeed = 20061;
inline constexpr std::array<uint64_t, 4> kChecksums = {
    0x8b15980a443fa7aaull,  // perlin
    0xf045baa1b9374ab6ull,  // midpoint
    0x2a999a34513facc5ull,  // fault
    0x69db24e7ccd4ff10ull,  // deposition
};
inline constexpr const char* kNames[4] = {"perlin", "midpoint", "fault", "deposition"};

inline uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// Perlin_Texture(96, 64, out, 3, 2, 0, 0.55, 1.5, 0.25, -0.5, 0.1, 255, 200, 100) seeded with
// kSeed, then the midpoint, fault and deposition heightmaps.
inline std::array<uint64_t, 4> SeededSequenceChecksums() {
  zarn::PerlinParams p;
  p.width = 96;
  p.height = 64;
  p.cellsX = 3;
  p.cellsY = 2;
  p.persistence = 0.55;
  p.amplitude = 1.5;
  p.offsetX = 0.25;
  p.offsetY = -0.5;
  p.offsetZ = 0.1;
  p.scale0 = 255;
  p.scale1 = 200;
  p.scale2 = 100;
  std::vector<uint8_t> perlin(96 * 64 * 3);
  zarn::PerlinTexture(p, kSeed, perlin.data());
  std::vector<uint8_t> midpoint(65 * 65 * 3);
  ZarnGenerateHeightmapMidpointDisplacement(midpoint.data(), 64, 64, 120.0f, 0.75f, 0.35f);
  std::vector<uint8_t> fault(50 * 40 * 3);
  ZarnGenerateHeightmapFaultFormation(fault.data(), 50, 40, 12.5f, 0.5f, 60, 7, 0.3f);
  std::vector<uint8_t> deposition(48 * 48 * 3);
  ZarnGenerateHeightmapParticleDeposition(deposition.data(), 48, 48, 0.25f, 4, 30, 40, 90, 0);
  return {Fnv1a(perlin), Fnv1a(midpoint), Fnv1a(fault), Fnv1a(deposition)};
}

}  // namespace zarn_cross_build
