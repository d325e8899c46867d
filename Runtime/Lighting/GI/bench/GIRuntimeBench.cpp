// The realtime GI frame update with 200 live systems: a frame in which
// nothing changed against a frame forced to resend the worker properties and
// requeue every system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/GIDataFileWriter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
constexpr int kSystems = 200;
// Eight systems, each 8 texels wide, fill one 64-texel row of an atlas, and 200 systems need 25
// atlases.
constexpr int kSystemsPerAtlas = 8;
constexpr int kAtlasSize = 64;
std::string s_Folder;
LightmapSettings* s_Settings = nullptr;
RecordingGfxDevice* s_Device = nullptr;
ScopedGfxDevice* s_Scope = nullptr;
EnlightenRuntimeManager* s_Manager = nullptr;

// Writes the six data files of one 8 x 8 system, named by its hash. The hash has to be the one the
// scene mapping lists as the system's radiosity hash, and the guid the one in its input hash, so
// that files and mapping describe the same system.
bool WriteSystem(const uint8_t (&hash)[16], uint64_t guid)
{
    gitest::SystemFiles files = gitest::MakeSystemFiles(8, 8);
    // Replaces the core from MakeSystemFiles with one whose head carries this system's own guid.
    files.systemCore = gitest::BlockFile(gitest::kSystemCoreKind, gitest::Head(guid, 0, 48, 0x7),
                                         {{20, 5, gitest::SystemCoreHeader(8, 8, 64)},
                                          {22, 5, gitest::Pattern(40, 6)},
                                          {21, 5, gitest::Pattern(32, 7)},
                                          {23, 5, gitest::Pattern(8, 8)}});
    // The table points into the local files object, which lives until the loop below has written
    // them all.
    const std::pair<const char*, const gitest::Bytes*> kinds[] = {
        {"iws.neo", &files.inputWorkspace}, {"vis", &files.visibility}, {"caw", &files.albedoMaterial},
        {"rsc.neo", &files.systemCore},     {"rgb", &files.texture},    {"ecm", &files.chartMap},
    };
    for (const auto& kind : kinds)
    {
        if (!gitest::WriteFile(s_Folder, gitest::FileName(hash, kind.first), *kind.second))
            return false;
    }
    return true;
}

