// The shadow-map set-up of a directional light with 4 cascades over 20,000
// casters:
// - the set-up job (RunShadowMapSetup, as ShadowMapSetupJob runs it) over
//   mesh renderers with real materials whose shaders have a shadow-caster
//   pass: the light snapshot, the caster parts, the fit of the cascades and
//   the per-cascade caster masks;
// - the baseline: the same job with the cascade culling skipped;
// - the directional stage alone (SetupDirectionalShadowCascades over nodes
//   without renderers), with and without the cascade culling.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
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
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
// Two fixed scenes are built once, ahead of the measurements, and shared by the four benchmarks
// through function-local statics. The second scene copies its cull data, cascade splits and light
// matrices from the first, so the first has to exist before it. One pair of benchmarks empties the
// header's caster lists and lets RunShadowMapSetup gather them again in each iteration; the other
// pair keeps hand-written caster records and repeats the cascade fit alone. After its loop each
// benchmark counts the casters whose mask is not zero, which shows what the last iteration did.
constexpr int kCasterCount = 20000;

// A constant 4:3 size, so what is computed from the screen does not vary with the machine's
// display.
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
        SetScreenManager(new BenchScreen());
        QualitySettings* quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, quality);
        // Taken by reference after Reset, so the changes below land in the level that is current
        // in the registered settings.
        QualitySetting& level =
            quality->GetQualitySettings()[static_cast<size_t>(quality->GetCurrentIndex())];
        // The same 150 is passed by hand to ComputeShadowCascadeSplits below; change both
        // together, and likewise the near plane of 0.3.
        level.shadowDistance = 150.0f;
        level.shadowProjection = 0;
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Components are indexed in the order of the names given to CreateGameObject: the
        // Transform is 0, the Camera 1.
        camera = static_cast<Camera*>(&object.GetComponentAtIndex(1));
        camera->SetNear(0.3f);
        camera->SetFar(200.0f);
        camera->SetFov(60.0f);
        light.Reset();
        light.m_Type = kLightDirectional;
        // The three axes must stay orthonormal: 0.6 and 0.8 give unit length (0.36 + 0.64 = 1),
        // and the second and third axes cancel (-0.48 + 0.48 = 0). The light's forward axis is the
        // third, down and towards +z.
        light.m_LocalToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0.6f, 0.8f), Vector3f(0, -0.8f, 0.6f));
        InvertMatrix4x4Affine(light.m_LocalToWorld, light.m_WorldToLight);

        header = ORVEX_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
        // No scene node lists are passed, because the render nodes are added by hand further down.
        PrepareShadowCullData(*camera, camera->GetCameraToWorldMatrix().GetPosition(), ShaderReplaceData(),
                              nullptr, header->cullData);
        ComputeShadowCascadeSplits(4, 0.3f, 150.0f, 0.33f, Vector3f(0.067f, 0.2f, 0.467f), header->splits);
        header->width = header->height = 4096;
        GetShadowCascadeLayout(4, header->columns, header->rows);
        // The cell size is written out and not derived from the layout: 4096 / 2048 = 2 cells each
        // way, room for the 4 cascades. A change to the map size or the cascade count has to be
        // carried over here.
        header->cascadeWidth = header->cascadeHeight = 2048;
        // The seed is fixed so that runs can be compared. JobScene repeats the seed and the ranges
        // to get the same spread.
        std::mt19937 random(5);
        // Depths run to 160, past the shadow distance of 150, so the spread also has casters
        // beyond the last cascade.
        std::uniform_real_distribution<float> x(-80.0f, 80.0f), z(1.0f, 160.0f), y(0.0f, 10.0f);
        for (int i = 0; i < kCasterCount; ++i)
        {
            const uint32_t index = header->nodes.AddNode();
            const Vector3f centre(x(random), y(random), z(random));
            // The second argument is the half size: each box is 2 units wide, which is why the
            // bounds below grow by the centre plus and minus 1.
            header->nodes.nodes[index].worldBounds = AABB(centre, Vector3f(1.0f, 1.0f, 1.0f));
            header->casterBounds.Encapsulate(centre - Vector3f(1, 1, 1));
            header->casterBounds.Encapsulate(centre + Vector3f(1, 1, 1));
            ShadowCasterNodeRecord record;
            record.nodeIndex = static_cast<int32_t>(index);
            // Gives the record a range of one part although header->parts stays empty here; these
            // records only go through the directional stage.
            record.partsEnd = 1;
            header->casters.push_back(record);
        }
        // In this scene no gathering step fills the box of visible casters, so it is set to the
        // bounds of them all.
        header->visibleCasterBox = header->casterBounds;
    }
};

