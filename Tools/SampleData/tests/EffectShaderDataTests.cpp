// The camera image effects' shaders as the sample Data writes them, read by
// the engine's own transfer with the OpenGL ES device of the software
// rasteriser in place: every shader parses, under its name, into a supported
// subshader with one pass per pass of its source; a source that cannot be
// read fails the writer with its path. (That each pass's GLSL compiles and
// links is checked on the sources by the effects' own tests.)
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Tools/SampleData/EffectShaderData.h"

namespace
{
class EffectShaderDataTest : public GfxDeviceGLESTest
{
};

TEST_F(EffectShaderDataTest, EveryEffectShaderParsesWithAllItsPasses)
{
    if (!m_ES3)
        GTEST_SKIP() << "the passes are GLSL ES 3";
    std::vector<ShaderFixture> shaders;
    std::string error;
    ASSERT_TRUE(MakeEffectShaderFixtures(EffectShaderSourceFolder(), shaders, error)) << error;
    const std::vector<std::pair<std::string, int>> expected = EffectShaderNamesAndPasses();
    ASSERT_EQ(expected.size(), shaders.size());
    SetGfxDevice(m_Device);
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(kEffectShaderFirstPathID + static_cast<int64_t>(i), shaders[i].pathID);
        EXPECT_EQ(2u * static_cast<size_t>(expected[i].second), shaders[i].entries.size());
        Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(shaders[i]));
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(expected[i].first, std::string(shader->GetName()));
        EXPECT_TRUE(shader->IsSupported());
        const Tintforge::RuntimeShader* runtime = shader->GetRuntimeShader();
        ASSERT_NE(nullptr, runtime);
        ASSERT_NE(nullptr, runtime->GetActiveSubShader());
        EXPECT_EQ(expected[i].second, runtime->GetActiveSubShader()->GetPassCount());
        DestroyAndFreeObject(shader);
    }
    ProcessPendingShaderChanges();
    CleanupShaderGlobals();
    SetGfxDevice(nullptr);
}

TEST(EffectShaderData, AnUnreadableSourceFailsWithItsPath)
{
    std::vector<ShaderFixture> shaders;
    std::string error;
    EXPECT_FALSE(MakeEffectShaderFixtures("/nonexistent/folder", shaders, error));
    EXPECT_NE(std::string::npos, error.find("/nonexistent/folder/")) << error;
    EXPECT_TRUE(shaders.empty());
}
} // namespace
