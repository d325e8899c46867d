/*
 * Checks how the global capability record is filled from what a GL driver answers, once on a real
 * context and otherwise on a scripted one. The fixture points the call layer at FakeGLES, so a
 * test writes version, renderer, extension or integer answers, calls Fill and then reads the
 * record. The record, the command line and the fake are shared by the whole process, so the
 * fixture resets them before and after a test. The driver test stands outside the fixture and does
 * its own setup and cleanup on the shared test context.
 */
#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/GraphicsCapsGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Runtime/Gfx/GLES/tests/FakeGLES.h"
#include "Testing/Graphics/GLESTestContext.h"

namespace
{
class GraphicsCapsGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FakeGLES::Reset();
        GetGraphicsCaps().SetDefaults();
        // The resolver has to be in place before Fill runs, because Fill loads the entry points
        // through this layer.
        m_Layer.SetResolver(&FakeGLES::Resolve);
    }
    void TearDown() override
    {
        GetGraphicsCaps().SetDefaults();
        // Without this a switch such as -force-clamped would still be in effect for the next test
        // in the same process.
        SetupArgv(0, nullptr);
        FakeGLES::Reset();
    }
    FakeGLES& fake() { return FakeGLES::Get(); }
    // Loads and fills the capabilities at a level; answers the clamped level.
    int Fill(int level)
    {
        m_Layer.LoadEntryPoints(level);
        InitGraphicsCapsGLES(m_Layer, caps(), level);
        // The parameter is a local copy that is lowered in place above, so a request of 13 on a
        // 3.3 context comes back as 7 while the caller's value is untouched.
        return level;
    }
    GraphicsCaps& caps() { return GetGraphicsCaps(); }

    CallLayerGLES m_Layer;
};
} // namespace

TEST(GraphicsCapsGLESDriver, FillsCapabilitiesAndProbesRenderTexturesOnTheSoftwareRasteriser)
{
    ASSERT_NE(GetGLESTestContext(), nullptr);
    const bool es2 = GetGLESTestContextMajorVersion() < 3;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.SetDefaults();
    CallLayerGLES layer;
    // What the device asks for with the API the application layer chose.
    int level = GLESLevelForRequest(kGfxLevelES31AEP, es2 ? 2 : 3);
    // The capture opens before Init because the Renderer, Version and GLES lines looked up further
    // down are printed while the layer initialises.
    ConsoleCapture console;
    layer.Init(level);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));

    // Init takes the level by reference: the variable now holds the level reached, not the one
    // passed in.
    EXPECT_EQ(level, es2 ? 1 : 2);
    EXPECT_EQ(caps.gles.glLevel, level);
    EXPECT_STREQ(caps.gles.programPlatformNames[0], es2 ? "gles " : "gles3 ");
    EXPECT_EQ(caps.gles.programPlatformNameCount, 1);
    EXPECT_EQ(caps.gles.glMajorVersion, es2 ? 2 : 3);
    if (es2)
    {
        EXPECT_EQ(caps.gles.glMinorVersion, 0);
    }
    EXPECT_EQ(caps.gles.majorVersionFromString, es2 ? 2 : 3);
    EXPECT_EQ(caps.versionText, EngineString(version.c_str()));
    // "OpenGL ES 3.2 Mesa 22.3.6": the words after the third.
    const size_t third = version.find(' ', version.find(' ', version.find(' ') + 1) + 1);
    // In the example the spaces are at 6, 9 and 13, so third is 13 and the text from 14 on is
    // "Mesa 22.3.6".
    EXPECT_EQ(caps.driverText, EngineString(version.substr(third + 1).c_str()));
    EXPECT_EQ(caps.shaderLevel, es2 ? 30 : 40);
    EXPECT_TRUE(caps.gles.isPowerVR);
    EXPECT_TRUE(caps.gles.isTileBased);
    EXPECT_GT(caps.maxTextureSize, 0);
    // At level 1 the driver's extensions decide; from ES 3 on the core does.
    EXPECT_EQ(caps.textures3D, !es2 || layer.HasExtension("GL_OES_texture_3D"));
    EXPECT_EQ(caps.gles.hasTextureBaseLevel, !es2);
    EXPECT_EQ(caps.isGLES20, es2);

    EXPECT_NE(console.text().find("Renderer: " + renderer + "\n"), std::string::npos);
    EXPECT_NE(console.text().find("Version:  " + version + "\n"), std::string::npos);
    EXPECT_NE(console.text().find("GLES:     " + std::to_string(es2 ? 2 : 3) + "\n"), std::string::npos);

    // Real probes: 16-bit colour and 8-bit RGBA render on every level; the
    // integer formats only from ES 3 on.
    EXPECT_TRUE(caps.renderTextureFormatSupport[0]);
    EXPECT_TRUE(caps.renderTextureFormatSupport[4]);
    EXPECT_TRUE(caps.renderTextureFormatSupport[5]);
    EXPECT_EQ(caps.renderTextureFormatSupport[17], !es2);
    EXPECT_FALSE(caps.renderTextureFormatSupport[10]);
    // The render probes try formats the driver may refuse, and none of those attempts may leave an
    // error flag behind for later GL code.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The layer is a local of this test, so the global pointer is cleared before the object goes
    // out of scope.
    SetCallLayerGLES(nullptr);
    caps.SetDefaults();
}

