/*
 * Runs small shader texts through BuildRuntimeShaderFromText and checks the runtime shader, the
 * parse tree, the error list and the console lines that come out. The fixture puts a recording
 * device in the global device slot, and Build asks that device for its renderer kind, so a test
 * that wants another kind calls Use before Build. One dependency list and one error list serve the
 * successive builds of a test. The graphics caps and the shader finder are process-wide, so what a
 * test changes there has to be put back. The sub-program platform filter is called directly,
 * without a device.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

using namespace Tintforge;

namespace
{
// A vertex and a fragment program, so that a pass holding this text counts as usable; a pass with
// no vertex program gets its sub-shader rejected. The spaces at both ends let it be spliced
// between other tokens.
const std::string kPrograms =
    " Program \"vp\" { SubProgram { \"v\" Vector 0 [_Color] } } Program \"fp\" { SubProgram { \"f\" SetTexture 0 "
    "[_MainTex] 2D } } ";

// Equal names give equal indices, so a test can compare an id stored by the builder with one
// looked up here.
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A build source with no compiled data: it refuses any blob index, so a record that asks for one
// has to make do with its own text. Its name turns up in the log line about missing data.
class TextShader : public ShaderBuildSource
{
public:
    const char* GetShaderName() const override { return "Text"; }
    int32_t GetShaderInstanceID() const override { return 7; }
    bool IsShaderPersistent() const override { return false; }
    // Both out parameters stay untouched, so a caller may read them only after a true result.
    bool GetSubProgramBlobEntry(int32_t, const uint8_t**, size_t*) const override { return false; }
};

// Builds on the recording device with renderer kind 4 unless a test says
// otherwise.
class ShaderBuildingTests : public testing::Test
{
protected:
    void SetUp() override { Use(kGfxRendererUnsupported); }
    void TearDown() override
    {
        SetShaderFinder(nullptr);
        // m_Device is still alive here and is destroyed with the fixture, after the global slot
        // has stopped pointing at it.
        SetGfxDevice(m_Previous);
        m_Previous = nullptr;
    }

    void Use(int renderer)
    {
        if (m_Previous == nullptr)
            m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(renderer);
        // The slot takes a raw pointer; ownership stays with m_Device.
        SetGfxDevice(m_Device.get());
    }

    // Builds the text for the current device's renderer kind. m_Errors is not cleared here, yet
    // tests read entry 0 after a second build, so they count on the build call to start the list
    // afresh.
    RuntimeShaderPtr Build(const std::string& text, const ShaderBuildSource* source = nullptr)
    {
        // Dropped first, so that a null tree afterwards means that this text did not parse.
        m_Parsed.reset();
        return BuildRuntimeShaderFromText(text.data(), text.size(), m_Dependencies, 0, m_Parsed, m_Errors,
                                          m_Device->GetRenderer(), source);
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_Previous = nullptr;
    ShaderDependencies m_Dependencies;
    // Survives a build that returns no runtime shader, as long as the text itself parsed.
    ParserShaderPtr m_Parsed;
    ShaderErrors m_Errors;
};

TEST_F(ShaderBuildingTests, PassesKeepStateTagsProgramsAndDefaults)
{
    // Grab passes need render textures of any size.
    GraphicsCaps& caps = GetGraphicsCaps();
    // Read before the overrides below, since the guard has to put back the values found on entry.
    const bool renderToTexture = caps.renderTextures;
    const int npot = caps.npotRenderTextureLevel;
    caps.renderTextures = true;
    caps.npotRenderTextureLevel = 1;
    // A destructor does the restoring because a failed ASSERT returns from the test early, and the
    // changed caps would then leak into later tests.
    struct RestoreCaps
    {
        GraphicsCaps& caps;
        bool renderToTexture;
        int npot;
        ~RestoreCaps()
        {
            caps.renderTextures = renderToTexture;
            caps.npotRenderTextureLevel = npot;
        }
    } restore{caps, renderToTexture, npot};
    RuntimeShaderPtr shader = Build(R"(Shader "Lit" {
        Properties {
            _Color ("Tint", Color) = (0.5, 0.5, 0.5, 1)
            _MainTex ("Base", 2D) = "white" {}
            _Amount ("Amount", Range (0, 2)) = 1.5
        }
        SubShader {
            Tags { "Queue"="Transparent+1" }
            LOD 300
            Pass { Name "Base" Lighting On Cull Front Stencil { Ref [_Ref] } )" +
                                    kPrograms + R"( }
            Pass { Tags { "LightMode"="ForwardAdd" } Lighting On Blend One One )" +
                                    kPrograms + R"( }
            GrabPass { "_Grab" }
        }
        CustomEditor "Editor"
    })");
    ASSERT_NE(nullptr, shader);
    EXPECT_FALSE(m_Errors.HasErrors());
    EXPECT_STREQ("Editor", shader->customEditorName.c_str());
    ASSERT_EQ(1u, shader->subShaders.size());
    SubShader& subShader = *shader->subShaders[0];
    EXPECT_EQ(300, subShader.lod);
    ASSERT_EQ(3, subShader.GetPassCount());

    const Pass& base = *subShader.GetPass(0);
    // Pass names are stored in upper case, which is why UsePass texts in this file ask for BASE.
    EXPECT_STREQ("BASE", base.name.c_str());
    // Lighting on without a LightMode tag adds LightMode "Vertex".
    EXPECT_EQ(kShaderTagVertex, base.tags.at(kShaderTagLightMode));
    EXPECT_EQ(1, base.state.culling.val);
    // A state value in brackets keeps the property's id, with 0 as its plain value.
    EXPECT_EQ(ID("_Ref"), base.state.stencilRef.id);
    EXPECT_EQ(0, base.state.stencilRef.val);
    // The id list has to stay sorted, as binary_search requires. A property used only by render
    // state belongs in it too.
    EXPECT_TRUE(std::binary_search(base.propertyIDs.begin(), base.propertyIDs.end(), ID("_Ref")));
    // Slot 1 holds the vertex program and slot 2 the fragment program.
    ASSERT_NE(nullptr, base.state.programs[1]);
    ASSERT_NE(nullptr, base.state.programs[2]);
    ASSERT_EQ(1u, base.state.programs[1]->GetSubPrograms().size());
    const SubProgram& vertex = *base.state.programs[1]->GetSubPrograms()[0];
    EXPECT_STREQ("v", vertex.GetSource().c_str());
    EXPECT_EQ(1u, vertex.GetChannels().targetMask); // the vertex input bound to the vertex channel
    EXPECT_EQ(1u, base.state.programs[2]->GetSubPrograms()[0]->GetParams().GetTextureParams().size());

    const Pass& add = *subShader.GetPass(1);
    // This pass has Lighting On as well, but its own LightMode tag wins over the default.
    EXPECT_EQ(GetShaderTagID("ForwardAdd"), add.tags.at(kShaderTagLightMode));
    EXPECT_EQ(kPassForwardAdd, add.GetLightMode());
    EXPECT_EQ(1, add.state.destBlend.val);
    const Pass& grab = *subShader.GetPass(2);
    EXPECT_EQ(kPassGrab, grab.GetType());
    EXPECT_EQ(ID("_Grab"), grab.grabTextureID);

    // Queue, path mask and the forward-add flag are read after this call, which works them out
    // from the tags and passes.
    subShader.ComputeInfo();
    // Transparent is 3000, and the tag's +1 makes 3001.
    EXPECT_EQ(3001, subShader.renderQueue);
    // 5 is 1 + 4, one bit for each of the two paths.
    EXPECT_EQ(5u, subShader.pathMask); // vertex-lit and forward
    EXPECT_TRUE(subShader.hasForwardAddPass);

    const ShaderPropertySheet& defaults = *shader->defaultProperties;
    // FindOffset answers -1 for an absent property. The Range property is filed as a float.
    EXPECT_NE(-1, defaults.FindOffset(kShaderPropFloat, ID("_Amount")));
    EXPECT_NE(-1, defaults.FindOffset(kShaderPropTexture, ID("_MainTex")));
}

// A self-reference costs the shader its fallback but not the build: the name is emptied and the
// shader is still returned.
TEST_F(ShaderBuildingTests, AFallbackToItselfIsDroppedWithAWarning)
{
    RuntimeShaderPtr shader =
        Build("Shader \"Self\" { SubShader { Pass {" + kPrograms + "} } Fallback \"Self\" }");
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(shader->fallbackName.empty());
    ASSERT_EQ(1u, m_Errors.GetErrors().size());
    EXPECT_STREQ("can't fallback to the same shader name 'Self'", m_Errors.GetErrors()[0].message.c_str());
    // Warnings share the list with errors, so the flag is what tells them apart.
    EXPECT_TRUE(m_Errors.GetErrors()[0].warning);
    EXPECT_EQ(0, m_Errors.GetErrors()[0].line);
}

// The finder is a plain function with no room for context, so the shader it hands out is passed
// through this variable. It does not own the shader.
const RuntimeShader* s_Other = nullptr;
// The match is exact and case-sensitive. The found flag is written on every call, so it must point
// at a real bool.
const RuntimeShader* FindOther(const char* name, bool* found)
{
    *found = std::string(name) == "Other";
    return *found ? s_Other : nullptr;
}

// Two passes of the other shader share the name Base, and UsePass has to bring in both, in their
// order and ahead of the pass written after it.
TEST_F(ShaderBuildingTests, UsePassAddsTheNamedPassesOfAnotherShader)
{
    RuntimeShaderPtr other =
        Build("Shader \"Other\" { SubShader { Pass { Name \"Base\"" + kPrograms + "} Pass { Name \"Add\"" +
              kPrograms + "} Pass { Name \"Base\"" + kPrograms + "} } }");
    ASSERT_NE(nullptr, other);
    s_Other = other.get();
    SetShaderFinder(&FindOther);

    RuntimeShaderPtr shader =
        Build("Shader \"User\" { SubShader { UsePass \"Other/BASE\" Pass {" + kPrograms + "} } }");
    ASSERT_NE(nullptr, shader);
    SubShader& subShader = *shader->subShaders[0];
    ASSERT_EQ(3, subShader.GetPassCount());
    // Pointers are compared because the passes are shared, not copied. Add, at index 1, is
    // skipped, so index 2 there becomes index 1 here.
    EXPECT_EQ(other->subShaders[0]->GetPass(0), subShader.GetPass(0));
    EXPECT_EQ(other->subShaders[0]->GetPass(2), subShader.GetPass(1));
    shader.reset(); // the shared passes stay with the other shader
    EXPECT_STREQ("BASE", other->subShaders[0]->GetPass(0)->name.c_str());

    struct Case
    {
        std::string name;
        bool reported;
    };
    // The first three cannot be split into shader and pass: no slash, nothing before the slash,
    // and a 256-character shader part. The last two split well but find no pass or no shader,
    // which adds no error.
    const Case cases[] = {{"BASE", true},
                          {"/BASE", true},
                          {std::string(256, 'x') + "/BASE", true},
                          {"Other/NONE", false},
                          {"Missing/BASE", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        RuntimeShaderPtr dropped = Build("Shader \"User\" { SubShader { UsePass \"" + c.name + "\" Pass {" +
                                         kPrograms + "} } SubShader { Pass {" + kPrograms + "} } }");
        ASSERT_NE(nullptr, dropped);
        // The sub-shader with the bad UsePass goes as a whole, although it also has a usable pass;
        // the second sub-shader keeps the shader buildable.
        EXPECT_EQ(1u, dropped->subShaders.size());
        EXPECT_EQ(c.reported, m_Errors.HasErrors());
        if (c.reported)
        {
            EXPECT_EQ("UsePass: unable to separate shader/passname part in '" + c.name + "'",
                      m_Errors.GetErrors()[0].message.c_str());
        }
    }
    // The finder stays installed until TearDown, while the shader behind this pointer dies at the
    // end of this test.
    s_Other = nullptr;
}

// Only a shadow caster whose two offsets are the literals 1, 1 is changed. With a property as
// factor, or without the ShadowCaster tag, the 1s stay.
TEST_F(ShaderBuildingTests, ShadowCasterOffsetOfOneOneBecomesZero)
{
    RuntimeShaderPtr shader = Build(R"(Shader "S" { SubShader {
        Pass { Tags { "LightMode"="ShadowCaster" } Offset 1, 1 )" +
                                    kPrograms + R"( }
        Pass { Tags { "LightMode"="ShadowCaster" } Offset [_Factor], 1 )" +
                                    kPrograms + R"( }
        Pass { Offset 1, 1 )" + kPrograms +
                                    R"( }
    } })");
    ASSERT_NE(nullptr, shader);
    const SubShader& subShader = *shader->subShaders[0];
    EXPECT_EQ(0, subShader.GetPass(0)->state.offsetFactor.val);
    EXPECT_EQ(0, subShader.GetPass(0)->state.offsetUnits.val);
    EXPECT_EQ(ID("_Factor"), subShader.GetPass(1)->state.offsetFactor.id);
    EXPECT_EQ(1, subShader.GetPass(1)->state.offsetUnits.val);
    EXPECT_EQ(1, subShader.GetPass(2)->state.offsetFactor.val);
    // Passes 0 and 1 are both shadow casters; the first one is reported.
    EXPECT_EQ(0, subShader.FindShadowCasterPass());
}

// The SHADOWS_NATIVE variant is kept for renderer kind 4 and dropped for OpenGL ES 2.0 without
// shadow samplers, leaving "b".
TEST_F(ShaderBuildingTests, NativeShadowVariantsNeedNativeShadowMaps)
{
    const std::string text =
        "Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { "
        "\"SHADOWS_NATIVE\" } \"a\" } SubProgram { \"b\" } } Program \"fp\" { SubProgram { "
        "\"f\" } } } } }";
    RuntimeShaderPtr everything = Build(text);
    ASSERT_NE(nullptr, everything);
    EXPECT_EQ(2u, everything->subShaders[0]->GetPass(0)->state.programs[1]->GetSubPrograms().size());

    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.hasShadowSamplers;
    caps.hasShadowSamplers = false;
    Use(kGfxRendererOpenGLES20);
    RuntimeShaderPtr gles = Build(text);
    // Restored before the ASSERT below, which may leave the test.
    caps.hasShadowSamplers = saved;
    ASSERT_NE(nullptr, gles);
    const auto& variants = gles->subShaders[0]->GetPass(0)->state.programs[1]->GetSubPrograms();
    ASSERT_EQ(1u, variants.size());
    EXPECT_STREQ("b", variants[0]->GetSource().c_str());
}

// The same pass without programs is built three ways, and the rejection is worded differently or
// not at all: without a source, with one, and with Fallback Off.
TEST_F(ShaderBuildingTests, AShaderWithoutUsableSubShadersIsNotBuilt)
{
    ConsoleCapture console;
    RuntimeShaderPtr shader = Build("Shader \"D\" { SubShader { Pass { } } }");
    EXPECT_EQ(nullptr, shader);
    // The text is valid, so the parse tree stays even though no runtime shader came out.
    ASSERT_NE(nullptr, m_Parsed);
    ASSERT_EQ(1u, m_Errors.GetErrors().size());
    EXPECT_STREQ("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)",
                 m_Errors.GetErrors()[0].message.c_str());
    // -1 because the message concerns the whole shader, not a line of it.
    EXPECT_EQ(-1, m_Errors.GetErrors()[0].line);
    EXPECT_NE(std::string::npos, console.text().find("Unsupported: 'D' - Pass '' has no vertex shader"));

    TextShader text;
    EXPECT_EQ(nullptr, Build("Shader \"D\" { SubShader { Pass { } } }", &text));
    EXPECT_STREQ("Shader is not supported. Are you creating a fixed function shader using Material(string) "
                 "constructor?",
                 m_Errors.GetErrors()[0].message.c_str());

    // Fallback Off makes the failure silent: still no shader, but an empty error list.
    EXPECT_EQ(nullptr, Build("Shader \"D\" { SubShader { Pass { } } Fallback Off }"));
    EXPECT_TRUE(m_Errors.IsEmpty());
}

TEST_F(ShaderBuildingTests, ParseFailuresAndErrorsGiveNoRuntimeShader)
{
    // One closing brace is missing, so parsing fails outright. The next text is balanced and only
    // names an unknown program kind, which leaves a tree together with an error.
    EXPECT_EQ(nullptr, Build("Shader \"E\" { SubShader { Pass { } }"));
    EXPECT_EQ(nullptr, m_Parsed);
    EXPECT_EQ(nullptr, Build("Shader \"E\" { SubShader { Pass { Program \"zz\" { } } } }"));
    ASSERT_NE(nullptr, m_Parsed);
    EXPECT_TRUE(m_Errors.HasErrors());
}

TEST_F(ShaderBuildingTests, MissingBlobDataIsLoggedAndTheRecordUsed)
{
    TextShader text;
    LogCapture capture;
    capture.Expect("Failed to find expected binary shader data in 'Text'.");
    capture.Expect("Failed to find expected binary shader data in '<unknown shader>'.");
    // The vertex record asks for blob entry 3 but also carries the text "v". The lookup fails, is
    // logged, and the text is used. Without a source there is no name to log, hence the
    // placeholder.
    const std::string source =
        "Shader \"B\" { SubShader { Pass { Program \"vp\" { SubProgram { GpuProgramIndex 3 "
        "\"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }";
    EXPECT_NE(nullptr, Build(source, &text));
    EXPECT_NE(nullptr, Build(source));
}

TEST(SkipSubProgramTests, RendererKindsKeepTheirOwnPlatforms)
{
    struct Case
    {
        int kind;
        const char* platform;
        bool skipped;
    };
    // Kind 4 accepts any platform string, while kind 0 keeps "opengl " and skips "d3d9 ". The
    // trailing spaces belong to the strings.
    const Case cases[] = {{4, "anything", false}, {16, "d3d9 ", false}, {0, "opengl ", false},
                          {0, "d3d9 ", true},     {2, "d3d11 ", false}, {14, "xboxone", false},
                          {13, "ps3", true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.skipped, SkipSubProgramForRenderer(c.kind, c.platform)) << c.kind << " " << c.platform;
    // A missing platform string means the program is kept.
    EXPECT_FALSE(SkipSubProgramForRenderer(8, nullptr));
}
} // namespace
