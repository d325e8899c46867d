#pragma once

// The shaders the engine-path bench draws with: the effects' shaders as the
// sample Data writes them, the sample Data's vertex-colour shader (whose
// caster pass writes the camera's depth texture) and its depth-normals
// shader, and the plain copy the engine's blits use. Shared by the
// engine-path tests and the effect frame benchmarks.

#include "Testing/EffectBench/EngineEffectBench.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace effect_test
{
// The effect shaders' records and the passes that blend, as the test reads
// the effects' sources.
struct EngineShaders
{
    std::vector<std::vector<uint8_t>> records;
    std::vector<effect_bench::BlendedPass> blended;
};
// Fills `shaders`; `change` may alter the effect fixtures first (a bench
// self-test breaking one). False, with the reason, when the effect sources
// do not build into fixtures.
bool MakeEngineShaders(EngineShaders& shaders, std::string& error,
                       const std::function<void(std::vector<ShaderFixture>&)>& change = {});
} // namespace effect_test
