// A dynamic-buffer chunk drawn by the OpenGL ES device directly and through a
// threaded device client, whose render thread then owns the context.
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Gfx/GLES/DisplaySurfacesGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Testing/GpuProgramBlobWriter.h"

namespace
{
int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

ios::EAGLContext* s_Context = nullptr;

void MakeTestContextCurrent()
{
    ios::EAGLContext::SetCurrentContext(s_Context);
}

// The device of the fixture is handed to a threaded client, which deletes it;
// the GL objects of the screen are the fixture's.
class ThreadedChunkGLESTest : public GfxDeviceGLESTest
{
protected:
    void TearDown() override
    {
        if (m_Client != nullptr)
        {
            // The main thread takes the context back before the client ends,
            // so that the device is destroyed where the context is current.
            m_Client->AcquireThreadOwnership();
            ReleaseProgram(*m_Client);
            delete m_Client;
            m_Client = nullptr;
            GetDisplayHooksGLES().makeMainContextCurrent = m_PreviousHook;
            GetDisplayHooksGLES().clearContext = m_PreviousClearHook;
            MakeTestContextCurrent();
            // The client deleted the device; the screen's objects are the
            // fixture's and go here.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &m_Screen);
            glDeleteRenderbuffers(1, &m_Color.renderbuffer);
            glDeleteRenderbuffers(1, &m_Depth.renderbuffer);
            DeleteOffscreenDisplay();
            SetCallLayerGLES(nullptr);
            TextureIdMap::Cleanup();
            GetGraphicsCaps().SetDefaults();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            return;
        }
        if (m_Device != nullptr)
            ReleaseProgram(*m_Device);
        DeleteOffscreenDisplay();
        GfxDeviceGLESTest::TearDown();
    }

    // The device itself takes programs the threadable way; the client on
    // the main thread.
    void SetShaders(GfxDevice& device, const GpuProgram* programs[kShaderStageCount],
                    const GpuProgramParamTable* params[kShaderStageCount],
                    const uint8_t* values[kShaderStageCount])
    {
        if (&device == static_cast<GfxDevice*>(m_Client))
            device.SetShadersMainThread(programs, params, values);
        else
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, params, values);
    }

    void ReleaseProgram(GfxDevice& device)
    {
        const GpuProgram* none[kShaderStageCount] = {};
        const GpuProgramParamTable* noParams[kShaderStageCount] = {};
        const uint8_t* noValues[kShaderStageCount] = {};
        SetShaders(device, none, noParams, noValues);
        delete m_ChunkProgram;
        m_ChunkProgram = nullptr;
        m_Output.reset();
    }

