// A vertical sizer of 50 weighted child layouts reshaped every frame (its
// bottom edge moves up and down by one unit, so that every child gets a new
// share), against the same steps written in one flat loop: the sizer's two
// matrices, and per child its share, its corners through the sizer's matrix,
// its own world-to-local matrix for the new corners, its pivot moved onto
// the top-left corner through its local-to-world matrix (the world position
// read and written) and its handler list, empty, raised. A reshape should
// allocate nothing on the managed heap and cost at most 1.5 x the flat loop.
// Placing the 50 transforms at the tops alone is measured too.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteUI/UILayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Vector3;
using sprite_ui::zorpUILayout;
using sprite_ui::zorpUILayoutContainerSizer;

constexpr int kEntries = 50;

zorpUILayoutContainerSizer* s_Sizer = nullptr;
std::vector<OrvexEngine::Transform*> s_Direct;
float s_Sign = 1.0f;
float s_Height = 100.0f;

void SizerReshape()
{
    s_Sign = -s_Sign;
    s_Sizer->Reshape(Vector3(0.0f, s_Sign, 0.0f), Vector3(0.0f, 0.0f, 0.0f), true);
}

// The same placement written directly: the share of each child of the
// changing height and its top, one position per transform.
void DirectPlacement()
{
    s_Sign = -s_Sign;
    s_Height -= s_Sign;
    const float share = s_Height / static_cast<float>(kEntries);
    float top = 0.0f;
    for (OrvexEngine::Transform* transform : s_Direct)
    {
        transform->set_position(Vector3(0.0f, top, 0.0f));
        top -= share;
    }
}

// The flat loop's children: their transforms and corners.
struct DirectChild
{
    OrvexEngine::Transform* transform;
    Vector3 boundsMin;
    Vector3 boundsMax;
};
std::vector<DirectChild> s_Children;
OrvexEngine::Transform* s_Parent = nullptr;
Vector3 s_ParentMin(0.0f, -s_Height, 0.0f);
Vector3 s_ParentMax(1.0f, 0.0f, 0.0f);
// No handler subscribed, as on the sizer's children.
zembla::Ref<sprite_ui::zorpUILayoutReshapedHandler> s_NoHandlers;

void DirectReshapeSteps()
{
    using OrvexEngine::Matrix4x4;
    s_Sign = -s_Sign;
    s_ParentMin.y += s_Sign;
    const Matrix4x4 localToWorld = s_Parent->get_localToWorldMatrix();
    const Matrix4x4 worldToLocal = s_Parent->get_worldToLocalMatrix();
    benchmark::DoNotOptimize(worldToLocal);
    const float share = (s_ParentMax.y - s_ParentMin.y) / static_cast<float>(kEntries);
    float top = s_ParentMax.y;
    for (DirectChild& child : s_Children)
    {
        const Vector3 worldMin = localToWorld.MultiplyPoint(Vector3(s_ParentMin.x, top - share, 0.0f));
        const Vector3 worldMax = localToWorld.MultiplyPoint(Vector3(s_ParentMax.x, top, 0.0f));
        OrvexEngine::Transform* transform = child.transform;
        const Matrix4x4 childToLocal = transform->get_worldToLocalMatrix();
        const Vector3 dMin = childToLocal.MultiplyPoint(worldMin) - child.boundsMin;
        const Vector3 dMax = childToLocal.MultiplyPoint(worldMax) - child.boundsMax;
        child.boundsMin = child.boundsMin + dMin;
        child.boundsMax = child.boundsMax + dMax;
        const Vector3 offset(child.boundsMin.x, child.boundsMax.y, 0.0f);
        child.boundsMin = child.boundsMin - offset;
        child.boundsMax = child.boundsMax - offset;
        if (offset.x != 0.0f || offset.y != 0.0f)
            transform->set_position(transform->TransformPoint(offset));
        if (zembla::Ref<sprite_ui::zorpUILayoutReshapedHandler> handlers = s_NoHandlers; handlers != nullptr)
            handlers->Invoke(dMin, dMax);
        top -= share;
    }
}

void CountHeap(benchmark::State& state, void (*step)())
{
    zembla::CollectGarbage();
    const size_t before = zembla::GetHeapUsedSize();
    for (int i = 0; i < 1000; ++i)
        step();
    const size_t after = zembla::GetHeapUsedSize();
    state.counters["heapBytesPerCall"] = after > before ? static_cast<double>(after - before) / 1000.0 : 0.0;
}

void Run(benchmark::State& state, void (*step)())
{
    step();
    for (auto _ : state)
        step();
    CountHeap(state, step);
}

void BM_SizerReshape50(benchmark::State& state)
{
    Run(state, &SizerReshape);
}
BENCHMARK(BM_SizerReshape50);
void BM_DirectPlacement50(benchmark::State& state)
{
    Run(state, &DirectPlacement);
}
BENCHMARK(BM_DirectPlacement50);
void BM_DirectReshapeSteps50(benchmark::State& state)
{
    Run(state, &DirectReshapeSteps);
}
BENCHMARK(BM_DirectReshapeSteps50);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("ui-layout-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_Sizer = world->AddScript<zorpUILayoutContainerSizer>(world->NewObject("Sizer"));
        s_Sizer->m_boundsMin = Vector3(0.0f, -s_Height, 0.0f);
        OrvexEngine::GameObject* plain = world->NewObject("Plain");
        OrvexEngine::GameObject* parent = world->NewObject("Parent");
        s_Parent = parent->get_transform();
        for (int i = 0; i < kEntries; ++i)
        {
            zorpUILayout* child = world->AddScript<zorpUILayout>(world->NewObject("Child"));
            s_Sizer->AddLayout(child, nullptr);
            s_Direct.push_back(world->NewObject("Direct", plain)->get_transform());
            s_Children.push_back(DirectChild{world->NewObject("Steps", parent)->get_transform(),
                                             Vector3(0.0f, -1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)});
        }
        world->Step();
        benchmark::RunSpecifiedBenchmarks();
        s_Sizer = nullptr;
        s_Direct.clear();
        s_Children.clear();
        s_Parent = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
