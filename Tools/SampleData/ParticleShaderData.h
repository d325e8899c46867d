#pragma once

// The particle shader the sample Data carries, as a "gles3 " program blob
// named by the script mapper: one pass over the particles' 52-byte vertex
// (position, normal, colour, texture coordinates, and the next sheet frame's
// coordinates with the blend towards it), drawing "_MainTex" at the two
// sheet frames mixed by the blend, times the vertex colour and "_TintColor",
// blended by source alpha, without depth writes or culling.

#include "Testing/ShaderFixtureWriter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kParticleShaderName = "Particles/Sheet Blend";
// Its local identifier in the managers' assets file, after the effects'.
constexpr int64_t kParticleShaderPathID = 5900;

ShaderFixture MakeParticleShaderFixture(int64_t pathID = kParticleShaderPathID);
// Adds it to the shaders the mapper names; false with the error when one of
// them has its name or path ID already.
bool AddParticleShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error);
