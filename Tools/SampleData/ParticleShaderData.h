#pragma once

// The particle shader the sample Data carries, as a "gles3 " program blob
// named by the script mapper: one pass over the particles' 52-byte vertex
// (position, normal, colour, texture coordinates, and the next sheet frame's
// coordinates with the blend towards it), drawing "_MainTex" at the two
// sheet frames mixed by the blend, times the vertex colour and "_TintColor",
// blended by source alpha, without depth writes or culling.

#include "Testing/Graphics/ShaderFixtureWriter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kParticleShaderName = "Particles/Sheet Blend";
// Its local identifier in the managers' assets file, after the effects'.
constexpr int64_t kParticleShaderPathID = 5900;
// The particle material beside it: the shader with a white tint and a
// white 4 x 4 texture of its own.
constexpr const char* kParticleMaterialName = "Particles Sheet Blend";
constexpr int64_t kParticleMaterialPathID = 5901;
constexpr const char* kParticleTextureName = "Particles White";
constexpr int64_t kParticleTexturePathID = 5902;

ShaderFixture MakeParticleShaderFixture(int64_t pathID = kParticleShaderPathID);
// Adds it to the shaders the mapper names; false with the error when one of
// them has its name or path ID already.
bool AddParticleShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error);

class LiveObjectFileWriter;
class OwnedObjects;
// Adds the particle material and its texture to a file that carries the
// particle shader's record, referring to it in the same file.
void AddParticleMaterial(OwnedObjects& owned, LiveObjectFileWriter& writer);