// Builds the whole scene in dependency order: file system and folder, graphics device, settings
// with their mapping, the files, and last the manager that loads them.
bool SetUp()
{
    StartBenchmarkObjectModelWithMessages();
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    char pattern[] = "/tmp/orvex-gi-runtime-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s_Folder = pattern;
    // A real renderer type: the albedo of the loaded systems is not refused.
    s_Device = new RecordingGfxDevice(kGfxRendererOpenGLES3x);
    s_Scope = new ScopedGfxDevice(s_Device);
    s_Settings = static_cast<LightmapSettings*>(
        ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (s_Settings == nullptr)
        return false;
    s_Settings->Reset();
    // Puts the settings into the manager slot before the runtime manager is created; TearDown
    // empties the slot again.
    SetGameManagerInSlot(kLightmapSettingsSlot, s_Settings);
    EnlightenSceneMapping& mapping = s_Settings->m_EnlightenSceneMapping;
    for (int i = 0; i < kSystems; ++i)
    {
        // The index is spread over the first two bytes, low byte first, so each system gets its
        // own file names: system 199 starts with C7 00 5A.
        uint8_t hash[16] = {};
        hash[0] = static_cast<uint8_t>(i & 0xFF);
        hash[1] = static_cast<uint8_t>(i >> 8);
        hash[2] = 0x5A;
        if (!WriteSystem(hash, 0x1000 + static_cast<uint64_t>(i)))
            return false;
        EnlightenSystemInformation system;
        // System 13 lands in atlas 1 at x offset 40, since 13 / 8 is 1 and the remainder 5 is
        // multiplied by the width of 8.
        system.atlasIndex = i / kSystemsPerAtlas;
        system.atlasOffsetX = (i % kSystemsPerAtlas) * 8;
        system.atlasOffsetY = 0;
        // Repeats the guid passed to WriteSystem above; the two expressions have to change
        // together.
        system.inputSystemHash = Hash128{{0x1000 + static_cast<uint64_t>(i), 0}};
        std::memcpy(system.radiositySystemHash.u64, hash, 16);
        mapping.m_Systems.push_back(system);
        // The first system of each group adds the atlas, so atlases are appended in index order
        // and atlasIndex matches the position in the array: system 8 adds atlas 1.
        if (i % kSystemsPerAtlas == 0)
        {
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = kAtlasSize;
            atlas.atlasHash = Hash128{{0xA71A5, static_cast<uint64_t>(i)}};
            atlas.firstSystemId = i;
            mapping.m_SystemAtlases.push_back(atlas);
        }
    }
    s_Manager = new EnlightenRuntimeManager(8);
    s_Manager->SyncSceneGIData(s_Folder.c_str());
    // Setup succeeds just when all 200 systems are live; with fewer, the benchmarks would time a
    // smaller frame than their names promise.
    return s_Manager->GetUpdateManager() != nullptr &&
           s_Manager->GetSystemSync().GetSystemCount() == kSystems;
}

// Takes things down in reverse: the manager goes before the settings and the device, the slot is
// emptied before its object is destroyed, and the scope goes before the device it was given.
void TearDown()
{
    delete s_Manager;
    SetGameManagerInSlot(kLightmapSettingsSlot, nullptr);
    DestroyObjectImmediate(s_Settings, 0);
    delete s_Scope;
    delete s_Device;
    std::system(("rm -rf '" + s_Folder + "'").c_str());
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);

// The frame the player runs while the scene stays as it is.
void BM_UpdateFrameUnchanged(benchmark::State& state)
{
    for (auto _ : state)
        s_Manager->UpdateFrame();
    // Reports the live systems beside the time, so a run that lost some shows it.
    state.counters["systems"] = static_cast<double>(s_Manager->GetSystemSync().GetSystemCount());
    // An item is a frame.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateFrameUnchanged)->Unit(benchmark::kMicrosecond);

// The baseline: every frame resends the worker properties and gives the
// kit every system again.
void BM_UpdateFrameForcedResend(benchmark::State& state)
{
    GISystemSync& sync = s_Manager->GetSystemSync();
    for (auto _ : state)
    {
        // Passing true forces the resend, which is the first half of the extra work this baseline
        // adds to a frame.
        s_Manager->SyncWorkerProperties(true);
        // The systems have to be removed first, so that the update below finds none in place and
        // queues each committed one again.
        sync.RemoveAllSystemsAndProbeSets(false);
        sync.UpdateSystems(s_Manager->GetDataStore().GetCommittedSystems(), false);
        s_Manager->UpdateFrame();
    }
    // Read after the loop, so it shows whether the last round put the systems back.
    state.counters["systems"] = static_cast<double>(sync.GetSystemCount());
}
BENCHMARK(BM_UpdateFrameForcedResend)->Unit(benchmark::kMicrosecond);
// The same two frames with the worker caught up before each (outside the
// timing), so no frame is skipped as busy: the full frame is measured.
void BM_UpdateFrameUnchangedIdleWorker(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Pausing and resuming the timer costs time of its own in each iteration, so this result
        // compares best with the other idle-worker benchmark, which pauses the same way.
        state.PauseTiming();
        // Drains what the previous frame queued, so the timed frame doesn't meet a worker still
        // busy with it.
        s_Manager->GetUpdateManager()->FlushCommands();
        state.ResumeTiming();
        s_Manager->UpdateFrame();
    }
}
BENCHMARK(BM_UpdateFrameUnchangedIdleWorker)->Unit(benchmark::kMicrosecond);

// The flush alone is outside the timing. The forced resend, the removal and the requeueing are
// measured together with the frame, as in the variant without a flush.
void BM_UpdateFrameForcedResendIdleWorker(benchmark::State& state)
{
    GISystemSync& sync = s_Manager->GetSystemSync();
    for (auto _ : state)
    {
        state.PauseTiming();
        s_Manager->GetUpdateManager()->FlushCommands();
        state.ResumeTiming();
        s_Manager->SyncWorkerProperties(true);
        sync.RemoveAllSystemsAndProbeSets(false);
        sync.UpdateSystems(s_Manager->GetDataStore().GetCommittedSystems(), false);
        s_Manager->UpdateFrame();
    }
}
BENCHMARK(BM_UpdateFrameForcedResendIdleWorker)->Unit(benchmark::kMicrosecond);
} // namespace
