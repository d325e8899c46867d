#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/ArchiveFixtureWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Seconds on the clock that the time manager reads through FakeNow. SetUp puts it at 10 and Frame
// moves it on, so no time passes inside a frame, however slow the machine.
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

// Hooks, audio and delayed calls write to the same log, so the entries show the true order of the
// calls across all three. It is static because the hooks capture nothing.
std::vector<std::string> s_Log;

// Records the mode mask of every delayed-call pass instead of running calls.
class RecordingDelayedCalls : public DelayedCallManager
{
public:
    RecordingDelayedCalls(MemoryLabel label, CreationMode mode) : DelayedCallManager(label, mode) {}
    // The mask tells the passes apart. In a full frame 4 comes before the fixed step, 1 inside it,
    // 2 after DirectorUpdate and again after DirectorLateUpdate, and 32 at the end.
    void Update(int modeMask) override { s_Log.push_back("delayed:" + std::to_string(modeMask)); }
};

// Logs the calls whose order the tests check and answers the others with null, zero, false or
// nothing.
class FakeAudio : public IAudio
{
public:
    void SetListenerPaused(bool) override {}
    void SetPaused(bool paused) override { s_Log.push_back(paused ? "audio:pause" : "audio:resume"); }
    void FixedUpdate() override { s_Log.push_back("audio:fixed"); }
    void Update() override { s_Log.push_back("audio:update"); }
    int GetMediaCount() override { return 0; }
    Object* GetMedia(int) override { return nullptr; }
    void AddMedia(Object*) override {}
    void RemoveMedia(Object*) override {}
    void ClearMedia() override {}
    Object* CreateAudioClipFromStream(WWW*, bool, bool, int) override { return nullptr; }
    bool IsFormatSupported(const char*) override { return false; }
    audiokit::DSP* GetOrCreateFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(Object*) override { return nullptr; }
    void DestroyAudioCustomFilter(AudioCustomFilter*) override {}
    audiokit::DSP* GetFilterDSP(AudioCustomFilter*) override { return nullptr; }
    int SetFilterBypass(audiokit::DSP*, bool) override { return 0; }
    void ReapplySettings(int) override {}
};

// Writes the hook's own member name into the log, so the entry cannot differ from the slot it was
// installed in. It needs a variable called hooks in scope.
#define RECORDING_HOOK(name) hooks.name = [] { s_Log.push_back(#name); }

void InstallRecordingHooks()
{
    // A reference, so that the assignments below change the table that the loop itself reads.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    RECORDING_HOOK(DirectorBeforeFixedUpdate);
    RECORDING_HOOK(DirectorFixedStepBegin);
    RECORDING_HOOK(PhysicsResetInterpolatedPoses);
    RECORDING_HOOK(DirectorFixedUpdate);
    RECORDING_HOOK(PhysicsFixedUpdate);
    RECORDING_HOOK(Physics2DFixedUpdate);
    RECORDING_HOOK(DirectorAfterFixedPhysics);
    RECORDING_HOOK(PhysicsInterpolation);
    RECORDING_HOOK(Physics2DInterpolation);
    RECORDING_HOOK(IMGUIProcessEvents);
    RECORDING_HOOK(WindUpdate);
    RECORDING_HOOK(DirectorUpdate);
    RECORDING_HOOK(DirectorStage3);
    RECORDING_HOOK(DirectorStage4);
    RECORDING_HOOK(ParticlesUpdate);
    RECORDING_HOOK(DirectorLateUpdate);
    RECORDING_HOOK(CanvasUpdateAll);
    RECORDING_HOOK(CanvasCameraSpaceUpdate);
    RECORDING_HOOK(CanvasWillRender);
    RECORDING_HOOK(PhysicsFrameUpdate);
    RECORDING_HOOK(ParticlesLateUpdate);
    RECORDING_HOOK(GIUpdate);
    RECORDING_HOOK(DirectorPreRender);
    RECORDING_HOOK(CanvasWorldSpaceRender);
    RECORDING_HOOK(CanvasCameraSpaceRender);
    RECORDING_HOOK(TextGeneratorCleanup);
    // These two hooks take a display number, which the macro's lambda without parameters cannot
    // accept; the number becomes part of the entry.
    hooks.CanvasOverlayRender = [](int display)
    { s_Log.push_back("CanvasOverlayRender:" + std::to_string(display)); };
    hooks.IMGUIRender = [](int display) { s_Log.push_back("IMGUIRender:" + std::to_string(display)); };
}

