// RenderTexture::GetActive through the surface owner map with 256 created
// render textures, against a linear scan of the render-texture list for the
// owner of the active surface; and Sprite::GenerateOutline of a 256 x 256
// texture against the outline tracer alone on the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr int kTextureCount = 256;
constexpr int kOutlineSize = 256;

// Keeps the active surfaces without recording the queries.
class QuietDevice : public RecordingGfxDevice
{
public:
    // Remembers only the first colour surface and the depth surface; the other colour targets are
    // dropped.
    void SetRenderTargets(const RenderSurfaceSetup& setup) override
    {
        color = setup.color[0];
        depth = setup.depth;
    }
    // Any index other than 0 reports no surface, in line with what SetRenderTargets keeps.
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override
    {
        return index == 0 ? color : nullptr;
    }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return depth; }

    // Public so that the lookup loop can switch the active surfaces by plain assignment, without
    // the cost of a render target change.
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};

// Holds the device and the created textures together. The member order matters: device is
// constructed before scope, which takes its address, and is destroyed after it.
struct LiveTextures
{
    LiveTextures() : scope(&device)
    {
        // The capabilities are set once the scope has installed the device and before any texture
        // is created, as creation depends on render texture support.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.renderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.renderTextureFormatSupport[0] = true;
        // The owner map is set up before the first Create, so that it is ready when surfaces come
        // into being.
        RenderTexture::InitializeSurfaceMap();
        for (int i = 0; i < kTextureCount; ++i)
        {
            auto* texture = static_cast<RenderTexture*>(
                ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
            // The object is reset and awakened first, and the size is set before Create makes the
            // surfaces.
            texture->Reset();
            texture->AwakeAfterLoad(4);
            texture->SetWidth(64);
            texture->SetHeight(64);
            texture->Create();
            textures.push_back(texture);
        }
    }
    QuietDevice device;
    ScopedGfxDevice scope;
    std::vector<RenderTexture*> textures;
};

// Built on first use and deliberately kept for the rest of the process. Both lookups therefore run
// over the same 256 textures, and the device stays installed after the first benchmark ends.
LiveTextures& Live()
{
    static LiveTextures* s_Live = new LiveTextures();
    return *s_Live;
}

// The owner of the active colour (else depth) surface by walking every
// render texture: what a lookup without the map would do.
RenderTexture* ScanForActive()
{
    const GfxDevice& device = GetGfxDevice();
    // Colour decides when there is one; depth is used only for a target without colour.
    const RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
    if (surface == nullptr)
        surface = device.GetActiveRenderDepthSurface();
    for (RenderTexture* texture = RenderTextureList::GetFirst(); texture != nullptr;
         texture = texture->m_ListNext)
    {
        if (texture->GetColorSurface() == surface || texture->GetDepthSurface() == surface)
            return texture;
    }
    return nullptr;
}

// The lookup is a template argument, so both benchmarks share one loop and the compiler sees the
// target of the call directly.
template <RenderTexture* (*kLookup)()> void RunLookup(benchmark::State& state)
{
    LiveTextures& live = Live();
    size_t next = 0;
    for (auto _ : state)
    {
        RenderTexture* target = live.textures[next];
        // Writing the two surfaces is part of the timed work, equally for both lookups.
        live.device.color = target->GetColorSurface();
        live.device.depth = target->GetDepthSurface();
        // 97 and 256 have no common factor, so the steps 0, 97, 194, 35 and so on visit all 256
        // textures before one repeats. The scan then meets owners at every depth of the list, not
        // just near its head.
        next = (next + 97) % live.textures.size();
        benchmark::DoNotOptimize(kLookup());
    }
}

// Gives GetActive the argument-free signature the template parameter asks for.
RenderTexture* MapLookup()
{
    return RenderTexture::GetActive(0);
}

void BM_GetActiveThroughOwnerMap(benchmark::State& state)
{
    RunLookup<&MapLookup>(state);
}
BENCHMARK(BM_GetActiveThroughOwnerMap);

void BM_BaselineLinearScanOfRenderTextures(benchmark::State& state)
{
    RunLookup<&ScanForActive>(state);
}
BENCHMARK(BM_BaselineLinearScanOfRenderTextures);

// A ring with a hole and some noise at its edge: an outline of a few paths.
std::vector<ColorRGBA32> OutlinePixels()
{
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(kOutlineSize) * kOutlineSize,
                                    ColorRGBA32(0, 0, 0, 0));
    for (int y = 0; y < kOutlineSize; ++y)
    {
        for (int x = 0; x < kOutlineSize; ++x)
        {
            const float dx = static_cast<float>(x) - 128.0f;
            const float dy = static_cast<float>(y) - 128.0f;
            // The sine moves the distance from the centre by up to 4, which roughens both edges.
            // At the centre the result is at most 4, well below 40, so the hole stays open.
            // Nothing farther out than 114 is filled, which leaves at least 14 clear pixels on
            // each side.
            const float r = std::sqrt(dx * dx + dy * dy) + 4.0f * std::sin(static_cast<float>(x * 7 + y * 3));
            if (r < 110.0f && r > 40.0f)
                pixels[static_cast<size_t>(y) * kOutlineSize + x] = ColorRGBA32(255, 255, 255, 255);
        }
    }
    return pixels;
}

void BM_SpriteGenerateOutline(benchmark::State& state)
{
    // The texture gets exactly the pixels the tracer baseline uses.
    auto* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    texture->InitTexture(kOutlineSize, kOutlineSize, kTexFormatRGBA32, 0, 1, 1, nullptr);
    const std::vector<ColorRGBA32> pixels = OutlinePixels();
    texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    auto* sprite =
        static_cast<Sprite*>(ProduceObject(Sprite::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    sprite->Reset();
    // The sprite needs its texture and rectangle before an outline can be made. The rectangle
    // covers the whole texture, so both benchmarks trace the same area.
    sprite->m_RD.texture = texture;
    sprite->m_Rect = Rectf(0, 0, kOutlineSize, kOutlineSize);
    dynamic_array<dynamic_array<Vector2f>> paths(kMemTempAlloc);
    for (auto _ : state)
    {
        // Every pass starts with an empty list, so paths from earlier passes can't pile up.
        paths.clear();
        sprite->GenerateOutline(0, 1, paths, 1, 0.25f);
        benchmark::DoNotOptimize(paths.data());
    }
}
BENCHMARK(BM_SpriteGenerateOutline)->Unit(benchmark::kMillisecond);

void BM_BaselineOutlineTracerAlone(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = OutlinePixels();
    for (auto _ : state)
    {
        // A new generator per pass keeps earlier paths out of the result; its construction is part
        // of the time.
        SpriteOutlineGenerator generator;
        // The tracer takes raw bytes, so the colours are passed as four bytes per pixel.
        generator.Generate(reinterpret_cast<const uint8_t*>(pixels.data()), kOutlineSize, kOutlineSize, 0, 1,
                           1, OutlinePath::kSimplifyAreaCost, 0.75f, 1.0f);
        benchmark::DoNotOptimize(generator.GetPathCount());
    }
}
BENCHMARK(BM_BaselineOutlineTracerAlone)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// Must run before the benchmarks, which produce render textures, textures and sprites by class ID.
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
