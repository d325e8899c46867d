#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <string>

#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Testing/LogCapture.h"

TEST_F(GfxDeviceGLESTest, CreationPrintsTheContextVersionAndSetsTheRenderer)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string expectedVersion =
        std::to_string(gles.glMajorVersion) + "." + std::to_string(gles.glMinorVersion);
    EXPECT_EQ(version.compare(0, 10 + expectedVersion.size(), "OpenGL ES " + expectedVersion), 0) << version;
    const std::string line = "OPENGL LOG: Creating OpenGL ES " + expectedVersion + " graphics device\n";
    ASSERT_GE(m_CreationText.size(), line.size());
    EXPECT_EQ(m_CreationText.substr(m_CreationText.size() - line.size()), line);
    EXPECT_EQ(m_Device->GetRenderer(), m_ES3 ? 11 : 8);
    EXPECT_TRUE(IsGfxLevelES(m_Device->GetGfxLevel()));
    EXPECT_EQ(m_Device->GetGfxLevel() == kGfxLevelES2, !m_ES3);
    EXPECT_TRUE(m_Device->initialized());
    EXPECT_NE(m_Device->GetBackBufferColorSurface(), nullptr);
}

TEST_F(GfxDeviceGLESTest, CreationFailsWithoutAContext)
{
    ios::EAGLContext* context = ios::EAGLContext::CurrentContext();
    ios::EAGLContext::SetCurrentContext(nullptr);
    {
        LogCapture log;
        EXPECT_EQ(CreateGfxDeviceGLES(11, false), nullptr);
        log.Expect("no rendering context is current");
    }
    // The application layer is asked first; its refusal fails creation too.
    ios::EAGLContext::SetCurrentContext(context);
    GetDisplayHooksGLES().startRendering = [](int) { return false; };
    {
        LogCapture log;
        EXPECT_EQ(CreateGfxDeviceGLES(11, false), nullptr);
        log.Expect("no rendering context is current");
    }
    GetDisplayHooksGLES() = DisplayHooksGLES();
    SetCallLayerGLES(&GL());
}

TEST(GfxDeviceGLESFactory, TheBackEndFillsTheFactorySlotOfItsRenderers)
{
    EXPECT_EQ(GetGfxDeviceFactoryHooks().createGLES, &CreateGfxDeviceGLES);
}

TEST_F(GfxDeviceGLESTest, HDRFormatFallsBackWithoutHalfFloatTargets)
{
    GetGraphicsCaps().renderTextureFormatSupport[2] = false;
    EXPECT_EQ(m_Device->GetDefaultHDRRTFormat(), m_Device->GetDefaultRTFormat());
    GetGraphicsCaps().renderTextureFormatSupport[2] = true;
    EXPECT_EQ(m_Device->GetDefaultHDRRTFormat(), 2);
}

TEST_F(GfxDeviceGLESTest, LineSmoothMakesNoCallOnES)
{
    m_Device->SetLineSmooth(true);
    m_Device->SetLineSmooth(false);
    EXPECT_EQ(GL().totalCallCount(), 0u);
}

TEST_F(GfxDeviceGLESTest, AFrameStartsOnTheBackBufferNotLoaded)
{
    RenderSurfaceGLES texture{};
    texture.textureID = m_Device->CreateTextureID();
    texture.width = texture.height = 8;
    texture.samples = 1;
    texture.dimension = 2;
    texture.colorSurface = 1;
    CreateColorSurfaceStorage(GL(), texture, 3);
    m_Device->BeginFrame();
    RenderSurfaceSetup setup{};
    setup.color[0] = &texture;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    m_Device->SetRenderTargets(setup);
    m_Device->BeforeDrawCall();
    EXPECT_NE(GL().boundFramebuffer(0), m_Screen);
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());

    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(GL().boundFramebuffer(0), m_Screen);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());
    EXPECT_EQ(m_Device->GetBackBufferColorSurface()->loadAction, 2);
    m_Device->EndFrame();
    m_Device->DestroyRenderSurfacePlatform(&texture);
    m_Device->DeleteTexture(texture.textureID);
}

