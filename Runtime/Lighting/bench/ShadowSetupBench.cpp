// The directional stage of the shadow-map set-up (the fit of 4 cascades and
// the per-cascade caster masks) over 20,000 casters:
// - SetupDirectionalShadowCascades as the set-up job runs it;
// - the baseline: the same with the cascade culling skipped.
#include <benchmark/benchmark.h>

#include <random>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"

namespace
{
constexpr int kCasterCount = 20000;

// Reports a fixed 1024 by 768 screen, so the set-up does not depend on a real window.
class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

// A camera at the origin looking down +z (near 0.3, far 200, shadows to
// 150), a light looking down and to the side, casters spread over the
// shadow-distance frustum.
struct SetupScene
{
    Camera* camera = nullptr;
    SharedLightData light;
    ShadowMapJobHeader* header = nullptr;

    SetupScene()
    {
        // Installed before the camera is created, so that code asking for the screen size from
        // then on gets the fixed one.
        SetScreenManager(new BenchScreen());
        QualitySettings* quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, quality);
        QualitySetting& level = quality->GetQualitySettings()[static_cast<size_t>(quality->GetCurrentIndex())];
        // The same 150 is passed as the far end of the cascade splits below; change both together.
        level.shadowDistance = 150.0f;
        level.shadowProjection = 0;
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Index 1 follows from the component order in the call above, Transform and then Camera;
        // reordering those names would make this cast wrong.
        camera = static_cast<Camera*>(&object.GetComponentAtIndex(1));
        camera->SetNear(0.3f);
        camera->SetFar(200.0f);
        camera->SetFov(60.0f);
        light.Reset();
        light.m_Type = kLightDirectional;
        // The three axes are orthonormal (0.6 and 0.8 give unit length), and the third, (0, -0.8,
        // 0.6), points down and towards +z.
        light.m_LocalToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0.6f, 0.8f), Vector3f(0, -0.8f, 0.6f));
        // Derived from the matrix just set, so it has to be recomputed after any change to the
        // basis.
        InvertMatrix4x4Affine(light.m_LocalToWorld, light.m_WorldToLight);

        header = ORVEX_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
        PrepareShadowCullData(*camera, camera->GetCameraToWorldMatrix().GetPosition(), ShaderReplaceData(), nullptr,
                              header->cullData);
        ComputeShadowCascadeSplits(4, 0.3f, 150.0f, 0.33f, Vector3f(0.067f, 0.2f, 0.467f), header->splits);
        header->width = header->height = 4096;
        GetShadowCascadeLayout(4, header->columns, header->rows);
        // Four tiles of 2048 fill the 4096 map as a 2 by 2 grid.
        header->cascadeWidth = header->cascadeHeight = 2048;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> x(-80.0f, 80.0f), z(1.0f, 160.0f), y(0.0f, 10.0f);
        for (int i = 0; i < kCasterCount; ++i)
        {
            const uint32_t index = header->nodes.AddNode();
            const Vector3f centre(x(random), y(random), z(random));
            header->nodes.nodes[index].worldBounds = AABB(centre, Vector3f(1.0f, 1.0f, 1.0f));
            // The bounds grow by two opposite corners, which is enough for an axis-aligned box: a
            // centre of (10, 5, 50) adds (9, 4, 49) and (11, 6, 51).
            header->casterBounds.Encapsulate(centre - Vector3f(1, 1, 1));
            header->casterBounds.Encapsulate(centre + Vector3f(1, 1, 1));
            ShadowCasterNodeRecord record;
            record.nodeIndex = static_cast<int32_t>(index);
            record.partsEnd = 1;
            header->casters.push_back(record);
        }
        // Treats every caster as visible. It copies the finished union, so it must follow the
        // loop.
        header->visibleCasterBox = header->casterBounds;
    }
};

// The one scene both benchmarks work on; Run therefore has to undo what a previous set-up left in
// the caster records.
SetupScene& Scene()
{
    static SetupScene scene;
    return scene;
}

void Run(benchmark::State& state, bool cullCascades)
{
    SetupScene& scene = Scene();
    for (auto _ : state)
    {
        // The set-up changes the masks, so each iteration puts them back to 1 and starts from
        // equal input. The loop is timed, but it costs the same in both benchmarks.
        for (ShadowCasterNodeRecord& record : scene.header->casters)
            record.cascadeMask = 1;
        SetupDirectionalShadowCascades(*scene.header, scene.light, cullCascades);
        benchmark::DoNotOptimize(scene.header->worldToShadow);
    }
    // Counted after the timed loop from the masks the last iteration left, as a check on how much
    // the culling removes.
    int reaching = 0;
    for (const ShadowCasterNodeRecord& record : scene.header->casters)
        reaching += record.cascadeMask != 0 ? 1 : 0;
    state.counters["casters in a cascade"] = reaching;
    // Items are casters, so one iteration counts as 20,000.
    state.SetItemsProcessed(state.iterations() * kCasterCount);
}

void BM_DirectionalSetupWithCascadeCulling(benchmark::State& state)
{
    Run(state, true);
}

void BM_DirectionalSetupWithoutCascadeCulling(benchmark::State& state)
{
    Run(state, false);
}

// Brings up the object model, message handler, manager class IDs and class callbacks in turn. The
// scene is built last because it produces a settings manager and a camera object, and building it
// here keeps its cost out of the first timed run.
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    Scene();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

// Rates are taken from wall-clock time, not from the CPU time of the benchmark thread.
BENCHMARK(BM_DirectionalSetupWithCascadeCulling)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectionalSetupWithoutCascadeCulling)->UseRealTime()->Unit(benchmark::kMicrosecond);
