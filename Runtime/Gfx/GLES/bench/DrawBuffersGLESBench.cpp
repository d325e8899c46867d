// 1,000 draws through GfxDeviceGLES::DrawBuffers with unchanged state (one
// program, one vertex and index buffer, 12 triangles each) against the same
// draws issued straight into the driver, on the software rasteriser over
// surfaceless EGL. Each batch ends with glFinish in both loops. The counter
// "allocations" is the heap allocations per batch (malloc is wrapped).
#include <benchmark/benchmark.h>
#include <GLES3/gl32.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kDraws = 1000;
constexpr int kTriangles = 12;
constexpr int kScreen = 16;

// Swallows console output, so that logging does not print between the benchmark results.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// The device on a 16 x 16 screen with one program and one triangle list
// bound, made once for the process.
struct Scene
{
    // Stays null when there is no context or no device. Both benchmarks test it before they touch
    // any other member, since the rest is then not set up.
    GfxDeviceGLES* device = nullptr;
    RenderSurfaceGLES color{};
    RenderSurfaceGLES depth{};
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexStreamSource streams[1] = {};
    DrawBuffersRange range{};
    uint32_t rawVertices = 0;
    uint32_t rawIndices = 0;

    // The order matters: the caps defaults and the texture ID map come before the device, and the
    // device's call layer then creates the surfaces, the framebuffer and the program. Both early
    // returns leave device null.
    Scene()
    {
        if (GetGLESTestContext() == nullptr)
            return;
        SetConsoleCallback(&QuietConsole);
        GetGraphicsCaps().SetDefaults();
        TextureIdMap::Initialize();
        const bool es3 = GetGLESTestContextMajorVersion() >= 3;
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(es3 ? 11 : 8, false));
        if (device == nullptr)
            return;
        CallLayerGLES& gl = device->callLayer();
        color.width = color.height = depth.width = depth.height = kScreen;
        color.samples = depth.samples = 1;
        color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, color, 3);
        CreateDepthSurfaceStorage(gl, depth, gl.translate()->depthFormatRow(1));
        // Surfaceless EGL offers no complete default framebuffer, so a framebuffer made here from
        // the two renderbuffers serves as the screen. It has to be bound before the attach calls,
        // which act on the bound framebuffer.
        uint32_t screen = gl.CreateFramebuffer();
        gl.BindFramebuffer(0, screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.renderbuffer);
        device->UseBackBufferFramebuffer(color, depth, screen);
        device->SetViewport(RectInt{0, 0, kScreen, kScreen});

        const std::string header = es3 ? "#version 300 es\n" : "";
        // One text carries both stages, each inside its own #ifdef. ES 2 uses attribute and
        // gl_FragColor where ES 3 uses in and a declared output.
        const std::string text = header + "#ifdef VERTEX\n" + (es3 ? "in" : "attribute") +
                                 " vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nprecision mediump float;\n" +
                                 (es3 ? "out vec4 c;\nvoid main() { c = vec4(1.0); }\n"
                                      : "void main() { gl_FragColor = vec4(1.0); }\n") +
                                 "#endif\n";
        program = CreateGpuProgram(device->GetRenderer(), es3 ? 4 : 5,
                                   reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
        // The program sits in the first element; the rest of each array is null, as are all the
        // parameter values.
        const GpuProgram* programs[kShaderStageCount] = {program};
        const GpuProgramParamTable* params[kShaderStageCount] = {output.params};
        const uint8_t* values[kShaderStageCount] = {};
        device->SetShadersThreadable(programs, params, values);

        // Twelve small triangles in the screen's corner.
        float positions[kTriangles * 9];
        uint16_t list[kTriangles * 3];
        for (int t = 0; t < kTriangles; ++t)
        {
            // Triangle t starts at -1 + 0.02t, so the last one (t = 11) spans -0.78 to -0.68. A
            // side of 0.1 in clip space is 0.8 of a pixel on the 16-pixel screen, which keeps the
            // fill cost small next to the cost of the draw call.
            const float x = -1.0f + 0.02f * float(t);
            const float corners[9] = {x, -1.0f, 0.0f, x + 0.1f, -1.0f, 0.0f, x, -0.9f, 0.0f};
            for (int i = 0; i < 9; ++i)
                positions[t * 9 + i] = corners[i];
            // No vertices are shared: the 12 triangles use indices 0 to 35 in order.
            for (int i = 0; i < 3; ++i)
                list[t * 3 + i] = uint16_t(t * 3 + i);
        }
        vertices = device->CreateVertexBuffer();
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof positions, positions, 0);
        device->UpdateBuffer(indices, 0, 0, sizeof list, list, 0);
        VertexChannelsLayout layout{};
        // Three floats at offset 0 of stream 0, which fills the 12-byte stride given to the stream
        // below.
        layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
        declaration = device->GetVertexDeclaration(layout);
        streams[0] = VertexStreamSource{vertices, 12};
        range = DrawBuffersRange{kPrimitiveTriangles, 0, kTriangles * 3, 0, 0, kTriangles * 3, 1};

        // The same geometry in buffers of the raw loop's own.
        glGenBuffers(1, &rawVertices);
        glGenBuffers(1, &rawIndices);
        glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof positions, positions, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof list, list, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // The GL calls above went past the device's record of what is bound, so that record is
        // dropped before the first frame starts.
        device->InvalidateState();
        device->BeginFrame();
    }
};

