// Render passes, draws, read-backs and the final blit, checked through the
// decoded command streams of the recording layer.
#include <cstring>

#include "Runtime/Gfx/Metal/BlitMetal.h"
#include "Runtime/Gfx/Metal/tests/MetalTestSupport.h"
#include "Runtime/Textures/Image/Image.h"

using PassesMetalTest = MetalDeviceTest;

// Runs whole frames on the device and checks the text of the recorded command stream, with pixel
// read-backs where the contents matter. Calls made after StartFrame build up passes, and EndFrame
// returns the decoded stream, so checks on that text come after it and surfaces are destroyed
// later still. SetRenderTargets chooses the attachments, and a following Clear turns into the load
// action of the pass rather than a command of its own. The blit tests work in two steps:
// PrepareBlit fills a BlitRecordMetal for a drawable, and DrawBlit encodes from that same record.
TEST_F(PassesMetalTest, TargetsThenClearThenDrawIsOnePassThatClears)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    RenderSurfaceBase* target = MakeColorSurface(16, 8, 1, 2, 0);
    // The labels make the expected text stable: the stream prints "target", "mesh", "indices" and
    // "Unlit", where an unlabelled texture would appear under a generated name such as texture#.
    static_cast<RenderSurfaceMetal*>(target)->texture->setLabel("target");
    m_Device->SetGpuProgramDebugName(draw.fragmentProgram, "Unlit");
    m_Device->SetBufferDebugName(draw.vertexBuffer, "mesh");
    m_Device->SetBufferDebugName(draw.indexBuffer, "indices");
    m_Device->SetRenderTargets(Setup(target, nullptr));
    // The clear comes after the targets are set and before the draw, so it can become the load
    // action of the draw's pass. The stream therefore holds a single "begin render pass" with
    // "load Clear".
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.5f, 0.25f, 0.0f, 1.0f), 1.0f, 0);
    draw.BindPrograms();
    draw.Draw();
    const std::string stream = EndFrame();
    // The constants of both stages share one ring buffer, whose label carries the frame number.
    // The vertex region starts at 0 and the fragment region at the next 256-byte boundary, hence
    // the two offsets.
    EXPECT_EQ(stream, "begin render pass\n"
                      "  color0 target format 80 level 0 slice 0 load Clear (0.5, 0.25, 0, 1) store Store\n"
                      "setViewport 0 0 16 8 0 1\n"
                      "setScissorRect 0 0 16 8\n"
                      "setVertexBuffer ConstBuffer_" +
                          std::to_string(m_Device->frameNumber()) +
                          " offset 0 index 0\n"
                          "setFragmentBuffer ConstBuffer_" +
                          std::to_string(m_Device->frameNumber()) +
                          " offset 256 index 0\n"
                          "setRenderPipelineState Unlit\n"
                          "setStencilReferenceValue 0\n"
                          "setVertexBuffer mesh offset 0 index 1\n"
                          "drawIndexedPrimitives Triangle count 3 UInt16 indices offset 0\n"
                          "end render pass\n");
    // The target is BGRA, so red is byte 2 and green is byte 1. Red 0.5 * 255 = 127.5 is stored as
    // 128, and green 0.25 * 255 = 63.75 as 64.
    uint8_t pixel[4] = {};
    static_cast<RenderSurfaceMetal*>(target)->texture->getBytes(pixel, 4, mtl::Region::Make2D(3, 3, 1, 1), 0);
    EXPECT_EQ(pixel[2], 128);
    EXPECT_EQ(pixel[1], 64);
    EXPECT_EQ(m_Device->GetFrameStats().m_DrawCounters[GfxDeviceStats::kDrawSubmissions], 1);
    EXPECT_EQ(m_Device->GetFrameStats().m_DrawCounters[GfxDeviceStats::kRangePrimitives], 1);
    m_Device->DestroyRenderSurface(target);
}