// The static is built on the first call. SetUpBenchmarks makes that call, which keeps the
// construction of 20,000 casters out of the timed loops.
SetupScene& Scene()
{
    static SetupScene scene;
    return scene;
}

// An even count, so the alternating shader names below give 8 materials to each.
constexpr int kMaterialCount = 16;

// The same camera, light and caster spread as SetupScene, the casters now
// unit cubes drawn by mesh renderers, each with one of 16 materials over two
// shaders that have a shadow-caster pass; their render nodes are in the
// job's queue as PrepareShadowMap puts them there.
struct JobScene
{
    SharedLightData light;
    // The header points at this member and this member points at light, so a JobScene must not
    // move; it is only ever created as a static.
    CulledLight culledLight;
    Mesh* cube = nullptr;
    std::vector<Material*> materials;
    std::vector<GameObject*> objects;
    ShadowMapJobHeader* header = nullptr;

    JobScene()
    {
        // Building the first scene also installs the screen manager and the quality settings, so
        // this call stays ahead of the rest.
        SetupScene& stage = Scene();
        light.Reset();
        light.m_Type = kLightDirectional;
        light.m_Shadows.m_Type = 1;
        light.m_LocalToWorld = stage.light.m_LocalToWorld;
        light.m_WorldToLight = stage.light.m_WorldToLight;
        culledLight.lightData = &light;

        cube = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        cube->Reset();
        Vector3f corners[8];
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. For example i = 5
        // gives (1, -1, 1).
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        cube->SetVertices(corners, 8);
        // Needs the vertices set above. The result is a box from -1 to 1, which matches the plus
        // and minus 1 used for casterBounds below.
        cube->RecalculateBounds();
        for (int i = 0; i < kMaterialCount; ++i)
        {
            // Two passes: an ordinary one and one tagged ShadowCaster. Only the tag makes the
            // second usable for shadow maps; without it the job would find no parts.
            const std::string text = std::string("Shader \"Bench/Caster") + (i % 2 == 0 ? "A" : "B") +
                                     "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
                                     "Program \"fp\" { SubProgram { \"f\" } } } "
                                     "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } "
                                     "Program \"vp\" { SubProgram { \"v\" } } "
                                     "Program \"fp\" { SubProgram { \"f\" } } } } }";
            materials.push_back(Material::CreateMaterialFromShaderText(text.c_str(), 0));
        }

        header = ORVEX_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
        header->activeLight = &culledLight;
        header->cullData = stage.header->cullData;
        header->splits = stage.header->splits;
        header->width = header->height = 4096;
        header->columns = stage.header->columns;
        header->rows = stage.header->rows;
        header->cascadeWidth = header->cascadeHeight = 2048;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> x(-80.0f, 80.0f), z(1.0f, 160.0f), y(0.0f, 10.0f);
        for (int i = 0; i < kCasterCount; ++i)
        {
            // Component 0 is the Transform, 1 the MeshFilter and 2 the MeshRenderer; the casts
            // below rely on this order.
            GameObject& object =
                CreateGameObject("Caster", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            objects.push_back(&object);
            const Vector3f centre(x(random), y(random), z(random));
            object.GetTransform().SetPosition(centre);
            static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(cube);
            MeshRenderer& renderer = static_cast<MeshRenderer&>(object.GetComponentAtIndex(2));
            renderer.SetMaterialCount(1);
            // Materials go round in turn, so neighbours in the queue differ in material and each
            // material gets 20000 / 16 = 1250 casters.
            renderer.SetMaterial(materials[static_cast<size_t>(i % kMaterialCount)]->GetInstanceID(), 0);
            // Position, mesh and material are set first, then the transform info is refreshed, and
            // only then is the render node made, so that the node is built from the final bounds.
            renderer.UpdateTransformInfo();
            renderer.AddAsRenderNode(header->nodes, kDynamicRenderers, i, -1);
            header->casterBounds.Encapsulate(centre - Vector3f(1, 1, 1));
            header->casterBounds.Encapsulate(centre + Vector3f(1, 1, 1));
        }
    }
};

JobScene& SceneWithMaterials()
{
    static JobScene scene;
    return scene;
}

void RunJob(benchmark::State& state, bool cullCascades)
{
    ShadowMapJobHeader& header = *SceneWithMaterials().header;
    for (auto _ : state)
    {
        // Lists and box start empty in every iteration, so no iteration works on results of the
        // one before. Shrinking to zero is part of the measured time.
        header.parts.resize_uninitialized(0);
        header.casters.resize_uninitialized(0);
        header.visibleCasterBox = MinMaxAABB();
        RunShadowMapSetup(header, cullCascades);
        benchmark::DoNotOptimize(header.worldToShadow);
    }
    int reaching = 0;
    uint64_t signature = 0;
    for (const ShadowCasterNodeRecord& record : header.casters)
    {
        reaching += record.cascadeMask != 0 ? 1 : 0;
        // A polynomial hash in wrapping unsigned arithmetic, so order matters: masks 1 then 3 give
        // 1 * 31 + 3 = 34, while 3 then 1 give 94. Comparing the counter between runs shows
        // whether the culling still decides the same.
        signature = signature * 31 + record.cascadeMask;
    }
    // Equal for equal masks in the same order.
    state.counters["mask signature"] = static_cast<double>(signature % 1000003);
    state.counters["casters"] = static_cast<double>(header.casters.size());
    state.counters["parts"] = static_cast<double>(header.parts.size());
    state.counters["casters in a cascade"] = reaching;
    // One item is one caster, so the reported rate is casters per second.
    state.SetItemsProcessed(state.iterations() * kCasterCount);
}

void BM_ShadowMapSetupJob(benchmark::State& state)
{
    RunJob(state, true);
}

void BM_ShadowMapSetupJobWithoutCascadeCulling(benchmark::State& state)
{
    RunJob(state, false);
}

void Run(benchmark::State& state, bool cullCascades)
{
    SetupScene& scene = Scene();
    for (auto _ : state)
    {
        // Culling leaves its result in the masks, so they are put back to one common value before
        // each run. Both variants pay for this loop inside the timed section.
        for (ShadowCasterNodeRecord& record : scene.header->casters)
            record.cascadeMask = 1;
        SetupDirectionalShadowCascades(*scene.header, scene.light, cullCascades);
        benchmark::DoNotOptimize(scene.header->worldToShadow);
    }
    int reaching = 0;
    for (const ShadowCasterNodeRecord& record : scene.header->casters)
        reaching += record.cascadeMask != 0 ? 1 : 0;
    state.counters["casters in a cascade"] = reaching;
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

// The classes the job's scene makes register themselves from their own
// units; naming them here links those units in.
void (*const kLinkedClasses[])() = {&Mesh::RegisterClass, &MeshFilter::RegisterClass,
                                    &MeshRenderer::RegisterClass};

bool SetUpBenchmarks()
{
    // Uses the table, so that it and the references it holds are not optimised away.
    benchmark::DoNotOptimize(kLinkedClasses);
    // The object model, the class tables and the message tables have to be ready before the two
    // scenes below create objects.
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    Scene();
    SceneWithMaterials();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);

// UseRealTime measures elapsed time instead of the calling thread's CPU time, so time spent
// waiting for other threads is included.
BENCHMARK(BM_ShadowMapSetupJob)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowMapSetupJobWithoutCascadeCulling)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectionalSetupWithCascadeCulling)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectionalSetupWithoutCascadeCulling)->UseRealTime()->Unit(benchmark::kMicrosecond);
