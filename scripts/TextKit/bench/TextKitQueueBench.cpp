// 200 3D labels whose text changes twice per frame: the rebuild queue's flush
// before a camera renders against 200 direct UpdateMeshNow calls after the
// same changes. The goals: the flush within 1.1x of the direct calls, one
// build per label per frame ("buildsPerLabel"), and no heap growth after the
// first frame ("heapGrowth", the collector's used size over 100 frames after
// the timing; "gcBytesPerFrame", what those frames allocated).

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <vector>

namespace
{
using text_kit::TextKit3D;
using text_kit::TextKitRebuildQueue;
using zembla::Ref;
using zembla::String;

constexpr int kLabels = 200;

class CountedLabel final : public TextKit3D
{
    ZEMBLA_CLASS(CountedLabel, TextKit3D)
public:
    void Ctor() { TextKit3D::Ctor(); }
    void BuildTextMesh() override
    {
        ++s_builds;
        TextKit3D::BuildTextMesh();
    }
    static int64_t s_builds;
};
int64_t CountedLabel::s_builds = 0;

void ZemblaDescribe(zembla::ClassBuilder<CountedLabel>& c)
{
    c.Name("", "TextKitQueueBenchLabel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&CountedLabel::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

std::vector<CountedLabel*> s_Labels;
zembla::Array<Ref<String>>* s_Texts = nullptr;

void ChangeTexts(int frame)
{
    for (int i = 0; i < kLabels; ++i)
    {
        CountedLabel* label = s_Labels[static_cast<size_t>(i)];
        label->set_text((*s_Texts)[(frame + i) % 10]);
        label->set_text((*s_Texts)[(frame + i + 1) % 10]);
    }
}

// The timed part of a frame: the queue's flush, or the direct calls.
void QueuedRebuild()
{
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
}

void DirectRebuild()
{
    for (CountedLabel* label : s_Labels)
        label->UpdateMeshNow();
}

// The changes happen outside the timing; after the direct calls the queue's
// entries (nothing pending in them) are emptied outside it too.
void Frame(benchmark::State* state, int frame, void (*rebuild)())
{
    if (state != nullptr)
        state->PauseTiming();
    ChangeTexts(frame);
    if (state != nullptr)
        state->ResumeTiming();
    rebuild();
    if (state != nullptr)
        state->PauseTiming();
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    if (state != nullptr)
        state->ResumeTiming();
}

void Run(benchmark::State& state, void (*rebuild)())
{
    int frame = 0;
    Frame(nullptr, frame++, rebuild);
    const int64_t buildsBefore = CountedLabel::s_builds;
    for (auto _ : state)
        Frame(&state, frame++, rebuild);
    state.counters["buildsPerLabel"] = static_cast<double>(CountedLabel::s_builds - buildsBefore) /
                                       static_cast<double>(state.iterations()) / kLabels;
    const size_t before = zembla::GetHeapUsedSize();
    const size_t allocatedBefore = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        Frame(nullptr, frame++, rebuild);
    state.counters["heapGrowth"] =
        static_cast<double>(zembla::GetHeapUsedSize()) - static_cast<double>(before);
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - allocatedBefore) / 100.0;
}

void BM_QueueFlush(benchmark::State& state)
{
    Run(state, QueuedRebuild);
}
BENCHMARK(BM_QueueFlush);

void BM_DirectUpdateMeshNow(benchmark::State& state)
{
    Run(state, DirectRebuild);
}
BENCHMARK(BM_DirectUpdateMeshNow);
} // namespace

ZEMBLA_REGISTER(CountedLabel);

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-queue-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        Ref<text_kit::TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        for (int i = 0; i < kLabels; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Label");
            CountedLabel* label = world->AddScript<CountedLabel>(object);
            label->m_typeface = font;
            label->Awake();
            label->m_orthographicScale = true;
            label->m_textSize = 10.0f;
            label->m_areaWidth = 200.0f;
            label->m_areaHeight = 100.0f;
            s_Labels.push_back(label);
        }
        Ref<zembla::Array<Ref<String>>> texts = zembla::Array<Ref<String>>::New(10);
        const char* const values[10] = {"Sun 12h04",     "Moon 3h17",   "Mars 22h50",   "Venus 6h41",
                                        "Jupiter 1h09",  "Saturn 9h33", "Mercury 5h58", "Uranus 14h22",
                                        "Neptune 18h15", "Vega 0h47"};
        for (int i = 0; i < 10; ++i)
            (*texts)[i] = String::FromUtf8(values[i]);
        s_Texts = texts.Get();

        benchmark::RunSpecifiedBenchmarks();
        s_Labels.clear();
        s_Texts = nullptr;
        world.reset();
        text_kit::testing::DestroyGridFont(font);
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