    // The program draws _Color, or with `textured` the middle texel of
    // _MainTex times _Color.
    bool MakeProgram(bool textured = false)
    {
        const std::string in = m_ES3 ? "in" : "attribute";
        const std::string sample = m_ES3 ? "texture(_MainTex, vec2(0.5))" : "texture2D(_MainTex, vec2(0.5))";
        const std::string value = textured ? sample + " * _Color" : "_Color";
        const std::string text = std::string(m_ES3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in +
                                 " vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nprecision mediump float;\nuniform vec4 _Color;\n" +
                                 (textured ? "uniform sampler2D _MainTex;\n" : "") +
                                 (m_ES3 ? "out vec4 color;\nvoid main() { color = " + value + "; }\n"
                                        : "void main() { gl_FragColor = " + value + "; }\n") +
                                 "#endif\n";
        GpuProgramBlobDescription description;
        description.programType = m_ES3 ? 4 : 5;
        description.code = text;
        const std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(description);
        std::unique_ptr<Tintforge::ParsedSubProgram> record =
            ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
        if (record == nullptr)
            return false;
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        m_Output->names = &m_Names;
        m_ChunkProgram = CreateGpuProgram(m_Device->GetRenderer(), record->programType, record->code.data(),
                                          record->code.size(), *m_Output);
        return m_ChunkProgram != nullptr && m_ChunkProgram->IsSupported();
    }

    // Clears the screen and draws one triangle as a dynamic-buffer chunk
    // through `device`, with `texture` as _MainTex when it is not 0 (a
    // textured program's); answers the 16 x 16 pixels.
    std::vector<uint8_t> DrawChunk(GfxDevice& device, TextureID texture = 0)
    {
        device.BeginFrame();
        device.SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
        device.Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 64.0f / 255.0f, 1.0f), 1.0f, 0);
        device.SetRasterState(device.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        Matrix4x4f identity, world;
        identity.SetIdentity();
        world.SetTranslate(Vector3f(0.125f, -0.0625f, 0.0f));
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(world);
        const GpuProgram* programs[kShaderStageCount] = {m_ChunkProgram};
        const GpuProgramParamTable* params[kShaderStageCount] = {m_Output->params};
        const uint8_t* values[kShaderStageCount] = {};
        SetShaders(device, programs, params, values);
        ShaderPropertySheet properties(kMemShader);
        if (texture != 0)
        {
            properties.SetVector(IDOf("_Color"), 1.0f, 1.0f, 1.0f, 1.0f);
            properties.SetTextureInfo(IDOf("_MainTex"), texture, 2);
        }
        else
            properties.SetVector(IDOf("_Color"), 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        device.SetShaderPropertiesCopied(properties);

        VertexChannelsLayout layout{};
        layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
        static const float kPositions[9] = {-0.9f, -0.8f, 0.0f, 0.7f, -0.35f, 0.0f, -0.3f, 0.8f, 0.0f};
        static const uint16_t kIndices[3] = {0, 1, 2};
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunkHandle handle;
        std::vector<uint8_t> pixels(kScreenSize * kScreenSize * 4, 0);
        if (!vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, handle))
            return pixels;
        std::memcpy(handle.vertexPointer, kPositions, sizeof kPositions);
        std::memcpy(handle.indexPointer, kIndices, sizeof kIndices);
        vbo.ReleaseChunk(handle, 3, 3);
        vbo.DrawChunk(handle, *m_Output->channels, 1, device.GetVertexDeclaration(layout), nullptr);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    // GL objects of an offscreen display surface (colour and depth-stencil
    // renderbuffers in a framebuffer), made while the test thread owns the
    // context and handed to the device as the application layer would.
    void MakeOffscreenDisplay()
    {
        glGenRenderbuffers(1, &m_OffscreenColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_OffscreenColor);
        glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* RGBA8 */, kScreenSize, kScreenSize);
        glGenRenderbuffers(1, &m_OffscreenDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_OffscreenDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* DEPTH24_STENCIL8 */, kScreenSize, kScreenSize);
        glGenFramebuffers(1, &m_OffscreenFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_OffscreenFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_OffscreenColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_OffscreenDepth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_OffscreenDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Screen);
    }
    void DeleteOffscreenDisplay()
    {
        if (m_OffscreenFramebuffer == 0)
            return;
        ForgetDisplayFramebufferGLES(m_OffscreenFramebuffer);
        glDeleteFramebuffers(1, &m_OffscreenFramebuffer);
        glDeleteRenderbuffers(1, &m_OffscreenColor);
        glDeleteRenderbuffers(1, &m_OffscreenDepth);
        m_OffscreenFramebuffer = m_OffscreenColor = m_OffscreenDepth = 0;
    }

