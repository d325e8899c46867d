// Redundant binds and enables through the state shadow against the same calls
// made straight into the driver (software rasteriser on surfaceless EGL), and
// pooled buffer acquire/release against generating and deleting GL buffers.
#include <benchmark/benchmark.h>
#include <GLES3/gl32.h>

#include <atomic>
#include <cstdlib>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/MallocCounter.h"

namespace
{
// Calls per iteration, not passes: the bind benchmarks make two calls per pass and so loop 5,000
// times.
const int kCalls = 10000;

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// One call layer on the process's context, state reset (the shadow trusted).
CallLayerGLES* Layer()
{
    // The lambda runs once, so all benchmarks share one layer and one shadow; code that goes past
    // the layer has to reset it afterwards.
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

void BM_RedundantBindsThroughCache(benchmark::State& state)
{
    CallLayerGLES* gl = Layer();
    if (gl == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Puts the state in place before timing starts, so that each bind and enable in the loop is
    // redundant.
    gl->SetTexture(0, texture, 2);
    gl->Enable(6);
    for (auto _ : state)
        for (int i = 0; i < kCalls / 2; ++i)
        {
            gl->SetTexture(0, texture, 2);
            gl->Enable(6); // depth test
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    // Unbinds through the layer before the texture is deleted. GL may hand the freed name out
    // again, and a shadow still holding it would take the new texture's first bind for a repeat.
    gl->SetTexture(0, 0, 2);
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_RedundantBindsThroughCache);

void BM_RedundantBindsStraightToDriver(benchmark::State& state)
{
    if (Layer() == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    for (auto _ : state)
        for (int i = 0; i < kCalls / 2; ++i)
        {
            // The same two states as above, sent to the driver on each pass although they are
            // already set.
            glBindTexture(GL_TEXTURE_2D, texture);
            glEnable(GL_DEPTH_TEST);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    // Binding and enabling behind the layer's back made its shadow stale.
    Layer()->ResetState();
}
BENCHMARK(BM_RedundantBindsStraightToDriver);

void BM_PooledBufferAcquireRelease(benchmark::State& state)
{
    if (Layer() == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    DataBufferPoolGLES& pool = DataBufferPoolGLES::GetPool();
    for (int i = 0; i < 8; ++i)
        pool.NextFrame(); // buffers never drawn from go straight back to the free list
    // Leaves one buffer of the wanted size in the pool, so the timed loop can reuse it from the
    // first pass on.
    DataBufferGLES* warm = pool.Acquire(4096, 1, false);
    warm->Update(0, 4096, nullptr);
    warm->Release();
    const long before = CountedMallocs();
    for (auto _ : state)
    {
        DataBufferGLES* buffer = pool.Acquire(4096, 1, false);
        benchmark::DoNotOptimize(buffer);
        buffer->Release();
    }
    // The total over the whole run, not an average per iteration, so a single stray allocation
    // shows.
    state.counters["allocations"] = double(CountedMallocs() - before);
    // Each run ends without the pool, so the benchmark warms it up again every time it is called.
    DataBufferPoolGLES::DestroyPool();
}
BENCHMARK(BM_PooledBufferAcquireRelease);

void BM_GenDeleteBuffers(benchmark::State& state)
{
    if (Layer() == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    for (auto _ : state)
    {
        GLuint name = 0;
        glGenBuffers(1, &name);
        // A generated name becomes a buffer object only when first bound, and glBufferData then
        // gives it storage, so both belong to the cost that pooling avoids.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, 4096, nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &name);
    }
    Layer()->ResetState();
}
BENCHMARK(BM_GenDeleteBuffers);
} // namespace