TEST_F(GraphicsCapsGLESTest, DesktopLevelIsClampedToWhatTheContextReaches)
{
    // Assigning the list replaces the whole map, so integers from an earlier setup are gone as
    // well.
    fake().integers = {{GL_MAJOR_VERSION, 3}, {GL_MINOR_VERSION, 3}};
    fake().version = "3.3 Fake Core";
    ConsoleCapture console;
    EXPECT_EQ(Fill(13), 7);
    EXPECT_EQ(caps().gles.glLevel, 7);
    EXPECT_EQ(caps().shaderLevel, 40);
    EXPECT_STREQ(caps().gles.programPlatformNames[0], "glcore ");
    // A desktop version string starts with the number, so "OpenGL " is expected in front of it. An
    // ES string already carries its prefix and is kept as it is.
    EXPECT_EQ(caps().versionText, EngineString("OpenGL 3.3 Fake Core"));
    // The string lacks the "OpenGL ES" form, so no major version and no driver words are expected
    // from it.
    EXPECT_EQ(caps().gles.majorVersionFromString, 0);
    EXPECT_EQ(caps().driverText, EngineString("n/a"));

    struct Case
    {
        // Each row gives the context version, the level asked for and the level expected. Clamping
        // lowers but does not raise: 4.1 turns 13 into 9, while 4.0 leaves a request of 6 at 6.
        int major, minor, requested, expected;
    } cases[] = {{4, 5, 13, 13}, {4, 1, 13, 9}, {3, 2, 13, 6}, {5, 0, 12, 12}, {4, 0, 6, 6}};
    for (const Case& c : cases)
    {
        // The version string stays "3.3 Fake Core" through the loop. That 4.5 still reaches 13
        // shows that the clamp follows the two integers and not the text.
        fake().integers = {{GL_MAJOR_VERSION, c.major}, {GL_MINOR_VERSION, c.minor}};
        EXPECT_EQ(Fill(c.requested), c.expected) << c.major << "." << c.minor;
    }
}

TEST_F(GraphicsCapsGLESTest, VersionWordsGiveDriverVersionAndVendorRows)
{
    fake().version = "OpenGL ES 3.0 V@145.0  (GIT@I1af360237c)";
    struct Case
    {
        const char* renderer;
        const char* vendor;
        // The flags are not exclusive: the Tegra row expects both tegra and nvidia.
        bool adreno, mali, tegra, amd, nvidia;
    } cases[] = {{"Adreno (TM) 530", "Qualcomm", true, false, false, false, false},
                 {"Mali-G71", "ARM", false, true, false, false, false},
                 {"NVIDIA Tegra", "NVIDIA Corporation", false, false, true, false, true},
                 {"ATI Radeon", "AMD", false, false, false, true, false}};
    ConsoleCapture console;
    for (const Case& c : cases)
    {
        fake().renderer = c.renderer;
        fake().vendor = c.vendor;
        // The record is not reset between rows, so a fill must also clear what the previous one
        // set. Otherwise isAdreno from the first row would still be true for Mali.
        Fill(kGfxLevelES3);
        EXPECT_EQ(caps().gles.isAdreno, c.adreno) << c.renderer;
        EXPECT_EQ(caps().gles.isAdrenoCopy, c.adreno) << c.renderer;
        EXPECT_EQ(caps().gles.isMali, c.mali) << c.renderer;
        EXPECT_EQ(caps().gles.isTegra, c.tegra) << c.renderer;
        EXPECT_EQ(caps().gles.isAMD, c.amd) << c.renderer;
        EXPECT_EQ(caps().gles.isNVIDIA, c.nvidia) << c.renderer;
        EXPECT_TRUE(caps().gles.isPowerVR);
        EXPECT_TRUE(caps().gles.isTileBased);
        EXPECT_EQ(caps().gles.hasUniformBufferSkinning, !c.adreno) << c.renderer;
        // No ETC2/EAC on AMD.
        EXPECT_EQ(caps().textureFormatSupport[45], !c.amd) << c.renderer;
    }
    EXPECT_EQ(caps().gles.majorVersionFromString, 3);
    // Everything after the third space is kept verbatim, including the double space before the
    // bracket.
    EXPECT_EQ(caps().driverText, EngineString("V@145.0  (GIT@I1af360237c)"));
    EXPECT_EQ(caps().versionText, EngineString("OpenGL ES 3.0 V@145.0  (GIT@I1af360237c)"));

    // At level 1 high fragment precision goes with Tegra and Adreno only.
    fake().renderer = "Mali-400";
    // Only the renderer was changed here. The vendor is still "AMD" from the last row, so the
    // precision flag has to come from the renderer text.
    Fill(kGfxLevelES2);
    EXPECT_FALSE(caps().gles.hasFragmentHighPrecision);
    fake().renderer = "Adreno (TM) 305";
    Fill(kGfxLevelES2);
    EXPECT_TRUE(caps().gles.hasFragmentHighPrecision);
}

