// The uniform value cache against the same glUniform4fv made straight into the
// driver, vertex attribute set-up for an eight-channel layout against the
// glVertexAttribPointer calls it stands for, and building one program
// (compile, link, reflect), on the software rasteriser over surfaceless EGL.
#include <benchmark/benchmark.h>
#include <GLES3/gl32.h>

#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/DrawBufferGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/Programs/UniformCacheGLES.h"
#include "Runtime/Gfx/GLES/Programs/VertexAttributesGLES.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Graphics/GLESTestContext.h"

namespace
{
// Even on purpose of the alternating loops: they end on mesh 1 and the next iteration starts on
// mesh 0, so the mesh changes on each call after the first.
const int kCalls = 1000;

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Creates the layer on first use and keeps it for the whole process. A missing context is
// remembered as null too, so each benchmark has to test the result before using it.
CallLayerGLES* Layer()
{
    static CallLayerGLES* layer = []
    {
        if (GetGLESTestContext() == nullptr)
            return static_cast<CallLayerGLES*>(nullptr);
        SetConsoleCallback(&QuietConsole);
        auto* created = new CallLayerGLES();
        int level = GetGLESTestContextMajorVersion() >= 3 ? kGfxLevelES3 : kGfxLevelES2;
        created->Init(level);
        created->ResetState();
        return created;
    }();
    return layer;
}

// Dereferences the layer unchecked, so it and the text functions below may be called only once
// Layer() is known not to be null.
bool IsES3()
{
    return Layer()->level() >= kGfxLevelES3;
}

std::string VertexText()
{
    return IsES3() ? "#version 300 es\nin vec4 _glesVertex;\nuniform mat4 _Matrix;\n"
                     "void main() { gl_Position = _Matrix * _glesVertex; }\n"
                   : "attribute vec4 _glesVertex;\nuniform mat4 _Matrix;\n"
                     "void main() { gl_Position = _Matrix * _glesVertex; }\n";
}

std::string FragmentText()
{
    return IsES3()
               ? "#version 300 es\nprecision mediump float;\nuniform vec4 _Color;\nuniform sampler2D _MainTex;\n"
                 "out vec4 fragColor;\nvoid main() { fragColor = _Color * texture(_MainTex, vec2(0.5)); }\n"
               : "precision mediump float;\nuniform vec4 _Color;\nuniform sampler2D _MainTex;\n"
                 "void main() { gl_FragColor = _Color * texture2D(_MainTex, vec2(0.5)); }\n";
}

// Joins both stages into the single text that the program class takes, each stage guarded by its
// own #ifdef.
std::string CombinedText()
{
    return "#ifdef VERTEX\n" + VertexText() + "#endif\n#ifdef FRAGMENT\n" + FragmentText() + "#endif\n";
}

// One linked program with its "_Color" location, current.
struct ColorProgram
{
    // Owned by this object and deleted with it, so the location is of use only during its
    // lifetime.
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    GLint location = -1;