// A time manager on a hand-moved clock and a recording delayed-call manager
// in their slots; every hook records its name.
class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousAudio = GetIAudio();
        // Saved by value, because InstallRecordingHooks overwrites the table in place.
        m_PreviousHooks = GetPlayerLoopHooks();
        s_Now = 10.0;
        s_Log.clear();
        // Replaced before the time manager is produced and reset, so that what it reads from the
        // clock while starting is the test's 10 seconds.
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Time->Reset();
        m_Time->ResetTime();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
        m_Calls = static_cast<RecordingDelayedCalls*>(
            ProduceObjectOfClass<RecordingDelayedCalls>(kMemBaseObject, kCreationModeProduceOnly));
        // The loop takes its delayed-call manager from this slot, so it now calls the recording
        // override.
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_Calls);
        InstallRecordingHooks();
    }

    void TearDown() override
    {
        GetPlayerLoopHooks() = m_PreviousHooks;
        // A test's FakeAudio is a local of the test body and is already gone here, so its pointer
        // has to leave the slot before anything uses it.
        SetIAudio(m_PreviousAudio);
        SetGameManagerInSlot(kDelayedCallManagerSlot, nullptr);
        // This object was made with kCreationModeProduceOnly, unlike the time manager, and is
        // ended by hand: first the destructor, then its memory under the label it was made with.
        // The slot is emptied beforehand so that nothing finds a dead manager in it.
        m_Calls->~RecordingDelayedCalls();
        MemoryManagerFree(m_Calls, kMemBaseObject);
        DestroyObjectImmediate(m_Time, 0);
        // FakeNow stays in place until the time manager is gone.
        TimeManager::SetRealtimeSource(nullptr);
    }

    // Moves the clock first and then runs one loop, so the seconds are the gap that this frame
    // sees; 0.0 runs a frame in which no time has passed.
    void Frame(double seconds)
    {
        s_Now += seconds;
        PlayerLoop();
    }

    TimeManager* m_Time = nullptr;
    RecordingDelayedCalls* m_Calls = nullptr;
    IAudio* m_PreviousAudio = nullptr;
    PlayerLoopHooks m_PreviousHooks;
};

// Counts the runs of the WindUpdate hook in the nested-call test; the hook captures nothing, so
// the count cannot be a local.
int s_NestedCalls = 0;
} // namespace

