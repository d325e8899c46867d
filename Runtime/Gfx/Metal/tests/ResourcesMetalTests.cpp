// Metal buffers, textures, uploads and render surfaces.
#include <vector>

#include "Runtime/Gfx/Metal/tests/MetalTestSupport.h"

using ResourcesMetalTest = MetalDeviceTest;

// Checks how engine buffers, textures and render surfaces map onto Metal objects, mostly by
// counting the objects made and reading their contents back. Buffers come in two kinds: mode 0
// takes a new Metal buffer with an update, while mode 1 rotates through four slots from frame to
// frame. Textures are reached through a TextureID that GetNativeTexture resolves, and uploads may
// convert the format or drop small levels first. A render surface can own a second texture, for
// the resolved colour or for stencil, and destroying the surface also ends its TextureID.
TEST_F(ResourcesMetalTest, AStaticBufferGetsANewMetalBufferPerUpdateAndModeOneKeepsItsFour)
{
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    const std::vector<uint8_t> data(64, 7);
    // The device may have made buffers before this point, so the counts below are differences from
    // this one.
    const int made = m_Metal.buffersMade();
    m_Device->UpdateBuffer(buffer, 0, 0, data.size(), data.data(), 0);
    // The GPU may still be reading the earlier contents, so a second update does not overwrite
    // them but gets another Metal buffer. The statistics count both uploads: 2 * 64 = 128 bytes.
    m_Device->UpdateBuffer(buffer, 0, 0, data.size(), data.data(), 0);
    EXPECT_EQ(m_Metal.buffersMade(), made + 2);
    EXPECT_EQ(m_Device->GetFrameStats().m_VertexBufferUploads, 2);
    EXPECT_EQ(m_Device->GetFrameStats().m_VertexBufferUploadBytes, 128);

    IndexBuffer* dynamic = m_Device->CreateIndexBuffer();
    m_Device->UpdateBuffer(dynamic, 1, 0, data.size(), data.data(), 0);
    // Two buffers from the static updates plus four slots made at once give 6. The second dynamic
    // update has the same size, so it finds room in those slots and the count stays.
    EXPECT_EQ(m_Metal.buffersMade(), made + 6);
    std::vector<mtl::Buffer*> slots;
    for (const auto& slot : BufferSlotsOfMetal(dynamic)->slots)
        slots.push_back(slot.buffer.get());
    const std::vector<uint8_t> other(64, 9);
    m_Device->UpdateBuffer(dynamic, 1, 0, other.size(), other.data(), 0);
    EXPECT_EQ(m_Metal.buffersMade(), made + 6);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(BufferSlotsOfMetal(dynamic)->slots[i].buffer.get(), slots[size_t(i)]);
        // The update is written into all four slots, not just the current one, so the new data is
        // there whichever slot a later frame selects. Byte 63 is the last one, which shows that
        // the copy runs to the end.
        EXPECT_EQ(static_cast<uint8_t*>(slots[size_t(i)]->contents())[63], 9);
    }
    EXPECT_EQ(m_Device->GetFrameStats().m_IndexBufferUploads, 2);
    m_Device->DeleteBuffer(buffer);
    m_Device->DeleteBuffer(dynamic);
}

