// The Metal device: creation, frames, render-target changes and the state
// caches behind its draws.
#include "Runtime/Gfx/Metal/tests/MetalTestSupport.h"

using GfxDeviceMetalTest = MetalDeviceTest;

// The creation itself ran in SetUp, which kept its console output in m_CreationText; the checks
// here read the device and the global caps it left behind.
TEST_F(GfxDeviceMetalTest, CreationPrintsTheScreenSizeAndTheCapsLine)
{
    // The 64x32 comes from the fixture's initMetalRendering hook, not from the display surfaces,
    // which are made after the device.
    EXPECT_EQ(m_CreationText, "Init: screen size 64x32\nInitializing Metal device caps\n");
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(m_Device->GetDeviceSetting(), -1);
    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_EQ(GetGraphicsCaps().shaderLevel, 30);
    EXPECT_EQ(GetGraphicsCaps().requiredVertexChannels, 134u);
    EXPECT_EQ(GetGraphicsCaps().maxRenderTargets, 4);
    EXPECT_TRUE(GetGraphicsCaps().uvStartsAtTop);
    EXPECT_STREQ(GetGraphicsCaps().vendorName.c_str(), "Apple");
    // The name is taken from the fixture's Metal device, so the check does not depend on what that
    // layer calls itself.
    EXPECT_STREQ(GetGraphicsCaps().rendererName.c_str(), m_Metal.name.c_str());
    EXPECT_FALSE(GetGraphicsCaps().textureFormatSupport[kTexFormatDXT1]);
    EXPECT_TRUE(GetGraphicsCaps().textureFormatSupport[kTexFormatPVRTC_RGB4]);
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), &m_Device->backBufferColorRecord());
}

TEST_F(GfxDeviceMetalTest, WithoutAMetalDeviceThereIsNoDeviceAndOnlyTheScreenSizeLine)
{
    // The getDevice hook reads this flag at each call, so clearing it after SetUp makes the next
    // creation get null while the fixture's own device stays alive for TearDown.
    m_HasDevice = false;
    ConsoleCapture console;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    // The size line is printed although creation fails, and the caps line is missing.
    EXPECT_EQ(console.text(), "Init: screen size 64x32\n");
}

TEST_F(GfxDeviceMetalTest, TheRendererNumberReachesTheDeviceThroughTheFactory)
{
    GfxDevice* device = nullptr;
    {
        // The capture takes the second device's creation lines; its scope ends before the checks
        // so that later output is not caught.
        ConsoleCapture console;
        device = CreateRealGfxDevice(kGfxRendererMetal, false);
    }
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    OrvexDelete(device, kMemGfxDevice);
    // The fixture's device is current again for the tear-down.
    SetGfxDevice(m_Device);
}

TEST_F(GfxDeviceMetalTest, TwoBeginFramesInOneFrameRefreshTheBackBufferRecordsOnce)
{
    // BeginMetalFrame is called directly here because StartFrame would pair it with a single
    // BeginFrame.
    m_Device->BeginMetalFrame(m_DisplayColor, m_DisplayDepth);
    m_Device->BeginFrame();
    m_Device->BeginFrame();
    // The counter goes up in the fixture's getDisplaySurfaces hook, so 1 means the second
    // BeginFrame did not ask for the surfaces again; the next frame brings it to 2.
    EXPECT_EQ(m_DisplayQueries, 1);
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(m_Device->backBufferColorRecord().texture, m_DrawableTexture);
    // The depth record carries the stencil as its second texture, since the fixture wraps separate
    // depth and stencil textures as one surface.
    EXPECT_EQ(m_Device->backBufferDepthRecord().secondTexture, m_StencilTexture);
    EndFrame();
    StartFrame();
    EXPECT_EQ(m_DisplayQueries, 2);
    EndFrame();
}

