/*
 * Checks the process-wide GraphicsCaps record: its defaults, the estimate of video memory, the
 * test for render texture formats and the choice of the legacy deferred path. The tests write
 * fields of the shared record directly and then call the method that reads them. The fixture
 * restores the defaults before and after, so no test sees another's changes.
 */
#include <gtest/gtest.h>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// Puts the process's record back to its defaults around each test.
class GraphicsCapsTests : public ::testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps().SetDefaults(); }
    void TearDown() override { GetGraphicsCaps().SetDefaults(); }

    // Everything the legacy deferred path needs, memory aside.
    static void FillDeferredCapable(GraphicsCaps& caps)
    {
        // Sets every field the deferred tests switch off, so calling it again repairs the one the
        // last check broke. It leaves deferredLighting alone, which only InitDeferredSupport works
        // out.
        caps.shaderLevel = 30;
        caps.renderTextures = true;
        caps.renderTextureFormatSupport[1] = true;
        caps.renderTextureStencil = true;
        caps.twoSidedStencil = true;
    }
};

TEST_F(GraphicsCapsTests, DefaultsBeforeABackEndRuns)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(&caps, &GetGraphicsCaps());
    EXPECT_EQ(20, caps.shaderLevel);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_EQ(8, caps.maxTextureImageUnits);
    EXPECT_EQ(1, caps.textureUnitCount);
    EXPECT_EQ(4u, caps.requiredVertexChannels);
    EXPECT_FLOAT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_TRUE(caps.viewportClears && caps.statsFeatureFlag && caps.isDesktopClass && caps.hasShadows &&
                caps.alternateBuiltinLayout);
    EXPECT_FALSE(caps.renderTextures || caps.textures3D || caps.computeShaders || caps.deferredLighting ||
                 caps.hasNativeQuads || caps.uvStartsAtTop);
    EXPECT_TRUE(caps.rendererName.empty());
    // Of the render texture formats only 7 and 9 start as supported; of the texture formats below,
    // 0 to 21 do.
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        EXPECT_EQ(format == 7 || format == 9, caps.renderTextureFormatSupport[format]) << format;
    for (int format = 0; format < kTextureFormatCount; ++format)
        EXPECT_EQ(format <= 21, caps.textureFormatSupport[format]) << format;
    EXPECT_EQ(0xFFFFFFFFu, caps.sampleCountMasks[SampleCountMaskIndex(0, false)]);
    EXPECT_EQ(0xFFFFFFFFu, caps.sampleCountMasks[DepthSampleCountMaskIndex(2)]);
    EXPECT_EQ(0, caps.gles.glLevel);
    EXPECT_EQ(0, caps.gles.programPlatformNameCount);
}

TEST_F(GraphicsCapsTests, VideoMemoryIsAQuarterOfTheRoundedUpSystemMemory)
{
    const struct
    {
        int systemMB;
        // The size is rounded up to a power of two and divided by 4: 1000 becomes 1024 and gives
        // 256, while 2049 becomes 4096 and gives 1024. For 1 the whole-number quarter is 0, and
        // zero or negative sizes give 0 too.
        float videoMB;
    } cases[] = {{1000, 256.0f}, {2048, 512.0f}, {2049, 1024.0f}, {1, 0.0f}, {0, 0.0f}, {-5, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.videoMB, CalculateVideoMemoryMB(c.systemMB)) << c.systemMB;
}

TEST_F(GraphicsCapsTests, SupportsRenderTextureFormatNeedsRenderTexturesAndAValidFormat)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.renderTextureFormatSupport[0] = true;
    // The format's own flag is not enough while renderTextures is off.
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(0));
    EXPECT_FALSE(caps.SupportsImageEffects());
    caps.renderTextures = true;
    EXPECT_TRUE(caps.SupportsRenderTextureFormat(0));
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(2));
    EXPECT_TRUE(GraphicsCaps::IsValidRenderTextureFormat(21));
    EXPECT_FALSE(GraphicsCaps::IsValidRenderTextureFormat(22));
    EXPECT_FALSE(GraphicsCaps::IsValidRenderTextureFormat(-1));
    // 21 is the last valid format, so 22 is answered with false even though renderTextures is on.
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(22));
    EXPECT_STREQ("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat",
                 kInvalidRenderTextureFormatMessage);
}

TEST_F(GraphicsCapsTests, LegacyDeferredPathNeedsEveryConditionAndEnoughMemory)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    FillDeferredCapable(caps);
    const struct
    {
        int memoryMB;
        bool expected;
    } memoryCases[] = {{400, false}, {449, false}, {450, true}, {4096, true}, {0, true}};
    for (const auto& c : memoryCases)
    {
        // Set before each call to show that InitDeferredSupport clears it, whether or not the
        // legacy path is chosen.
        caps.deferredShading = true;
        caps.InitDeferredSupport(c.memoryMB);
        EXPECT_EQ(c.expected, caps.deferredLighting) << c.memoryMB;
        EXPECT_FALSE(caps.deferredShading);
    }

    bool GraphicsCaps::*flags[] = {&GraphicsCaps::renderTextures, &GraphicsCaps::renderTextureStencil,
                                   &GraphicsCaps::twoSidedStencil};
    for (bool GraphicsCaps::*flag : flags)
    {
        // Filled again each time so that exactly one condition is missing and the result can be
        // put down to it.
        FillDeferredCapable(caps);
        caps.*flag = false;
        caps.InitDeferredSupport(2048);
        EXPECT_FALSE(caps.deferredLighting);
    }
    FillDeferredCapable(caps);
    caps.renderTextureFormatSupport[1] = false;
    caps.InitDeferredSupport(2048);
    EXPECT_FALSE(caps.deferredLighting);
    FillDeferredCapable(caps);
    // 25 falls short of the level 30 that passed above.
    caps.shaderLevel = 25;
    caps.InitDeferredSupport(2048);
    EXPECT_FALSE(caps.deferredLighting);
}
} // namespace