TEST_F(PassesMetalTest, ADrawWithoutClearLoadsOrDiscardsAsTheSetupAsks)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    RenderSurfaceBase* target = MakeColorSurface(16, 8, 1, 2, 0);
    // The first target keeps the actions that Setup fills in, which come out as Load and Store.
    // With no Clear in the frame, the load action of the setup reaches the pass unchanged.
    m_Device->SetRenderTargets(Setup(target, nullptr));
    draw.BindPrograms();
    draw.Draw();
    RenderSurfaceBase* second = MakeColorSurface(16, 8, 1, 2, 0);
    RenderSurfaceSetup setup = Setup(second, nullptr);
    // The engine's load and store numbers are separate scales: load action 2 and store action 1
    // both come out as DontCare. Changing the target also ends the first pass, so the stream has
    // two color0 lines, in the order of the draws.
    setup.colorLoadAction[0] = 2;
    setup.colorStoreAction[0] = 1;
    m_Device->SetRenderTargets(setup);
    draw.BindPrograms();
    draw.Draw();
    const std::string stream = EndFrame();
    const std::vector<std::string> attachments = LinesStartingWith(stream, "  color0");
    ASSERT_EQ(attachments.size(), 2u) << stream;
    EXPECT_NE(attachments[0].find("load Load store Store"), std::string::npos);
    EXPECT_NE(attachments[1].find("load DontCare store DontCare"), std::string::npos);
    m_Device->DestroyRenderSurface(target);
    m_Device->DestroyRenderSurface(second);
}

TEST_F(PassesMetalTest, CubeFaceSevenRendersIntoSliceFive)
{
    StartFrame();
    RenderSurfaceBase* cube = MakeColorSurface(8, 8, 1, 4, 0);
    // The face argument is not a slice index: face 7 comes out as slice 5, the last of a cube's
    // six zero-based slices. No draw follows, so the clear alone has to produce a pass by the end
    // of the frame.
    m_Device->SetRenderTargets(Setup(cube, nullptr, 7));
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    const std::string stream = EndFrame();
    const std::vector<std::string> attachments = LinesStartingWith(stream, "  color0");
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_NE(attachments[0].find("slice 5 load Clear"), std::string::npos) << stream;
    m_Device->DestroyRenderSurface(cube);
}

TEST_F(PassesMetalTest, AMultisampledColourIsResolvedAtTheEndOfThePass)
{
    StartFrame();
    RenderSurfaceBase* target = MakeColorSurface(8, 8, 4, 2, 0);
    RenderSurfaceMetal* record = static_cast<RenderSurfaceMetal*>(target);
    m_Device->SetRenderTargets(Setup(target, nullptr));
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    const std::string stream = EndFrame();
    // With four samples the rendered texture and the readable one differ. The pass ends by
    // resolving into the surface's second texture, and the pixel is read from there, since the CPU
    // cannot read a multisampled texture directly.
    EXPECT_NE(stream.find("store MultisampleResolve resolve texture#"), std::string::npos) << stream;
    uint8_t pixel[4] = {};
    record->secondTexture->getBytes(pixel, 4, mtl::Region::Make2D(5, 5, 1, 1), 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);
    m_Device->DestroyRenderSurface(target);
}

TEST_F(PassesMetalTest, ViewportsOnAFlippedTargetAreMirrored)
{
    StartFrame();
    RenderSurfaceBase* target = MakeColorSurface(50, 100, 1, 2, 0);
    // The flag is set before the surface is bound, so that the rectangles given afterwards are
    // converted for a flipped target.
    static_cast<RenderSurfaceMetal*>(target)->flipped = 1;
    m_Device->SetRenderTargets(Setup(target, nullptr));
    // Mirroring places the rectangle at height - (y + h): 100 - (10 + 20) = 70. The getter returns
    // the converted rectangle, not the one passed in, so handing its result back to the setter
    // would mirror it again.
    m_Device->SetViewport(RectInt{0, 10, 50, 20});
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 70, 50, 20}));
    // This rectangle ends at 90 + 20 = 110, ten rows past the target's 100. Those ten rows are cut
    // off, which leaves a height of 10, and the mirrored rectangle starts at 0 instead of -10.
    m_Device->SetScissorRect(RectInt{5, 90, 10, 20});
    EXPECT_EQ(m_Device->GetScissorRect(), (RectInt{5, 0, 10, 10}));
    // The viewport was set before any pass existed. The clear brings a pass into the stream, which
    // shows that the stored viewport is applied when encoding starts.
    m_Device->Clear(kGfxClearColor, ColorRGBA(), 1.0f, 0);
    const std::string stream = EndFrame();
    EXPECT_NE(stream.find("setViewport 0 70 50 20 0 1\n"), std::string::npos) << stream;
    m_Device->DestroyRenderSurface(target);
}