TEST_F(GfxDeviceMetalTest, AnIdenticalSetRenderTargetsChangesNothingAndCountsNothing)
{
    StartFrame();
    RenderSurfaceBase* target = MakeColorSurface(16, 16, 1, 2, 0);
    RenderSurfaceSetup setup = Setup(target, nullptr);
    m_Device->SetRenderTargets(setup);
    // The baseline is read after the first change, so the comparisons below count just what
    // follows it.
    const int changes = m_Device->GetFrameStats().m_RenderTargetChanges;
    // An open encoder makes a needless restart visible: ending the pass would show in the pass
    // state or the encoder pointer checked below.
    m_Device->OpenEncoderIfNeeded();
    ASSERT_EQ(m_Device->passState(), kPassEncoderOpen);
    const mtl::RenderCommandEncoder* encoder = m_Device->encoder().get();
    // Only the load request differs: nothing changes.
    setup.colorLoadAction[0] = 2;
    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(m_Device->GetFrameStats().m_RenderTargetChanges, changes);
    EXPECT_EQ(m_Device->passState(), kPassEncoderOpen);
    EXPECT_EQ(m_Device->encoder().get(), encoder);
    // Another mip level is another setup.
    setup.mipLevel = 1;
    m_Device->SetRenderTargets(setup);
    EXPECT_EQ(m_Device->GetFrameStats().m_RenderTargetChanges, changes + 1);
    // The open encoder is given up with the old setup, and the device is back to chosen targets
    // without an encoder.
    EXPECT_EQ(m_Device->passState(), kPassTargetsChosen);
    // The viewport follows the chosen mip level: 16 x 16 at level 1 is 16 / 2 = 8 on each side.
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 0, 8, 8}));
    EndFrame();
    m_Device->DestroyRenderSurface(target);
}

TEST_F(GfxDeviceMetalTest, EqualBlendDescriptionsGiveOneHandle)
{
    const GfxBlendState a = {15, 5, 10, 1, 0, 0, 0, 0};
    // A copy at another address, so equal handles can come from the contents alone.
    GfxBlendState b = a;
    EXPECT_EQ(m_Device->CreateBlendState(a), m_Device->CreateBlendState(b));
    // One changed field, 10 to 1, alters the compared bytes and so gives a new record.
    b.dstBlend = 1;
    EXPECT_NE(m_Device->CreateBlendState(a), m_Device->CreateBlendState(b));
    const GfxDepthState depth = {1, 4};
    EXPECT_EQ(m_Device->CreateDepthState(depth), m_Device->CreateDepthState(depth));
    // The float is compared by its bytes as well, so 0.0f and -0.0f would count as two
    // descriptions.
    const GfxRasterState raster = {2, 0, 0.0f};
    EXPECT_EQ(m_Device->CreateRasterState(raster), m_Device->CreateRasterState(raster));
}

TEST_F(GfxDeviceMetalTest, DefaultFactorsWithWriteMask14BlendOneZeroWritingRedGreenBlue)
{
    // The factors are the defaults, so the mask of 14 instead of 15 is what turns blending on; in
    // Metal's mask red 8, green 4 and blue 2 add up to 14, and alpha's 1 is left out.
    const GfxBlendState state = {14, 1, 0, 1, 0, 0, 0, 0};
    // The device hands out its own stored record behind the engine's handle type, so the cast gets
    // that record back.
    const DeviceBlendStateMetal* blend =
        reinterpret_cast<const DeviceBlendStateMetal*>(m_Device->CreateBlendState(state));
    mtl::RenderPipelineColorAttachmentDescriptor attachment;
    FillColorAttachmentMetal(attachment, blend, 80);
    EXPECT_TRUE(attachment.blendingEnabled);
    EXPECT_EQ(attachment.sourceRGBBlendFactor, mtl::BlendFactorOne);
    EXPECT_EQ(attachment.destinationRGBBlendFactor, mtl::BlendFactorZero);
    EXPECT_EQ(attachment.writeMask,
              uint32_t(mtl::ColorWriteMaskRed | mtl::ColorWriteMaskGreen | mtl::ColorWriteMaskBlue));
    // All defaults: no blending, every channel written.
    mtl::RenderPipelineColorAttachmentDescriptor plain;
    const GfxBlendState defaults = {15, 1, 0, 1, 0, 0, 0, 0};
    FillColorAttachmentMetal(
        plain, reinterpret_cast<const DeviceBlendStateMetal*>(m_Device->CreateBlendState(defaults)), 80);
    EXPECT_FALSE(plain.blendingEnabled);
    EXPECT_EQ(plain.writeMask, uint32_t(mtl::ColorWriteMaskAll));
}