TEST_F(PlayerLoopTest, StagesRunInOrderWithTheirDelayedCallMasks)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    FakeAudio audio;
    SetIAudio(&audio);
    Frame(0.0);

    // The whole log is compared, so an extra, missing or swapped stage fails. CanvasUpdateAll and
    // delayed:2 each appear twice in a frame, which makes their positions part of the check.
    const std::vector<std::string> expected = {
        "TextGeneratorCleanup", "CanvasUpdateAll", "delayed:4", "DirectorBeforeFixedUpdate",
        // the first fixed step after a reset
        "DirectorFixedStepBegin", "PhysicsResetInterpolatedPoses", "audio:fixed", "DirectorFixedUpdate",
        "PhysicsFixedUpdate", "Physics2DFixedUpdate", "DirectorAfterFixedPhysics", "delayed:1",
        "PhysicsInterpolation", "Physics2DInterpolation", "IMGUIProcessEvents", "WindUpdate",
        "DirectorUpdate", "delayed:2", "DirectorStage3", "DirectorStage4", "ParticlesUpdate",
        "DirectorLateUpdate", "delayed:2", "CanvasUpdateAll", "CanvasCameraSpaceUpdate", "CanvasWillRender",
        "audio:update", "PhysicsFrameUpdate", "ParticlesLateUpdate", "GIUpdate", "DirectorPreRender",
        "CanvasWorldSpaceRender", "CanvasCameraSpaceRender", "CanvasOverlayRender:0", "IMGUIRender:0",
        "delayed:32"};
    EXPECT_EQ(expected, s_Log);

    std::vector<std::string> deviceCalls;
    for (const RecordingGfxDevice::Call& call : device.Calls())
    {
        // Queries for a valid state are left out, so their number and place do not affect the
        // comparison.
        if (call.name != "IsValidState")
            deviceCalls.push_back(call.name);
    }
    // The back buffer becomes the active target through the render-texture
    // code, which reads the device's back-buffer surfaces and active targets,
    // then sets the viewport and the projection flip (texture coordinates
    // do not start at the top without a back end, so the flip asks whether
    // the target is the back buffer).
    // The upload step runs in the loop and again in the preload manager's
    // integration step.
    const std::vector<std::string> expectedDevice = {"AsyncResourceUpload",
                                                     "AsyncResourceUpload",
                                                     "GetBackBufferColorSurface",
                                                     "GetBackBufferDepthSurface",
                                                     "GetBackBufferColorSurface",
                                                     "GetBackBufferDepthSurface",
                                                     "GetActiveRenderTargetCount",
                                                     "SetRenderTargets",
                                                     "GetBackBufferColorSurface",
                                                     "SetViewport",
                                                     "GetBackBufferColorSurface",
                                                     "SetInvertProjectionMatrix",
                                                     "BeginFrame",
                                                     "SetSRGBWrite",
                                                     "SetSRGBWrite",
                                                     "SyncAllGeometryJobs",
                                                     "GetBackBufferColorSurface",
                                                     "GetBackBufferDepthSurface",
                                                     "GetBackBufferColorSurface",
                                                     "GetBackBufferDepthSurface",
                                                     "GetActiveRenderTargetCount",
                                                     "GetActiveRenderColorSurface",
                                                     "SetRenderTargets",
                                                     "GetBackBufferColorSurface",
                                                     "SetViewport",
                                                     "GetBackBufferColorSurface",
                                                     "SetInvertProjectionMatrix",
                                                     "EndFrame",
                                                     "SetInvertProjectionMatrix",
                                                     "PresentFrame",
                                                     "PresentBackBuffer",
                                                     "DynamicVBOEndFrame",
                                                     "CreateDynamicVBO",
                                                     "DynamicVBO::EndFrame",
                                                     "ResetFrameStats"};
    EXPECT_EQ(expectedDevice, deviceCalls);
    EXPECT_FALSE(device.IsInsideFrame());
}

TEST_F(PlayerLoopTest, WithoutADeviceTheDeviceStepsAreSkipped)
{
    // A device left current by another test would let the steps run that are expected to be
    // skipped here.
    ASSERT_FALSE(IsGfxDevice());
    Frame(0.0);
    for (const char* name :
         {"PhysicsFrameUpdate", "DirectorPreRender", "CanvasOverlayRender:0", "IMGUIRender:0"})
        EXPECT_EQ(0, std::count(s_Log.begin(), s_Log.end(), name)) << name;
    // The frame still goes through to its closing delayed-call pass.
    EXPECT_EQ("delayed:32", s_Log.back());
}

