#pragma once

// Effects drawn through the engine: the engine-path bench with the effects'
// shaders as the sample Data writes them, its quads drawn by the sample
// Data's vertex-colour shader, and the plain copy's shader the engine's
// blits use. Skips where the context is not OpenGL ES 3; a case's render
// fails on whatever the bench saw go wrong.

#include "Testing/EffectBench/EngineEffectBench.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "scripts/ImageEffects/tests/EngineShaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace effect_test
{
using effect_bench::EngineEffectBench;
using effect_bench::Rgba8;
using zembla::Ref;
using Frame = std::vector<Rgba8>;
using Colour = std::array<float, 4>;

class EnginePathTest : public ::testing::Test
{
public:
    static const Rgba8& At(const Frame& frame, int x, int y)
    {
        return frame[static_cast<size_t>(y) * EngineEffectBench::kSize + x];
    }
    static int Worst(const Frame& a, const Frame& b);
    // The largest difference over the pixels the predicate keeps.
    static int WorstWhere(const Frame& a, const Frame& b, const std::function<bool(int x, int y)>& keep);
    static int Luma(const Rgba8& p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }

protected:
    void SetUp() override;
    void TearDown() override;
    // Sets up the bench with the shaders (changed first when asked); false
    // when the context cannot run it (the test skips).
    bool StartBench(const std::function<void(std::vector<ShaderFixture>&)>& change = {});

    EngineEffectBench& Bench() { return *m_Bench; }
    template <class T> T* AddEffect() { return m_Bench->AddEffect<T>(); }
    zembla::Ref<OrvexEngine::Shader> Find(const char* name) { return m_Bench->FindShader(name); }

    // A render that must be clean.
    Frame Render()
    {
        Frame frame = m_Bench->Render();
        EXPECT_TRUE(m_Bench->Failures().empty()) << m_Bench->FailureText();
        return frame;
    }

    // Sixteen grey bands across the frame (4 pixels each, 8 to 248) at z 10.
    void GreyRamp();
    // A black and white half each side of x = 32, at z 10.
    void BlackWhiteSplit();

private:
    std::unique_ptr<EngineEffectBench> m_Bench;
};
} // namespace effect_test
