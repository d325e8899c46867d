#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/Programs/BlitProgramGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/tests/ProgramTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr TextureID kTextureID = 4242;

// 4 x 4 RGBA texels, every byte distinct enough to catch a shifted sample.
uint8_t TexelByte(int index)
{
    return static_cast<uint8_t>((index * 37 + 11) & 0xFF);
}

void GetProgramivNeverLinked(GLuint program, GLenum pname, GLint* value)
{
    glGetProgramiv(program, pname, value);
    if (pname == GL_LINK_STATUS)
        *value = GL_FALSE;
}

class BlitProgramGLESTest : public ProgramGLESTest
{
protected:
    void SetUp() override
    {
        ProgramGLESTest::SetUp();
        m_Device =
            std::make_unique<RecordingGfxDevice>(IsES3() ? kGfxRendererOpenGLES3x : kGfxRendererOpenGLES20);
        SetGfxDevice(m_Device.get());
    }
    void TearDown() override
    {
        m_Blit.Release();
        TextureIdMap::RemoveTexture(kTextureID);
        if (m_Texture != 0)
            glDeleteTextures(1, &m_Texture);
        if (m_Target != 0)
            glDeleteTextures(1, &m_Target);
        if (m_Framebuffer != 0)
        {
            m_Layer.BindFramebuffer(0, 0);
            m_Layer.BindFramebuffer(1, 0);
            glDeleteFramebuffers(1, &m_Framebuffer);
        }
        SetGfxDevice(nullptr);
        m_Device.reset();
        ProgramGLESTest::TearDown();
    }

    // The source texture under kTextureID and a 4 x 4 colour target bound for drawing.
    void MakeTextureAndTarget()
    {
        uint8_t texels[64];
        for (int i = 0; i < 64; ++i)
            texels[i] = TexelByte(i);
        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenTextures(1, &m_Target);
        glBindTexture(GL_TEXTURE_2D, m_Target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 4, 4);
        m_Record.name = m_Texture;
        TextureIdMap::UpdateTexture(kTextureID, &m_Record);
        // What the device's raster state of the blit does on a real device.
        m_Layer.ResetState();
        m_Layer.SetCullMode(0);
        m_Layer.BindFramebuffer(0, m_Framebuffer);
        m_Layer.BindFramebuffer(1, m_Framebuffer);
    }
    void ReadBack(uint8_t (&pixels)[64]) { glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels); }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    BlitProgramGLES m_Blit;
    GLuint m_Texture = 0;
    GLuint m_Target = 0;
    GLuint m_Framebuffer = 0;
    TextureRecordGLES m_Record;
};

// The conversion the sRGB variant performs, per channel.
double LinearToSRGB(double c)
{
    return c < 0.003130 ? c * 12.92 : std::pow(c, 0.41666) * 1.055 - 0.055;
}
} // namespace

TEST(BlitProgramGLESTextTests, LevelOneUsesTheLegacyLanguageAndOtherLevelsAVersionLine)
{
    const std::string vertex1 = BlitProgramGLES::VertexSource(kGfxLevelES2).c_str();
    const std::string fragment1 = BlitProgramGLES::FragmentSource(kGfxLevelES2, 0, false).c_str();
    EXPECT_EQ(vertex1.find("#version"), std::string::npos);
    EXPECT_EQ(fragment1.find("#version"), std::string::npos);
    EXPECT_NE(vertex1.find("#define ATTRIBUTE_IN attribute\n"), std::string::npos);
    EXPECT_NE(vertex1.find("#define VARYING_OUT varying\n"), std::string::npos);
    EXPECT_NE(fragment1.find("#define VARYING_IN varying\n"), std::string::npos);
    EXPECT_NE(fragment1.find("#define FRAG_COLOR gl_FragColor\n"), std::string::npos);
    EXPECT_NE(fragment1.find("#define SAMPLE_TEXTURE_2D texture2D\n"), std::string::npos);

    EXPECT_EQ(std::string(BlitProgramGLES::VertexSource(kGfxLevelES3).c_str()).rfind("#version 300 es\n", 0),
              0u);
    EXPECT_EQ(
        std::string(BlitProgramGLES::VertexSource(kGfxLevelCoreFirst).c_str()).rfind("#version 150\n", 0),
        0u);
    const std::string fragment3 = BlitProgramGLES::FragmentSource(kGfxLevelES3, 1, true).c_str();
    EXPECT_NE(fragment3.find("#define DECLARE_FRAG_COLOR out vec4 fragColor;\n"), std::string::npos);
    EXPECT_NE(fragment3.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), std::string::npos);
}

TEST_F(BlitProgramGLESTest, EveryVariantLinksAtTheContextLevel)
{
    for (int variant : {0, 1})
        for (bool sRGB : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "variant " << variant << " sRGB " << sRGB);
            BlitProgramGLES blit;
            EXPECT_TRUE(blit.Build(variant, sRGB));
            EXPECT_TRUE(blit.linked());
            blit.Release();
            EXPECT_EQ(blit.program(), 0u);
        }
}

