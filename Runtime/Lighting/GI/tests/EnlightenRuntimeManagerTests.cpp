/*
 * Drives the runtime manager one frame at a time and checks what arrives in the kit: worker
 * properties, systems, lights, albedo, emission and the environment, then the debug cycler and its
 * views. Changes flow from the settings and the scene into the manager, which compares them in a
 * frame and queues commands for the worker thread. The tests therefore flush the queue before a
 * frame, since a busy queue makes the manager skip it, and again before reading the worker. The
 * fixture's settings occupy a global manager slot for the length of a test, and its one system is
 * known by two hashes, one for its files and stored data and one for its input.
 */
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "Platform/GIKit/GICpuSystem.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/GI/GISystemSync.h"
#include "Runtime/Lighting/GI/RadiosityData.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/GI/GICycler.h"
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"
#include "Runtime/Lighting/GI/GIRuntimeModule.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Scene/RuntimeScene.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

using namespace gikit::Enlighten;

namespace
{
// Names the system's files on disk and, through ToHash, is the radiosity hash in the mapping and
// the key into the data store.
const uint8_t kSystem[16] = {0xe1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Lightmap settings of the test in their slot, one system in one atlas.
class EnlightenRuntimeManagerTest : public GIFileTest
{
protected:
    void SetUp() override
    {
        GIFileTest::SetUp();
        // The slot is global, so what it held is kept and put back by TearDown.
        m_Previous = GetGameManagerPtrFromSlot(kLightmapSettingsSlot);
        m_Settings = static_cast<LightmapSettings*>(
            ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        ASSERT_NE(nullptr, m_Settings);
        m_Settings->Reset();
        SetGameManagerInSlot(kLightmapSettingsSlot, m_Settings);
        EnlightenSystemInformation system;
        // The input hash. It also goes into the head of the system core file, and albedo updates
        // and kit lookups use it, while files and the data store go by the radiosity hash.
        system.inputSystemHash = Hash128{{0x100, 0}};
        system.radiositySystemHash = ToHash(kSystem);
        m_Settings->m_EnlightenSceneMapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 8;
        atlas.atlasHash = Hash128{{0xA7, 0}};
        m_Settings->m_EnlightenSceneMapping.m_SystemAtlases.push_back(atlas);
    }
    void TearDown() override
    {
        // The slot is given its old value before the settings are destroyed, so it does not point
        // at a dead object in between.
        SetGameManagerInSlot(kLightmapSettingsSlot, m_Previous);
        DestroyObjectImmediate(m_Settings, 0);
        GIFileTest::TearDown();
    }
    // The system of the mapping, width x height texels; `texels` replaces
    // the input workspace's texel records.
    void WriteSystem(const std::string& folder, int32_t width = 2, int32_t height = 2,
                     const gitest::Bytes* texels = nullptr)
    {
        gitest::SystemFiles files = gitest::MakeSystemFiles(width, height);
        // One record per texel: 2 x 2 gives 4, and the 5 x 2 system of the input lighting test
        // gives 10, which must match the number of records in `texels`.
        const uint32_t count = uint32_t(width * height);
        if (texels != nullptr)
            files.inputWorkspace =
                gitest::BlockFile(gitest::kInputWorkspaceKind, gitest::Head(0x1111, 0x2222, 16),
                                  {{1, 5, gitest::InputWorkspaceHeader(count, width, height)},
                                   {2, 5, *texels},
                                   {3, 5, gitest::Pattern(64, 3)},
                                   {4, 5, gitest::Pattern(32, 4)},
                                   {5, 5, gitest::Pattern(16, 5)}});
        const std::pair<const char*, gitest::Bytes> kinds[] = {
            {"iws.neo", files.inputWorkspace},
            {"vis", files.visibility},
            {"caw", files.albedoMaterial},
            {"rsc.neo", gitest::BlockFile(gitest::kSystemCoreKind, gitest::Head(0x100, 0, 48, 0x7),
                                          {{20, 5, gitest::SystemCoreHeader(width, height, count)},
                                           {22, 5, gitest::Pattern(40, 6)},
                                           {21, 5, gitest::Pattern(32, 7)},
                                           {23, 5, gitest::Pattern(8, 8)}})},
            {"rgb", files.texture},
            {"ecm", files.chartMap},
        };
        for (const auto& kind : kinds)
            ASSERT_TRUE(gitest::WriteFile(folder, gitest::FileName(kSystem, kind.first), kind.second));
    }
    // Flushing first lets the worker catch up, so the frame is not skipped as busy. The commands
    // queued by the frame itself may still be pending on return; flush again before reading the
    // worker.
    static void Frame(EnlightenRuntimeManager& manager)
    {
        manager.GetUpdateManager()->FlushCommands();
        manager.UpdateFrame();
    }
    // Additions and removals are queued commands, so the count means something only after a flush.
    size_t LiveKitSystems(EnlightenRuntimeManager& manager)
    {
        manager.GetUpdateManager()->FlushCommands();
        return manager.GetUpdateManager()->GetWorker().GetSystemCount();
    }

    // A real renderer type: the meta pass refuses the null device.
    RecordingGfxDevice m_Device{kGfxRendererOpenGLES3x};
    // Declared after the device it points to, so it is destroyed first and the device outlives its
    // use.
    ScopedGfxDevice m_Scope{&m_Device};
    ConsoleCapture m_Console;
    LightmapSettings* m_Settings = nullptr;
    GameManager* m_Previous = nullptr;
};

// The count is a percentage of the processors, held between 1 and the number of processors.
TEST_F(EnlightenRuntimeManagerTest, WorkersAreTheSettingsShareOfTheProcessors)
{
    EnlightenRuntimeManager manager(8);
    struct Case
    {
        int32_t usage;
        unsigned processors;
        int workers;
    };
    // 25 percent of 8 is 2. 25 percent of 2 is half a thread and becomes 1, as does 0 percent. 250
    // percent of 4 would be 10 and stops at 4.
    const Case cases[] = {{25, 8, 2}, {25, 2, 1}, {100, 6, 6}, {0, 8, 1}, {250, 4, 4}, {150, 8, 8}};
    for (const Case& c : cases)
    {
        m_Settings->m_RuntimeCPUUsage = c.usage;
        EXPECT_EQ(c.workers, manager.GetWorkerThreadCount(c.processors)) << c.usage << " of " << c.processors;
    }
    // Without settings the result is the same as for 25 percent: 2 of 8.
    SetGameManagerInSlot(kLightmapSettingsSlot, nullptr);
    EXPECT_EQ(2, manager.GetWorkerThreadCount(8));
    SetGameManagerInSlot(kLightmapSettingsSlot, m_Settings);
}

TEST_F(EnlightenRuntimeManagerTest, WorkerPropertiesGoOnceAndAgainOnlyWhenASettingChanges)
{
    EnlightenRuntimeManager manager(4);
    // Before the update manager exists a frame has nothing to do, and it does not create one
    // either.
    manager.UpdateFrame();
    EXPECT_EQ(nullptr, manager.GetUpdateManager());
    manager.RecreateUpdateManager();
    ASSERT_NE(nullptr, manager.GetUpdateManager());
    // Creating the update manager already sends the properties, so the two unchanged frames below
    // must leave the count at 1.
    EXPECT_EQ(1u, manager.GetWorkerPropertiesSendCount());
    // Each frame after the worker caught up, so none is skipped as busy.
    Frame(manager);
    Frame(manager);
    EXPECT_EQ(1u, manager.GetWorkerPropertiesSendCount());
    // A frame notices the change by itself; nothing has to tell the manager that a setting was
    // written.
    m_Settings->m_GISettings.m_BounceScale = 2.5f;
    Frame(manager);
    EXPECT_EQ(2u, manager.GetWorkerPropertiesSendCount());
    Frame(manager);
    EXPECT_EQ(2u, manager.GetWorkerPropertiesSendCount());
    // The send count rises when the command is queued. The worker's own copy can be compared only
    // once it has run the command.
    manager.GetUpdateManager()->FlushCommands();
    EXPECT_EQ(2.5f, manager.GetUpdateManager()->GetWorker().GetWorkerProperties().m_BounceScale);
    EXPECT_EQ(2, manager.GetUpdateManager()->GetWorker().GetWorkerProperties().m_MaxQueuedUpdates);
}

// Runs on the worker thread and holds it until the future is ready. The command carries a pointer,
// so the future must live until the command has run.
void WaitFor(CpuWorker&, std::shared_future<void>* const& open)
{
    open->wait();
}

TEST_F(EnlightenRuntimeManagerTest, AFrameDoesNothingWhileTwoUpdatesAreQueued)
{
    EnlightenRuntimeManager manager(4);
    manager.RecreateUpdateManager();
    manager.GetUpdateManager()->FlushCommands();
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    // Queued ahead of the two updates, so the worker is stuck here and both stay in the queue.
    // Without the gate the worker might finish them before the busy check.
    manager.GetUpdateManager()->EnqueueCommand(
        std::make_unique<WorkerFunctionParameterCommand<std::shared_future<void>*>>(&WaitFor, &open));
    manager.GetUpdateManager()->EnqueueUpdate();
    manager.GetUpdateManager()->EnqueueUpdate();
    ASSERT_TRUE(manager.GetUpdateManager()->IsBusy());
    const uint64_t updates = manager.GetUpdateCount();
    // A change made while the queue is full: the skipped frame must not send it, and it must not
    // be lost either.
    m_Settings->m_GISettings.m_BounceScale = 3.0f;
    manager.UpdateFrame();
    EXPECT_EQ(updates, manager.GetUpdateCount());
    EXPECT_EQ(1u, manager.GetWorkerPropertiesSendCount());
    // The gate opens before the flush. In the other order this thread would wait for a worker that
    // is itself waiting for the gate.
    gate.set_value();
    manager.GetUpdateManager()->FlushCommands();
    manager.UpdateFrame();
    // One update for the one frame that ran; the skipped frame is not made up for. The changed
    // bounce scale goes along with it.
    EXPECT_EQ(updates + 1, manager.GetUpdateCount());
    EXPECT_EQ(2u, manager.GetWorkerPropertiesSendCount());
}

TEST_F(EnlightenRuntimeManagerTest, ASynchronousFrameWithoutSystemsEnqueuesOneUpdate)
{
    // With an empty mapping there is no system to wait for or to solve, and the synchronous frame
    // must still queue its update, exactly once.
    m_Settings->m_EnlightenSceneMapping.m_Systems.clear();
    m_Settings->m_EnlightenSceneMapping.m_SystemAtlases.clear();
    EnlightenRuntimeManager manager(4);
    manager.RecreateUpdateManager();
    manager.SetSynchronousUpdate(true);
    const uint64_t updates = manager.GetUpdateCount();
    manager.UpdateFrame();
    EXPECT_EQ(updates + 1, manager.GetUpdateCount());
}

TEST_F(EnlightenRuntimeManagerTest, ASceneFromItsPathLoadsItsSystemsAndAnotherCPUShareReaddsThem)
{
    // The scene manager is global. The test makes one only when there is none, and then destroys
    // only its own.
    bool ownsScenes = GetRuntimeSceneManager() == nullptr;
    if (ownsScenes)
        CreateRuntimeSceneManager();
    const std::string scenePath = m_Folder + "/Levels/Forest.scene";
    // The data folder follows from the scene's path: Levels/Forest.scene has its files in
    // Levels/GI/Forest.
    WriteSystem(m_Folder + "/Levels/GI/Forest");
    RuntimeScene* scene =
        GetRuntimeSceneManager()->CreateScene(scenePath.c_str(), "", RuntimeScene::Identifier{}, -1);
    {
        // The inner scope ends the manager before the scene it loaded from is destroyed.
        EnlightenRuntimeManager manager(8);
        manager.LoadSceneGIData(scene->GetHandle());
        ASSERT_NE(nullptr, manager.GetUpdateManager());
        // The settings as Reset leaves them give 2 of 8 processors.
        EXPECT_EQ(2, manager.GetWorkerThreadCountInUse());
        EXPECT_EQ(1u, LiveKitSystems(manager));
        EXPECT_NE(nullptr, manager.GetAtlasTextures().FindSet(Hash128{{0xA7, 0}}));
        EXPECT_EQ(1u, m_Settings->GetRealtimeLightmapTextureCount());

        // Half of 8 processors is 4 threads. The next frame applies the new number, and the system
        // must be in the kit again afterwards, still once.
        m_Settings->m_RuntimeCPUUsage = 50;
        manager.UpdateFrame();
        EXPECT_EQ(4, manager.GetWorkerThreadCountInUse());
        EXPECT_EQ(1u, LiveKitSystems(manager));

        // Nothing wanted any more: the kit and the store let the system go.
        m_Settings->m_EnlightenSceneMapping.m_Systems.clear();
        manager.SyncSceneGIData("");
        EXPECT_EQ(0u, LiveKitSystems(manager));
        EXPECT_EQ(nullptr, manager.GetDataStore().FindSystem(ToHash(kSystem)));
        // The atlas set outlives its last system until a frame sweeps it, so it is looked up after
        // one more frame.
        manager.UpdateFrame();
        EXPECT_EQ(nullptr, manager.GetAtlasTextures().FindSet(Hash128{{0xA7, 0}}));
    }
    GetRuntimeSceneManager()->DestroyScene(scene);
    if (ownsScenes)
        DestroyRuntimeSceneManager();
}
} // namespace

TEST_F(EnlightenRuntimeManagerTest, ALightChangeIsOneRemovalAndOneAdditionAndDroppedLightsLeaveTheKit)
{
    m_Settings->m_EnlightenSceneMapping.m_Systems.clear();
    m_Settings->m_EnlightenSceneMapping.m_SystemAtlases.clear();
    GameObject& object = CreateGameObject("GI Frame Light", "Transform", "Light", nullptr);
    Light& light = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    light.GetWritableLightData().m_Type = kLightPoint;
    light.GetWritableLightData().m_Lightmapping = static_cast<int>(kGIRealtimeLightMode);
    // Brings the light's derived values in line with the fields written above, before the manager
    // first reads the light.
    light.Precalc();
    EnlightenRuntimeManager manager(4);
    manager.RecreateUpdateManager();
    // One frame queues the light changes, and the flush after it makes the worker apply them
    // before the count is read.
    auto kitLights = [&]()
    {
        Frame(manager);
        manager.GetUpdateManager()->FlushCommands();
        return manager.GetUpdateManager()->GetWorker().GetLightCount();
    };
    EXPECT_EQ(1u, kitLights());
    // The kit knows a light by a hash of its state, so a changed light appears there under a new
    // guid.
    const Hash128 first = ComputeGILightHash(light);
    const uint64_t sends = manager.GetUpdateManager()->GetWorker().GetLightUpdateCount();
    // Nothing changed, so this frame sends no light and the worker's update count stays put.
    EXPECT_EQ(1u, kitLights());
    EXPECT_EQ(sends, manager.GetUpdateManager()->GetWorker().GetLightUpdateCount());

    // Moving the light changes its hash: the entry under the old hash is removed and one is added
    // under the new. The number of lights stays 1, and the update count rises by one, so the
    // removal is not counted as an update.
    object.GetTransform().SetPosition(Vector3f(0, 5, 0));
    light.OnTransformChanged();
    EXPECT_EQ(1u, kitLights());
    const auto& worker = manager.GetUpdateManager()->GetWorker();
    EXPECT_EQ(nullptr, worker.FindLight(ToGuid(first)));
    EXPECT_NE(nullptr, worker.FindLight(ToGuid(ComputeGILightHash(light))));
    EXPECT_EQ(sends + 1, worker.GetLightUpdateCount());

    // Disabling takes the light out of the kit within a frame, and enabling puts it back.
    light.SetEnabled(false);
    EXPECT_EQ(0u, kitLights());
    light.SetEnabled(true);
    EXPECT_EQ(1u, kitLights());
    // Realtime lightmaps off: the mask is 0 and the light leaves the kit.
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = false;
    EXPECT_EQ(0u, kitLights());
    EXPECT_EQ(0u, manager.GetLightSetSize());
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = true;
    // A new update manager is given the lights again.
    EXPECT_EQ(1u, kitLights());
    // The new worker starts without lights although nothing in the scene has changed, so comparing
    // hashes with the last frame would not be enough to fill it.
    manager.RecreateUpdateManager();
    EXPECT_EQ(1u, kitLights());
    DestroyObjectImmediate(&object, 0);
}

// An animated emission colour of a mapped renderer, through the material
// animation binding: one albedo update queued, handed to the kit next frame,
// and the kit's output lit by it.
TEST_F(EnlightenRuntimeManagerTest, AnimatedEmissionQueuesOneAlbedoUpdateThatReachesTheKit)
{
    GameObject& object = CreateGameObject("GI Emitter", "Transform", "MeshRenderer", nullptr);
    auto* renderer = static_cast<MeshRenderer*>(object.FindComponentDerivedFrom(MeshRenderer::kClassID));
    renderer->m_DynamicLightmapIndex = 0;
    EnlightenRendererInformation information;
    information.renderer = PPtr<Object>(renderer->GetInstanceID());
    information.systemId = 0;
    information.instanceHash = Hash128{{0x77, 0x78}};
    m_Settings->m_EnlightenSceneMapping.m_Renderers.push_back(information);
    // The system's renderer count must cover the entry just added, and the index is rebuilt after
    // both are in place so that the renderer can be found.
    m_Settings->m_EnlightenSceneMapping.m_Systems[0].rendererSize = 1;
    m_Settings->m_EnlightenSceneMapping.RebuildRendererIndex();
    WriteSystem(m_Folder);
    EnlightenRuntimeManager manager(2);
    manager.SetSynchronousUpdate(true);

    // Not loaded yet: nothing is queued.
    EXPECT_FALSE(manager.UpdateRendererAlbedoColor(renderer, ColorRGBAf(1, 0, 0, 1)));
    EXPECT_FALSE(manager.UpdateRendererAlbedoColor(nullptr, ColorRGBAf(1, 0, 0, 1)));
    manager.SyncSceneGIData(m_Folder.c_str());
    ASSERT_EQ(1u, LiveKitSystems(manager));
    // A frame up front, so that the albedo request made by loading the system is not mixed into
    // the counts taken below.
    Frame(manager);
    const uint32_t counter = manager.GetAlbedoUpdateCounter();

    IEnlighten* previous = GetIEnlighten();
    // The animation binding has no manager passed to it and reaches this one through the global
    // interface.
    SetIEnlighten(&manager);
    RendererMaterialAnimationBinding binding;
    for (const char* path :
         {"material._EmissionColor.r", "material._EmissionColor.g", "material._EmissionColor.b"})
    {
        GenericBinding generic;
        ASSERT_TRUE(binding.GenerateBinding(path, false, generic));
        BoundCurve bound;
        binding.BindValue(*renderer, generic, bound);
        // The last letter of the path selects the channel: red gets 0.5, green and blue 0. Each
        // call sets one channel of the colour.
        binding.SetFloatValue(bound, std::string(path).back() == 'r' ? 0.5f : 0.0f);
    }
    // The manager is a local object, so the global interface must not go on pointing at it.
    SetIEnlighten(previous);
    // Three channels were written, yet the system is queued once: a second change before the frame
    // joins the entry already there.
    ASSERT_EQ(1u, manager.GetAlbedoUpdateQueue().size());
    // Queue entries are input hashes, not the radiosity hash that names the files.
    EXPECT_EQ(0x100u, manager.GetAlbedoUpdateQueue()[0].u64[0]);

    const uint64_t sets = manager.GetUpdateManager()->GetWorker().GetAlbedoSetCount();
    Frame(manager);
    manager.GetUpdateManager()->FlushCommands();
    EXPECT_TRUE(manager.GetAlbedoUpdateQueue().empty());
    EXPECT_EQ(counter + 1, manager.GetAlbedoUpdateCounter());
    EXPECT_EQ(sets + 1, manager.GetUpdateManager()->GetWorker().GetAlbedoSetCount());
    const CpuSystem* system = manager.GetUpdateManager()->GetWorker().FindSystem(ToGuid(Hash128{{0x100, 0}}));
    ASSERT_NE(nullptr, system);
    // 2 x 2 texels with three channels make 12 floats. Index 10 below is the green of the last
    // texel, 3 * 3 + 1.
    ASSERT_EQ(12u, system->GetEmission().size());
    // 0.5 in gamma space is about 0.214 linear; every texel emits it.
    EXPECT_NEAR(0.2140411f, system->GetEmission()[0], 1e-5f);
    EXPECT_EQ(0.0f, system->GetEmission()[10]);
    DestroyObjectImmediate(&object, 0);
}

// A queued system whose data went away is reported once and dropped.
TEST_F(EnlightenRuntimeManagerTest, AnAlbedoUpdateWithoutDataIsReportedAndDropped)
{
    WriteSystem(m_Folder);
    EnlightenRuntimeManager manager(2);
    manager.SyncSceneGIData(m_Folder.c_str());
    // Called directly, the update reports through its result: true for the loaded system, false
    // for a hash that no system has.
    EXPECT_TRUE(manager.IssueAlbedoUpdate(Hash128{{0x100, 0}}));
    EXPECT_FALSE(manager.IssueAlbedoUpdate(Hash128{{0x200, 0}}));
    LogCapture errors;
    GameObject& object = CreateGameObject("GI Emitter", "Transform", "MeshRenderer", nullptr);
    Object* renderer = object.FindComponentDerivedFrom(MeshRenderer::kClassID);
    EnlightenRendererInformation information;
    information.renderer = PPtr<Object>(renderer->GetInstanceID());
    information.instanceHash = Hash128{{0x77, 0x78}};
    m_Settings->m_EnlightenSceneMapping.m_Renderers.push_back(information);
    m_Settings->m_EnlightenSceneMapping.m_Systems[0].rendererSize = 1;
    m_Settings->m_EnlightenSceneMapping.RebuildRendererIndex();
    // Accepted, because the renderer's system can still be found; the failure has to come later,
    // in the frame.
    ASSERT_TRUE(manager.UpdateRendererAlbedoColor(renderer, ColorRGBAf(0.2f, 0.4f, 0.6f, 1)));
    // The system leaves the mapping before the frame: its data cannot be found.
    m_Settings->m_EnlightenSceneMapping.m_Systems[0].inputSystemHash = Hash128{{0x300, 0}};
    errors.Expect("Failed to issue albedo update.", 1);
    Frame(manager);
    EXPECT_EQ(1, errors.Count("Failed to issue albedo update."));
    EXPECT_TRUE(manager.GetAlbedoUpdateQueue().empty());
    // The entry was dropped and not kept for another try, so this frame has no albedo update left
    // to issue.
    Frame(manager);
    DestroyObjectImmediate(&object, 0);
}

// The environment goes to the kit when its hash changes and only then; a
// GI mode that takes no environment removes it once.
TEST_F(EnlightenRuntimeManagerTest, TheEnvironmentIsSentWhenItChangesAndRemovedOnceWhenNotWanted)
{
    // The environment can be followed without any system, through the worker's count of
    // environments and its mark-all-dirty count.
    m_Settings->m_EnlightenSceneMapping.m_Systems.clear();
    GameManager* previous = GetGameManagerPtrFromSlot(kRenderSettingsSlot);
    auto* render = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    render->Reset();
    // With this mode the environment is made from plain colours, so no sky has to be drawn.
    render->m_AmbientMode = kAmbientTrilight;
    render->m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    SetGameManagerInSlot(kRenderSettingsSlot, render);
    {
        EnlightenRuntimeManager manager(2);
        manager.RecreateUpdateManager();
        const CpuWorker& worker = manager.GetUpdateManager()->GetWorker();
        // Runs a frame and returns how often the worker has marked everything dirty. A rise of one
        // means that one environment change arrived.
        auto dirtyMarks = [&]
        {
            Frame(manager);
            manager.GetUpdateManager()->FlushCommands();
            return worker.GetMarkAllDirtyCount();
        };
        // Includes whatever start-up marked, so the later checks are relative to this value.
        const uint64_t first = dirtyMarks();
        EXPECT_EQ(1u, worker.GetEnvironmentCount());
        ASSERT_NE(nullptr, manager.GetEnvironmentBuffer());
        // +Y, texel 0, is the sky colour.
        const float* up =
            manager.GetEnvironmentBuffer() + 2 * kGIEnvironmentResolution * kGIEnvironmentResolution * 4;
        EXPECT_EQ(1.0f, up[0]);
        EXPECT_EQ(0.0f, up[1]);
        EXPECT_EQ(first, dirtyMarks());

        // The ground colour is part of the environment, so this alone changes its hash and sends
        // it again.
        render->m_AmbientGroundColor = ColorRGBAf(0, 0, 1, 1);
        EXPECT_EQ(first + 1, dirtyMarks());
        // Mode 1 takes no environment. The removal marks everything dirty once, and the following
        // frame has nothing left to remove.
        m_Settings->m_GISettings.m_EnvironmentLightingMode = 1;
        EXPECT_EQ(first + 2, dirtyMarks());
        EXPECT_EQ(0u, worker.GetEnvironmentCount());
        EXPECT_EQ(first + 2, dirtyMarks());
        // A skybox cannot be drawn here: the environment stays out of the kit.
        m_Settings->m_GISettings.m_EnvironmentLightingMode = 0;
        Material* skybox = static_cast<Material*>(
            ProduceObject(Material::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        render->m_AmbientMode = kAmbientSkybox;
        render->m_SkyboxMaterial = PPtr<Material>(skybox->GetInstanceID());
        // The change still marks everything dirty once, though the worker holds no environment
        // afterwards.
        EXPECT_EQ(first + 3, dirtyMarks());
        EXPECT_EQ(0u, worker.GetEnvironmentCount());
        // The reference is cleared before the material is destroyed. The ambient mode is still
        // skybox, but without a material the environment can be made again and returns to the kit.
        render->m_SkyboxMaterial = PPtr<Material>();
        DestroyObjectImmediate(skybox, 0);
        EXPECT_EQ(first + 4, dirtyMarks());
        EXPECT_EQ(1u, worker.GetEnvironmentCount());
    }
    // By now the manager is gone; the slot is restored before the settings object it pointed to is
    // destroyed.
    SetGameManagerInSlot(kRenderSettingsSlot, previous);
    DestroyObjectImmediate(render, 0);
}

namespace
{
// Reads back a flat colour (A, R, G, B bytes) as if the meta pass drew it.
class FlatReadbackDevice final : public RecordingGfxDevice
{
public:
    FlatReadbackDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) {}
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override
    {
        // The base class records the call, which lets the test count the readbacks, and then the
        // pixels are overwritten.
        RecordingGfxDevice::ReadbackImage(image, x, y, width, height, destX, destY);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                uint8_t* pixel = image.GetRowPtr(row) + column * 4;
                pixel[0] = 255;
                pixel[1] = 200;
                pixel[2] = 100;
                pixel[3] = 50;
            }
        return true;
    }
};
} // namespace

// A system queued when its scene loaded has its albedo and emission rendered,
// converted and handed to the kit in the next frame.
TEST_F(EnlightenRuntimeManagerTest, RequestedAlbedoIsRenderedConvertedAndHandedToTheKit)
{
    // Takes the place of the fixture's recording device until the end of the test, so that the
    // meta pass reads back known pixels.
    FlatReadbackDevice device;
    ScopedGfxDevice scope(&device);
    // As with the scene manager, the global buffer manager is made and cleaned up only when it was
    // missing.
    const bool ownsBuffers = GetRenderBufferManagerPtr() == nullptr;
    if (ownsBuffers)
        InitializeRenderBufferManager();
    WriteSystem(m_Folder);
    {
        EnlightenRuntimeManager manager(2);
        manager.SyncSceneGIData(m_Folder.c_str());
        ASSERT_EQ(1u, LiveKitSystems(manager));
        // Loading the system queues the request and renders nothing yet; the frame below does the
        // work.
        ASSERT_EQ(1u, manager.GetSystemSync().GetAlbedoRequests().size());
        const uint32_t counter = manager.GetAlbedoUpdateCounter();
        Frame(manager);
        manager.GetUpdateManager()->FlushCommands();
        EXPECT_TRUE(manager.GetSystemSync().GetAlbedoRequests().empty());
        EXPECT_EQ(counter + 1, manager.GetAlbedoUpdateCounter());
        EXPECT_EQ(1u, manager.GetUpdateManager()->GetWorker().GetAlbedoSetCount());
        // Two meta renders (albedo and emission), each drawn twice over no renderers.
        EXPECT_EQ(2, device.Count("ReadbackImage"));
        RadiosityData* data = manager.GetDataStore().FindSystem(ToHash(kSystem));
        ASSERT_NE(nullptr, data);
        // The device returns A, R, G, B as 255, 200, 100, 50. The stored textures are in R, G, B,
        // A order, so alpha moves to the end.
        const uint8_t expected[4] = {200, 100, 50, 255};
        EXPECT_EQ(0, std::memcmp(expected, data->PeekAlbedoTextureData(), 4));
        // Byte 12 is the fourth and last texel of the 2 x 2 image, which shows that the conversion
        // went through to the end.
        EXPECT_EQ(0, std::memcmp(expected, data->PeekEmissionTextureData() + 12, 4));
        // The emissive values follow one element of the buffer's own type, which has to be skipped
        // before reading floats.
        const auto* emissive = reinterpret_cast<const float*>(data->GetEmissiveBuffer() + 1);
        // The byte 200 becomes about 0.784, a plain division by 255 with no gamma conversion.
        EXPECT_FLOAT_EQ(200.0f / 255.0f, emissive[0]);

        // Realtime lightmaps off: the emission image is black.
        m_Settings->m_GISettings.m_EnableRealtimeLightmaps = false;
        // The update still succeeds, because the albedo is wanted either way; only the emission
        // turns to zero.
        EXPECT_TRUE(manager.UpdateSystemAlbedo(Hash128{{0x100, 0}}, false));
        EXPECT_EQ(0, data->PeekEmissionTextureData()[0]);
        EXPECT_FALSE(manager.UpdateSystemAlbedo(Hash128{{0x200, 0}}, true));
    }
    if (ownsBuffers)
        CleanupRenderBufferManager();
}

// The GI cycler: made switched off, stepping with wrap-around over the
// mapping's renderers, and, once a test switches it on, the system's debug
// texture drawn with the wire box.
TEST_F(EnlightenRuntimeManagerTest, TheCyclerStepsThroughTheLitRenderersAndDrawsOnlyWhenOn)
{
    ASSERT_TRUE(GICyclerExists());
    // Every camera render reaches the cycler through the camera's hook.
    EXPECT_NE(nullptr, GetCameraRenderedHook());
    GICycler& cycler = GetGICycler();
    // The cycler is global state. This copy serves to check the defaults and is written back at
    // the end of the test.
    const GICycler saved = cycler;
    EXPECT_FALSE(saved.enabled);
    EXPECT_EQ(0, saved.rendererInstanceID);
    EXPECT_EQ(3, saved.viewMode);
    EXPECT_EQ(2.0f, saved.interval);

    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& object = CreateGameObject("GI Cycled", "Transform", "MeshRenderer", nullptr);
        objects.push_back(&object);
        EnlightenRendererInformation information;
        information.renderer =
            PPtr<Object>(object.FindComponentDerivedFrom(MeshRenderer::kClassID)->GetInstanceID());
        m_Settings->m_EnlightenSceneMapping.m_Renderers.push_back(information);
    }
    m_Settings->m_EnlightenSceneMapping.m_Systems[0].rendererSize = 3;
    // Stepping reads the mapping, so the index has to match the three renderers before the first
    // step.
    m_Settings->m_EnlightenSceneMapping.RebuildRendererIndex();
    auto rendererAt = [&](size_t i)
    { return m_Settings->m_EnlightenSceneMapping.m_Renderers[i].renderer.GetInstanceID(); };
    // Stepping works on the cycler it is given, so a local one is used and the global one keeps
    // its defaults.
    GICycler probe;
    StepGICycler(probe, 1);
    EXPECT_EQ(1, probe.currentIndex);
    EXPECT_EQ(rendererAt(1), probe.rendererInstanceID);
    EXPECT_EQ(0x100u, probe.systemHash.u64[0]);
    // 1 + 2 = 3 wraps to 0 with three renderers.
    StepGICycler(probe, 2);
    EXPECT_EQ(0, probe.currentIndex);
    // Stepping back from 0 must give 2. A bare % would give -1 here, so the wrap has to handle
    // negative sums.
    StepGICycler(probe, -1);
    EXPECT_EQ(2, probe.currentIndex);
    EXPECT_EQ(rendererAt(2), probe.rendererInstanceID);

    // Switched off and without a renderer the hook draws nothing.
    WriteSystem(m_Folder);
    const bool wasPlaying = IsApplicationPlaying();
    // Set before the runtime module is initialised; the old value returns once the module has been
    // cleaned up.
    SetApplicationPlaying(true);
    InitializeGIRuntimeModule();
    GetGIRuntimeManager()->SyncSceneGIData(m_Folder.c_str());
    // Every draw of the cycler starts with an immediate begin, so an unchanged count means that
    // nothing was drawn.
    const int before = m_Device.Count("ImmediateBegin");
    UpdateGICycler(cycler);
    EXPECT_EQ(before, m_Device.Count("ImmediateBegin"));
    EXPECT_EQ(nullptr, cycler.texture);

    // On: the first step picks renderer 1; its system's albedo texture is made.
    ASSERT_NE(nullptr,
              GetGIRuntimeManager()->GetDataStore().FindSystem(ToHash(kSystem))->GetAlbedoTextureData());
    cycler.enabled = true;
    cycler.viewMode = kGIDebugTextureAlbedo;
    // Makes a step due at once, without waiting for the interval of 2 seconds.
    cycler.nextStepTime = 0.0;
    UpdateGICycler(cycler);
    EXPECT_EQ(1, cycler.currentIndex);
    EXPECT_NE(nullptr, cycler.texture);
    if (cycler.texture != nullptr)
    {
        // The name carries the texture type and the size, here the 2 x 2 that WriteSystem uses by
        // default.
        EXPECT_STREQ("Orvex GI textype:1 (2x2)", cycler.texture->GetName());
    }
    // Without the debug shaders nothing is drawn; with them the wire box
    // (12 edges), the border and the texture.
    EXPECT_EQ(before, m_Device.Count("ImmediateBegin"));
    GetGraphicsCaps().SetDefaults();
    auto* mapper = static_cast<ScriptMapper*>(
        AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
    // The cycler's shaders are looked up by name through this slot, so the mapper must be there
    // before the shaders are any use.
    SetGameManagerInSlot(kScriptMapperSlot, mapper);
    std::vector<Material*> holders;
    for (const char* name : {"Unlit/Color", "Hidden/GIDebug/TextureUV", "Hidden/GIDebug/UV1sAsPositions"})
    {
        const std::string text =
            std::string("Shader \"") + name +
            "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" "
            "{ SubProgram { \"f\" } } } } }";
        // Each material is kept because it is the way back to its shader, both for the mapper and
        // for the destruction below.
        holders.push_back(Material::CreateMaterialFromShaderText(text.c_str(), 0));
        mapper->AddShader(*holders.back()->GetShader(), name);
    }
    // The same key keeps the texture. (A device whose programs the test
    // shaders' passes set.)
    Texture2D* texture = cycler.texture;
    // Paused, the cycler stays on renderer 1. A step would change the system or renderer shown and
    // blur the check that the texture is reused.
    cycler.paused = true;
    {
        RecordingGfxDevice drawing;
        ScopedGfxDevice scope(&drawing);
        UpdateGICycler(cycler);
        EXPECT_EQ(texture, cycler.texture);
        EXPECT_EQ(3, drawing.Count("ImmediateBegin"));
        // Twelve edges with two vertices each make 24, and the border and the texture add four
        // each.
        EXPECT_EQ(24 + 4 + 4, drawing.Count("ImmediateVertex"));
        // Drawing the wire box must leave the device's wireframe state off for whatever is
        // rendered next.
        EXPECT_FALSE(drawing.GetWireframe());
    }
    // Releases what the cycler holds before the shaders it drew with are destroyed.
    ReleaseGICyclerResources();
    for (Material* holder : holders)
    {
        // Read before the holder is destroyed, since the pointer comes from the holder.
        Shader* shader = holder->GetShader();
        DestroyAndFreeObject(holder);
        DestroyAndFreeObject(shader);
    }
    // Emptied first, so that no lookup by name can reach the mapper while it is being destroyed.
    SetGameManagerInSlot(kScriptMapperSlot, nullptr);
    DestroyAndFreeObject(mapper);
    ProcessPendingShaderChanges();
    GetGraphicsCaps().SetDefaults();

    ReleaseGICyclerResources();
    CleanupGIRuntimeModule();
    SetApplicationPlaying(wasPlaying);
    // Gives the next test the switched-off cycler it expects to find.
    cycler = saved;
    for (GameObject* object : objects)
        DestroyObjectImmediate(object, 0);
}

// The input lighting view: a pixel per input sample of the light reaching it
// (N.L times the light's colour), copied through the kit's worker; an
// unknown system has no count and no texture.
TEST_F(EnlightenRuntimeManagerTest, TheInputLightingViewIsAPixelPerInputSampleOfTheLightReachingIt)
{
    // Ten samples whose normals turn away from +x, lit by one light along +x.
    const float colour[3] = {0.8f, 0.4f, 0.2f};
    // Records as the input workspace stores them: three floats of normal, then a 32-bit chart
    // index, 16 bytes a texel.
    gitest::Bytes texels;
    std::vector<ColorRGBA32> expected;
    for (int i = 0; i < 10; ++i)
    {
        // Steps of 0.35 radians from 0 to 3.15. The cosine turns negative after 1.57, so samples 0
        // to 4 are lit and samples 5 to 9 face away.
        const float angle = 0.35f * static_cast<float>(i);
        const float record[3] = {std::cos(angle), std::sin(angle), 0.0f};
        const int32_t chart = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        texels.insert(texels.end(), bytes, bytes + sizeof(record));
        texels.insert(texels.end(), reinterpret_cast<const uint8_t*>(&chart),
                      reinterpret_cast<const uint8_t*>(&chart) + sizeof(chart));
        // Light from behind counts as none. Sample 0 gets the full colour (0.8, 0.4, 0.2), while
        // sample 5 at 1.75 radians would give -0.18 and becomes black.
        const float lit = std::max(0.0f, record[0]);
        expected.push_back(ConvertColorToRGBA32(lit * colour[0], lit * colour[1], lit * colour[2], 1.0f));
    }
    WriteSystem(m_Folder, 5, 2, &texels);
    const bool wasPlaying = IsApplicationPlaying();
    SetApplicationPlaying(true);
    InitializeGIRuntimeModule();
    EnlightenRuntimeManager& manager = *GetGIRuntimeManager();
    manager.SyncSceneGIData(m_Folder.c_str());
    ASSERT_EQ(1u, LiveKitSystems(manager));
    // The braces zero every field, so direction components and settings not written below are 0.
    gikit::Enlighten::SolverLight light{};
    light.m_Guid = gikit::Guid{{0x51, 0}};
    light.m_Direction[0] = 1.0f;
    for (int c = 0; c < 3; ++c)
        light.m_Colour[c] = colour[c];
    // Queued ahead of the copy of the samples, which goes through the same worker, so the light is
    // in place when they are read.
    manager.GetUpdateManager()->EnqueueUpdateLight(light);

    const Hash128 system{{0x100, 0}};
    const Hash128 unknown{{0x999, 0}};
    EXPECT_EQ(10, manager.GetInputLightingSampleCount(system));
    // An unknown system gives -1 and not 0, which keeps it apart from a system that has no
    // samples.
    EXPECT_EQ(-1, manager.GetInputLightingSampleCount(unknown));
    Texture2D* texture = CreateGICyclerTexture(manager, system, kGIDebugTextureInputLighting);
    ASSERT_NE(nullptr, texture);
    // Ten samples do not fill a rectangle of this width: 3 x 4 gives 12 pixels, two more than
    // needed.
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    std::vector<ColorRGBA32> pixels(12);
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), 12));
    // Sample i is pixel i, row after row: sample 4 is column 1 of row 1. The two spare pixels at
    // the end are not compared.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].r, pixels[i].r) << i;
        EXPECT_EQ(expected[i].g, pixels[i].g) << i;
        EXPECT_EQ(expected[i].b, pixels[i].b) << i;
        EXPECT_EQ(255, pixels[i].a) << i;
    }
    EXPECT_EQ(nullptr, CreateGICyclerTexture(manager, unknown, kGIDebugTextureInputLighting));
    std::vector<ColorRGBAf> none;
    // Besides returning false, the failed copy must leave the output vector empty.
    EXPECT_FALSE(manager.CopyInputLighting(unknown, none));
    EXPECT_TRUE(none.empty());

    // The texture was made for the caller, who has to destroy it.
    DestroyAndFreeObject(texture);
    // Ends the manager that the reference above refers to, so it must not be used after this.
    CleanupGIRuntimeModule();
    SetApplicationPlaying(wasPlaying);
}