TEST_F(PassesMetalTest, AGrabWithoutAnOpenEncoderDoesNothingAndWithOneCopies)
{
    StartFrame();
    RenderSurfaceBase* destination = MakeColorSurface(kWidth, kHeight, 1, 2, 20);
    // Nothing has been encoded yet, so there is no picture to copy. The grab returns without
    // adding a command, and the single copy counted later belongs to the second grab.
    m_Device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 8, 8);
    EXPECT_EQ(m_Device->CurrentCommandBuffer()->commands().size(), 0u);
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    m_Device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 8, 8);
    // A texture copy cannot be encoded inside a render pass, so the grab has to end the open one.
    // The state falls back to targets chosen: the attachments are kept, but a later draw needs a
    // new pass.
    EXPECT_EQ(m_Device->passState(), kPassTargetsChosen);
    const std::string stream = EndFrame();
    EXPECT_EQ(LinesStartingWith(stream, "copyFromTexture").size(), 1u) << stream;
    uint8_t pixel[4] = {};
    static_cast<RenderSurfaceMetal*>(destination)
        ->texture->getBytes(pixel, 4, mtl::Region::Make2D(1, 1, 1, 1), 0);
    EXPECT_EQ(pixel[0], 255); // blue of BGRA
    m_Device->DestroyRenderSurface(destination);
}

TEST_F(PassesMetalTest, ReadbacksFlipRowsAndConvertToTheCallersFormat)
{
    StartFrame();
    // Opaque red tells the channel orders apart. In RGBA it gives 255, 0, 0, 255, while bytes left
    // in BGRA order would have 0 in the first place.
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4, 0);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kWidth, kHeight, rgba.data()));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[3], 255);
    // One column more than the surface has is refused as a whole instead of being clamped. The
    // destination has room for kWidth * kHeight pixels, so a capture of the wider area would not
    // fit.
    EXPECT_FALSE(m_Device->CaptureScreenshot(0, 0, kWidth + 1, kHeight, rgba.data()));
    EndFrame();
}

TEST_F(PassesMetalTest, AutomaticMipmapsAreGeneratedWhenThePassEnds)
{
    StartFrame();
    RenderSurfaceBase* target =
        MakeColorSurface(8, 8, 1, 2, 0, kSurfaceMipMappedMetal | kSurfaceAutoMipsMetal);
    m_Device->SetRenderTargets(Setup(target, nullptr));
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
    const std::string stream = EndFrame();
    EXPECT_EQ(LinesStartingWith(stream, "generateMipmaps").size(), 1u) << stream;
    uint8_t pixel[4] = {};
    // An 8 x 8 texture has levels of 8, 4, 2 and 1 pixels, so level 3 is a single pixel. The pass
    // clears level 0; white in level 3 comes from the generateMipmaps command encoded after it.
    static_cast<RenderSurfaceMetal*>(target)->texture->getBytes(pixel, 4, mtl::Region::Make2D(0, 0, 1, 1), 3);
    EXPECT_EQ(pixel[0], 255);
    m_Device->DestroyRenderSurface(target);
}