TEST_F(ResourcesMetalTest, WritesToADynamicBufferShareASlotPerFrame)
{
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    // A null data pointer reserves the 256 bytes without filling them. This size is also the limit
    // for the refused write at the end: 200 + 64 = 264.
    m_Device->UpdateBuffer(buffer, 1, 0, 256, nullptr, 0);
    StartFrame();
    uint8_t* first = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 0, 128));
    m_Device->EndBufferWrite(buffer, 128);
    const int slot = BufferSlotsOfMetal(buffer)->current;
    uint8_t* second = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 128, 128));
    m_Device->EndBufferWrite(buffer, 128);
    // Adjacent addresses show that both writes of the frame went to the same slot. Moving on for
    // the second write would leave the first half of the data behind in another buffer.
    EXPECT_EQ(second, first + 128);
    EXPECT_EQ(BufferSlotsOfMetal(buffer)->current, slot);
    // A mapped offset of -1 means that no write is open; EndBufferWrite has to restore it.
    EXPECT_EQ(BufferSlotsOfMetal(buffer)->slots[slot].mappedOffset, -1);
    EndFrame();
    StartFrame();
    EXPECT_NE(m_Device->BeginBufferWrite(buffer, 0, 64), nullptr);
    // The first write of a new frame moves to the next slot, because the GPU may still be reading
    // the one from the previous frame. The index wraps around after four.
    EXPECT_EQ(BufferSlotsOfMetal(buffer)->current, (slot + 1) % 4);
    // A write past the buffer's end is refused.
    EXPECT_EQ(m_Device->BeginBufferWrite(buffer, 200, 64), nullptr);
    EndFrame();
    m_Device->DeleteBuffer(buffer);
}

