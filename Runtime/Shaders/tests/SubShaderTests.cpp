/*
 * Checks how a SubShader sums up its passes and how the shader builder drops passes the device
 * can't run. The first tests build passes by hand, call ComputeInfo and read the derived fields;
 * nothing is derived until that call, so it is repeated after each tag change. The fixture tests
 * go the longer way: shader text is parsed and built against a recording device installed as the
 * global one, and the surviving passes and the captured console text are compared. Pass names are
 * expected in upper case there, whatever the case in the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

using namespace Tintforge;

namespace
{
// A null light mode leaves the LightMode tag absent, which is a case of its own in the mask table.
// The tag has to be in place before UpdateLightMode runs, since that call takes no argument and
// can only work from the pass itself.
Pass* MakePass(const char* lightMode, const char* name = "")
{
    Pass* pass = new Pass(kPassNormal);
    pass->name = name;
    if (lightMode != nullptr)
        pass->tags[kShaderTagLightMode] = GetShaderTagID(lightMode);
    pass->UpdateLightMode();
    return pass;
}

TEST(SubShaderTests, PathMaskFollowsTheLightModesOfThePasses)
{
    struct Case
    {
        std::vector<const char*> lightModes;
        uint32_t mask;
        bool lit;
    };
    // The mask is a set of bits, so passes combine: 3 is 1 | 2 for the two vertex modes, and 5 is
    // 4 | 1 for an Always or untagged pass, which therefore shares bit 4 with the forward passes.
    // ShadowCaster and Meta add no bit: next to the two PrePass modes the mask stays 8, and alone
    // they give 0.
    const Case cases[] = {
        {{"ForwardBase", "ForwardAdd"}, 4, true},
        {{"Always"}, 5, false},
        {{nullptr}, 5, false},
        {{"Vertex", "VertexLM"}, 3, true},
        {{"PrePassBase", "PrePassFinal", "ShadowCaster"}, 8, true},
        {{"Deferred"}, 16, false},
        {{"ShadowCaster", "Meta"}, 0, false},
    };
    for (const Case& c : cases)
    {
        SubShader subShader;
        for (const char* lightMode : c.lightModes)
            subShader.AddPass(MakePass(lightMode));
        subShader.ComputeInfo();
        EXPECT_EQ(c.mask, subShader.pathMask) << c.lightModes.size() << " " << c.lightModes[0];
        EXPECT_EQ(c.lit, subShader.hasLitPass) << c.lightModes[0];
    }
}

TEST(SubShaderTests, ForwardAddShadowSupportQueueAndShadowCasting)
{
    SubShader subShader;
    subShader.AddPass(MakePass("ForwardBase"));
    Pass* add = MakePass("ForwardAdd");
    subShader.AddPass(add);
    subShader.AddPass(MakePass("SHADOWCASTER"));
    // A queue tag may carry an offset: Transparent is 3000, so this one gives 3001. The upper-case
    // SHADOWCASTER above is still recognised, as index 2 shows.
    subShader.tags[kShaderTagQueue] = GetShaderTagID("Transparent+1");
    subShader.tags[kShaderTagForceNoShadowCasting] = GetShaderTagID("True");
    subShader.ComputeInfo();
    EXPECT_TRUE(subShader.hasForwardAddPass);
    EXPECT_FALSE(subShader.forwardAddSupportsShadows);
    EXPECT_EQ(3001, subShader.renderQueue);
    EXPECT_FALSE(subShader.castsShadows);
    EXPECT_EQ(2, subShader.shadowCasterPass);

    // The subshader holds the same Pass object, so the tag set through this pointer is seen by the
    // next ComputeInfo.
    add->tags[kShaderTagShadowSupport] = kShaderTagTrue;
    subShader.tags[kShaderTagQueue] = GetShaderTagID("Later");
    LogCapture capture;
    // An unknown queue name is logged and leaves renderQueue at -1 instead of keeping the 3001 of
    // the earlier call.
    capture.Expect("Undefined Queue: 'Later'");
    subShader.ComputeInfo();
    EXPECT_TRUE(subShader.forwardAddSupportsShadows);
    EXPECT_EQ(-1, subShader.renderQueue);

    // Copying shares the Pass pointers. The derived fields do not all come along: shadowCasterPass
    // and castsShadows match the source, while pathMask starts again at 0.
    SubShader copy(subShader);
    EXPECT_EQ(3, copy.GetPassCount());
    EXPECT_EQ(subShader.GetPass(0), copy.GetPass(0));
    EXPECT_EQ(0u, copy.pathMask);
    EXPECT_FALSE(copy.castsShadows);
    EXPECT_EQ(2, copy.shadowCasterPass);
}

TEST(SubShaderTests, QueueNames)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int queue;
    };
    // Names match in any case and a signed offset is added to the base, as in Overlay+10 = 4000 +
    // 10 and AlphaTest-50 = 2450 - 50. An unknown or empty text returns false and the caller's 0
    // stays 0.
    const Case cases[] = {{"Background", true, 1000},
                          {"geometry", true, 2000},
                          {"AlphaTest-50", true, 2400},
                          {"TRANSPARENT", true, 3000},
                          {"Overlay+10", true, 4010},
                          {"Later", false, 0},
                          {"", false, 0}};
    for (const Case& c : cases)
    {
        int queue = 0;
        EXPECT_EQ(c.parsed, ParseRenderQueue(c.text, queue)) << c.text;
        EXPECT_EQ(c.queue, queue) << c.text;
    }
}

class UnsupportedPassTests : public testing::Test
{
protected:
    void SetUp() override
    {
        // GetGfxDevice is asked only when a device exists. The previous one, or null, goes back in
        // TearDown, before m_Device is destroyed with the fixture, so the global pointer does not
        // outlive its target.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override { SetGfxDevice(m_Previous); }

    // The parser's result lives only for this call, so the tests look at the runtime shader alone.
    // Console output has to be captured before calling, as the messages come during the build.
    RuntimeShaderPtr Build(const std::string& text)
    {
        ParserShaderPtr parsed;
        return BuildRuntimeShaderFromText(text.data(), text.size(), m_Dependencies, 0, parsed, m_Errors, 4,
                                          nullptr);
    }

    RecordingGfxDevice m_Device{kGfxRendererUnsupported};
    GfxDevice* m_Previous = nullptr;
    ShaderDependencies m_Dependencies;
    ShaderErrors m_Errors;
};

const char* const kPrograms = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

// The light mode doubles as the pass name, so a test can tell by name which passes survived.
// Without programs the pass has no vertex shader and counts as unsupported.
std::string PassText(const char* lightMode, bool programs)
{
    std::string text = "Pass { Name \"";
    text += lightMode;
    text += "\" Tags { \"LightMode\"=\"";
    text += lightMode;
    text += "\" }";
    if (programs)
        text += kPrograms;
    return text + " }";
}

TEST_F(UnsupportedPassTests, AnUnsupportedPassRemovesItsRenderingPath)
{
    ConsoleCapture console;
    // Only ShadowCaster lacks programs, yet Always and Meta go with it although they have theirs.
    // The two forward passes stay, in their order.
    RuntimeShaderPtr shader = Build("Shader \"U\" { SubShader { " + PassText("ForwardBase", true) +
                                    PassText("ShadowCaster", false) + PassText("Always", true) +
                                    PassText("Meta", true) + PassText("ForwardAdd", true) + "} }");
    ASSERT_NE(nullptr, shader);
    const SubShader& subShader = *shader->subShaders[0];
    ASSERT_EQ(2, subShader.GetPassCount());
    EXPECT_STREQ("FORWARDBASE", subShader.GetPass(0)->name.c_str());
    EXPECT_STREQ("FORWARDADD", subShader.GetPass(1)->name.c_str());
    EXPECT_NE(std::string::npos,
              console.text().find("Unsupported: 'U' - Pass 'SHADOWCASTER' has no vertex shader"));
}

TEST_F(UnsupportedPassTests, UnsupportedVertexLitOrUntaggedPassesDropTheSubShader)
{
    // Neither pass has a program. Each takes the whole first subshader down, its supported
    // ForwardBase included, so the second subshader moves to index 0.
    for (const char* pass : {"Pass { }", "Pass { Tags { \"LightMode\"=\"VertexLM\" } }"})
    {
        ConsoleCapture console;
        RuntimeShaderPtr shader =
            Build(std::string("Shader \"V\" { SubShader { ") + PassText("ForwardBase", true) + pass +
                  " } SubShader { " + PassText("Always", true) + " } }");
        ASSERT_NE(nullptr, shader);
        ASSERT_EQ(1u, shader->subShaders.size());
        EXPECT_STREQ("ALWAYS", shader->subShaders[0]->GetPass(0)->name.c_str());
        EXPECT_EQ(std::string::npos, console.text().find("All passes removed"));
    }
    ConsoleCapture console;
    // With the only pass unsupported no subshader is left: the build returns null and says so on
    // the console.
    EXPECT_EQ(nullptr, Build("Shader \"W\" { SubShader { " + PassText("ForwardBase", false) + " } }"));
    EXPECT_NE(std::string::npos, console.text().find("Unsupported: 'W' - All passes removed\n"));
}
} // namespace