TEST_F(BlitProgramGLESTest, SecondBuildKeepsTheFirstProgram)
{
    ASSERT_TRUE(m_Blit.Build(0, false));
    const uint32_t first = m_Blit.program();
    m_Layer.ClearCallCounts();
    EXPECT_TRUE(m_Blit.Build(1, true));
    EXPECT_EQ(m_Blit.program(), first);
    EXPECT_EQ(m_Layer.totalCallCount(), 0u);
    EXPECT_EQ(m_Device->Count("CreateBlendState"), 1);
}

TEST_F(BlitProgramGLESTest, DrawRectOfTheWholeTextureKeepsADisabledScissorDisabled)
{
    ASSERT_TRUE(m_Blit.Build(1, false));
    const RectInt viewport{1, 2, 30, 40};
    m_Device->SetViewport(viewport);
    m_Device->DisableScissor();
    m_Device->ClearCalls();
    MakeTextureAndTarget();
    m_Blit.DrawRect(*m_Device, 4, 4, kTextureID, 0, 0, 4, 4, RectInt{0, 0, 4, 4});

    GLfloat uv[4] = {-1, -1, -1, -1};
    glGetUniformfv(m_Blit.program(), glGetUniformLocation(m_Blit.program(), "uvOffsetAndScale"), uv);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_EQ(uv[2], 1.0f);
    EXPECT_EQ(uv[3], 1.0f);
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    EXPECT_EQ(m_Device->Count("SetScissorRect"), 0);
    EXPECT_EQ(m_Device->GetViewport(), viewport);
    EXPECT_EQ(m_Device->Count("SetStencilState"), 1);
    EXPECT_EQ(m_Layer.callCount(kGL_DrawElements), 1u);
}

TEST_F(BlitProgramGLESTest, DrawRectRestoresAnEnabledScissor)
{
    ASSERT_TRUE(m_Blit.Build(1, false));
    const RectInt scissor{3, 3, 5, 5};
    m_Device->SetScissorRect(scissor);
    MakeTextureAndTarget();
    m_Blit.DrawRect(*m_Device, 8, 4, kTextureID, 2, 1, 4, 2, RectInt{0, 0, 4, 4});
    GLfloat uv[4] = {};
    glGetUniformfv(m_Blit.program(), glGetUniformLocation(m_Blit.program(), "uvOffsetAndScale"), uv);
    EXPECT_EQ(uv[0], 0.25f);
    EXPECT_EQ(uv[1], 0.25f);
    EXPECT_EQ(uv[2], 0.5f);
    EXPECT_EQ(uv[3], 0.5f);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    EXPECT_EQ(m_Device->GetScissorRect(), scissor);
}

TEST_F(BlitProgramGLESTest, DrawRectOfATextureWithoutSizeDrawsNothing)
{
    ASSERT_TRUE(m_Blit.Build(1, false));
    MakeTextureAndTarget();
    LogCapture log;
    log.Expect("Blit of a texture without size");
    m_Layer.ClearCallCounts();
    m_Blit.DrawRect(*m_Device, 0, 4, kTextureID, 0, 0, 4, 4, RectInt{0, 0, 4, 4});
    EXPECT_EQ(m_Layer.callCount(kGL_DrawElements), 0u);
}

TEST_F(BlitProgramGLESTest, BlitOfAFourByFourTextureReadsBackTheSameBytes)
{
    ASSERT_TRUE(m_Blit.Build(1, false));
    MakeTextureAndTarget();
    m_Blit.DrawFull(*m_Device, kTextureID);
    uint8_t pixels[64] = {};
    ReadBack(pixels);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(pixels[i], TexelByte(i)) << "byte " << i;
}

TEST_F(BlitProgramGLESTest, SRGBVariantConvertsEachChannelWithOpaqueAlpha)
{
    ASSERT_TRUE(m_Blit.Build(0, true));
    MakeTextureAndTarget();
    m_Blit.DrawFull(*m_Device, kTextureID);
    uint8_t pixels[64] = {};
    ReadBack(pixels);
    for (int i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(i);
        if (i % 4 == 3)
        {
            EXPECT_EQ(pixels[i], 255);
            continue;
        }
        const double expected = std::min(1.0, LinearToSRGB(TexelByte(i) / 255.0)) * 255.0;
        EXPECT_NEAR(pixels[i], expected, 1.0);
    }
}

TEST_F(BlitProgramGLESTest, UnlinkedProgramIsKeptAndDrawsNothingWithOneError)
{
    m_Layer.setEntry(kGL_GetProgramiv, reinterpret_cast<void*>(&GetProgramivNeverLinked));
    EXPECT_TRUE(m_Blit.Build(0, false));
    EXPECT_NE(m_Blit.program(), 0u);
    EXPECT_FALSE(m_Blit.linked());
    m_Layer.setEntry(kGL_GetProgramiv, reinterpret_cast<void*>(&glGetProgramiv));
    MakeTextureAndTarget();
    LogCapture log;
    log.Expect("Blit program failed to link", 1);
    m_Layer.ClearCallCounts();
    m_Blit.DrawFull(*m_Device, kTextureID);
    m_Blit.DrawFull(*m_Device, kTextureID);
    EXPECT_EQ(m_Layer.callCount(kGL_DrawElements), 0u);
    EXPECT_EQ(m_Layer.callCount(kGL_UseProgram), 0u);
}
