// Constant buffers, labels, builtin sampler objects and memory barriers of the
// OpenGL ES device.
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
using GfxDeviceResourcesGLESTest = GfxDeviceGLESTest;
} // namespace

TEST_F(GfxDeviceResourcesGLESTest, AConstantBufferIsMadeOncePerNameAndSize)
{
    if (!m_ES3)
        GTEST_SKIP() << "uniform buffers need OpenGL ES 3";
    ConstantBufferHandle first = m_Device->CreateConstantBuffer("PerDrawValues", 64);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_Device->CreateConstantBuffer("PerDrawValues", 64), first);
    EXPECT_EQ(m_Device->uniformBuffers().count(), 1u);
    EXPECT_NE(m_Device->CreateConstantBuffer("PerDrawValues", 128), first);
    EXPECT_EQ(m_Device->uniformBuffers().count(), 2u);
}

TEST_F(GfxDeviceResourcesGLESTest, TexturesAndSurfacesAreLabelled)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel)
        GTEST_SKIP() << "no debug labels";
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(texture, 2, pixel, sizeof pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureDebugName(texture, "Sky");
    char label[32] = {};
    int length = 0;
    GL().GetObjectLabel(8, GetTextureNameGLES(texture), sizeof label, &length, label);
    EXPECT_STREQ(label, "Sky");
    m_Device->SetRenderSurfaceDebugName(&m_Color, "Screen");
    GL().GetObjectLabel(9, m_Color.renderbuffer, sizeof label, &length, label);
    EXPECT_STREQ(label, "Screen");
    m_Device->DeleteTexture(texture);
}

TEST_F(GfxDeviceResourcesGLESTest, BuiltinSamplerObjectsAreMadeOnFirstUse)
{
    if (!GetGraphicsCaps().computeShaders || !GetGraphicsCaps().gles.hasSamplerObjects)
        GTEST_SKIP() << "builtin samplers are bound on compute levels only";
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(texture, 2, pixel, sizeof pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    const uint32_t name = GetTextureNameGLES(texture);
    GL().ClearCallCounts();
    m_Device->SetTextureOnUnit(name, 2, 2, 3);
    m_Device->SetTextureOnUnit(name, 2, 2, 3);
    EXPECT_EQ(GL().callCount(kGL_GenSamplers), 1u);
    EXPECT_EQ(GL().callCount(kGL_BindSampler), 1u);
    const uint32_t sampler = m_Device->state().samplers[3];
    ASSERT_NE(sampler, 0u);
    GLint parameter = 0;
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &parameter);
    EXPECT_EQ(parameter, GL_REPEAT);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &parameter);
    EXPECT_EQ(parameter, GL_LINEAR);
    // -1 leaves the unit's sampler alone.
    m_Device->SetTextureOnUnit(name, 2, 2, -1);
    EXPECT_EQ(GL().callCount(kGL_BindSampler), 1u);
    m_Device->SetTextureOnUnit(0, 2, 2, 4);
    EXPECT_EQ(GL().callCount(kGL_BindSampler), 2u);
    m_Device->DeleteTexture(texture);
}

TEST_F(GfxDeviceResourcesGLESTest, ATextureWrittenByTheGPUGetsOneBarrierBeforeItIsSampled)
{
    if (!GetGraphicsCaps().computeShaders)
        GTEST_SKIP() << "memory barriers need compute levels";
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(texture, 2, pixel, sizeof pixel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    MemoryBarriersGLES& barriers = m_Device->state().barriers;
    static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture))->writeStamp = barriers.counter;
    ++barriers.counter;
    const GfxTextureBinding binding{0, 0, texture};
    m_Device->SetTextures(0, 1, &binding);
    EXPECT_EQ(barriers.pending, MemoryBarriersGLES::Bit(kBarrierTextureFetch));
    GL().ClearCallCounts();
    m_Device->BeforeDrawCall();
    EXPECT_EQ(GL().callCount(kGL_MemoryBarrier), 1u);
    EXPECT_EQ(barriers.pending, 0u);
    m_Device->SetTextures(0, 1, &binding);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(GL().callCount(kGL_MemoryBarrier), 1u);
    m_Device->DeleteTexture(texture);
}
