// A vertical sizer of 50 weighted child layouts reshaped every frame (its
// bottom edge moves up and down by one unit, so that every child gets a new
// share), against placing the same 50 transforms directly at the tops the
// sizer computes. A reshape should allocate nothing on the managed heap and
// cost at most 1.5 x the direct placement.

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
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

void BM_SizerReshape50(benchmark::State& state) { Run(state, &SizerReshape); }
BENCHMARK(BM_SizerReshape50);
void BM_DirectPlacement50(benchmark::State& state) { Run(state, &DirectPlacement); }
BENCHMARK(BM_DirectPlacement50);
} // namespace

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("ui-layout-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_Sizer = world->AddScript<zorpUILayoutContainerSizer>(world->NewObject("Sizer"));
        s_Sizer->m_boundsMin = Vector3(0.0f, -s_Height, 0.0f);
        OrvexEngine::GameObject* plain = world->NewObject("Plain");
        for (int i = 0; i < kEntries; ++i)
        {
            zorpUILayout* child = world->AddScript<zorpUILayout>(world->NewObject("Child"));
            s_Sizer->AddLayout(child, nullptr);
            s_Direct.push_back(world->NewObject("Direct", plain)->get_transform());
        }
        world->Step();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Sizer = nullptr;
        s_Direct.clear();
    }
    return 0;
}
