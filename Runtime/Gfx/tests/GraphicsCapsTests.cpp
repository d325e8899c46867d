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
        caps.shaderLevel = 30;
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[1] = true;
        caps.hasDepthCubeTexture = true;
        caps.hasTwoSidedStencil = true;
    }
};

TEST_F(GraphicsCapsTests, DefaultsBeforeABackEndRuns)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(&caps, &GetGraphicsCaps());
    EXPECT_EQ(20, caps.shaderLevel);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_EQ(8, caps.maxTextureUnits);
    EXPECT_EQ(1, caps.maxTextureImageUnits);
    EXPECT_EQ(4u, caps.requiredVertexChannels);
    EXPECT_FLOAT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_TRUE(caps.clearHonoursViewport && caps.statsFeatureFlag && caps.isDesktopClass &&
                caps.hasShadows && caps.alternateBuiltinLayout);
    EXPECT_FALSE(caps.hasRenderToTexture || caps.has3DTexture || caps.hasComputeShaders ||
                 caps.hasPrePassRenderLoop || caps.hasNativeQuads);
    EXPECT_TRUE(caps.rendererString.empty());
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        EXPECT_EQ(format == 7 || format == 9, caps.supportsRenderTextureFormat[format]) << format;
    for (int format = 0; format < kTextureFormatCount; ++format)
        EXPECT_EQ(format <= 21, caps.supportsTextureFormat[format]) << format;
    EXPECT_EQ(0xFFFFFFFFu, caps.msaaSampleMask[0]);
    EXPECT_EQ(0xFFFFFFFFu, caps.msaaDepthSampleMask[2]);
    EXPECT_EQ(0, caps.gles.level);
    EXPECT_EQ(0, caps.gles.rendererTokenCount);
}

TEST_F(GraphicsCapsTests, VideoMemoryIsAQuarterOfTheRoundedUpSystemMemory)
{
    const struct
    {
        int systemMB;
        float videoMB;
    } cases[] = {{1000, 256.0f}, {2048, 512.0f}, {2049, 1024.0f}, {1, 0.0f}, {0, 0.0f}, {-5, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.videoMB, CalculateVideoMemoryMB(c.systemMB)) << c.systemMB;
}

TEST_F(GraphicsCapsTests, SupportsRenderTextureFormatNeedsRenderTexturesAndAValidFormat)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.supportsRenderTextureFormat[0] = true;
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(0));
    EXPECT_FALSE(caps.SupportsImageEffects());
    caps.hasRenderToTexture = true;
    EXPECT_TRUE(caps.SupportsRenderTextureFormat(0));
    EXPECT_FALSE(caps.SupportsRenderTextureFormat(2));
    EXPECT_TRUE(GraphicsCaps::IsValidRenderTextureFormat(21));
    EXPECT_FALSE(GraphicsCaps::IsValidRenderTextureFormat(22));
    EXPECT_FALSE(GraphicsCaps::IsValidRenderTextureFormat(-1));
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
        caps.hasDeferredRenderLoop = true;
        caps.InitDeferredSupport(c.memoryMB);
        EXPECT_EQ(c.expected, caps.hasPrePassRenderLoop) << c.memoryMB;
        EXPECT_FALSE(caps.hasDeferredRenderLoop);
    }

    bool GraphicsCaps::*flags[] = {&GraphicsCaps::hasRenderToTexture, &GraphicsCaps::hasDepthCubeTexture,
                                   &GraphicsCaps::hasTwoSidedStencil};
    for (bool GraphicsCaps::*flag : flags)
    {
        FillDeferredCapable(caps);
        caps.*flag = false;
        caps.InitDeferredSupport(2048);
        EXPECT_FALSE(caps.hasPrePassRenderLoop);
    }
    FillDeferredCapable(caps);
    caps.supportsRenderTextureFormat[1] = false;
    caps.InitDeferredSupport(2048);
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
    FillDeferredCapable(caps);
    caps.shaderLevel = 25;
    caps.InitDeferredSupport(2048);
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
}
} // namespace