TEST_F(PassesMetalTest, TheBlitPipelineIsBuiltOncePerDrawableFormat)
{
    // The record outlives the frames, and it keeps the pipeline between them. A record created
    // inside the loop would start without one.
    BlitRecordMetal blit;
    RenderSurfaceMetal* backBuffer = static_cast<RenderSurfaceMetal*>(m_DisplayColor);
    // Pipelines made earlier are not this test's concern, so the checks compare against this
    // starting count.
    const int pipelines = m_Metal.pipelinesMade();
    for (int frame = 0; frame < 2; ++frame)
    {
        StartFrame();
        EXPECT_TRUE(PrepareBlit(*m_Device, blit, backBuffer));
        EndFrame();
    }
    EXPECT_EQ(m_Metal.pipelinesMade(), pipelines + 1);
    EXPECT_EQ(blit.pipeline->label(), "Final Blit");
    // A render pipeline is tied to the pixel format of its colour attachment, so a new format
    // needs a new pipeline. The display surfaces are replaced here, which is why m_DisplayColor is
    // read again below instead of using backBuffer.
    MakeDisplaySurfaces(mtl::PixelFormatRGBA8Unorm);
    StartFrame();
    EXPECT_TRUE(PrepareBlit(*m_Device, blit, static_cast<RenderSurfaceMetal*>(m_DisplayColor)));
    EndFrame();
    EXPECT_EQ(m_Metal.pipelinesMade(), pipelines + 2);
    EXPECT_EQ(blit.pipeline->descriptor().colorAttachments[0].pixelFormat, mtl::PixelFormatRGBA8Unorm);
}

TEST_F(PassesMetalTest, TheBlitWritesEveryDrawablePixelFromTheTexture)
{
    // A 4 x 4 texture over a 4 x 4 drawable: every pixel is its texel.
    RenderSurfaceBase* drawable = MakeColorSurface(4, 4, 1, 2, 0);
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i)
    {
        // The three colour channels follow different ramps, so a swapped channel or a shifted
        // texel shows up. The largest value is 15 * 16 = 240, which still fits in a byte.
        texels[i * 4 + 0] = uint8_t(i * 16);
        texels[i * 4 + 1] = uint8_t(255 - i * 16);
        texels[i * 4 + 2] = uint8_t(i * 3);
        texels[i * 4 + 3] = 255;
    }
    const TextureID source = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(source, 2, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    StartFrame();
    BlitRecordMetal blit;
    ASSERT_TRUE(PrepareBlit(*m_Device, blit, static_cast<RenderSurfaceMetal*>(drawable)));
    DrawBlit(*m_Device, blit, source);
    const std::string stream = EndFrame();
    const std::vector<std::string> attachments = LinesStartingWith(stream, "  color0");
    ASSERT_EQ(attachments.size(), 1u) << stream;
    // The old contents need not be loaded because the blit covers the whole drawable. Its six
    // indices make two triangles, which together form the rectangle.
    EXPECT_NE(attachments[0].find("load DontCare store Store"), std::string::npos);
    EXPECT_EQ(LinesStartingWith(stream, "drawIndexedPrimitives Triangle count 6 UInt16").size(), 1u);
    uint8_t pixels[4 * 4 * 4] = {};
    static_cast<RenderSurfaceMetal*>(drawable)->texture->getBytes(pixels, 16, mtl::Region::Make2D(0, 0, 4, 4),
                                                                  0);
    // Texel 1, for example, is uploaded as 16, 239, 3, 255 and must be read back as 3, 239, 16,
    // 255. The index is printed on failure to show which pixel differs.
    for (int i = 0; i < 16; ++i)
    {
        // The drawable is BGRA.
        EXPECT_EQ(pixels[i * 4 + 0], texels[i * 4 + 2]) << i;
        EXPECT_EQ(pixels[i * 4 + 1], texels[i * 4 + 1]) << i;
        EXPECT_EQ(pixels[i * 4 + 2], texels[i * 4 + 0]) << i;
        EXPECT_EQ(pixels[i * 4 + 3], 255) << i;
    }
    m_Device->DeleteTexture(source);
    m_Device->DestroyRenderSurface(drawable);
}

TEST_F(PassesMetalTest, AfterAFailedPrepareTheBlitEncodesNothing)
{
    BlitRecordMetal blit;
    StartFrame();
    EXPECT_FALSE(PrepareBlit(*m_Device, blit, nullptr));
    // DrawBlit is not handed the result of PrepareBlit, so calling it after a failure must be
    // harmless: it encodes no draw, and the frame still ends normally.
    DrawBlit(*m_Device, blit, 0);
    const std::string stream = EndFrame();
    EXPECT_TRUE(LinesStartingWith(stream, "drawIndexedPrimitives").empty()) << stream;
}
