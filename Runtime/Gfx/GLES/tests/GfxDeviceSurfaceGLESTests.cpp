// Render targets, resolves, grabs and read-back of the OpenGL ES device.
#include <vector>

#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Textures/Image/Image.h"
#include "Testing/LogCapture.h"

namespace
{
// Adds tracked render surfaces and an optional multisampled screen to the device fixture. Both are
// released in TearDown, so a test that skips or stops at a failed ASSERT needs no cleanup of its
// own for them.
class GfxDeviceSurfaceGLESTest : public GfxDeviceGLESTest
{
protected:
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // The pointers refer to objects owned by m_Kept, which outlives this loop.
            // DestroyRenderSurfacePlatform has to leave the object itself alive, because textureID
            // is read from it afterwards.
            for (RenderSurfaceGLES* surface : m_Surfaces)
            {
                m_Device->DestroyRenderSurfacePlatform(surface);
                if (surface->textureID != 0)
                    m_Device->DeleteTexture(surface->textureID);
            }
            if (m_MultisampledScreen != 0)
            {
                // The single-sampled screen goes back to the device before the framebuffer is
                // deleted; otherwise the device's back buffer would be a deleted name.
                m_Device->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
                GL().DeleteFramebuffer(m_MultisampledScreen, 0);
                GL().DeleteRenderbuffer(m_MultisampledColor.renderbuffer);
                GL().DeleteRenderbuffer(m_MultisampledDepth.renderbuffer);
            }
        }
        GfxDeviceGLESTest::TearDown();
    }
    // Stores a heap copy and returns a reference to it. The copy's address does not move when
    // m_Kept grows, so references from earlier calls stay valid.
    RenderSurfaceGLES& Keep(RenderSurfaceGLES surface)
    {
        m_Kept.push_back(std::make_unique<RenderSurfaceGLES>(surface));
        m_Surfaces.push_back(m_Kept.back().get());
        return *m_Kept.back();
    }
    // colorCount stays 1 even when color is null, so SetupOf(nullptr) describes one empty colour
    // slot and not a setup without colour targets.
    RenderSurfaceSetup SetupOf(RenderSurfaceGLES* color, uint32_t flags = 0)
    {
        RenderSurfaceSetup setup{};
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = flags;
        return setup;
    }
    // Replaces the screen by a 4x multisampled one of the same size.
    bool UseMultisampledScreen()
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (!caps.multisampledRenderTextures || !caps.gles.hasFramebufferBlit || caps.gles.maxSamples < 4)
            return false;
        CallLayerGLES& gl = GL();
        // The copies keep the size and format of the screen's surfaces. Their renderbuffer names
        // are zeroed because those still belong to m_Color and m_Depth; TearDown deletes only the
        // names created here.
        m_MultisampledColor = m_Color;
        m_MultisampledColor.samples = 4;
        m_MultisampledColor.renderbuffer = 0;
        CreateColorSurfaceStorage(gl, m_MultisampledColor, 3);
        m_MultisampledDepth = m_Depth;
        m_MultisampledDepth.samples = 4;
        m_MultisampledDepth.renderbuffer = 0;
        m_MultisampledDepth.stencilRenderbuffer = 0;
        CreateDepthSurfaceStorage(gl, m_MultisampledDepth, gl.translate()->depthFormatRow(1));
        m_MultisampledScreen = gl.CreateFramebuffer();
        // glFramebufferRenderbuffer changes whichever framebuffer is bound, so this bind must come
        // before the two attachments.
        gl.BindFramebuffer(0, m_MultisampledScreen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_MultisampledColor.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m_MultisampledDepth.renderbuffer);
        m_Device->UseBackBufferFramebuffer(m_MultisampledColor, m_MultisampledDepth, m_MultisampledScreen);
        // GL_SAMPLES describes the bound framebuffer, so this asks GL whether it really granted
        // multisampling. On false the new objects remain in the members and TearDown still
        // releases them.
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        return samples > 1;
    }

    std::vector<std::unique_ptr<RenderSurfaceGLES>> m_Kept;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
    RenderSurfaceGLES m_MultisampledColor{};
    RenderSurfaceGLES m_MultisampledDepth{};
    uint32_t m_MultisampledScreen = 0;
};

// Texels are compared as packed words with red in the lowest byte and alpha in the highest, so
// opaque green is 0xFF in the second and fourth bytes.
constexpr uint32_t kGreen = 0xFF00FF00u;
} // namespace

