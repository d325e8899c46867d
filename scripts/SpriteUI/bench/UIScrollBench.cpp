// A scrollable area's swipe momentum over 1,000 input passes (flicks that
// run until their speed dies, each released anew when the last ends),
// against the same positions computed in a bare loop with the same
// formulas (and that loop writing the content's transform as well, the floor
// of any area that moves its content). The area should cost at most 2 x the bare loop, allocate nothing
// on the managed heap per pass, and be off the manager's input pass when a
// momentum ends.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/SpriteUI/UIManager.h"
#include "scripts/SpriteUI/UIScrollableArea.h"
#include "scripts/SpriteUI/UITouchRecord.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
using OrvexEngine::Mathf;
using OrvexEngine::Vector3;
using sprite_ui::zorpUIManager;
using sprite_ui::zorpUIScrollableArea;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return script_world::ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return script_world::ScriptWorld::kScreenHeight; }
};

constexpr int kFrames = 1000;
constexpr float kContent = 1002.0f;
constexpr float kViewport = 2.0f;
constexpr float kRange = kContent - kViewport;
constexpr float kStart = 500.0f;
constexpr float kFlickSpeed = 0.5f;
constexpr float kDt = 1.0f / 60.0f;

zorpUIManager* s_Manager = nullptr;
zorpUIScrollableArea* s_Area = nullptr;
bool s_LeftSubscribed = false;

// A released flick from the start offset, on the manager's input pass.
void Release()
{
    s_Area->SetFractionSilently(kStart / kRange);
    s_Area->m_fraction = kStart / kRange;
    s_Area->m_dragContentTarget = Vector3(0.0f, kStart, 0.0f);
    s_Area->m_isDragging = true;
    s_Area->m_surfacePressed = false;
    s_Area->m_flingVelocity = kFlickSpeed;
    s_Area->m_springVelocity = 0.0f;
    s_Manager->add_InputUpdated(sprite_ui::MethodHandler<zembla::Action>(s_Area, "OnSurfaceInputUpdate"));
}

void AreaFrames()
{
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (!s_Area->m_isDragging)
        {
            if (!s_Manager->inputUpdated.IsNull())
                s_LeftSubscribed = true;
            Release();
        }
        s_Area->OnSurfaceInputUpdate();
    }
}

// The momentum's formulas on plain floats.
struct BareSwipe
{
    float pos = kStart;
    float velocity = kFlickSpeed;
    float spring = 0.0f;
    float fraction = kStart / kRange;
    bool running = true;
    float offset = kStart;
};
BareSwipe s_Bare;

OrvexEngine::Transform* s_BareContent = nullptr;

// With a content transform, each new offset is written to it as the area does.
void BareFrames()
{
    BareSwipe& s = s_Bare;
    const float threshold = kViewport * 0.001f;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (!s.running)
            s = BareSwipe{};
        float pos = s.pos;
        if (pos < 0.0f || pos > kRange)
        {
            const float target = pos < 0.0f ? 0.0f : kRange;
            pos = Mathf::SmoothDamp(pos, target, s.spring, 0.05f, INFINITY, kDt);
            if (std::fabs(s.spring) < threshold)
            {
                s.spring = 0.0f;
                pos = target;
            }
            s.velocity = 0.0f;
        }
        else if (s.velocity != 0.0f)
        {
            pos += s.velocity * kDt * 20.0f;
            s.velocity = s.velocity > threshold || s.velocity < -threshold
                             ? Mathf::Lerp(s.velocity, 0.0f, kDt * 2.5f)
                             : 0.0f;
        }
        else
            s.running = false;
        s.pos = pos;
        const float v = pos / kRange;
        if (v != s.fraction)
        {
            s.fraction = v;
            s.offset = pos;
            if (s_BareContent != nullptr)
                s_BareContent->set_localPosition(Vector3(0.0f, pos, 0.0f));
        }
    }
    benchmark::DoNotOptimize(s);
}

void BM_AreaMomentum(benchmark::State& state)
{
    AreaFrames();
    for (auto _ : state)
        AreaFrames();
    // Managed heap per pass over a stretch of one momentum that does not end,
    // once the flick the timing left running has ended.
    while (s_Area->m_isDragging)
        s_Area->OnSurfaceInputUpdate();
    Release();
    zembla::CollectGarbage();
    const size_t before = zembla::GetHeapUsedSize();
    for (int frame = 0; frame < 100; ++frame)
        s_Area->OnSurfaceInputUpdate();
    const size_t after = zembla::GetHeapUsedSize();
    state.counters["heapBytesPerPass"] = after > before ? static_cast<double>(after - before) / 100.0 : 0.0;
    // Run it out: the handler is gone with the momentum.
    for (int frames = 0; s_Area->m_isDragging && frames < 10000; ++frames)
        s_Area->OnSurfaceInputUpdate();
    if (s_LeftSubscribed || !s_Manager->inputUpdated.IsNull())
        state.SkipWithError("the input pass handler outlived the momentum");
}
BENCHMARK(BM_AreaMomentum);

void BM_BareMomentum(benchmark::State& state)
{
    BareFrames();
    for (auto _ : state)
        BareFrames();
}
BENCHMARK(BM_BareMomentum);

// The floor a moving content sets: the bare loop plus the transform write.
void BM_BareMomentumMovingContent(benchmark::State& state)
{
    s_BareContent = s_Area->m_scrolledContent->get_transform();
    BareFrames();
    for (auto _ : state)
        BareFrames();
    s_BareContent = nullptr;
}
BENCHMARK(BM_BareMomentumMovingContent);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("ui-scroll-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_Manager = world->AddScript<zorpUIManager>(world->NewObject("UI"));
        OrvexEngine::GameObject* root = world->NewObject("Area");
        OrvexEngine::GameObject* content = world->NewObject("Content", root);
        s_Area = world->AddScript<zorpUIScrollableArea>(root);
        s_Area->m_contentSpan = kContent;
        s_Area->m_viewportSpan = kViewport;
        s_Area->m_scrolledContent = content;
        world->Step();
        sprite_ui::zorpUIClock::deltaTime = kDt;
        benchmark::RunSpecifiedBenchmarks();
        s_Area = nullptr;
        s_Manager = nullptr;
    }
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
