// The framebuffer look-up of a cached attachment set (software rasteriser on
// surfaceless EGL), against building the set's key alone.
#include <benchmark/benchmark.h>
#include <GLES3/gl32.h>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/Graphics/GLESTestContext.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Also sets up the texture ID map, which therefore exists before CachedSets makes surfaces with
// texture IDs. Null when there is no context.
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
        TextureIdMap::Initialize();
        return created;
    }();
    return layer;
}

// Sixteen cached sets (two colour targets and a depth surface each), looked
// up in turn.
struct CachedSets
{
    // The sets below hold pointers into these arrays, so a CachedSets object must stay where it
    // was built; the static in Sets() sees to that.
    RenderSurfaceGLES colors[16][2] = {};
    RenderSurfaceGLES depths[16] = {};
    RenderTargetSetGLES sets[16];
    RenderTargetStateGLES* state = nullptr;

    CachedSets()
    {
        CallLayerGLES& gl = *Layer();
        state = new RenderTargetStateGLES(gl, nullptr);
        for (int i = 0; i < 16; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                RenderSurfaceGLES& color = colors[i][c];
                // Gives each colour surface its own ID: set 0 has 7000 and 7001, set 15 has 7030
                // and 7031. No two sets share an attachment.
                color.textureID = 7000 + i * 2 + c;
                color.width = color.height = 16;
                color.dimension = 2;
                color.colorSurface = 1;
                CreateColorSurfaceStorage(gl, color, 3);
                sets[i].color[c] = &color;
            }
            depths[i].width = depths[i].height = 16;
            CreateDepthSurfaceStorage(gl, depths[i], gl.translate()->depthFormatRow(1));
            sets[i].colorCount = 2;
            sets[i].depth = &depths[i];
            // The first look-up creates the framebuffer, so the timed loop meets only sets that
            // were seen before.
            state->GetOrCreateFramebuffer(sets[i]);
        }
    }
};

// The constructor dereferences Layer(), so callers must have ruled out null first.
CachedSets& Sets()
{
    static CachedSets sets;
    return sets;
}

void BM_CachedFramebufferLookup(benchmark::State& state)
{
    if (Layer() == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    CachedSets& sets = Sets();
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sets.state->GetOrCreateFramebuffer(sets.sets[i]));
        // Steps through 0 to 15 and wraps to 0. The mask works because the number of sets is a
        // power of two.
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_CachedFramebufferLookup);

// Baseline: building the key of the set alone.
void BM_FramebufferKeyOnly(benchmark::State& state)
{
    if (Layer() == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    CachedSets& sets = Sets();
    int i = 0;
    for (auto _ : state)
    {
        // Uses the same sets in the same order as the look-up benchmark, so the gap between the
        // two times is what the look-up costs beyond its key.
        FramebufferKeyGLES key = FramebufferKeyGLES::FromSet(sets.sets[i]);
        benchmark::DoNotOptimize(key);
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_FramebufferKeyOnly);
} // namespace