TEST_F(GfxDeviceMetalTest, TranslationTables)
{
    // Both 0 and 8 end at Always, so a zeroed compare function gives a test that passes.
    EXPECT_EQ(TranslateCompareFunctionMetal(0), mtl::CompareFunctionAlways);
    EXPECT_EQ(TranslateCompareFunctionMetal(2), mtl::CompareFunctionLess);
    EXPECT_EQ(TranslateCompareFunctionMetal(8), mtl::CompareFunctionAlways);
    EXPECT_EQ(TranslateBlendFactorMetal(10), mtl::BlendFactorOneMinusSourceAlpha);
    EXPECT_EQ(TranslateBlendFactorMetal(2), mtl::BlendFactorDestinationColor);
    EXPECT_EQ(TranslateBlendOperationMetal(7), mtl::BlendOperationAdd);
    // The last two fields are the format and the component count: format 2 with 4 components is a
    // normalized UChar4, format 0 with 2 is a Float2, and format 1 with 1 component has no Metal
    // format here.
    EXPECT_EQ(TranslateVertexFormatMetal(ChannelInfo{0, 0, 2, 4}), mtl::VertexFormatUChar4Normalized);
    EXPECT_EQ(TranslateVertexFormatMetal(ChannelInfo{0, 0, 1, 1}), mtl::VertexFormatInvalid);
    EXPECT_EQ(TranslateVertexFormatMetal(ChannelInfo{0, 0, 0, 2}), mtl::VertexFormatFloat2);
}

TEST_F(GfxDeviceMetalTest, DepthCompareZeroBecomesAlwaysInTheDepthStencilState)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    // Writes on and compare function 0, the value whose translation is checked at the end.
    const GfxDepthState depth = {1, 0};
    m_Device->SetDepthState(m_Device->CreateDepthState(depth));
    draw.BindPrograms();
    draw.Draw();
    const std::string stream = EndFrame();
    ASSERT_EQ(m_Device->depthStencilCache().size(), 1u);
    EXPECT_EQ(LinesStartingWith(stream, "setDepthStencilState").size(), 1u);
    EXPECT_EQ(m_Metal.depthStencilStatesMade(), 1);
    // The one state made: compare Always, writes on (the back buffer has depth).
    StartFrame();
    // The same description gives the same handle and the cache outlives the frame, so the second
    // frame's draw finds its state and the count stays at 1.
    m_Device->SetDepthState(m_Device->CreateDepthState(depth));
    draw.BindPrograms();
    draw.Draw();
    const std::string again = EndFrame();
    EXPECT_EQ(m_Metal.depthStencilStatesMade(), 1);
    // The constructor zeroes the key, and stencil stays null because no stencil state is set here.
    // The depth handle is compared as a pointer, which works because equal descriptions share one
    // record.
    DepthStencilKeyMetal key;
    key.depth = reinterpret_cast<const DeviceDepthStateMetal*>(m_Device->CreateDepthState(depth));
    key.hasDepth = 1;
    key.hasStencil = 1;
    const mtl::DepthStencilStateRef& state = m_Device->depthStencilCache().Get(m_Metal, key, false);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->descriptor().depthCompareFunction, mtl::CompareFunctionAlways);
    EXPECT_TRUE(state->descriptor().depthWriteEnabled);
    EXPECT_EQ(state->label(), "DepthState_#0");
}