TEST_F(PlayerLoopTest, ANestedCallLogsOncePerCallAndRunsOnlyTheTimeAndUploadSteps)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    s_NestedCalls = 0;
    // Takes the place of the recording hook but logs the same name, so the counts below still
    // work. The loop calls itself from inside a frame here, twice on the hook's first run.
    GetPlayerLoopHooks().WindUpdate = []
    {
        s_Log.push_back("WindUpdate");
        // Only the first run nests; without the counter, a loop that failed to stop nested calls
        // would recurse without end.
        if (s_NestedCalls++ == 0)
        {
            PlayerLoop();
            PlayerLoop();
        }
    };
    LogCapture capture;
    capture.Expect("the PlayerLoop internal function has been called recursively", 2);
    Frame(0.0);
    // The outer frame gives the one entry for each name: the nested calls reach neither the hook
    // nor the last delayed-call pass.
    EXPECT_EQ(1, std::count(s_Log.begin(), s_Log.end(), "WindUpdate"));
    EXPECT_EQ(1, std::count(s_Log.begin(), s_Log.end(), "delayed:32"));
    EXPECT_EQ(3, m_Time->GetFrameCount()) << "the time manager advances in each nested call";
    // Twice in the full frame (the loop's step and the preload manager's
    // integration step), once in each nested call.
    EXPECT_EQ(4, device.Count("AsyncResourceUpload"));
    EXPECT_EQ(1, device.Count("PresentFrame"));

    // The guard is released: the next frame runs in full.
    s_Log.clear();
    Frame(0.0);
    // s_NestedCalls is already 1, so the hook does not nest again and logs just one entry for this
    // frame.
    EXPECT_EQ(1, std::count(s_Log.begin(), s_Log.end(), "WindUpdate"));
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsTheFrame)
{
    RecordingGfxDevice device;
    device.SetValid(false);
    ScopedGfxDevice scope(&device);
    LogCapture capture;
    capture.Expect("Skipped frame because GfxDevice is in invalid state (device lost)");
    Frame(0.0);
    // Not even the closing delayed:32 pass ran, yet the time manager counted the frame.
    EXPECT_TRUE(s_Log.empty());
    EXPECT_EQ(1, device.Count("HandleInvalidState"));
    EXPECT_EQ(1, m_Time->GetFrameCount());
}

TEST_F(PlayerLoopTest, FixedStepsAndClockOfTheFirstFrames)
{
    struct Seen
    {
        double time;
        float deltaTime;
    };
    // Static because the hooks below capture nothing, and cleared because static contents would
    // survive into a repeated run of the test.
    static std::vector<Seen> s_Seen;
    static std::vector<int32_t> s_Steps;
    s_Seen.clear();
    s_Steps.clear();
    GetPlayerLoopHooks().DirectorUpdate = [] {
        s_Seen.push_back(Seen{GetTimeManager().GetCurTime(), GetTimeManager().GetDeltaTime()});
    };
    // The count is read before the present zeroes the record.
    GetPlayerLoopHooks().CanvasWillRender = [] { s_Steps.push_back(GetFrameTimingStats().fixedStepCount); };

    Frame(0.0);
    Frame(0.1);
    EXPECT_EQ(1, GetLastFrameTimingStats().fixedStepCount) << "the presented frame's record is kept";
    Frame(0.005);
    // The first step after a reset runs at time 0; a short frame yields none.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 0}), s_Steps);
    EXPECT_EQ(0, GetFrameTimingStats().fixedStepCount) << "the present zeroes the record";
    EXPECT_EQ(0, GetLastFrameTimingStats().fixedStepCount);

    ASSERT_EQ(3u, s_Seen.size());
    // The first two frames do not follow the clock: time starts at 0 with a delta of 0.02, then
    // becomes 0.02 although 0.1 seconds went by. The third frame adds its real gap: 0.02 + 0.005 =
    // 0.025.
    EXPECT_EQ(0.0, s_Seen[0].time);
    EXPECT_FLOAT_EQ(0.02f, s_Seen[0].deltaTime);
    EXPECT_NEAR(0.02, s_Seen[1].time, 1e-7);
    EXPECT_NEAR(0.025, s_Seen[2].time, 1e-6);
}

namespace
{
std::vector<bool> s_PauseCallbacks;
// A named function, because Unregister has to be given the same address as Register.
void RecordPause(bool paused)
{
    s_PauseCallbacks.push_back(paused);
}
} // namespace

