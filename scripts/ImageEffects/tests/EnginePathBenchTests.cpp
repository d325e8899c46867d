// The engine-path bench sees what goes wrong: a pass whose program does not
// build and a blending pass that lost its blend are each reported with the
// shader and the pass named, while the same effect with its shaders as
// shipped renders clean.
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include <algorithm>

namespace effect_test
{
namespace
{
using namespace image_effects;

ShaderFixture& FixtureNamed(std::vector<ShaderFixture>& fixtures, const char* name)
{
    auto found = std::find_if(fixtures.begin(), fixtures.end(),
                              [name](const ShaderFixture& fixture) { return fixture.name == name; });
    EXPECT_NE(fixtures.end(), found) << name;
    return *found;
}

// The sepia pass with a statement broken.
void BreakSepiaPass(std::vector<ShaderFixture>& fixtures)
{
    ShaderFixture& sepia = FixtureNamed(fixtures, kSepiaToneShaderName);
    // The blob holds its program text; a second "=" breaks the fragment stage.
    for (std::vector<uint8_t>& entry : sepia.entries)
    {
        const std::string needle = "float gray = ";
        auto at = std::search(entry.begin(), entry.end(), needle.begin(), needle.end());
        ASSERT_NE(entry.end(), at) << "the program text is in the blob";
        *(at + static_cast<std::ptrdiff_t>(needle.size()) - 1) = '=';
    }
}

// The glow's composite loses its "Blend One One".
void DropGlowBlend(std::vector<ShaderFixture>& fixtures)
{
    ShaderFixture& compose = FixtureNamed(fixtures, kGlowCompositeShaderName);
    const std::string line = "  Blend One One\n";
    const size_t at = compose.script.find(line);
    ASSERT_NE(std::string::npos, at);
    compose.script.erase(at, line.size());
}

class EnginePathBenchTest : public EnginePathTest
{
protected:
    void AddSepia()
    {
        GreyRamp();
        AddEffect<SepiaTone>()->effectShader = Find(kSepiaToneShaderName);
    }
    void AddGlow()
    {
        Bench().AddQuad(28, 28, 36, 36, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f);
        Glow* glow = AddEffect<Glow>();
        glow->addShader = Find(kGlowCompositeShaderName);
        glow->coneShader = Find(kGlowConeShaderName);
        glow->reduceShader = Find(kGlowDownsampleShaderName);
    }
    bool Reports(const std::string& shader, int pass, const std::string& what) const
    {
        const std::string where = "shader '" + shader + "' pass " + std::to_string(pass);
        for (const std::string& failure : const_cast<EnginePathBenchTest*>(this)->Bench().Failures())
            if (failure.find(where) != std::string::npos && failure.find(what) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(EnginePathBenchTest, TheShippedShadersRenderClean)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    AddSepia();
    AddGlow();
    Render();
    const auto& drawn = Bench().DrawnPasses();
    EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), std::string(kSepiaToneShaderName) + "/0"));
    EXPECT_NE(drawn.end(),
              std::find(drawn.begin(), drawn.end(), std::string(kGlowCompositeShaderName) + "/0"));
}

TEST_F(EnginePathBenchTest, APassThatDoesNotBuildIsReportedWithItsShaderAndPass)
{
    if (!StartBench(BreakSepiaPass))
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    AddSepia();
    Bench().Render();
    EXPECT_TRUE(Reports(kSepiaToneShaderName, 0, "Creation of internal variant of shader"))
        << Bench().FailureText();
    EXPECT_TRUE(Reports(kSepiaToneShaderName, 0, "Shader compilation failed")) << Bench().FailureText();
}

TEST_F(EnginePathBenchTest, ABlendingPassWithoutItsBlendIsReportedWithItsShaderAndPass)
{
    if (!StartBench(DropGlowBlend))
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    AddGlow();
    Bench().Render();
    EXPECT_TRUE(Reports(kGlowCompositeShaderName, 0, "drawn with no blending, its source says Blend One One"))
        << Bench().FailureText();
}
} // namespace
} // namespace effect_test
