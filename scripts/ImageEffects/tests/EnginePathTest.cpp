/*
 * Gives each engine-path case a fresh bench, loads it with the shader set, and holds the quad
 * patterns and frame comparisons the cases share. StartBench has to succeed before a case adds
 * quads or renders, since the bench has no context or shaders until then. Frames are compared in
 * steps of 0 to 255 on the three colour channels, with alpha left out.
 */
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include "Tools/SampleData/SampleData.h"

#include <algorithm>

namespace effect_test
{
void EnginePathTest::SetUp()
{
    m_Bench = std::make_unique<EngineEffectBench>();
}

void EnginePathTest::TearDown()
{
    m_Bench.reset();
}

bool EnginePathTest::StartBench(const std::function<void(std::vector<ShaderFixture>&)>& change)
{
    if (!m_Bench->Create())
        return false;
    EngineShaders shaders;
    std::string error;
    // A failed build fails the test but does not skip it: the return value depends on Create
    // alone.
    EXPECT_TRUE(MakeEngineShaders(shaders, error, change)) << error;
    m_Bench->AddShaders(shaders.records, shaders.blended);
    m_Bench->SetQuadShader(kSampleShaderName);
    // A change may break a shader on purpose, so failures are then left for the caller to judge.
    if (!change)
    {
        EXPECT_TRUE(m_Bench->Failures().empty()) << m_Bench->FailureText();
    }
    return true;
}

void EnginePathTest::GreyRamp()
{
    for (int band = 0; band < 16; ++band)
    {
        const float grey = static_cast<float>(8 + 16 * band) / 255.0f;
        Bench().AddQuad(band * 4, 0, band * 4 + 4, EngineEffectBench::kSize, {grey, grey, grey, 1.0f}, 10.0f);
    }
}

void EnginePathTest::BlackWhiteSplit()
{
    Bench().AddQuad(0, 0, 32, EngineEffectBench::kSize, {0.0f, 0.0f, 0.0f, 1.0f}, 10.0f);
    Bench().AddQuad(32, 0, 64, EngineEffectBench::kSize, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f);
}

int EnginePathTest::Worst(const Frame& a, const Frame& b)
{
    return WorstWhere(a, b, [](int, int) { return true; });
}

int EnginePathTest::WorstWhere(const Frame& a, const Frame& b, const std::function<bool(int x, int y)>& keep)
{
    // Stays 0 when keep accepts no pixel, the same result as for equal frames.
    int worst = 0;
    for (int y = 0; y < EngineEffectBench::kSize; ++y)
        for (int x = 0; x < EngineEffectBench::kSize; ++x)
        {
            if (!keep(x, y))
                continue;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(At(a, x, y)[c]) - int(At(b, x, y)[c])));
        }
    return worst;
}
} // namespace effect_test