TEST_F(GraphicsCapsGLESTest, ForceClampedAtLevel1RefusesExtensionFormats)
{
    fake().extensionString = "GL_IMG_texture_compression_pvrtc GL_AMD_compressed_ATC_texture "
                             "GL_OES_compressed_ETC1_RGB8_texture GL_EXT_texture_compression_s3tc "
                             "GL_EXT_texture_filter_anisotropic GL_KHR_blend_equation_advanced";
    fake().integers = {{0x84FF, 16}};
    ConsoleCapture console;
    // This first fill is the control: it shows that the listed extensions do switch these formats
    // on when no argument is given.
    Fill(kGfxLevelES2);
    EXPECT_TRUE(caps().textureFormatSupport[30]);
    EXPECT_TRUE(caps().textureFormatSupport[35]);
    EXPECT_TRUE(caps().textureFormatSupport[34]);
    EXPECT_TRUE(caps().textureFormatSupport[10]);
    EXPECT_EQ(caps().maxAnisotropy, 16);
    EXPECT_TRUE(caps().hasBlendAdvanced);
    EXPECT_EQ(caps().gles.glMajorVersion, 2);

    // Static storage keeps the array valid after the test body returns, until TearDown replaces
    // the arguments.
    static const char* argv[] = {"player", "-force-clamped"};
    SetupArgv(2, argv);
    // The extension string is unchanged, so every difference from the first fill comes from the
    // argument.
    Fill(kGfxLevelES2);
    EXPECT_TRUE(caps().gles.isForceClamped);
    for (int format : {10, 11, 12, 30, 31, 32, 33, 34, 35, 36})
        EXPECT_FALSE(caps().textureFormatSupport[format]) << format;
    // One is the value for no anisotropy, although the fake still answers 16.
    EXPECT_EQ(caps().maxAnisotropy, 1);
    EXPECT_FALSE(caps().anisotropicFiltering);
    EXPECT_FALSE(caps().hasBlendAdvanced);
    EXPECT_STREQ(caps().gles.programPlatformNames[0], "gles ");
}

TEST_F(GraphicsCapsGLESTest, NoExtensionsKeepsCoreFlagsAndAnEmptyListIsReported)
{
    fake().extensionString = "GL_OES_texture_3D GL_EXT_shadow_samplers GL_APPLE_texture_max_level";
    static const char* argv[] = {"player", "-no-extensions"};
    SetupArgv(2, argv);
    {
        // The inner scope ends this capture before the second one starts, so the text searched
        // below comes from the second fill alone.
        ConsoleCapture console;
        Fill(kGfxLevelES2);
    }
    EXPECT_FALSE(caps().textures3D);
    EXPECT_FALSE(caps().hasShadows);
    EXPECT_FALSE(caps().hasTextureMaxLevel);
    // Render textures and stencil do not depend on an extension here, so they survive the switch.
    EXPECT_TRUE(caps().renderTextures);
    EXPECT_TRUE(caps().hasStencil);

    // Dropping the argument makes the second half test an empty list rather than the switch.
    SetupArgv(0, nullptr);
    // extensionString still holds three names, yet the ES 3 fill reports a failure, so at that
    // level the separate list is what counts. 3D textures stay on because they are core there.
    fake().extensions.clear();
    ConsoleCapture console;
    Fill(kGfxLevelES3);
    EXPECT_NE(console.text().find("glGetString(GL_EXTENSIONS) - failure\n"), std::string::npos);
    EXPECT_TRUE(caps().textures3D);
}

TEST_F(GraphicsCapsGLESTest, ColourBufferOf565BitsGivesDefaultFormat4)
{
    fake().integers = {{GL_RED_BITS, 5}, {GL_GREEN_BITS, 6}, {GL_BLUE_BITS, 5}};
    ConsoleCapture console;
    Fill(kGfxLevelES3);
    EXPECT_EQ(caps().gles.defaultRenderTextureFormat, 4);
    // One green bit less makes the buffer 5-5-5, which no longer matches 5-6-5 and falls back to
    // format 0.
    fake().integers[GL_GREEN_BITS] = 5;
    Fill(kGfxLevelES3);
    EXPECT_EQ(caps().gles.defaultRenderTextureFormat, 0);
}