TEST_F(GfxDeviceGLESTest, EqualDescriptionsGiveOneStateObject)
{
    EXPECT_EQ(Blend(15, 5, 10), Blend(15, 5, 10));
    EXPECT_NE(Blend(15, 5, 10), Blend(7, 5, 10));
    EXPECT_EQ(m_Device->CreateDepthState(GfxDepthState{1, 4}),
              m_Device->CreateDepthState(GfxDepthState{1, 4}));
    EXPECT_EQ(m_Device->CreateRasterState(GfxRasterState{2, 1, 0.5f}),
              m_Device->CreateRasterState(GfxRasterState{2, 1, 0.5f}));
}

TEST_F(GfxDeviceGLESTest, BlendStatesApplyOnlyWhatChanged)
{
    DeviceBlendState* opaque = Blend(15, 1, 0);
    DeviceBlendState* alpha = Blend(15, 5, 10);
    m_Device->SetBlendState(opaque);
    m_Device->SetBlendState(opaque);
    EXPECT_EQ(GL().totalCallCount(), 0u);

    m_Device->SetBlendState(alpha);
    EXPECT_EQ(GL().callCount(kGL_Enable), 1u);
    EXPECT_EQ(GL().callCount(kGL_BlendFuncSeparate), 1u);
    EXPECT_EQ(GL().callCount(kGL_BlendEquationSeparate), 1u);
    EXPECT_EQ(GL().totalCallCount(), 3u);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    GL().ClearCallCounts();
    m_Device->SetBlendState(alpha);
    EXPECT_EQ(GL().totalCallCount(), 0u);
    m_Device->SetBlendState(opaque);
    EXPECT_EQ(GL().callCount(kGL_Disable), 1u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GfxDeviceGLESTest, MinMaxWithoutSupportKeepsTheEquation)
{
    GetGraphicsCaps().hasBlendMinMax = false;
    m_Device->SetBlendState(Blend(15, 1, 1, 3));
    EXPECT_EQ(GL().callCount(kGL_BlendEquationSeparate), 0u);
    EXPECT_EQ(GL().callCount(kGL_BlendEquation), 0u);
    GetGraphicsCaps().hasBlendMinMax = true;
    m_Device->SetBlendState(Blend(15, 1, 1, 4));
    EXPECT_EQ(GL().callCount(kGL_BlendEquationSeparate), 1u);
}

TEST_F(GfxDeviceGLESTest, GlobalDepthBiasIsAddedAndTruncated)
{
    const struct
    {
        float globalBias;
        float expectedUnits;
    } cases[] = {{1.0f, 3.0f}, {0.5f, 2.0f}};
    DeviceRasterState* biased = m_Device->CreateRasterState(GfxRasterState{2, 2, 0.0f});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.globalBias);
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{2, 0, 0.0f}));
        m_Device->SetGlobalDepthBias(c.globalBias, 0.0f);
        m_Device->SetRasterState(biased);
        GLfloat units = 0.0f;
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        EXPECT_EQ(units, c.expectedUnits);
        EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
        m_Device->SetGlobalDepthBias(0.0f, 0.0f);
    }
}

TEST_F(GfxDeviceGLESTest, AForcedCullModeOverridesEveryRasterState)
{
    DeviceRasterState* back = m_Device->CreateRasterState(GfxRasterState{2, 0, 0.0f});
    DeviceRasterState* front = m_Device->CreateRasterState(GfxRasterState{1, 0, 0.0f});
    m_Device->SetForceCullMode(0);
    for (DeviceRasterState* state : {back, front})
    {
        m_Device->SetRasterState(state);
        EXPECT_EQ(GL().cullMode(), 0);
    }
    m_Device->SetForceCullMode(-1);
    EXPECT_EQ(GL().cullMode(), 1);
    m_Device->SetRasterState(back);
    EXPECT_EQ(GL().cullMode(), 2);
}

TEST_F(GfxDeviceGLESTest, SettingTheViewResetsTheWorld)
{
    Matrix4x4f world, view;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    m_Device->SetWorldMatrix(world);
    m_Device->SetViewMatrix(view);
    const Matrix4x4f& worldView = m_Device->GetWorldViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(worldView[i], view[i]) << i;
    m_Device->SetWorldMatrix(world);
    EXPECT_FLOAT_EQ(m_Device->GetWorldViewMatrix()[13], 2.0f);
    EXPECT_FLOAT_EQ(m_Device->GetWorldViewMatrix()[14], -2.0f);
}