TEST_F(ResourcesMetalTest, LevelsBelowTheBlockSizeAreDropped)
{
    struct Case
    {
        int format;
        int mips;
        bool cube;
        int kept;
    };
    // The count of levels stands for the size, as a full chain ends at 1 x 1: nine levels mean 256
    // pixels. PVRTC RGB4 loses the three levels below 8 pixels, 9 - 3 = 6, and its cube form loses
    // one more. ETC2 loses the two below 4 pixels, 9 - 2 = 7. The last case would drop more levels
    // than it has, but one is always kept.
    const Case cases[] = {
        {kTexFormatPVRTC_RGB4, 9, false, 6}, {kTexFormatPVRTC_RGBA4, 9, true, 5},
        {kTexFormatPVRTC_RGB2, 9, false, 5}, {kTexFormatETC2_RGB, 9, false, 7},
        {kTexFormatRGBA32, 9, true, 9},      {kTexFormatPVRTC_RGB4, 2, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptMipLevelsMetal(c.format, c.mips, c.cube), c.kept) << c.format;

    const TextureID texture = m_Device->CreateTextureID();
    // The data covers all nine levels, although three of them will not be uploaded. The caller
    // supplies the full chain and need not know about the dropped levels.
    const size_t size = CalculateImageMipMapSize(256, 256, kTexFormatPVRTC_RGB4, 9);
    const std::vector<uint8_t> data(size, 0x55);
    m_Device->UploadTexture2D(texture, 2, data.data(), data.size(), 256, 256, kTexFormatPVRTC_RGB4, 9, 0, 0,
                              0);
    const mtl::Texture* metal = static_cast<const mtl::Texture*>(m_Device->GetNativeTexture(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->mipmapLevelCount(), 6u);
    EXPECT_EQ(metal->pixelFormat(), mtl::PixelFormatPVRTC_RGB_4BPP);
    // There is one replace call for each level that is kept. For the cube below this makes 6 faces
    // * 5 levels = 30.
    EXPECT_EQ(metal->replaceCount(), 6);

    const TextureID cube = m_Device->CreateTextureID();
    std::vector<uint8_t> faces(size * 6, 0x55);
    // The face size passed is that of the full nine-level chain. It is the distance between the
    // faces in the data, so it must include the levels that are dropped.
    m_Device->UploadTextureCube(cube, faces.data(), faces.size(), int(size), 256, kTexFormatPVRTC_RGB4, 9, 0,
                                0);
    const mtl::Texture* cubeTexture = static_cast<const mtl::Texture*>(m_Device->GetNativeTexture(cube));
    ASSERT_NE(cubeTexture, nullptr);
    EXPECT_EQ(cubeTexture->mipmapLevelCount(), 5u);
    EXPECT_EQ(cubeTexture->textureType(), mtl::TextureTypeCube);
    EXPECT_EQ(cubeTexture->replaceCount(), 30);
    m_Device->DeleteTexture(texture);
    m_Device->DeleteTexture(cube);
    EXPECT_EQ(m_Device->GetNativeTexture(texture), nullptr);
}

TEST_F(ResourcesMetalTest, AnUnsupportedETC2TextureIsUploadedAsRGBA8WithTheWarning)
{
    // Turning the capability off forces the decompression path, whatever the device supports.
    GetGraphicsCaps().textureFormatSupport[kTexFormatETC2_RGB] = false;
    const TextureID texture = m_Device->CreateTextureID();
    // An 8 x 8 image has four blocks of 4 x 4 pixels, at 8 bytes each.
    const std::vector<uint8_t> blocks(4 * 8, 0);
    {
        ConsoleCapture console;
        m_Device->UploadTexture2D(texture, 2, blocks.data(), blocks.size(), 8, 8, kTexFormatETC2_RGB, 1, 0, 0,
                                  0);
        EXPECT_EQ(console.text(), "WARNING: ETC2 texture format is not supported, decompressing texture\n");
    }
    const mtl::Texture* metal = static_cast<const mtl::Texture*>(m_Device->GetNativeTexture(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->pixelFormat(), mtl::PixelFormatRGBA8Unorm);
    uint8_t pixel[4] = {};
    metal->getBytes(pixel, 4, mtl::Region::Make2D(7, 7, 1, 1), 0);
    // ETC2 RGB has no alpha, so the decoder must fill in 255. The zero blocks contain no such
    // byte, and pixel (7, 7) lies in the last block, so a plain copy or an early stop would show.
    EXPECT_EQ(pixel[3], 255);
    m_Device->DeleteTexture(texture);
}

TEST_F(ResourcesMetalTest, UploadsConvertFormatsWithoutAMetalEquivalentAndRefuseShortData)
{
    const TextureID texture = m_Device->CreateTextureID();
    // RGB24 goes up as RGBA8.
    const uint8_t rgb[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    m_Device->UploadTexture2D(texture, 2, rgb, sizeof(rgb), 2, 2, kTexFormatRGB24, 1, 0, 0, 0);
    const mtl::Texture* metal = static_cast<const mtl::Texture*>(m_Device->GetNativeTexture(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->pixelFormat(), mtl::PixelFormatRGBA8Unorm);
    uint8_t pixels[16] = {};
    metal->getBytes(pixels, 8, mtl::Region::Make2D(0, 0, 2, 2), 0);
    // Byte 4 starts the second RGBA pixel, whose red is the fourth source byte, 40. Byte 7 is its
    // alpha, which RGB24 lacks and the conversion sets to 255.
    EXPECT_EQ(pixels[4], 40);
    EXPECT_EQ(pixels[7], 255);
    // A sub-rectangle of one level.
    const uint8_t red[4] = {255, 0, 0, 255};
    // Pixel (1, 1) held 100, 110, 120 from the first upload, so the values 255 and 0 read
    // afterwards can come only from this one.
    m_Device->UploadTextureSubData2D(texture, red, sizeof(red), 0, 1, 1, 1, 1, kTexFormatRGBA32, 0);
    metal->getBytes(pixels, 4, mtl::Region::Make2D(1, 1, 1, 1), 0);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    // Data shorter than the levels it claims.
    const TextureID shortTexture = m_Device->CreateTextureID();
    // One 4 x 4 level in RGBA32 needs 4 * 4 * 4 = 64 bytes, and 16 are given. Reading on would run
    // past the end of the vector.
    const std::vector<uint8_t> shortData(16, 0);
    {
        LogCapture log;
        log.Expect("texture data is smaller than its levels");
        m_Device->UploadTexture2D(shortTexture, 2, shortData.data(), shortData.size(), 4, 4, kTexFormatRGBA32,
                                  1, 0, 0, 0);
    }
    m_Device->DeleteTexture(texture);
    m_Device->DeleteTexture(shortTexture);
}

TEST_F(ResourcesMetalTest, RenderSurfacesClampSamplesAndGetResolveAndStencilTextures)
{
    RenderSurfaceBase* color = MakeColorSurface(16, 16, 8, 2, 0);
    const RenderSurfaceMetal* record = static_cast<const RenderSurfaceMetal*>(color);
    // Eight samples were asked for and four are recorded. Code that needs the real count must take
    // it from the record, not from the request.
    EXPECT_EQ(record->samples, 4);
    ASSERT_NE(record->texture, nullptr);
    EXPECT_EQ(record->texture->sampleCount(), 4u);
    EXPECT_EQ(record->texture->textureType(), mtl::TextureType2DMultisample);
    ASSERT_NE(record->secondTexture, nullptr);
    EXPECT_EQ(record->secondTexture->sampleCount(), 1u);
    // Shaders sample the resolved texture.
    EXPECT_EQ(m_Device->GetNativeTexture(record->textureID), record->secondTexture.get());

    RenderSurfaceBase* depth =
        m_Device->CreateRenderDepthSurface(m_Device->CreateTextureID(), 16, 16, 1, 2, 2, 0);
    const RenderSurfaceMetal* depthRecord = static_cast<const RenderSurfaceMetal*>(depth);
    ASSERT_NE(depthRecord->texture, nullptr);
    EXPECT_EQ(depthRecord->texture->pixelFormat(), mtl::PixelFormatDepth32Float);
    // Depth32Float has no stencil bits, so stencil lives in a separate texture. For a depth
    // surface the second texture therefore holds stencil, while for a multisampled colour surface
    // it holds the resolved image.
    ASSERT_NE(depthRecord->secondTexture, nullptr);
    EXPECT_EQ(depthRecord->secondTexture->pixelFormat(), mtl::PixelFormatStencil8);

    RenderSurfaceBase* srgbMips =
        MakeColorSurface(16, 16, 1, 2, 7, kSurfaceSRGBMetal | kSurfaceMipMappedMetal);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(srgbMips)->texture->pixelFormat(),
              mtl::PixelFormatRGBA8Unorm_sRGB);
    // A full chain for 16 pixels has the sizes 16, 8, 4, 2 and 1, which makes five levels.
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(srgbMips)->texture->mipmapLevelCount(), 5u);

    RenderSurfaceBase* external = MakeColorSurface(16, 16, 1, 2, 0, kSurfaceExternalMetal);
    // An external surface gets no texture of its own at creation, so code that handles surfaces
    // must expect a null texture here.
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(external)->texture, nullptr);
    EXPECT_EQ(external->flags, uint32_t(kSurfaceExternalMetal));

    // The ID is copied first because the surface must not be read after it is destroyed.
    const TextureID colorID = color->textureID;
    m_Device->DestroyRenderSurface(color);
    EXPECT_EQ(m_Device->GetNativeTexture(colorID), nullptr);
    m_Device->DestroyRenderSurface(depth);
    m_Device->DestroyRenderSurface(srgbMips);
    m_Device->DestroyRenderSurface(external);
}

TEST_F(ResourcesMetalTest, TheRecordPoolReusesFreedRecords)
{
    TextureRecordPoolMetal pool;
    std::vector<TextureRecordMetal*> records;
    for (int i = 0; i < 300; ++i)
        records.push_back(pool.Allocate());
    EXPECT_EQ(pool.liveCount(), 300u);
    TextureRecordMetal* freed = records[10];
    pool.Free(freed);
    // A freed record is handed out again before a new one is taken. This also makes records[10]
    // live again, so the loop below frees each of the 300 records exactly once and the count
    // returns to 0.
    EXPECT_EQ(pool.Allocate(), freed);
    for (TextureRecordMetal* record : records)
        pool.Free(record);
    EXPECT_EQ(pool.liveCount(), 0u);
}