TEST_F(GfxDeviceMetalTest, AnisotropyAbove16GivesASamplerOf16)
{
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixels[16] = {};
    // Two by two pixels of four bytes fill the 16-byte array exactly.
    m_Device->UploadTexture2D(texture, 2, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    // Filter 2 and wrap 1 come back in the sampler's label. Metal accepts an anisotropy of 1 to
    // 16, so the 32 has to be cut to 16 on its way to the descriptor.
    m_Device->SetTextureParams(texture, 2, 2, 1, 32, false, 0.0f, 0, 0);
    const TextureRecordMetal* record = m_Device->FindTextureRecord(texture);
    ASSERT_NE(record, nullptr);
    const mtl::SamplerStateRef& sampler = m_Device->samplerCache().Get(m_Metal, record->sampling);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->descriptor().maxAnisotropy, 16u);
    EXPECT_EQ(sampler->descriptor().mipFilter, mtl::SamplerMipFilterLinear);
    EXPECT_EQ(sampler->descriptor().sAddressMode, mtl::SamplerAddressModeClampToEdge);
    EXPECT_EQ(sampler->label(), "Sampler_flt2_wrap1");
    // The same sampling fields again: the cached sampler.
    m_Device->samplerCache().Get(m_Metal, record->sampling);
    // Two lookups but one sampler made, so neither the upload nor the parameter change created one
    // of its own.
    EXPECT_EQ(m_Metal.samplersMade(), 1);
    m_Device->DeleteTexture(texture);
}

TEST_F(GfxDeviceMetalTest, AnAttributeWithoutChannelReadsTheDefaultStreamAtIndexFive)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    // Mask bits 12 to 27 stand for attributes 0 to 15, so bit 13 asks for attribute 1, and the
    // source of -1 below says that no vertex channel feeds it.
    draw.channels.targetMask |= 1u << 13;
    draw.channels.sourceForTarget[13] = -1;
    draw.BindPrograms();
    draw.Draw();
    const std::string stream = EndFrame();
    EXPECT_EQ(LinesStartingWith(stream, "setVertexBuffer buffer").size() >= 2u, true);
    EXPECT_FALSE(LinesStartingWith(stream, "setVertexBuffer").empty());
    bool defaultBound = false;
    // Vertex streams sit at buffer index stream + 1, so the default stream, number 4, must appear
    // at index 5.
    for (const std::string& line : LinesStartingWith(stream, "setVertexBuffer"))
        defaultBound |= line.find(" offset 0 index 5") != std::string::npos;
    EXPECT_TRUE(defaultBound) << stream;
    ASSERT_EQ(m_Device->pipelineCache().size(), 1u);
    // A key filled by hand shows the vertex descriptor without a draw: channel 0 feeds attribute
    // 0, and -1 marks attribute 1 as having no channel.
    PipelineKeyMetal key;
    key.channelMask = (1u << 12) | (1u << 13);
    key.attributeChannels[0] = 0;
    key.attributeChannels[1] = -1;
    key.declaration = static_cast<const VertexDeclarationMetal*>(draw.declaration);
    key.streamStrides[0] = 12;
    mtl::VertexDescriptor descriptor;
    FillVertexDescriptorMetal(descriptor, key);
    EXPECT_EQ(descriptor.attributes[1].bufferIndex, 5u);
    EXPECT_EQ(descriptor.attributes[1].format, mtl::VertexFormatFloat4);
    EXPECT_EQ(descriptor.layouts[5].stepFunction, mtl::VertexStepFunctionConstant);
    // Metal requires a step rate of 0 with the constant step function; the stride of 16 below is
    // one float4.
    EXPECT_EQ(descriptor.layouts[5].stepRate, 0u);
    EXPECT_EQ(descriptor.layouts[5].stride, 16u);
    EXPECT_EQ(descriptor.attributes[0].bufferIndex, 1u);
    EXPECT_EQ(descriptor.layouts[1].stride, 12u);
}