TEST(PrimitiveCountGLES, FollowsTheTopology)
{
    const struct
    {
        int topology, count, primitives;
    } cases[] = {{0, 7, 2}, {1, 2, 0}, {1, 5, 3}, {2, 8, 4}, {3, 5, 2},
                 {4, 1, 0}, {4, 4, 3}, {5, 6, 6}, {9, 6, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PrimitiveCountGLES(c.topology, c.count), c.primitives) << c.topology << " " << c.count;
}

TEST_F(GfxDeviceGLESTest, ClearAndDrawATriangleThroughDrawBuffers)
{
    const bool es3 = m_ES3;
    const std::string header = es3 ? "#version 300 es\n" : "";
    const std::string vs = header + (es3 ? "in" : "attribute") + std::string(" vec4 _glesVertex;\n") +
                           "void main() { gl_Position = _glesVertex; }\n";
    const std::string fs = header + "precision mediump float;\n" + (es3 ? "out vec4 c;\n" : "") +
                           "void main() { " + (es3 ? "c" : "gl_FragColor") +
                           " = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    CallLayerGLES& gl = GL();
    uint32_t vertex = gl.CreateShader(0, vs.c_str());
    uint32_t fragment = gl.CreateShader(4, fs.c_str());
    ASSERT_TRUE(gl.CheckShader(vertex));
    ASSERT_TRUE(gl.CheckShader(fragment));
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vertex);
    glAttachShader(m_Program, fragment);
    glBindAttribLocation(m_Program, 0, "_glesVertex");
    glLinkProgram(m_Program);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    gl.UseProgram(m_Program);

    // A clockwise (front-facing) triangle over the lower-left half of the
    // screen, then degenerate ones.
    const float positions[] = {-1.0f, -1.0f, 0.0f,  -1.0f, 1.0f,  0.0f,  1.0f, -1.0f, 0.0f,  -1.0f, -1.0f,
                               0.0f,  -1.0f, -1.0f, 0.0f,  -1.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f};
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 6};
    VertexBuffer* vb = m_Device->CreateVertexBuffer();
    IndexBuffer* ib = m_Device->CreateIndexBuffer();
    m_Device->UpdateBuffer(vb, 0, 0, sizeof positions, positions, 0);
    m_Device->UpdateBuffer(ib, 0, 0, sizeof indices, indices, 0);
    VertexChannelsLayout layout{};
    layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
    VertexChannelBindings bindings;
    bindings.Bind(0, 0);
    const VertexStreamSource streams[1] = {VertexStreamSource{vb, 12}};

    m_Device->BeginFrame();
    m_Device->Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    m_Device->GetFrameStats().Reset();
    DrawBuffersRange range{kPrimitiveTriangles, 0, 7, 0, 0, 7, 1};
    m_Device->DrawBuffers(ib, streams, 1, &range, 1, m_Device->GetVertexDeclaration(layout), bindings);
    EXPECT_EQ(m_Device->GetFrameStats().m_DrawCounters[GfxDeviceStats::kDrawPrimitives], 2);
    EXPECT_EQ(m_Device->GetFrameStats().m_DrawCounters[GfxDeviceStats::kDrawCalls], 1);

    uint8_t pixels[kScreenSize * kScreenSize * 4] = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels));
    for (int y = 0; y < kScreenSize; ++y)
        for (int x = 0; x < kScreenSize; ++x)
        {
            const uint8_t* p = pixels + (y * kScreenSize + x) * 4;
            const bool inside = x + y < kScreenSize - 1;
            if (x + y == kScreenSize - 1)
                continue; // the edge
            EXPECT_EQ(p[0], inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[2], inside ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
    m_Device->EndFrame();
    m_Device->DeleteBuffer(vb);
    m_Device->DeleteBuffer(ib);
}

TEST_F(GfxDeviceGLESTest, AScreenshotOfAClearedBackBufferIsTheClearColour)
{
    m_Device->BeginFrame();
    EXPECT_EQ(GL().boundFramebuffer(0), m_Screen);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(uint32_t(bound), m_Screen);
    m_Device->Clear(kGfxClearColor, ColorRGBA(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    uint8_t pixels[kScreenSize * kScreenSize * 4] = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels));
    for (int i = 0; i < kScreenSize * kScreenSize; ++i)
        ASSERT_EQ(pixels[i * 4 + 0] | pixels[i * 4 + 1] << 8 | pixels[i * 4 + 2] << 16 |
                      uint32_t(pixels[i * 4 + 3]) << 24,
                  0xFFFF00FFu)
            << i;
    m_Device->EndFrame();
}

namespace
{
int s_ClearCalls = 0;
int s_MakeCurrentCalls = 0;
} // namespace

TEST_F(GfxDeviceGLESTest, HandingTheDeviceOverClearsTheContextOnlyThroughTheApplicationsHook)
{
    ios::EAGLContext* context = ios::EAGLContext::CurrentContext();
    ASSERT_NE(context, nullptr);
    s_ClearCalls = 0;
    s_MakeCurrentCalls = 0;
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    const DisplayHooksGLES saved = hooks;

    // With the application's hooks: released, no context is current; taken
    // again, the application makes its context current.
    hooks.makeMainContextCurrent = []
    {
        ++s_MakeCurrentCalls;
        GetGLESTestContext();
    };
    hooks.clearContext = []
    {
        ++s_ClearCalls;
        ClearCurrentGLESContext();
    };
    m_Device->ReleaseThreadOwnership();
    EXPECT_EQ(s_ClearCalls, 1);
    EXPECT_EQ(ios::EAGLContext::CurrentContext(), nullptr);
    m_Device->AcquireThreadOwnership();
    EXPECT_EQ(s_MakeCurrentCalls, 1);
    EXPECT_EQ(ios::EAGLContext::CurrentContext(), context);

    // Without a clear hook the context stays where it is, even when the
    // application makes it current on taking the device.
    hooks.clearContext = nullptr;
    m_Device->ReleaseThreadOwnership();
    EXPECT_EQ(ios::EAGLContext::CurrentContext(), context);
    EXPECT_EQ(s_ClearCalls, 1);

    hooks = saved;
    ios::EAGLContext::SetCurrentContext(context);
}

namespace
{
bool s_Usable = true;
bool s_Recovers = true;
int s_Recreated = 0;
int s_Reloads = 0;
void CountReload()
{
    ++s_Reloads;
}
} // namespace

TEST_F(GfxDeviceGLESTest, AnInvalidStateIsHandledAsTheApplicationReportsItsContext)
{
    ios::EAGLContext* context = ios::EAGLContext::CurrentContext();
    ASSERT_NE(context, nullptr);
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    const DisplayHooksGLES saved = hooks;
    GetGfxDeviceMeshCacheCallbacks().Register(&CountReload);

    // The resources are reloaded only for a context made anew; an unusable
    // context or a failed recovery skips the frame.
    hooks.isDeviceValid = [] { return s_Usable; };
    hooks.recoverDevice = [](int* recreated)
    {
        *recreated = s_Recreated;
        return s_Recovers;
    };
    const struct
    {
        bool usable;
        bool recovers;
        int recreated;
        bool handled;
        int reloads;
    } cases[] = {{false, true, 1, false, 0},
                 {true, false, 1, false, 0},
                 {true, true, 0, true, 0},
                 {true, true, 1, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "usable " << c.usable << ", recovers " << c.recovers
                                        << ", recreated " << c.recreated);
        s_Usable = c.usable;
        s_Recovers = c.recovers;
        s_Recreated = c.recreated;
        s_Reloads = 0;
        {
            // A reload of everything the context lost says the shaders stay.
            LogCapture log;
            log.Expect("Cannot reload shaders on this platform", c.reloads);
            EXPECT_EQ(m_Device->HandleInvalidState(), c.handled);
        }
        EXPECT_EQ(s_Reloads, c.reloads);
    }

    // Without the application's hooks: usable while a context is current.
    s_Reloads = 0;
    hooks.isDeviceValid = nullptr;
    hooks.recoverDevice = nullptr;
    EXPECT_TRUE(m_Device->HandleInvalidState());
    ios::EAGLContext::SetCurrentContext(nullptr);
    EXPECT_FALSE(m_Device->HandleInvalidState());
    ios::EAGLContext::SetCurrentContext(context);
    EXPECT_EQ(s_Reloads, 0);

    GetGfxDeviceMeshCacheCallbacks().Unregister(&CountReload);
    hooks = saved;
}
