// The text kit's load yardstick: one frame of 500 rising counters over the
// ground (the spawner's objects, each with its counter counting down, rising,
// fading and facing the camera), in kit 3D text (text source 0) against engine
// text meshes (text source 1). A frame is the player loop's step and the kit's
// rebuild of its queued texts before the cameras render, on the recording
// device. The goal: the kit's frame within 2x of the engine text's.
//
// Also the 3D counter benchmark's frame (its SetText("{0:0}", n) and the
// rebuild) against the same text set to a string formatted beforehand. The
// goal: the counter makes no garbage; "gcBytesPerFrame" is the growth of the
// collector's byte counter over 1,000 frames made after the timing (the
// player loop's own share shows in the baseline's figure).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/bench/BenchFont.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/TextKit/Demos/TextKitBenchmarkCounters.h"
#include "scripts/TextKit/Demos/TextKitRisingCounters.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/tests/DemoFixtures.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using text_kit::TextKitRisingCounter;
using zembla::Ref;
using zembla::String;

constexpr int kCounters = 500;
constexpr uint16_t kMainCameraTag = 5;

RecordingGfxDevice* s_Device = nullptr;
OrvexEngine::Font* s_EngineFont = nullptr;

// A world with a main camera looking down on the field from behind.
std::unique_ptr<script_world::ScriptWorld> NewWorld()
{
    auto world = std::make_unique<script_world::ScriptWorld>();
    GameObject* cameraObject = world->NewObject("Main Camera");
    static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
    cameraObject->AddComponent<OrvexEngine::Camera>();
    cameraObject->get_transform()->set_position(OrvexEngine::Vector3(0.0f, 60.0f, -150.0f));
    return world;
}

// One frame as the player draws it (with the sweep of the engine texts'
// layouts unused for a few frames, which the player's loop runs and this
// world's does not); the device forgets what it recorded.
void Frame(script_world::ScriptWorld& world)
{
    world.Step();
    SweepTextMeshGenerators();
    text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
    s_Device->ClearCalls();
    s_Device->ClearUploads();
    s_Device->ClearTextureUploads();
}

void BM_RisingCountersFrame(benchmark::State& state)
{
    const int32_t source = static_cast<int32_t>(state.range(0));
    // A new scene: the engine drops its cached text layouts, as after a load.
    ClearTextMeshGeneratorCache();
    std::unique_ptr<script_world::ScriptWorld> world = NewWorld();
    auto* spawner = world->AddScript<text_kit::TextKitLoadSpawner>(world->NewObject("Spawner"));
    spawner->m_textSource = source;
    spawner->m_objectCount = kCounters;
    spawner->m_engineFont = s_EngineFont;
    Frame(*world);
    // The scene's engine font is not among the resources here: the counters'
    // engine texts take the spawner's.
    for (TextKitRisingCounter* counter : text_kit::testing::AllOf<TextKitRisingCounter>())
        if (counter->m_engineTextMesh != nullptr)
            text_kit::UseEngineFont(*counter->m_counterObject, *counter->m_engineTextMesh, s_EngineFont);
    // Past the first runs' start, into the steady count, fade and pause.
    for (int i = 0; i < 240; ++i)
        Frame(*world);
    for (auto _ : state)
        Frame(*world);
    // How many counters show a number now (a check that both kinds draw).
    int shown = 0;
    for (TextKitRisingCounter* counter : text_kit::testing::AllOf<TextKitRisingCounter>())
    {
        if (counter->m_text3D != nullptr)
            shown += counter->m_text3D->get_layoutInfo()->characterCount > 0 ? 1 : 0;
        else if (counter->m_engineTextMesh != nullptr)
            shown += counter->m_engineTextMesh->get_text()->get_Length() > 0 ? 1 : 0;
    }
    state.counters["shown"] = shown;
    state.counters["engineGenerators"] = static_cast<double>(GetTextMeshGeneratorCount());
    text_kit::testing::DestroyRisingCounters();
    world.reset();
}
BENCHMARK(BM_RisingCountersFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

double GarbagePerFrame(script_world::ScriptWorld& world, void (*before)(int))
{
    const size_t bytes = GC_get_total_bytes();
    for (int frame = 0; frame < 1000; ++frame)
    {
        before(frame);
        Frame(world);
    }
    return static_cast<double>(GC_get_total_bytes() - bytes) / 1000.0;
}

void BM_Counter3DFrame(benchmark::State& state)
{
    std::unique_ptr<script_world::ScriptWorld> world = NewWorld();
    GameObject* object = world->NewObject("Counter");
    world->AddScript<text_kit::TextKitCounterBenchmark3D>(object);
    Frame(*world);
    for (auto _ : state)
        Frame(*world);
    state.counters["gcBytesPerFrame"] = GarbagePerFrame(*world, [](int) {});
    OrvexEngine::Object::DestroyImmediate(object);
    world.reset();
}
BENCHMARK(BM_Counter3DFrame)->Unit(benchmark::kMicrosecond);

text_kit::TextKit3D* s_PlainText = nullptr;
zembla::Array<Ref<String>>* s_Numbers = nullptr;

void SetPreformatted(int frame)
{
    s_PlainText->set_text((*s_Numbers)[frame % 1000]);
}

void BM_Counter3DPreformattedFrame(benchmark::State& state)
{
    std::unique_ptr<script_world::ScriptWorld> world = NewWorld();
    GameObject* object = world->NewObject("Counter");
    // As the counter sets its text up.
    s_PlainText = world->AddScript<text_kit::TextKit3D>(object);
    s_PlainText->set_textSize(48.0f);
    s_PlainText->set_alignment(5);
    s_PlainText->set_addExtraPadding(true);
    s_PlainText->set_wrapWords(false);
    Ref<zembla::Array<Ref<String>>> numbers = zembla::Array<Ref<String>>::New(1000);
    for (int i = 0; i < 1000; ++i)
        (*numbers)[i] = String::FromUtf8(std::to_string(i));
    s_Numbers = numbers.Get();
    Frame(*world);
    int frame = 0;
    for (auto _ : state)
    {
        SetPreformatted(frame++);
        Frame(*world);
    }
    state.counters["gcBytesPerFrame"] = GarbagePerFrame(*world, &SetPreformatted);
    s_PlainText = nullptr;
    s_Numbers = nullptr;
    OrvexEngine::Object::DestroyImmediate(object);
    world.reset();
}
BENCHMARK(BM_Counter3DPreformattedFrame)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-load-bench"))
        return 1;
    RecordingGfxDevice device(kGfxRendererUnsupported);
    SetGfxDevice(&device);
    s_Device = &device;
    {
        // Every new kit text takes the grid font from the settings; the
        // engine texts draw in a dynamic font.
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        Ref<text_kit::TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        Ref<text_kit::TextKitSettings> settings = text_kit::testing::SettingsWithFont(font);
        settings->m_silenceWarnings = true;
        text_kit::TextKitSettings::s_instance = settings;
        BenchFont engineFont{ReadBenchFontFile(ORVEX_DEJAVU_SANS), 24};
        Ref<OrvexEngine::Font> managedFont(
            reinterpret_cast<OrvexEngine::Font*>(ScriptingWrapperFor(engineFont.font)));
        s_EngineFont = managedFont.Get();

        benchmark::RunSpecifiedBenchmarks();

        s_EngineFont = nullptr;
        text_kit::TextKitSettings::s_instance = nullptr;
        OrvexEngine::Object::DestroyImmediate(settings.Get());
        text_kit::testing::DestroyGridFont(font);
    }
    SetGfxDevice(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
