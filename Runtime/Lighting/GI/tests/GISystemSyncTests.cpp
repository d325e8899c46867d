#include "Runtime/Lighting/GI/GISystemSync.h"

#include <map>

#include <gtest/gtest.h>

#include "Platform/GIKit/GICpuProbeSet.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/GeoIff.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/AtlasTextureSet.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/GIDataStore.h"
#include "Runtime/Lighting/GI/GIRealtimeLightmaps.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"
#include "Testing/LogCapture.h"

using namespace gikit::Enlighten;
using gikit::Guid;

namespace
{
const uint8_t kSystemA[16] = {0xa1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kSystemB[16] = {0xb1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kSystemC[16] = {0xc1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kProbes[16] = {0xd1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class GISystemSyncTest : public GIFileTest
{
protected:
    void SetUp() override
    {
        GIFileTest::SetUp();
        m_Sync.SetUpdateManager(&m_Manager);
    }
    void TearDown() override
    {
        m_Sync.RemoveAllSystemsAndProbeSets(true);
        m_Manager.FlushCommands();
        m_Store.UnloadAll();
        GIFileTest::TearDown();
    }

    // A whole system whose kit GUID is (guid, 0).
    void WriteSystem(const uint8_t (&hash)[16], uint64_t guid, bool withCore = true)
    {
        gitest::SystemFiles files = gitest::MakeSystemFiles(2, 2);
        WriteGIFile(hash, "iws.neo", files.inputWorkspace);
        WriteGIFile(hash, "vis", files.visibility);
        WriteGIFile(hash, "caw", files.albedoMaterial);
        if (withCore)
            WriteGIFile(hash, "rsc.neo",
                        gitest::BlockFile(gitest::kSystemCoreKind, gitest::Head(guid, 0, 48, 0x7),
                                          {{20, 5, gitest::SystemCoreHeader(2, 2, 4)},
                                           {22, 5, gitest::Pattern(40, 6)},
                                           {21, 5, gitest::Pattern(32, 7)},
                                           {23, 5, gitest::Pattern(8, 8)}}));
        WriteGIFile(hash, "rgb", files.texture);
        WriteGIFile(hash, "ecm", files.chartMap);
    }
    void WriteProbeSet(uint32_t probes)
    {
        gitest::ProbeSetFiles files = gitest::MakeProbeSetFiles(probes);
        WriteGIFile(kProbes, "rpc.neo", files.core);
        WriteGIFile(kProbes, "pos", files.positions);
    }
    static GIHashSet Wanted(std::initializer_list<const uint8_t*> hashes)
    {
        GIHashSet set;
        for (const uint8_t* bytes : hashes)
        {
            Hash128 hash;
            std::memcpy(hash.u64, bytes, 16);
            set.Insert(hash);
        }
        return set;
    }
    void SyncSystems(GIHashSet wanted)
    {
        m_Sync.LoadMissingSystemData(m_Folder.c_str(), wanted);
        m_Sync.UpdateSystems(wanted, true);
        m_Store.CommitPending();
        m_Manager.FlushCommands();
    }
    static Guid KitGuid(uint64_t word) { return Guid{{word, 0}}; }

    GIDataStore m_Store;
    MultithreadCpuUpdateManager m_Manager{UpdateManagerProperties()};
    GISystemSync m_Sync{m_Store};
};

TEST_F(GISystemSyncTest, SyncingTwiceChangesNothingAndRemovalsGoBeforeAdditions)
{
    WriteSystem(kSystemA, 0x100);
    WriteSystem(kSystemB, 0x200);
    // C is A baked again: another data hash, the same kit GUID.
    WriteSystem(kSystemC, 0x100);
    SyncSystems(Wanted({kSystemA, kSystemB}));
    ASSERT_EQ(2u, m_Manager.GetWorker().GetSystemCount());
    EXPECT_EQ(2u, m_Sync.GetAlbedoRequests().size());
    CpuSystem* a = m_Manager.GetWorker().FindSystem(KitGuid(0x100));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(ToHash(kSystemA), m_Sync.GetSystemDataHash(Hash128{{0x100, 0}}));
    EXPECT_EQ(-1, a->GetRequestedUpdateCount());
    EXPECT_EQ(0, a->GetEnvironmentGuid().m_Words[0]);
    EXPECT_EQ(8u, a->GetEnvironmentGuid().m_Words[1]);

    SyncSystems(Wanted({kSystemB, kSystemA}));
    EXPECT_EQ(2u, m_Manager.GetWorker().GetSystemCount());
    EXPECT_EQ(a, m_Manager.GetWorker().FindSystem(KitGuid(0x100)));

    // A goes (its data too) before C comes: the kit then holds C's system.
    SyncSystems(Wanted({kSystemB, kSystemC}));
    ASSERT_EQ(2u, m_Manager.GetWorker().GetSystemCount());
    CpuSystem* c = m_Manager.GetWorker().FindSystem(KitGuid(0x100));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(m_Store.FindSystem(ToHash(kSystemC))->m_RadSystemCore, c->GetRadSystemCore());
    EXPECT_EQ(nullptr, m_Store.FindSystem(ToHash(kSystemA)));
    EXPECT_TRUE(m_Store.GetCommittedSystems().Contains(ToHash(kSystemB)));

    // Only what is no longer wanted leaves the kit and the store.
    SyncSystems(Wanted({kSystemC}));
    EXPECT_EQ(1u, m_Manager.GetWorker().GetSystemCount());
    EXPECT_EQ(nullptr, m_Store.FindSystem(ToHash(kSystemB)));
    EXPECT_NE(nullptr, m_Store.FindSystem(ToHash(kSystemC)));
}

TEST_F(GISystemSyncTest, AMissingCoreReportsTheFileTheHashAndTheMissingData)
{
    WriteSystem(kSystemA, 0x100, false);
    LogCapture log;
    log.Expect("Failed opening GI file: '");
    log.Expect(
        ("Failed loading system data for hash: 0x" + std::string(Hash128ToString(ToHash(kSystemA)).c_str()))
            .c_str());
    log.Expect("Error adding system: Data not available.");
    SyncSystems(Wanted({kSystemA}));
    EXPECT_EQ(0u, m_Manager.GetWorker().GetSystemCount());
    EXPECT_EQ(0u, m_Sync.GetSystemCount());
    EXPECT_EQ(32u, Hash128ToString(ToHash(kSystemA)).size());
}

TEST_F(GISystemSyncTest, TheKitRefusingAnAllocationOrAnAddIsReportedAndLeavesItOut)
{
    WriteSystem(kSystemA, 0x100);
    WriteProbeSet(3);
    struct Case
    {
        uint32_t refusal;
        const char* message;
    };
    const Case cases[] = {
        {MultithreadCpuUpdateManager::kRefuseAllocateSystem,
         "Error adding system: Failed to allocate system."},
        {MultithreadCpuUpdateManager::kRefuseAddSystem,
         "Error adding system: Failed to add system to manager."},
        {MultithreadCpuUpdateManager::kRefuseAllocateProbeSet,
         "Error adding probe set: Failed to allocate probe set."},
        {MultithreadCpuUpdateManager::kRefuseAddProbeSet,
         "Error adding probe set: Failed to add probe set to manager."},
    };
    GIHashSet probes = Wanted({kProbes});
    m_Sync.LoadMissingProbeSetData(m_Folder.c_str(), probes);
    m_Sync.ResizeProbeOutput(3);
    const std::map<Hash128, int32_t, GIHashLess> firstProbe = {{ToHash(kProbes), 0}};
    for (const Case& c : cases)
    {
        m_Manager.SetRefusals(c.refusal);
        {
            LogCapture log;
            log.Expect(c.message);
            SyncSystems(Wanted({kSystemA}));
            m_Sync.UpdateProbeSets(probes, false, firstProbe);
            m_Manager.FlushCommands();
        }
        const bool systemRefused = c.refusal <= MultithreadCpuUpdateManager::kRefuseAddSystem;
        EXPECT_EQ(systemRefused ? 0u : 1u, m_Sync.GetSystemCount()) << c.message;
        EXPECT_EQ(systemRefused ? 0u : 1u, m_Manager.GetWorker().GetSystemCount()) << c.message;
        EXPECT_EQ(systemRefused ? 1u : 0u, m_Sync.GetProbeSetCount()) << c.message;
        m_Manager.SetRefusals(0);
        m_Sync.RemoveAllSystemsAndProbeSets(false);
        m_Manager.FlushCommands();
    }
    // Refused ones are tried again by the next sync.
    SyncSystems(Wanted({kSystemA}));
    m_Sync.UpdateProbeSets(probes, false, firstProbe);
    m_Manager.FlushCommands();
    EXPECT_EQ(1u, m_Manager.GetWorker().GetSystemCount());
    EXPECT_EQ(1u, m_Manager.GetWorker().GetProbeSetCount());
}

TEST_F(GISystemSyncTest, ProbeSetsWriteIntoTheirPartOfTheProbeOutputAndAResizeZeroesIt)
{
    WriteProbeSet(2);
    GIHashSet probes = Wanted({kProbes});
    m_Sync.LoadMissingProbeSetData(m_Folder.c_str(), probes);
    m_Store.CommitPending();
    m_Sync.ResizeProbeOutput(5);
    m_Sync.UpdateProbeSets(probes, true, {{ToHash(kProbes), 3}});
    std::vector<float> grey(static_cast<size_t>(2 * 2 * 6 * 4), 0.5f);
    m_Manager.EnqueueUpdateEnvironment(Guid{{0, 8}}, 2, grey.data());
    UpdateManagerWorkerProperties worker;
    worker.m_BounceScale = 1.0f;
    m_Manager.EnqueueSetWorkerProperties(worker);
    m_Manager.EnqueueUpdate();
    m_Manager.FlushCommands();
    const dynamic_array<LightProbeRealtimeRecord>& output = m_Sync.GetProbeOutput();
    ASSERT_EQ(5u, output.size());
    for (size_t probe = 0; probe < 5; ++probe)
        EXPECT_FLOAT_EQ(probe >= 3 ? 0.5f : 0.0f, output[probe].channels[1].x) << probe;

    // The same probe sets with another probe count: resized and zeroed.
    m_Sync.ResizeProbeOutput(6);
    ASSERT_EQ(6u, m_Sync.GetProbeOutput().size());
    for (const LightProbeRealtimeRecord& entry : m_Sync.GetProbeOutput())
        for (const Vector4f& channel : entry.channels)
            EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), channel);

    // A probe set whose first probe lies past the output is refused.
    m_Sync.RemoveAllSystemsAndProbeSets(false);
    LogCapture log;
    log.Expect("Error adding probe set: Failed to allocate probe set.");
    m_Sync.UpdateProbeSets(probes, false, {{ToHash(kProbes), 5}});
    EXPECT_EQ(0u, m_Sync.GetProbeSetCount());
}
// The runtime manager's answers for the atlased systems: the settings'
// mapping, the store's precomputed images, the atlas sets.
class SettingsPixelSource final : public IGIAtlasPixelSource
{
public:
    SettingsPixelSource(LightmapSettings& settings, GIDataStore& store) : m_Settings(settings), m_Store(store)
    {
    }
    uint8_t* GetAtlasTexturePixels(const Hash128& guid, int index, AtlasTextureSet** set) override
    {
        const EnlightenSceneMapping& mapping = m_Settings.GetEnlightenSceneMapping();
        const EnlightenSystemInformation* system = mapping.GetSystemInformation(guid);
        RadiosityData* data = system != nullptr ? m_Store.FindSystem(system->radiositySystemHash) : nullptr;
        return atlases.GetAtlasTexturePixels(mapping, guid, index,
                                             data != nullptr ? data->m_RGBXTexture : nullptr, set);
    }
    int GetAtlasRowBytes(const Hash128& guid) override
    {
        return atlases.GetAtlasRowBytes(m_Settings.GetEnlightenSceneMapping(), guid);
    }
    GIAtlasTextures atlases;

private:
    LightmapSettings& m_Settings;
    GIDataStore& m_Store;
};

TEST_F(GISystemSyncTest, RealtimeLightmapsAreTheFirstSystemsAtlasTexturesOrBlack)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope{&device};
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_NE(nullptr, settings);
    settings->Reset();
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // Atlas 0 starts with system A (live), atlas 1 with system B (never
    // added, its data is missing).
    const Hash128 inputs[2] = {Hash128{{0x100, 0}}, Hash128{{0x200, 0}}};
    const Hash128 hashes[2] = {ToHash(kSystemA), ToHash(kSystemB)};
    for (int i = 0; i < 2; ++i)
    {
        EnlightenSystemInformation system;
        system.atlasIndex = i;
        system.inputSystemHash = inputs[i];
        system.radiositySystemHash = hashes[i];
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 8;
        atlas.atlasHash = Hash128{{0xA7, static_cast<uint64_t>(i)}};
        atlas.firstSystemId = i;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    WriteSystem(kSystemA, 0x100);
    SettingsPixelSource source(*settings, m_Store);
    {
        HLRTManager manager(UpdateManagerProperties(), &source);
        GISystemSync sync(m_Store);
        sync.SetUpdateManager(&manager);
        GIHashSet wanted = Wanted({kSystemA});
        sync.LoadMissingSystemData(m_Folder.c_str(), wanted);
        sync.UpdateSystems(wanted, false);
        m_Store.CommitPending();
        manager.FlushCommands();

        Texture2D* rgbm = GetSystemOutputTexture(sync, hashes[0], 0);
        Texture2D* second = GetSystemOutputTexture(sync, hashes[0], 1);
        Texture2D* directionality = GetSystemOutputTexture(sync, hashes[0], 2);
        ASSERT_NE(nullptr, rgbm);
        ASSERT_NE(nullptr, second);
        ASSERT_NE(nullptr, directionality);
        EXPECT_EQ(nullptr, GetSystemOutputTexture(sync, hashes[1], 0));
        EXPECT_EQ(nullptr, GetSystemOutputTexture(sync, hashes[0], 3));
        {
            LogCapture log;
            log.Expect(("GI output for inputsystem: " + std::string(Hash128ToString(inputs[1]).c_str()) +
                        " (" + Hash128ToString(hashes[1]).c_str() + ") is missing.")
                           .c_str());
            BindRealtimeLightmaps(*settings, sync);
        }
        ASSERT_EQ(2u, settings->GetRealtimeLightmapTextureCount());
        const RealtimeLightmapTextures& live = settings->GetRealtimeLightmapTextures(0);
        EXPECT_EQ(rgbm->GetTextureID(), live.textures[0]);
        EXPECT_EQ(second->GetTextureID(), live.textures[1]);
        EXPECT_EQ(directionality->GetTextureID(), live.textures[2]);
        for (int32_t id : settings->GetRealtimeLightmapTextures(1).textures)
            EXPECT_EQ(GetTextureIDOrBlack(nullptr), id);
        sync.RemoveAllSystemsAndProbeSets(false);
        manager.FlushCommands();
    }
    source.atlases.ReleaseUnusedSets();
    EXPECT_EQ(0u, source.atlases.GetSetCount());
    DestroyObjectImmediate(settings, 0);
}
} // namespace