Scene& GetScene()
{
    // Built on the first call, inside whichever benchmark runs first but ahead of its timed loop,
    // and then shared. State that one benchmark leaves behind is therefore seen by the other.
    static Scene scene;
    return scene;
}

void BM_DeviceDrawBuffers(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    GfxDeviceGLES& device = *scene.device;
    const VertexChannelBindings& channels = *scene.output.channels;
    // One untimed draw puts the scene's state in place, so that the first timed draw already finds
    // it unchanged.
    device.DrawBuffers(scene.indices, scene.streams, 1, &scene.range, 1, scene.declaration, channels);
    long allocations = 0;
    for (auto _ : state)
    {
        // The count is taken around the draws alone; allocations made by glFinish stay out of it,
        // though its time is measured.
        const long before = CountedMallocs();
        for (int i = 0; i < kDraws; ++i)
            device.DrawBuffers(scene.indices, scene.streams, 1, &scene.range, 1, scene.declaration, channels);
        allocations += CountedMallocs() - before;
        // Waits until the batch is rasterised. Otherwise queued work would spill into later
        // iterations and the time would cover little more than issuing the calls.
        glFinish();
    }
    // Checked once after the loop, because a glGetError per draw would add to the time. The GL
    // error flag is sticky, so an error from any draw is still found here.
    if (glGetError() != GL_NO_ERROR)
        state.SkipWithError("the device's draws failed");
    // The sum over all batches divided by their number, so 0 means that no draw allocated.
    state.counters["allocations"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DeviceDrawBuffers)->Unit(benchmark::kMicrosecond);

void BM_RawDrawElements(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    // The raw loop owns GL while it runs; the device's view of the bindings
    // is thrown away afterwards. The screen's framebuffer is bound first.
    scene.device->BeforeDrawCall();
    // Program and vertex attribute are set once, outside the loop. The attribute remembers the
    // buffer bound to GL_ARRAY_BUFFER at the time of the pointer call, so rawVertices must be
    // bound first.
    glUseProgram(static_cast<const GlslGpuProgramGLES*>(scene.program)->program());
    glBindBuffer(GL_ARRAY_BUFFER, scene.rawVertices);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // Bound again for each draw, so a raw draw costs one redundant bind plus the draw
            // itself.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.rawIndices);
            glDrawElements(GL_TRIANGLES, kTriangles * 3, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    if (glGetError() != GL_NO_ERROR)
        state.SkipWithError("the raw draws failed");
    state.SetItemsProcessed(state.iterations() * kDraws);
    // Both the device and its call layer keep a view of GL state that the raw calls made stale.
    // Without these two calls a later device draw could skip a bind it needs.
    scene.device->InvalidateState();
    scene.device->callLayer().ResetState();
}
BENCHMARK(BM_RawDrawElements)->Unit(benchmark::kMicrosecond);
} // namespace
