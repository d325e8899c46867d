#pragma once

// The camera image effects' shaders as the sample Data carries them: each
// GLSL ES 3 source of the effects, one pass per PASS value, packed into
// "gles3 " program blobs and named by the script mapper, so that an effect
// finds its shader by name. Every pass blits: no depth test or write, no
// culling, and the blending the source's pass names; a shader that samples
// "_MainTex" declares it, so that a blit hands the pass its source.

#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The local identifiers of the effects' shaders in the managers' assets
// file, one after another from here.
constexpr int64_t kEffectShaderFirstPathID = 5000;

// Every effect shader, read from the sources in `shaderFolder`; false with
// the error when one cannot be read.
bool MakeEffectShaderFixtures(const std::string& shaderFolder, std::vector<ShaderFixture>& shaders,
                              std::string& error);
// The folder the build found the sources in.
std::string EffectShaderSourceFolder();
// A pass that blends into its target: the shader's name, the pass (-1:
// every pass of the shader) and the blend line its pass carries.
struct EffectShaderBlend
{
    std::string shader;
    int pass;
    std::string state;
};
// The passes of the effect shaders that blend, as their sources describe
// them; every other pass draws without blending.
std::vector<EffectShaderBlend> EffectShaderBlendedPasses();
// The name and pass count of each, in the order of the fixtures.
inline std::vector<std::pair<std::string, int>> EffectShaderNamesAndPasses()
{
    std::vector<std::pair<std::string, int>> names;
    for (const image_effects::EffectShaderSource& source : image_effects::kEffectShaderSources)
        names.emplace_back(source.name, source.passCount);
    return names;
}

// The camera's depth-and-normals pass ("Hidden/Camera-DepthNormalTexture"),
// which the effects that read the camera's normals sample: for objects of
// the opaque render type, the view-space normal folded into two bytes (as
// the effects unfold it) and the linear depth over the far plane in the
// other two. GLSL ES 3.
constexpr int64_t kDepthNormalsShaderPathID = 5920;
ShaderFixture MakeDepthNormalsShaderFixture(int64_t pathID = kDepthNormalsShaderPathID);
// Appends it to the shaders; false with the error when its name or path ID
// is taken.
bool AddDepthNormalsShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error);