TEST_F(GfxDeviceSurfaceGLESTest, TheSameTargetsTwiceMakeNoCallUnlessForced)
{
    RenderSurfaceGLES& texture = Keep(MakeTextureSurface(8, 8, 3));
    m_Device->GetFrameStats().Reset();
    m_Device->SetRenderTargets(SetupOf(&texture));
    m_Device->BeforeDrawCall();
    EXPECT_EQ(m_Device->GetFrameStats().m_RenderTargetChanges, 1);

    // The targets are already applied here, so an identical setup must cost neither a GL call nor
    // a counted change.
    GL().ClearCallCounts();
    m_Device->SetRenderTargets(SetupOf(&texture));
    m_Device->BeforeDrawCall();
    EXPECT_EQ(GL().totalCallCount(), 0u);
    EXPECT_EQ(m_Device->GetFrameStats().m_RenderTargetChanges, 1);

    // Only the flags differ from the setup before. The change is counted at once, but applying it
    // waits for BeforeDrawCall, which is why applied() is false in between.
    m_Device->SetRenderTargets(SetupOf(&texture, 0x10));
    EXPECT_FALSE(m_Device->renderTargetState()->applied());
    EXPECT_EQ(m_Device->GetFrameStats().m_RenderTargetChanges, 2);
    m_Device->BeforeDrawCall();
    EXPECT_TRUE(m_Device->renderTargetState()->applied());
    m_Device->SetRenderTargets(SetupOf(nullptr));
    EXPECT_EQ(m_Device->GetFrameStats().m_RenderTargetChanges, 3);
}

TEST_F(GfxDeviceSurfaceGLESTest, AWholeGrabOfAMultisampledScreenResolvesStraightIntoTheTexture)
{
    if (!UseMultisampledScreen())
        GTEST_SKIP() << "no multisampled framebuffers with blits";
    RenderSurfaceGLES& destination = Keep(MakeTextureSurface(kScreenSize, kScreenSize, 3));
    m_Device->BeginFrame();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    GL().ClearCallCounts();
    // The rectangle is the whole screen and the destination has the same size, so a single blit
    // both resolves the samples and fills the texture, with no temporary renderbuffer and no copy.
    m_Device->GrabIntoRenderTexture(&destination, nullptr, 0, 0, kScreenSize, kScreenSize);
    EXPECT_EQ(GL().callCount(kGL_BlitFramebuffer), 1u);
    EXPECT_EQ(GL().callCount(kGL_GenRenderbuffers), 0u);
    EXPECT_EQ(GL().callCount(kGL_CopyTexSubImage2D), 0u);
    EXPECT_EQ(GL().boundFramebuffer(0), m_MultisampledScreen);
    EXPECT_EQ(ReadTexel(GetTextureNameGLES(destination.textureID), 3, 12), kGreen);
    m_Device->EndFrame();
}

TEST_F(GfxDeviceSurfaceGLESTest, APartialGrabOfAMultisampledScreenGoesThroughATemporarySurface)
{
    if (!UseMultisampledScreen())
        GTEST_SKIP() << "no multisampled framebuffers with blits";
    RenderSurfaceGLES& destination = Keep(MakeTextureSurface(8, 8, 3));
    m_Device->BeginFrame();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Compared again after the grab: a framebuffer kept for the temporary surface would outlive
    // the renderbuffer attached to it.
    const size_t framebuffers = m_Device->renderTargetState()->framebufferCount();
    GL().ClearCallCounts();
    // The rectangle spans (4, 4) to (12, 12), only part of the screen. The blit resolves into a
    // temporary renderbuffer, the copy moves the pixels into the texture, and the renderbuffer is
    // freed within the same call, hence one of each.
    m_Device->GrabIntoRenderTexture(&destination, nullptr, 4, 4, 8, 8);
    EXPECT_EQ(GL().callCount(kGL_GenRenderbuffers), 1u);
    EXPECT_EQ(GL().callCount(kGL_DeleteRenderbuffers), 1u);
    EXPECT_EQ(GL().callCount(kGL_BlitFramebuffer), 1u);
    EXPECT_EQ(GL().callCount(kGL_CopyTexSubImage2D), 1u);
    EXPECT_EQ(m_Device->renderTargetState()->framebufferCount(), framebuffers);
    EXPECT_EQ(GL().boundFramebuffer(0), m_MultisampledScreen);
    EXPECT_EQ(ReadTexel(GetTextureNameGLES(destination.textureID), 7, 7), kGreen);
    m_Device->EndFrame();
}

TEST_F(GfxDeviceSurfaceGLESTest, AGrabCopiesTheRectangleOfASingleSampledScreen)
{
    RenderSurfaceGLES& destination = Keep(MakeTextureSurface(4, 4, 3));
    m_Device->BeginFrame();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Screen pixels (2, 2) to (5, 5) fill the 4x4 texture, so texel (3, 3) below comes from screen
    // pixel (5, 5), the far corner.
    m_Device->GrabIntoRenderTexture(&destination, nullptr, 2, 2, 4, 4);
    EXPECT_EQ(ReadTexel(GetTextureNameGLES(destination.textureID), 3, 3), kGreen);
    EXPECT_EQ(GL().boundFramebuffer(0), m_Screen);
    m_Device->EndFrame();
}

