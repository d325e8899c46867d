// Canvas hot paths next to what they are judged by:
// - the per-frame rect-transform hook over 200 unchanged overlay root
//   canvases: it must send no transform notification and allocate nothing
//   (both counted per iteration);
// - RectangleContainsScreenPoint without a camera over 10,000 rects vs. a
//   plain point-in-quad loop over the same world corners (goal: within 3x).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kCanvasCount = 200;
constexpr int kRectCount = 10000;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

std::vector<GameObject*>& Objects()
{
    static std::vector<GameObject*> s_Objects;
    return s_Objects;
}

void MakeCanvases()
{
    for (int i = 0; i < kCanvasCount; ++i)
    {
        GameObject& object = CreateGameObjectWithHideFlags("Canvas", false, 0, "RectTransform", "Canvas", nullptr);
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(object.FindComponentByExactClassID(UI::Canvas::kClassID));
        canvas.SetRenderMode(UI::kScreenSpaceOverlay);
        canvas.SetSortingOrder(i % 7);
        object.Activate();
        Objects().push_back(&object);
    }
}

void BM_CanvasRectTransformHookUnchanged(benchmark::State& state)
{
    UI::CanvasManager& manager = UI::GetCanvasManager();
    // The first run sizes and places them; every later one finds nothing to do.
    manager.UpdateCanvasRectTransforms();
    for (GameObject* object : Objects())
        object->GetTransform().SetHasChanged(false);
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
        manager.UpdateCanvasRectTransforms();
    const uint64_t mallocs = CountedMallocs() - mallocsBefore;
    int notified = 0;
    for (GameObject* object : Objects())
        notified += object->GetTransform().GetHasChanged() ? 1 : 0;
    state.counters["mallocs"] = static_cast<double>(mallocs);
    state.counters["notified"] = notified;
    state.counters["canvases"] = static_cast<double>(manager.GetSortingRoots().size());
}
BENCHMARK(BM_CanvasRectTransformHookUnchanged);

struct RectField
{
    std::vector<RectTransform*> rects;
    std::vector<Vector3f> corners; // four per rect, in the utility's order
    std::vector<Vector2f> points;
};

RectField& Field()
{
    static RectField s_Field;
    return s_Field;
}

void MakeRects()
{
    RectField& field = Field();
    for (int i = 0; i < kRectCount; ++i)
    {
        GameObject& object = CreateGameObject("Rect", "RectTransform", nullptr);
        Objects().push_back(&object);
        RectTransform& rect = *DynamicCastToRectTransform(object.GetTransformPtr());
        rect.SetSizeDelta(Vector2f(20.0f + static_cast<float>(i % 13), 10.0f + static_cast<float>(i % 7)));
        rect.SetPosition(Vector3f(static_cast<float>(i % 100) * 10.0f, static_cast<float>(i / 100) * 7.0f, 0.0f));
        rect.SetLocalEulerAngles(Vector3f(0.0f, 0.0f, static_cast<float>(i % 30)));
        field.rects.push_back(&rect);
        const Rectf& r = rect.GetRect();
        const Matrix4x4f toWorld = rect.GetLocalToWorldMatrix();
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)));
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)));
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)));
        field.corners.push_back(toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f)));
        field.points.push_back(Vector2f(static_cast<float>(i % 100) * 10.0f + static_cast<float>(i % 17) - 8.0f,
                                        static_cast<float>(i / 100) * 7.0f + static_cast<float>(i % 11) - 5.0f));
    }
}

void BM_RectangleContainsScreenPointNoCamera(benchmark::State& state)
{
    RectField& field = Field();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (size_t i = 0; i < field.rects.size(); ++i)
            hits += UI::RectangleContainsScreenPoint(field.rects[i], field.points[i], nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRectCount);
}
BENCHMARK(BM_RectangleContainsScreenPointNoCamera);

// The baseline: an even-odd point-in-quad test over the corners taken once.
bool PlainPointInQuad(const Vector3f* c, const Vector2f& p)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        if ((c[i].y > p.y) != (c[j].y > p.y) && p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
    }
    return inside;
}

void BM_PlainPointInQuadBaseline(benchmark::State& state)
{
    RectField& field = Field();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (size_t i = 0; i < field.points.size(); ++i)
            hits += PlainPointInQuad(&field.corners[i * 4], field.points[i]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRectCount);
}
BENCHMARK(BM_PlainPointInQuadBaseline);

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    SetScreenManager(new BenchScreen);
    MakeCanvases();
    MakeRects();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