    ColorProgram()
    {
        const std::string text = CombinedText();
        program = new GlslGpuProgramGLES(text.c_str(), text.size(), output);
        location = glGetUniformLocation(program->program(), "_Color");
        // Made current through the layer, not by a bare glUseProgram, so the layer's shadow agrees
        // with GL. glUniform4fv writes to the current program, so the raw benchmark depends on
        // this as well.
        Layer()->UseProgram(program->program());
    }
    ~ColorProgram() { delete program; }
};

void BM_UniformCacheHit(benchmark::State& state)
{
    // Has to come before ColorProgram, whose constructor uses the layer.
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    ColorProgram color;
    const float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The first set stores the value in the cache, so each timed set repeats a value already
    // there.
    color.program->uniformCache().SetUniform4(false, color.location, value);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            color.program->uniformCache().SetUniform4(false, color.location, value);
            // Makes the compiler assume that memory changed, so it cannot keep the comparison's
            // result from one pass to the next.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_UniformCacheHit);

void BM_UniformRawUniform4fv(benchmark::State& state)
{
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    ColorProgram color;
    const float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            // The same unchanged value, but with no cache in between: each call enters the driver.
            glUniform4fv(color.location, 1, value);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_UniformRawUniform4fv);

// Eight channels in one interleaved 64-byte vertex: position, colour, normal,
// texture coordinates 0 to 3 and tangent, read through attributes 0 to 7.
struct EightChannelDraw
{
    // Two buffers with the same layout stand for two meshes; the benchmarks pick one by index 0 or
    // 1.
    DataBufferGLES* data[2] = {};
    VertexBufferGLES buffers[2];
    VertexStreamSource streams[2][1];
    VertexChannelBindings bindings;
    VertexChannelsLayout layout{};

    EightChannelDraw()
    {
        for (int i = 0; i < 2; ++i)
        {
            data[i] = DataBufferPoolGLES::GetPool().Acquire(4096, 0, false);
            // Room for 64 vertices of 64 bytes. The contents are left unset, which does no harm
            // because nothing is drawn from them.
            data[i]->AllocateStorage(4096, nullptr);
            buffers[i].setDataBuffer(data[i]);
            streams[i][0] = VertexStreamSource{&buffers[i], 64};
        }
        // The offsets pack without gaps: 12 bytes of position, 4 of colour, 12 of normal, then 8,
        // 8, 4 and 4 of texture coordinates and 12 of tangent, which ends at 52 + 12 = 64, the
        // stride. Slot 3 is left out.
        const struct
        {
            int channel;
            int slot;
            ChannelInfo info;
        } kChannels[] = {
            {0, 0, {0, 0, uint8_t(ChannelFormat::Float32), 3}},
            {2, 1, {0, 12, uint8_t(ChannelFormat::UNorm8), 4}},
            {1, 2, {0, 16, uint8_t(ChannelFormat::Float32), 3}},
            {3, 4, {0, 28, uint8_t(ChannelFormat::Float32), 2}},
            {4, 5, {0, 36, uint8_t(ChannelFormat::Float32), 2}},
            {5, 6, {0, 44, uint8_t(ChannelFormat::Float32), 1}},
            {6, 7, {0, 48, uint8_t(ChannelFormat::Float32), 1}},
            {7, 8, {0, 52, uint8_t(ChannelFormat::Float32), 3}},
        };
        for (const auto& c : kChannels)
        {
            bindings.Bind(c.channel, c.slot);
            layout.channels[c.channel] = c.info;
        }
    }
    // Runs at the end of each benchmark, so the buffers are back with the pool before
    // TearDownBenchmarks destroys it.
    ~EightChannelDraw()
    {
        for (DataBufferGLES* buffer : data)
            buffer->Release();
    }
};

// The raw calls the set-up stands for: enable and point each of the eight
// attributes at the buffer.
void RawEightAttributes(GLuint buffer, int firstVertex)
{
    // Must mirror the sizes, types and offsets of EightChannelDraw's table, or the raw and
    // shadowed benchmarks no longer do the same work. The colour's four bytes are normalised to 0
    // to 1.
    static const struct
    {
        GLuint index;
        GLint size;
        GLenum type;
        GLboolean normalized;
        uintptr_t offset;
    } kAttributes[] = {
        {0, 3, GL_FLOAT, GL_FALSE, 0},  {1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12}, {2, 3, GL_FLOAT, GL_FALSE, 16},
        {3, 2, GL_FLOAT, GL_FALSE, 28}, {4, 2, GL_FLOAT, GL_FALSE, 36},        {5, 1, GL_FLOAT, GL_FALSE, 44},
        {6, 1, GL_FLOAT, GL_FALSE, 48}, {7, 3, GL_FLOAT, GL_FALSE, 52},
    };
    // glVertexAttribPointer records the buffer bound at the time of the call, so one bind ahead of
    // the loop serves all eight attributes.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const auto& a : kAttributes)
    {
        glEnableVertexAttribArray(a.index);
        // The offset moves on by whole vertices: attribute 3 with firstVertex 2 reads from 28 + 64
        // * 2 = 156.
        glVertexAttribPointer(
            a.index, a.size, a.type, a.normalized, 64,
            reinterpret_cast<const void*>(a.offset + 64u * static_cast<uintptr_t>(firstVertex)));
    }
}

// Draw after draw with the same mesh: the attribute shadow filters the calls.
void BM_SetupVertexAttributesSameMesh(benchmark::State& state)
{
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    EightChannelDraw draw;
    // Only the very first call has anything to change, so the average is in effect the cost of
    // finding nothing to do.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            SetupVertexAttributes(*Layer(), draw.bindings, draw.layout, draw.streams[0], 0, 1, 0);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SetupVertexAttributesSameMesh);

// Two meshes in turn: every set-up reaches the driver.
void BM_SetupVertexAttributesAlternatingMeshes(benchmark::State& state)
{
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    EightChannelDraw draw;
    // The two streams differ in their buffer alone. That is enough to change all eight attributes,
    // since each one refers to the buffer.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            SetupVertexAttributes(*Layer(), draw.bindings, draw.layout, draw.streams[i & 1], 0, 1, 0);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SetupVertexAttributesAlternatingMeshes);

void BM_RawVertexAttribPointerAlternatingMeshes(benchmark::State& state)
{
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    EightChannelDraw draw;
    // Switches buffers in the same rhythm as the benchmark above, so the difference between the
    // two is the cost of the set-up code and its shadow.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            RawEightAttributes(draw.data[i & 1]->name(), 0);
    state.SetItemsProcessed(state.iterations() * kCalls);
    // The raw calls left the layer's shadow out of date; later benchmarks share that layer, so it
    // is reset here.
    Layer()->ResetState();
}
BENCHMARK(BM_RawVertexAttribPointerAlternatingMeshes);

void BM_RawVertexAttribPointerSameMesh(benchmark::State& state)
{
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    EightChannelDraw draw;
    // Nothing filters the repeats here: each pass makes one bind and sixteen attribute calls,
    // although the state does not change.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            RawEightAttributes(draw.data[0]->name(), 0);
    state.SetItemsProcessed(state.iterations() * kCalls);
    Layer()->ResetState();
}
BENCHMARK(BM_RawVertexAttribPointerSameMesh);

// For information: one program from text to a ready parameter table.
void BM_BuildProgram(benchmark::State& state)
{
    if (Layer() == nullptr)
        return state.SkipWithError("no OpenGL ES context");
    const std::string text = CombinedText();
    for (auto _ : state)
    {
        // Output and program are both made anew and destroyed in each iteration, so the time
        // includes their destruction as well as the build. The text is built once, outside the
        // loop.
        CreateGpuProgramOutput output;
        GlslGpuProgramGLES program(text.c_str(), text.size(), output);
        benchmark::DoNotOptimize(program.program());
        // A failed build stops the run with an error, so the quick failure is not reported as a
        // build time.
        if (!program.IsSupported())
            return state.SkipWithError("program did not build");
    }
}
BENCHMARK(BM_BuildProgram)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
void TearDownBenchmarks()
{
    // The pool goes first, with the buffers the benchmarks gave back to it; the general clean-up
    // follows and the thread's memory manager comes last.
    DataBufferPoolGLES::DestroyPool();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

// No set-up function is needed, because Layer() sets itself up on first use.
ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