TEST_F(PlayerLoopTest, PauseTransitions)
{
    FakeAudio audio;
    SetIAudio(&audio);
    SetPlayerPause(2, true);
    EXPECT_EQ(0, GetPlayerPause()) << "ignored while the build settings are not loaded";

    BuildSettings* buildSettings = static_cast<BuildSettings*>(
        ProduceObjectOfClass<BuildSettings>(kMemBaseObject, kCreationModeProduceOnly));
    // With the build settings in their slot, SetPlayerPause takes effect from here on.
    SetGameManagerInSlot(kBuildSettingsSlot, buildSettings);
    s_PauseCallbacks.clear();
    GetGlobalCallbacks().playerPauseChanged.Register(&RecordPause);

    SetPlayerPause(2, true);
    SetPlayerPause(1, true);
    EXPECT_EQ(2, GetPlayerPause()) << "1 after 2 is ignored";
    SetPlayerPause(0, true);
    SetPlayerPause(1, true);
    SetPlayerPause(1, true);
    SetPlayerPause(0, false);

    EXPECT_EQ(0, GetPlayerPause());
    // Four state changes get through: to 2, 0, 1 and 0. The 1 after the 2 and the repeated 1 do
    // nothing. The audio follows all four, but the callback list holds one true and one false, so
    // not every change calls back.
    EXPECT_EQ((std::vector<bool>{true, false}), s_PauseCallbacks);
    EXPECT_EQ((std::vector<std::string>{"audio:pause", "audio:resume", "audio:pause", "audio:resume"}),
              s_Log);

    // The callback list is process-wide; left registered, the function would go on recording in
    // other tests.
    GetGlobalCallbacks().playerPauseChanged.Unregister(&RecordPause);
    SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
    buildSettings->~BuildSettings();
    MemoryManagerFree(buildSettings, kMemBaseObject);
}

// A bundle stream fed whole waits in the live list for the frame's visit,
// which marks it done and takes it off the list.
TEST_F(PlayerLoopTest, AFrameIntegratesBundleStreamsThatWereFedWhole)
{
    // The file system comes up before the cache and the stream and goes down after both.
    CreateFileSystem();
    // The stream's converter reaches the download cache, whose index thread
    // must end before the file system does; it looks in a folder of its own.
    char folder[] = "/tmp/orvex-player-www-XXXXXX";
    // mkdtemp writes the unique name over the six X characters, which is why folder is a writable
    // array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_DATA_HOME", folder, 1);
    ResetCachingManager();
    const std::string data(3000, 'd');
    // A single uncompressed block of 3000 bytes holds one entry, CAB-loop, which starts at offset
    // 0 and covers the whole block.
    const std::string archive =
        WriteArchiveFixtureFS({{kCompressionNone, false, data}}, {{"CAB-loop", 0, int64_t(data.size()), 4}});
    WWWBundleStream* stream = ORVEX_NEW(WWWBundleStream, kMemFile)("http://host/loop.bundle", 0, 0, 0, false);
    // The test holds its own reference, so the stream can still be questioned after the loop has
    // taken it off the list. Release below gives it back.
    stream->Retain();
    stream->Feed(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), true);
    ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_TRUE(stream->IsStreamFinished());
    // Finished and done are separate states: the data has been read in full, but the stream is
    // done only after a frame has visited it.
    EXPECT_FALSE(stream->IsDone());
    EXPECT_TRUE(stream->IsListed());
    Frame(0.0);
    EXPECT_TRUE(stream->IsDone());
    EXPECT_FALSE(stream->IsListed());
    EXPECT_EQ(WWWBundleStream::GetListedCount(), 0u);
    stream->Release();
    // The stream is released first, then the cache is reset, and only then are the folder and the
    // file system under it removed.
    ResetCachingManager();
    DeletePath(folder, true);
    DestroyFileSystem();
}

TEST_F(PlayerLoopTest, GUIEventsLastTheFrameTheyWereQueuedForAndAreClearedAtItsEnd)
{
    static int s_CountWhileProcessing = -1;
    // -1 would show that the hook did not run at all, as distinct from a run that found no events.
    s_CountWhileProcessing = -1;
    GetPlayerLoopHooks().IMGUIProcessEvents = []
    { s_CountWhileProcessing = GetGUIEventManager().GetCount(); };
    GUIEvent event;
    event.m_Type = 0;
    GetGUIEventManager().QueueEvent(event);
    // The same event goes in twice, and the count of 2 shows that the queue does not merge equal
    // events.
    GetGUIEventManager().QueueEvent(event);
    Frame(0.02);
    EXPECT_EQ(s_CountWhileProcessing, 2);
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0);
    Frame(0.02);
    // Nothing was queued for this frame, so the change from 2 to 0 shows both that the hook ran
    // again and that no event was carried over.
    EXPECT_EQ(s_CountWhileProcessing, 0);
}
