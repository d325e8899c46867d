// The engine-path bench sees what goes wrong: a pass whose program does not
// build and a blending pass that lost its blend are each reported with the
// shader and the pass named, while the same effect with its shaders as
// shipped renders clean.
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"
#include "Tools/SampleData/EffectShaderData.h"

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
// The bench's expectation is the test's own reading of the sources: each
// effect pass as the sample Data writes it carries the blending its source
// names there, and no other pass blends.
TEST(EngineShaderBlends, EachPassAsTheDataWritesItBlendsAsItsSourceSays)
{
    EngineShaders shaders;
    std::string error;
    ASSERT_TRUE(MakeEngineShaders(shaders, error)) << error;
    std::vector<ShaderFixture> fixtures;
    ASSERT_TRUE(MakeEffectShaderFixtures(EffectShaderSourceFolder(), fixtures, error)) << error;
    const std::string passStart = " Pass {";
    int blended = 0;
    for (const ShaderFixture& fixture : fixtures)
    {
        int pass = 0;
        for (size_t at = fixture.script.find(passStart); at != std::string::npos; ++pass)
        {
            const size_t next = fixture.script.find(passStart, at + 1);
            const std::string block = fixture.script.substr(at, next - at);
            const size_t line = block.find("  Blend ");
            const std::string written = line == std::string::npos
                                            ? "no blending"
                                            : block.substr(line + 2, block.find('\n', line) - line - 2);
            std::string expected = "no blending";
            for (const effect_bench::BlendedPass& source : shaders.blended)
                if (source.shader == fixture.name && (source.pass == -1 || source.pass == pass))
                    expected = source.state;
            EXPECT_EQ(expected, written) << fixture.name << " pass " << pass;
            blended += written != "no blending" ? 1 : 0;
            at = next;
        }
    }
    EXPECT_GT(blended, 0);
}
} // namespace
} // namespace effect_test