TEST_F(GfxDeviceSurfaceGLESTest, AnUncopyableDestinationIsReportedWithItsFormatRow)
{
    const TranslateGLES& translate = *GL().translate();
    int integerRow = 0;
    // Picks the first integer format. Rows are searched from 1, so 0 can mean "none yet" in the
    // loop and "none found" in the ASSERT.
    for (int row = 1; row < kFormatRowCountGLES && integerRow == 0; ++row)
        if (translate.IsIntegerFormat(row))
            integerRow = row;
    ASSERT_NE(integerRow, 0);
    RenderSurfaceGLES destination{};
    destination.textureID = m_Device->CreateTextureID();
    destination.width = destination.height = 4;
    destination.samples = 1;
    destination.colorSurface = 1;
    destination.formatRow = integerRow;
    m_Device->BeginFrame();
    {
        LogCapture log;
        const std::string message = "Unsupported render texture format :" + std::to_string(integerRow);
        log.Expect(message.c_str());
        m_Device->GrabIntoRenderTexture(&destination, nullptr, 0, 0, 4, 4);
    }
    EXPECT_EQ(GL().callCount(kGL_CopyTexSubImage2D) + GL().callCount(kGL_BlitFramebuffer), 0u);
    m_Device->EndFrame();
    m_Device->DeleteTexture(destination.textureID);
}

TEST_F(GfxDeviceSurfaceGLESTest, ResolvingRefusesNonColourAndMissingSurfaces)
{
    RenderSurfaceGLES& color = Keep(MakeTextureSurface(4, 4, 3));
    // depth leaves colorSurface at 0. unknown is marked as colour, but nothing was uploaded to its
    // ID, so there is no GL texture behind it.
    RenderSurfaceGLES depth{};
    depth.width = depth.height = 4;
    RenderSurfaceGLES unknown{};
    unknown.textureID = m_Device->CreateTextureID();
    unknown.colorSurface = 1;
    LogCapture log;
    log.Expect("RenderTexture: Resolving non-color surfaces.", 2);
    log.Expect("RenderTexture: Resolving NULL buffers.", 1);
    m_Device->ResolveColorSurface(&color, &depth);
    m_Device->ResolveColorSurface(nullptr, &color);
    m_Device->ResolveColorSurface(&color, &unknown);
    for (const CapturedLogMessage& message : log.Messages())
        EXPECT_EQ(message.logType, kLogTypeWarning);
}

TEST_F(GfxDeviceSurfaceGLESTest, DiscardingAnUnboundSurfaceOnlyChangesItsLoadAction)
{
    RenderSurfaceGLES& texture = Keep(MakeTextureSurface(4, 4, 3));
    GetGraphicsCaps().surfaceTypeFlag = true;
    texture.loadAction = 0;
    texture.storeAction = 0;
    GL().ClearCallCounts();
    RenderSurfaceBase* surface = &texture;
    m_Device->DiscardContents(surface);
    // The surface is not bound, so the discard is only noted: the load action goes from 0 to 2 and
    // GL is not called.
    EXPECT_EQ(texture.loadAction, 2);
    EXPECT_EQ(texture.storeAction, 0);
    EXPECT_EQ(GL().totalCallCount(), 0u);
}

TEST_F(GfxDeviceSurfaceGLESTest, ReadbackFillsTheImageAtTheDestination)
{
    m_Device->BeginFrame();
    m_Device->Clear(kGfxClearColor, ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Straight into an RGBA32 image of the rectangle's width.
    PixelImage whole(kScreenSize, kScreenSize, kTexFormatRGBA32);
    ASSERT_TRUE(m_Device->ReadbackImage(whole, 0, 0, kScreenSize, kScreenSize, 0, 0));
    // Packs red into the low byte and alpha into the high one: 255 | 255 << 8 is 0xFFFF, as the
    // shift binds tighter than the or.
    for (int i = 0; i < kScreenSize * kScreenSize; ++i)
        ASSERT_EQ(whole.GetImageData()[i * 4] | whole.GetImageData()[i * 4 + 3] << 8, 0xFFFF) << i;
    // Converted into a part of a wider RGB24 image; the rest is untouched.
    PixelImage part(8, 4, kTexFormatRGB24);
    std::fill(part.GetImageData(), part.GetImageData() + 8 * 4 * 3, uint8_t(7));
    // Writes 2x2 pixels at column 3, row 1, so columns 3 and 4 of rows 1 and 2 change. The checks
    // below take the first and last of these pixels, then a neighbour to the left and one in the
    // row after, which must still hold 7.
    ASSERT_TRUE(m_Device->ReadbackImage(part, 0, 0, 2, 2, 3, 1));
    EXPECT_EQ(part.GetRowPtr(1)[3 * 3], 255);
    EXPECT_EQ(part.GetRowPtr(2)[4 * 3 + 1], 0);
    EXPECT_EQ(part.GetRowPtr(1)[2 * 3], 7);
    EXPECT_EQ(part.GetRowPtr(3)[3 * 3], 7);
    // Formats without a read-back, and rectangles outside the image.
    PixelImage half(2, 2, kTexFormatRGHalf);
    EXPECT_FALSE(m_Device->ReadbackImage(half, 0, 0, 2, 2, 0, 0));
    // Four columns starting at 6 would end at 10, past the width of 8. The four rows fit exactly,
    // so the width alone causes the refusal.
    EXPECT_FALSE(m_Device->ReadbackImage(part, 0, 0, 4, 4, 6, 0));
    EXPECT_EQ(GL().boundFramebuffer(0), m_Screen);
    m_Device->EndFrame();
}