    // A frame of the kinds of work a scene does, through `device`: an
    // offscreen display surface cleared and drawn into, then the back buffer
    // with a triangle from vertex and index buffers under a blend state, a
    // dynamic-buffer chunk and an immediate-mode quad. Answers the offscreen
    // and the screen pixels one after the other.
    std::vector<uint8_t> DrawScene(GfxDevice& device)
    {
        std::vector<uint8_t> pixels(2 * kScreenSize * kScreenSize * 4, 0);
        const DisplaySurfaceDesc desc{kScreenSize, kScreenSize, 1, 1, 2};
        RenderSurfaceBase* color = device.WrapDisplaySurface(nullptr, true, 0, m_OffscreenColor, 0, desc);
        RenderSurfaceBase* depth =
            device.WrapDisplaySurface(nullptr, false, 0, m_OffscreenDepth, 0x88F0, desc);
        device.RegisterDisplayFramebuffer(color, depth, m_OffscreenFramebuffer);

        device.BeginFrame();
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        device.SetRasterState(device.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        const GpuProgram* programs[kShaderStageCount] = {m_ChunkProgram};
        const GpuProgramParamTable* params[kShaderStageCount] = {m_Output->params};
        const uint8_t* values[kShaderStageCount] = {};
        ShaderPropertySheet properties(kMemShader);
        auto useColor = [&](float r, float g, float b)
        {
            SetShaders(device, programs, params, values);
            properties.SetVector(IDOf("_Color"), r, g, b, 1.0f);
            device.SetShaderPropertiesCopied(properties);
        };

        RenderSurfaceSetup offscreen{};
        offscreen.color[0] = color;
        offscreen.depth = depth;
        offscreen.colorCount = 1;
        offscreen.cubemapFace = -1;
        device.SetRenderTargets(offscreen);
        device.SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
        device.Clear(kGfxClearAll, ColorRGBA(0.0f, 96.0f / 255.0f, 0.0f, 1.0f), 1.0f, 0);
        device.SetWorldMatrix(identity);
        useColor(1.0f, 1.0f, 0.0f);
        VertexChannelsLayout layout{};
        layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
        static const float kPositions[9] = {-0.9f, -0.9f, 0.0f, 0.9f, -0.9f, 0.0f, 0.0f, 0.6f, 0.0f};
        static const uint16_t kIndices[3] = {0, 1, 2};
        VertexBuffer* vertices = device.CreateVertexBuffer();
        IndexBuffer* indices = device.CreateIndexBuffer();
        device.UpdateBuffer(vertices, 0, 0, sizeof kPositions, kPositions, 0);
        device.UpdateBuffer(indices, 0, 0, sizeof kIndices, kIndices, 0);
        const VertexStreamSource stream{vertices, 12};
        const DrawBuffersRange range{kPrimitiveTriangles, 0, 3, 0, 0, 3, 1};
        device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                           *m_Output->channels);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));

        RenderSurfaceSetup screen{};
        screen.color[0] = device.GetBackBufferColorSurface();
        screen.depth = device.GetBackBufferDepthSurface();
        screen.colorCount = 1;
        screen.cubemapFace = -1;
        device.SetRenderTargets(screen);
        device.SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
        device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 64.0f / 255.0f, 1.0f), 1.0f, 0);
        Matrix4x4f world;
        world.SetTranslate(Vector3f(-0.25f, 0.125f, 0.0f));
        device.SetWorldMatrix(world);
        useColor(0.5f, 0.25f, 0.0f);
        GfxBlendState additive{};
        additive.renderTargetWriteMask = 15;
        additive.srcBlend = additive.srcBlendAlpha = 1;
        additive.dstBlend = additive.dstBlendAlpha = 1;
        device.SetBlendState(device.CreateBlendState(additive));
        device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                           *m_Output->channels);
        device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                           *m_Output->channels);

        world.SetTranslate(Vector3f(0.3f, -0.2f, 0.0f));
        device.SetWorldMatrix(world);
        useColor(0.0f, 0.5f, 0.5f);
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunkHandle handle;
        if (vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, handle))
        {
            std::memcpy(handle.vertexPointer, kPositions, sizeof kPositions);
            std::memcpy(handle.indexPointer, kIndices, sizeof kIndices);
            vbo.ReleaseChunk(handle, 3, 3);
            vbo.DrawChunk(handle, *m_Output->channels, 1, device.GetVertexDeclaration(layout), nullptr);
        }

        GfxBlendState opaque{};
        opaque.renderTargetWriteMask = 15;
        opaque.srcBlend = opaque.srcBlendAlpha = 1;
        opaque.dstBlend = opaque.dstBlendAlpha = 0;
        device.SetBlendState(device.CreateBlendState(opaque));
        device.SetWorldMatrix(identity);
        useColor(1.0f, 0.0f, 1.0f);
        device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
        static const float kCorners[4][2] = {{0.4f, 0.4f}, {0.9f, 0.4f}, {0.4f, 0.9f}, {0.9f, 0.9f}};
        for (const float* corner : kCorners)
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        device.ImmediateEnd();
        EXPECT_TRUE(
            device.CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data() + pixels.size() / 2));
        device.EndFrame();

        device.DeleteBuffer(vertices);
        device.DeleteBuffer(indices);
        device.DestroyDisplaySurface(color);
        device.DestroyDisplaySurface(depth);
        return pixels;
    }

    static int CountColor(const std::vector<uint8_t>& pixels, uint32_t rgba)
    {
        int count = 0;
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
        {
            const uint32_t value = uint32_t(pixels[i]) << 24 | uint32_t(pixels[i + 1]) << 16 |
                                   uint32_t(pixels[i + 2]) << 8 | pixels[i + 3];
            count += value == rgba ? 1 : 0;
        }
        return count;
    }

    // The device goes behind a threaded client; the render thread makes the
    // context current through the display hook whenever the client hands it
    // the device.
    void StartThreadedClient()
    {
        s_Context = GetGLESTestContext();
        m_PreviousHook = GetDisplayHooksGLES().makeMainContextCurrent;
        m_PreviousClearHook = GetDisplayHooksGLES().clearContext;
        GetDisplayHooksGLES().clearContext = &ClearCurrentGLESContext;
        GetDisplayHooksGLES().makeMainContextCurrent = &MakeTestContextCurrent;
        m_Client = new GfxDeviceClient(kGfxCreateThreaded);
        ASSERT_TRUE(m_Client->Start(m_Device->GetRenderer(), m_Device));
        m_Device = nullptr;
        ASSERT_TRUE(m_Client->IsThreaded());
    }

    GfxDeviceClient* m_Client = nullptr;
    uint32_t m_OffscreenColor = 0;
    uint32_t m_OffscreenDepth = 0;
    uint32_t m_OffscreenFramebuffer = 0;
    void (*m_PreviousHook)() = nullptr;
    void (*m_PreviousClearHook)() = nullptr;
    GpuProgram* m_ChunkProgram = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    PropertyNameIDSet m_Names;
};

