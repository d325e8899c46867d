// Particle geometry drawn through a threaded device client over the OpenGL
// ES device, whose render thread then owns the context and runs the
// geometry jobs: the same pixels as the device drawn directly, and systems,
// renderers and meshes destroyed while their jobs wait leave nothing behind.
//
// Disabled until the render thread syncs geometry-job fences: the worker
// hands the real device the client's fence index, which the real device's
// own fence allocator never gave out, so SyncGeometryJob returns without
// waiting for the jobs or releasing their chunk.
#include <gtest/gtest.h>

#include <GLES3/gl32.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Gfx/GLES/DisplaySurfacesGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ScopedJobQueue.h"

namespace
{
// Side in pixels of the screen, the render surfaces and the read-back image, which have to agree
// for the pixels to be compared.
constexpr int kSize = 64;

class SquareScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kSize; }
    int GetHeight() const override { return kSize; }
};

// A global, because the display hook is a plain function pointer without arguments. GoThreaded
// fills it before it installs the hook.
ios::EAGLContext* s_Context = nullptr;
void MakeTestContextCurrent()
{
    ios::EAGLContext::SetCurrentContext(s_Context);
}

// Holds the render thread inside a plugin event until released, so that
// what the main thread sends after it waits.
std::atomic<bool> s_HoldRenderThread{false};
// Set by the render thread on entering the event, so that a test can check afterwards that the
// hold really took place.
std::atomic<bool> s_RenderThreadHeld{false};
// Runs on the render thread as a plugin event. The hold flag has to be true before the event is
// issued, or the loop ends at once and nothing behind it is delayed.
void HoldRenderThread(int)
{
    s_RenderThreadHeld = true;
    while (s_HoldRenderThread.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A 64 x 64 screen of the device, a program showing vertex colours with the
// view and projection identity (world x and y are clip x and y), and an
// orthographic camera whose view is that square.
class ParticleThreadedGLES : public ParticleSystemFixture
{
protected:
    // Both skips return before a device exists, and TearDown recognises that by the null pointers.
    void SetUp() override
    {
        if (GetGLESTestContext() == nullptr)
            GTEST_SKIP() << "no OpenGL ES context";
        const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (renderer.find("llvmpipe") == std::string::npos)
            GTEST_SKIP() << "pixels are compared on the software rasteriser: " << renderer;
        GetGraphicsCaps().SetDefaults();
        TextureIdMap::Initialize();
        // Chooses between ES 3 and ES 2 for the device as well as for the shader text in
        // MakeProgram.
        m_ES3 = GetGLESTestContextMajorVersion() >= 3;
        {
            ConsoleCapture console;
            m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(m_ES3 ? 11 : 8, false));
        }
        ASSERT_NE(nullptr, m_Device);
        CallLayerGLES& gl = m_Device->callLayer();
        m_Color = RenderSurfaceGLES{};
        m_Color.width = m_Color.height = kSize;
        m_Color.samples = 1;
        m_Color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, m_Color, 3);
        m_Depth = RenderSurfaceGLES{};
        m_Depth.width = m_Depth.height = kSize;
        m_Depth.samples = 1;
        CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(1));
        // The test draws into a framebuffer of its own made of two renderbuffers, and the device
        // is then told to treat it as the back buffer.
        m_Screen = gl.CreateFramebuffer();
        gl.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_Color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        m_Device->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
        // Needs the device, whose renderer type selects how the program is created.
        ASSERT_TRUE(MakeProgram());
        SetGfxDevice(m_Device);

        SetScreenManager(new SquareScreen());
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // The camera is the first entry in the list. The destruction test counts on this when it
        // pops objects down to one.
        m_Objects.push_back(&object);
        m_Camera = static_cast<Camera*>(object.FindComponentByExactClassID(Camera::kClassID));
        m_Camera->SetOrthographic(true);
        // Half the height of the view. With a square screen the camera covers -1 to 1 on both
        // axes, the same square that the identity matrices map to the screen.
        m_Camera->SetOrthographicSize(1.0f);
        m_Camera->SetNear(0.1f);
    }

    void TearDown() override
    {
        // Also reached after a skip, when there is neither a device nor any object to destroy.
        if (m_Device == nullptr && m_Client == nullptr)
            return;
        GfxDevice& device = Device();
        // Jobs and drawing finish first, since the objects and meshes destroyed next may still be
        // in use by them.
        device.SyncAllGeometryJobs();
        device.FinishRendering();
        ParticleSystemFixture::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
        m_Meshes.clear();
        SetScreenManager(nullptr);
        if (m_Client != nullptr)
        {
            // The main thread takes the context back before the client ends,
            // so that the device is destroyed where the context is current.
            m_Client->AcquireThreadOwnership();
            // Done while the client still exists, because unbinding the program goes through it.
            ReleaseProgram(*m_Client);
            SetGfxDevice(nullptr);
            delete m_Client;
            m_Client = nullptr;
            // The hooks go back once the client is deleted, so that it had the test's own hooks
            // for as long as it lived.
            GetDisplayHooksGLES().makeMainContextCurrent = m_PreviousHook;
            GetDisplayHooksGLES().clearContext = m_PreviousClearHook;
            MakeTestContextCurrent();
            // The device went with the client, so its call layer is gone too and the surfaces are
            // deleted with plain GL calls. These need the context made current just above.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &m_Screen);
            glDeleteRenderbuffers(1, &m_Color.renderbuffer);
            glDeleteRenderbuffers(1, &m_Depth.renderbuffer);
        }
        else
        {
            ReleaseProgram(*m_Device);
            SetGfxDevice(nullptr);
            // On the direct path the call layer belongs to the device, so the surfaces have to be
            // deleted before the device is.
            CallLayerGLES& gl = m_Device->callLayer();
            gl.BindFramebuffer(0, 0);
            gl.DeleteFramebuffer(m_Screen, 0);
            gl.DeleteRenderbuffer(m_Color.renderbuffer);
            gl.DeleteRenderbuffer(m_Depth.renderbuffer);
            OrvexDelete(m_Device, kMemGfxDevice);
        }
        m_Device = nullptr;
        SetCallLayerGLES(nullptr);
        TextureIdMap::Cleanup();
        GetGraphicsCaps().SetDefaults();
        // Comes last, so that errors raised by the cleanup itself are reported as well as those
        // left by the test.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    }

    // The client comes first: once GoThreaded has run, m_Device is null and must not be
    // dereferenced.
    GfxDevice& Device() { return m_Client != nullptr ? static_cast<GfxDevice&>(*m_Client) : *m_Device; }

    // From here on everything is drawn through a threaded client.
    void GoThreaded()
    {
        s_Context = GetGLESTestContext();
        // The old hooks are kept for TearDown. The new ones are in place before Start, after which
        // the render thread owns the context.
        m_PreviousHook = GetDisplayHooksGLES().makeMainContextCurrent;
        m_PreviousClearHook = GetDisplayHooksGLES().clearContext;
        GetDisplayHooksGLES().clearContext = &ClearCurrentGLESContext;
        GetDisplayHooksGLES().makeMainContextCurrent = &MakeTestContextCurrent;
        m_Client = new GfxDeviceClient(kGfxCreateThreaded);
        ASSERT_TRUE(m_Client->Start(m_Device->GetRenderer(), m_Device));
        // The client holds the device from here on. Clearing the pointer keeps Device() and
        // TearDown from using or deleting it directly.
        m_Device = nullptr;
        ASSERT_TRUE(m_Client->IsThreaded());
        SetGfxDevice(m_Client);
    }

    bool MakeProgram()
    {
        const std::string in = m_ES3 ? "in" : "attribute";
        const std::string out = m_ES3 ? "out" : "varying";
        // One text holds both stages, told apart by the VERTEX and FRAGMENT defines. The colour
        // passes through unchanged, which is what lets the tests find particles by their exact
        // colour in the image.
        const std::string text =
            std::string(m_ES3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
            in + " vec4 _glesColor;\n" + out +
            " vec4 color;\nuniform mat4 glstate_matrix_mvp;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
            "#endif\n#ifdef FRAGMENT\nprecision mediump float;\n" +
            (m_ES3 ? "in vec4 color;\nout vec4 c;\nvoid main() { c = color; }\n"
                   : "varying vec4 color;\nvoid main() { gl_FragColor = color; }\n") +
            "#endif\n";
        GpuProgramBlobDescription description;
        description.programType = m_ES3 ? 4 : 5;
        description.code = text;
        // The description is written as a blob and read back, which yields the parsed record that
        // supplies the type and code below.
        const std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(description);
        std::unique_ptr<Tintforge::ParsedSubProgram> record =
            ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
        if (record == nullptr)
            return false;
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        // The output holds a pointer to the name set, so the set is a member and lives beyond this
        // function.
        m_Output->names = &m_Names;
        m_Program = CreateGpuProgram(m_Device->GetRenderer(), record->programType, record->code.data(),
                                     record->code.size(), *m_Output);
        return m_Program != nullptr && m_Program->IsSupported();
    }

    void SetShaders(GfxDevice& device, const GpuProgram* program, const GpuProgramParamTable* params)
    {
        // Just the first stage is filled in; the remaining entries of all three arrays are null.
        const GpuProgram* programs[kShaderStageCount] = {program};
        const GpuProgramParamTable* table[kShaderStageCount] = {params};
        const uint8_t* values[kShaderStageCount] = {};
        // The client takes shaders through its main-thread call, a real device through the
        // threadable one. Without a client the comparison is with null and so false, which selects
        // the second.
        if (&device == static_cast<GfxDevice*>(m_Client))
            device.SetShadersMainThread(programs, table, values);
        else
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, table, values);
    }

    void ReleaseProgram(GfxDevice& device)
    {
        // Null pointers unbind the program before it is deleted, and the parameter table in
        // m_Output goes after that, so the device is not left pointing at either.
        SetShaders(device, nullptr, nullptr);
        delete m_Program;
        m_Program = nullptr;
        m_Output.reset();
    }

    // Starts a frame on a cleared screen and sends the renderers' geometry
    // and draws.
    void SendFrame(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        GfxDevice& device = Device();
        AdvanceDynamicVBOFrame();
        device.BeginFrame();
        device.SetViewport(RectInt{0, 0, kSize, kSize});
        device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        device.SetRasterState(device.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        SetShaders(device, m_Program, m_Output->params);
        // The geometry call takes an array of base class pointers, so the list is copied with each
        // pointer converted.
        std::vector<BaseRenderer*> list(renderers.begin(), renderers.end());
        // Starts the geometry for all the renderers together, before any is added to the queue.
        // From here their jobs count as pending.
        PrepareParticleGeometry(list.data(), list.size(), *m_Camera);
        RenderNodeQueue queue;
        std::vector<DrawItem> items(renderers.size());
        // Items keep the order of the renderers, and each records the index its node was given in
        // the queue, which is how DrawNodes finds it.
        for (size_t i = 0; i < renderers.size(); ++i)
            items[i].nodeIndex = renderers[i]->AddAsRenderNode(queue, 0, 0, 0);
        DrawRun run;
        run.items = items.data();
        run.count = static_cast<uint32_t>(items.size());
        DrawNodes(queue, run, *m_Output->channels);
        queue.Clear();
    }

    std::vector<uint8_t> EndFrame()
    {
        GfxDevice& device = Device();
        // Four bytes a pixel: 64 x 64 x 4 = 16384 bytes, starting at zero.
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, 0);
        // Read while the frame is still open, and before EndFrame closes what SendFrame began.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    // Particles at the points (z -0.5), 0.1 wide, in their colours; an
    // inactive system is destroyed without waiting for anything.
    ParticleSystem& MakeParticles(const std::vector<Vector3f>& points, const std::vector<ColorRGBA32>& colors,
                                  bool active)
    {
        ParticleSystem& system = MakeSystem("Drawn", active);
        ParticleArrays& particles = system.GetParticles();
        // The arrays are filled by hand instead of by emission, so that positions and colours are
        // known exactly and are the same in each run.
        particles.Resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            particles.m_Position[i] = points[i];
            particles.m_Velocity[i] = Vector3f(0, 0, 0);
            particles.m_AnimatedVelocity[i] = Vector3f(0, 0, 0);
            particles.m_Rotation[i] = 0.0f;
            particles.m_Size[i] = 0.1f;
            particles.m_Color[i] = colors[i];
            particles.m_LifetimePercent[i] = 50.0f;
            // Gives each particle a different seed. The product wraps in 32 bits: index 2 gives
            // 5308871522 - 4294967296 = 1013904226.
            particles.m_RandomSeed[i] = static_cast<uint32_t>(i) * 2654435761u;
        }
        // A step of zero seconds prepares the system for drawing without moving the particles or
        // ageing them.
        system.PrepareForUpdate(0.0f, false);
        return system;
    }

    // A square of side 1 in the xy plane as two triangles, with `extra`
    // unused vertices after its four, facing +z.
    Mesh& MakeSquare(uint32_t extra)
    {
        Mesh* mesh =
            static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Listed so that the test or TearDown destroys it; the renderer that shows the mesh is not
        // relied on for that.
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                           Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
        // The added vertices lie at the origin and no index refers to them, so the meshes look
        // alike and differ in vertex count alone.
        positions.resize(4 + extra, Vector3f(0, 0, 0));
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(1, false);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        return *mesh;
    }

    // A grid of quads and a distance-sorted mesh renderer of two meshes of
    // different sizes, nearer particles overlapping farther ones.
    std::vector<ParticleSystemRenderer*> MakeScene(bool active = true)
    {
        std::vector<Vector3f> points;
        std::vector<ColorRGBA32> colors;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                // Columns run from x = -0.7 to -0.1 and rows from y = 0.1 to 0.7. At 0.2 apart and
                // 0.1 wide the quads do not touch, so each colour can be counted by itself.
                points.push_back(Vector3f(-0.7f + 0.2f * column, 0.1f + 0.2f * row, -0.5f));
                // The colour encodes the place in the grid: column 0, row 0 is (20, 20, 200) and
                // column 3, row 0 is (200, 20, 200).
                colors.push_back(ColorRGBA32(static_cast<uint8_t>(60 * column + 20),
                                             static_cast<uint8_t>(60 * row + 20), 200, 255));
            }
        ParticleSystem& quads = MakeParticles(points, colors, active);
        std::vector<Vector3f> meshPoints;
        std::vector<ColorRGBA32> meshColors;
        for (int i = 0; i < 8; ++i)
        {
            // Neighbours are 0.15 apart but 0.3 wide, so they overlap, and z cycles through -0.2,
            // -0.25 and -0.3. The image therefore depends on the sort by distance.
            meshPoints.push_back(
                Vector3f(-0.6f + 0.15f * i, -0.5f + 0.03f * i, -0.2f - 0.05f * static_cast<float>(i % 3)));
            // Red falls and green rises along the row, from (250, 0, 90) for the first copy to
            // (40, 210, 90) for the eighth.
            meshColors.push_back(
                ColorRGBA32(static_cast<uint8_t>(250 - 30 * i), static_cast<uint8_t>(30 * i), 90, 255));
        }
        ParticleSystem& meshes = MakeParticles(meshPoints, meshColors, active);
        for (size_t i = 0; i < meshPoints.size(); ++i)
            meshes.GetParticles().m_Size[i] = 0.3f;
        ParticleSystemRenderer& meshRenderer = *meshes.GetRenderer();
        meshRenderer.SetRenderMode(ParticleSystemRenderer::RenderModeMesh);
        meshRenderer.m_SortMode = kSortByDistance;
        meshRenderer.m_Meshes[0] = &MakeSquare(0);
        // Sixteen vertices against four in the first mesh, so a job that assumed one vertex count
        // for all particles would give a different image.
        meshRenderer.m_Meshes[1] = &MakeSquare(12);
        // Called once both slots are filled, so that the cache takes in the two meshes.
        meshRenderer.CacheMeshes();
        // Quads at index 0, meshes at index 1; the destruction test picks its target by these
        // positions.
        return {quads.GetRenderer(), &meshRenderer};
    }

    // Compares red, green and blue and ignores alpha.
    static int CountColor(const std::vector<uint8_t>& pixels, ColorRGBA32 color)
    {
        int count = 0;
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
            count += pixels[i] == color.r && pixels[i + 1] == color.g && pixels[i + 2] == color.b ? 1 : 0;
        return count;
    }

    // Declared ahead of the other members here, so it is destroyed after them and the queue lasts
    // through the whole of TearDown.
    ScopedJobQueue m_Jobs{2};
    GfxDeviceGLES* m_Device = nullptr;
    // Null until GoThreaded; from then on it replaces m_Device, and TearDown uses it to choose how
    // to clean up.
    GfxDeviceClient* m_Client = nullptr;
    bool m_ES3 = false;
    RenderSurfaceGLES m_Color{};
    RenderSurfaceGLES m_Depth{};
    uint32_t m_Screen = 0;
    void (*m_PreviousHook)() = nullptr;
    void (*m_PreviousClearHook)() = nullptr;
    GpuProgram* m_Program = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    PropertyNameIDSet m_Names;
    std::vector<Mesh*> m_Meshes;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(ParticleThreadedGLES, QuadsAndSortedMeshesDrawTheDirectPixels)
{
    // The same renderers are drawn twice and nothing is simulated in between, so any difference
    // comes from the way they are drawn.
    const std::vector<ParticleSystemRenderer*> renderers = MakeScene();
    SendFrame(renderers);
    const std::vector<uint8_t> direct = EndFrame();
    // Both renderers left their mark: a quad of the grid, the nearest mesh copy.
    EXPECT_GT(CountColor(direct, ColorRGBA32(20, 20, 200, 255)), 4);
    // This is the first mesh copy, at z = -0.2. A quad 0.1 wide covers 64 x 0.1 / 2 = 3.2 pixels a
    // side, so more than four matching pixels is a low bar for both checks.
    EXPECT_GT(CountColor(direct, ColorRGBA32(250, 0, 90, 255)), 4);

    GoThreaded();
    SendFrame(renderers);
    const std::vector<uint8_t> threaded = EndFrame();
    // The finished frame must have run the jobs and given back their count, not just shown the
    // right image.
    EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
    // When these fail they print two numbers for one colour, while the whole-image check below
    // says just that something differs.
    EXPECT_EQ(CountColor(direct, ColorRGBA32(20, 20, 200, 255)),
              CountColor(threaded, ColorRGBA32(20, 20, 200, 255)));
    EXPECT_EQ(CountColor(direct, ColorRGBA32(250, 0, 90, 255)),
              CountColor(threaded, ColorRGBA32(250, 0, 90, 255)));
    EXPECT_TRUE(direct == threaded);
}

