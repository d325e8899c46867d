// One frame of 100 running fades of 10 renderer objects each, stepped by the
// player loop as the product runs them, against the same colour writes done
// directly (each item's material colour read, its alpha replaced, written).

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/sky/FadeTweenEffect.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using app_scripts::FadeTweenEffect;
using zembla::Ref;

// The two counts multiply to 100 x 10 = 1,000 items, and both benchmarks touch all of them per
// iteration, so their times compare directly.
constexpr int kEffects = 100;
constexpr int kItemsPerEffect = 10;
constexpr const char* kTintedShader = R"(Shader "Tinted" {
    Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// Both globals only borrow: the world made in RunBenchmarkBody owns the objects, so they are valid
// only while that block runs.
script_world::ScriptWorld* s_World = nullptr;
std::vector<FadeTweenEffect*> s_Effects;

void BM_FadeFrame(benchmark::State& state)
{
    for (auto _ : state)
        s_World->Step();
    // Counted after the timed loop. The figure should read 100; a lower one means some fades ended
    // during the run, and their later frames cost less than a running fade does.
    state.counters["fades_running"] = 0;
    for (FadeTweenEffect* effect : s_Effects)
        state.counters["fades_running"] += effect->rendererFadeIdle ? 0 : 1;
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectColourWrites(benchmark::State& state)
{
    float alpha = 0.5f;
    for (auto _ : state)
    {
        for (FadeTweenEffect* effect : s_Effects)
            for (int32_t i = effect->rendererObjects->Length() - 1; i >= 0; --i)
            {
                // The component lookup and the material read are repeated for each item on purpose
                // of comparison: they are part of the timed work, not prepared beforehand.
                Ref<OrvexEngine::Material> material =
                    (*effect->rendererObjects)[i]->GetComponent<OrvexEngine::Renderer>()->get_material();
                OrvexEngine::Color colour = material->get_color();
                // Only the alpha is replaced; red, green and blue go back as they were read.
                colour.a = alpha;
                material->set_color(colour);
            }
        alpha = 1.0f - alpha;
    }
}
BENCHMARK(BM_DirectColourWrites)->Unit(benchmark::kMicrosecond);
} // namespace

// The renderer class registers itself from its own unit; naming it here links
// that unit in.
void (*const kLinkedClasses[])() = {&MeshRenderer::RegisterClass};

namespace
{
int RunBenchmarkBody()
{
    // The table is const and so local to this unit. Using it here keeps it from being dropped as
    // unused, along with the reference that links the renderer's unit.
    benchmark::DoNotOptimize(kLinkedClasses);
    if (!StartEngineScriptingRuntime("fade-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        s_World = world.get();
        // One material is handed to all 1,000 renderers as their shared one.
        Ref<OrvexEngine::Material> shared =
            zembla::New<OrvexEngine::Material>(zembla::String::FromUtf8(kTintedShader).Get());
        for (int e = 0; e < kEffects; ++e)
        {
            OrvexEngine::GameObject* root = world->NewObject("Faded");
            auto* effect = world->AddScript<FadeTweenEffect>(root);
            // The array has to be filled before Init is called below, and Init comes before
            // StartFade.
            effect->rendererObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(kItemsPerEffect);
            for (int i = 0; i < kItemsPerEffect; ++i)
            {
                OrvexEngine::GameObject* item = world->NewObject("Item", root);
                item->AddComponent<OrvexEngine::MeshRenderer>()->set_sharedMaterial(shared);
                (*effect->rendererObjects)[i] = item;
            }
            effect->Init();
            // Long enough to run through every iteration.
            effect->StartFade(1.0e7f, 1.0f);
            s_Effects.push_back(effect);
        }
        // One untimed frame first, so that work done only on a fade's first step stays out of the
        // figures.
        world->Step();
        benchmark::RunSpecifiedBenchmarks();
        // The pointers are dropped before the closing brace destroys the world they point into.
        s_Effects.clear();
        s_World = nullptr;
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