TEST_F(ThreadedChunkGLESTest, AChunkDrawnThroughTheRenderThreadMatchesTheDirectDraw)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "pixels are compared on the software rasteriser: " << renderer;
    ASSERT_TRUE(MakeProgram());
    const std::vector<uint8_t> direct = DrawChunk(*m_Device);
    const int triangle = CountColor(direct, 0xFF8000FFu);
    ASSERT_GT(triangle, 20);
    ASSERT_GT(CountColor(direct, 0x000040FFu), 20);

    ASSERT_NO_FATAL_FAILURE(StartThreadedClient());

    const std::vector<uint8_t> threaded = DrawChunk(*m_Client);
    EXPECT_EQ(triangle, CountColor(threaded, 0xFF8000FFu));
    EXPECT_EQ(direct, threaded);
}

// The program's textures are bound by the device that applies it: on the
// render thread that is the real device, never the client in front of it,
// whose command stream only the main thread writes. With the client current,
// as in the player, a textured draw gives the direct draw's pixels.
TEST_F(ThreadedChunkGLESTest, ATexturedChunkDrawnThroughTheRenderThreadMatchesTheDirectDraw)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "pixels are compared on the software rasteriser: " << renderer;
    ASSERT_TRUE(MakeProgram(true));
    const TextureID texture = 91;
    const uint8_t texels[4 * 4 * 4] = {};
    std::vector<uint8_t> green(sizeof texels);
    for (size_t i = 0; i < green.size(); i += 4)
        green[i] = 32, green[i + 1] = 224, green[i + 2] = 96, green[i + 3] = 255;
    // The drawn texture, then one of another colour, which an upload leaves
    // bound: the draw must sample the texture bound for it.
    auto upload = [&](GfxDevice& device)
    {
        device.UploadTexture2D(texture, 2, green.data(), green.size(), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
        device.SetTextureParams(texture, 2, 0, 1, 1, false, 0.0f, 0, 0);
        device.UploadTexture2D(texture + 1, 2, texels, sizeof texels, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    };
    // The device current as the player makes it: the device itself, then the client.
    GfxDevice* const previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(m_Device);
    auto release = [&](GfxDevice& device)
    {
        device.DeleteTexture(texture);
        device.DeleteTexture(texture + 1);
    };
    upload(*m_Device);
    const std::vector<uint8_t> direct = DrawChunk(*m_Device, texture);
    release(*m_Device);
    SetGfxDevice(previous);
    const int triangle = CountColor(direct, 0x20E060FFu);
    ASSERT_GT(triangle, 20);

    ASSERT_NO_FATAL_FAILURE(StartThreadedClient());
    SetGfxDevice(m_Client);
    upload(*m_Client);
    const std::vector<uint8_t> threaded = DrawChunk(*m_Client, texture);
    release(*m_Client);
    m_Client->FinishRendering();
    SetGfxDevice(previous);
    EXPECT_EQ(triangle, CountColor(threaded, 0x20E060FFu));
    EXPECT_EQ(direct, threaded);
}
} // namespace

// The render thread draws what the main thread draws: a frame with display
// surfaces, buffers, blending, a chunk and immediate mode gives the same
// pixels through a threaded client as on the device directly.
TEST_F(ThreadedChunkGLESTest, ASceneDrawnThroughTheRenderThreadMatchesTheDirectDraw)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "pixels are compared on the software rasteriser: " << renderer;
    ASSERT_TRUE(MakeProgram());
    MakeOffscreenDisplay();
    const std::vector<uint8_t> direct = DrawScene(*m_Device);
    const size_t half = direct.size() / 2;
    const std::vector<uint8_t> offscreen(direct.begin(), direct.begin() + half);
    const std::vector<uint8_t> screen(direct.begin() + half, direct.end());
    // Every part of the frame left its mark.
    EXPECT_GT(CountColor(offscreen, 0x006000FFu), 20);
    EXPECT_GT(CountColor(offscreen, 0xFFFF00FFu), 20);
    EXPECT_GT(CountColor(screen, 0x000040FFu), 10);
    EXPECT_GT(CountColor(screen, 0xFF8040FFu) + CountColor(screen, 0xFF7F40FFu), 5);
    EXPECT_GT(CountColor(screen, 0xFF00FFFFu), 5);

    ASSERT_NO_FATAL_FAILURE(StartThreadedClient());

    const std::vector<uint8_t> threaded = DrawScene(*m_Client);
    EXPECT_EQ(direct, threaded);
}