// What goes while the jobs wait behind the held render thread: the job holds
// the storage, the modules and the meshes' data, and the renderer's triangle
// lists in its own copy. (An active system waits for its jobs before it goes;
// inactive ones go at once.)
TEST_F(ParticleThreadedGLES, WhatIsDestroyedWhileItsJobIsQueuedIsLeftToTheJob)
{
    enum Target
    {
        kSystem,
        kRenderer,
        kMesh,
        kObject,
    };
    struct Case
    {
        const char* name;
        Target target;
        // Chooses which of the two renderers in the scene is the target. Both are drawn in each
        // case, so two jobs are expected throughout.
        bool meshes;
    };
    const Case cases[] = {
        {"system of quads", kSystem, false},
        {"system of meshes", kSystem, true},
        {"renderer of quads", kRenderer, false},
        {"renderer of meshes", kRenderer, true},
        {"cached mesh", kMesh, true},
        {"object of meshes", kObject, true},
    };
    GoThreaded();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ParticleSystemRenderer*> renderers = MakeScene(false);
        ParticleSystemRenderer& renderer = *renderers[c.meshes ? 1 : 0];
        // Both flags are set before the event is sent. The event then sits ahead of the whole
        // frame in the command queue, so no geometry job can start while it holds.
        s_HoldRenderThread = true;
        s_RenderThreadHeld = false;
        m_Client->IssuePluginEventAndData(&HoldRenderThread, 1);
        // Should the main thread wait for the render thread, the hold ends
        // after a while and the case fails.
        std::atomic<bool> destroyed{false};
        std::atomic<bool> timedOut{false};
        // The watchdog releases the render thread in both outcomes: as soon as the destruction is
        // done, or after 5000 sleeps of at least one millisecond each. Timing out is recorded
        // before the release, so a main thread that was stuck cannot hide it by finishing
        // afterwards.
        std::thread watchdog(
            [&]
            {
                for (int i = 0; i < 5000 && !destroyed.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                timedOut = !destroyed.load();
                s_HoldRenderThread = false;
            });
        SendFrame(renderers);
        EXPECT_EQ(2, ParticleSystem::GetPendingRenderJobs());
        // Fetched before the switch, because the renderer itself may be what gets destroyed.
        GameObject& object = renderer.GetGameObject();
        switch (c.target)
        {
        case kSystem:
            DestroyObjectImmediate(object.FindComponentByExactClassID(ParticleSystem::kClassID), 0);
            break;
        case kRenderer:
            DestroyObjectImmediate(&renderer, 0);
            break;
        case kMesh:
            for (Mesh* mesh : m_Meshes)
                DestroyObjectImmediate(mesh, 0);
            // Emptied at once, so that neither the end of the case nor TearDown destroys the same
            // meshes again.
            m_Meshes.clear();
            break;
        case kObject:
            // Taken out of the list before it is destroyed, for the list is walked again to
            // destroy what remains.
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &object));
            DestroyObjectImmediate(&object, 0);
            break;
        }
        // Nothing ran yet.
        EXPECT_EQ(2, ParticleSystem::GetPendingRenderJobs());
        destroyed = true;
        // Joining ends the hold for certain. It has to come before EndFrame, which waits on work
        // queued behind the held event.
        watchdog.join();
        EXPECT_FALSE(timedOut.load());
        // The image is not looked at here; the call finishes the frame so that the waiting jobs
        // run without their owners.
        EndFrame();
        m_Client->SyncAllGeometryJobs();
        m_Client->FinishRendering();
        // Without this a hold that never happened would pass unnoticed, and the case would have
        // tested nothing.
        EXPECT_TRUE(s_RenderThreadHeld.load());
        // The count returns to zero although the target is gone, so the jobs completed and
        // released what they held.
        EXPECT_EQ(0, ParticleSystem::GetPendingRenderJobs());
        // The camera stays for the next case.
        while (m_Objects.size() > 1)
        {
            // Taken from the back, so the camera at the front is the one that remains. In the
            // object case one entry is already missing, which the size check allows for.
            DestroyObjectImmediate(m_Objects.back(), 0);
            m_Objects.pop_back();
        }
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
        m_Meshes.clear();
    }
}