TEST_F(GfxDeviceMetalTest, AFailedPipelineIsLoggedOnceForItsKeyAndItsDrawSkipped)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    // A vertex program without the entry point: no function, no pipeline.
    static const char kBroken[] = "vertex float4 other() { return float4(0); }\n";
    // Declared outside the capture's scope because the program is needed until the end of the
    // test.
    GpuProgram* broken;
    {
        ConsoleCapture console;
        broken = CreateGpuProgramMetal(23, reinterpret_cast<const uint8_t*>(kBroken), sizeof(kBroken) - 1);
    }
    // The setup now draws with the faulty program, and this variable holds the good one until the
    // swap back.
    std::swap(draw.vertexProgram, broken);
    draw.BindPrograms();
    std::string text;
    {
        ConsoleCapture console;
        draw.Draw();
        // The second draw has the same pipeline key and meets the cached null, so the text must
        // hold the message once.
        draw.Draw();
        text = console.text();
    }
    EXPECT_EQ(
        text,
        "Metal: Error creating pipeline state: Invalid pipeline descriptor\nvertexFunction must not be nil.\n");
    const std::string stream = EndFrame();
    EXPECT_TRUE(LinesStartingWith(stream, "drawIndexedPrimitives").empty()) << stream;
    std::swap(draw.vertexProgram, broken);
    // After the swap back this is the faulty program again; the good one is destroyed by
    // DrawSetupMetal's destructor.
    m_Device->DestroyGpuProgram(broken);
}

TEST_F(GfxDeviceMetalTest, RasterStateFollowsCullWindingBiasAndWireframe)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    // The state's bias values 1 and 2 are added to the global 3 and 1 set below: 1 + 3 = 4 and 2 +
    // 1 = 3, which is the "4 3 0" expected in the stream.
    const GfxRasterState raster = {2, 1, 2.0f};
    m_Device->SetRasterState(m_Device->CreateRasterState(raster));
    m_Device->SetGlobalDepthBias(3.0f, 1.0f);
    m_Device->SetWireframe(true);
    draw.BindPrograms();
    draw.Draw();
    // Nothing changed: the raster state is not sent again.
    draw.BindPrograms();
    draw.Draw();
    // A mirrored transform turns triangles around, so the front-face winding flips while the cull
    // mode stays Back.
    m_Device->SetOddNegativeScale(true);
    draw.BindPrograms();
    draw.Draw();
    const std::string stream = EndFrame();
    // Three draws but two sends: the second draw had nothing new, and the third sends cull mode,
    // bias and fill mode again although just the winding changed.
    EXPECT_EQ(LinesStartingWith(stream, "setCullMode Back").size(), 2u) << stream;
    const std::vector<std::string> windings = LinesStartingWith(stream, "setFrontFacingWinding");
    ASSERT_EQ(windings.size(), 2u);
    EXPECT_EQ(windings[0], "setFrontFacingWinding Clockwise");
    EXPECT_EQ(windings[1], "setFrontFacingWinding CounterClockwise");
    EXPECT_EQ(LinesStartingWith(stream, "setDepthBias 4 3 0").size(), 2u);
    EXPECT_EQ(LinesStartingWith(stream, "setTriangleFillMode Lines").size(), 2u);
}

TEST_F(GfxDeviceMetalTest, TexturesAreBoundWithTheirSamplersOncePerChange)
{
    StartFrame();
    DrawSetupMetal draw(*m_Device);
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixels[16] = {};
    m_Device->UploadTexture2D(texture, 2, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    // The decoded stream prints this name for the texture, which lets the checks below search for
    // its lines.
    m_Device->SetTextureDebugName(texture, "albedo");
    draw.BindPrograms();
    const GfxTextureBinding binding = {3, 3, texture};
    m_Device->SetTextures(kMetalStageFragment, 1, &binding);
    // The repeated binding adds no line; otherwise the stream would hold three instead of two.
    m_Device->SetTextures(kMetalStageFragment, 1, &binding);
    // An ID without a record binds nothing.
    const GfxTextureBinding missing = {4, 4, 9999};
    m_Device->SetTextures(kMetalStageFragment, 1, &missing);
    draw.Draw();
    const std::string stream = EndFrame();
    // Bound once by SetTextures, once more by the draw: samplers are dirty
    // since the frame's targets were set.
    EXPECT_EQ(LinesStartingWith(stream, "setFragmentTexture albedo index 3").size(), 2u) << stream;
    EXPECT_EQ(LinesStartingWith(stream, "setFragmentSamplerState Sampler_flt0_wrap0 index 3").size(), 2u)
        << stream;
    EXPECT_TRUE(LinesStartingWith(stream, "setFragmentTexture texture").empty());
    m_Device->DeleteTexture(texture);
}
