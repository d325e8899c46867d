/*
 * Drives the C++ entries that the iOS shell calls and checks what they return or leave behind. A
 * test that needs settings builds a manager object, puts it in its slot of the game manager table,
 * calls the entry, then empties the slot and destroys the object. The object model those managers
 * need is registered as a global test environment during static initialization, so it is in place
 * before the first test. Slots, event flags, display sizes and the target frame rate are
 * process-wide state that the tests share.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// The settings managers are engine objects.
testing::Environment* const s_ObjectModel = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// The cast is unchecked, so T::kClassID must really name T. The caller has to destroy the object,
// after taking it out of any slot it was put in.
template <class T> T* NewManager()
{
    return static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
}

// At namespace scope because atexit takes a plain function: the lambda passed to it cannot
// capture, so it can reach the path only through a static.
std::string s_TerminationFile;

// Pending output reaches its file; exit handlers do not run.
TEST(CoreEntries, TerminateImmediatelyWritesPendingOutputAndRunsNoExitHandler)
{
    // The process ID keeps test runs that share a temporary directory from using the same file.
    s_TerminationFile = testing::TempDir() + "orvex-terminate-" + std::to_string(::getpid()) + ".txt";
    // A leftover file would otherwise be read as the child's result if the child stopped before
    // writing.
    std::remove(s_TerminationFile.c_str());
    // The block runs in a child process, so the test itself survives the termination. The parent
    // learns the outcome from the exit code, which must be 1, and from the file. The empty pattern
    // accepts whatever the child prints to stderr.
    EXPECT_EXIT(
        {
            std::atexit(
                []
                {
                    // Append mode keeps the first text, so a handler that did run would leave
                    // "pending line exit handler" and fail the last comparison.
                    if (FILE* file = std::fopen(s_TerminationFile.c_str(), "a"))
                    {
                        std::fputs(" exit handler", file);
                        std::fclose(file);
                    }
                });
            FILE* file = std::fopen(s_TerminationFile.c_str(), "w");
            std::fputs("pending line", file);
            TerminateImmediately();
        },
        testing::ExitedWithCode(1), "");
    std::string written;
    if (FILE* file = std::fopen(s_TerminationFile.c_str(), "r"))
    {
        char buffer[64] = {};
        written.assign(buffer, std::fread(buffer, 1, sizeof(buffer) - 1, file));
        std::fclose(file);
    }
    std::remove(s_TerminationFile.c_str());
    EXPECT_EQ(written, "pending line");
}

TEST(CoreEntries, DisplayLinkFrameRateClampsTheTargetFrameRate)
{
    const int saved = GetTargetFrameRate();
    const struct
    {
        // 30 is a default for zero and negative targets, not a lower bound: 0 and -1 give 30, yet
        // 1 stays 1. Above, 60 is the limit, so 120 gives 60.
        int target;
        int expected;
    } cases[] = {{0, 30}, {-1, 30}, {120, 60}, {45, 45}, {60, 60}, {1, 1}};
    for (const auto& test : cases)
    {
        SetTargetFrameRate(test.target);
        EXPECT_EQ(GetDisplayLinkFrameRate(), test.expected) << test.target;
    }
    SetTargetFrameRate(saved);
}

TEST(CoreEntries, AntiAliasingSampleCountIsTheQualityLevelsClampedToFour)
{
    // With no manager in the slot the argument itself is the answer, still kept from going below
    // zero: 2 stays 2 and -3 becomes 0.
    EXPECT_EQ(GetAntiAliasingSampleCount(2), 2) << "no quality settings: the default";
    EXPECT_EQ(GetAntiAliasingSampleCount(-3), 0);
    QualitySettings* quality = NewManager<QualitySettings>();
    SetGameManagerInSlot(kQualitySettingsSlot, quality);
    ASSERT_EQ(GetQualitySettingsIfExists(), quality);
    // The loop below indexes the level list with the current index, which needs at least one
    // level.
    ASSERT_GT(quality->GetQualitySettingsCount(), 0);
    const struct
    {
        int antiAliasing;
        int expected;
    } cases[] = {{8, 4}, {-1, 0}, {2, 2}, {4, 4}};
    for (const auto& test : cases)
    {
        // Changes the current level in place. The fallback of 1 passed to the next call is none of
        // the expected results, so an answer taken from the argument instead of the level would
        // show up.
        quality->GetQualitySettings()[static_cast<size_t>(quality->GetCurrentIndex())].antiAliasing =
            test.antiAliasing;
        EXPECT_EQ(GetAntiAliasingSampleCount(1), test.expected) << test.antiAliasing;
    }
    // The slot is emptied first, so the table does not point to a destroyed object.
    SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
    DestroyObjectImmediate(quality, 0);
}

TEST(CoreEntries, RenderingApisOfTheBuildMapToShellNumbers)
{
    int apis[4] = {};
    // Without build settings the list is not empty: it holds the single number 2.
    EXPECT_EQ(ListRenderingApis(3, apis), 1) << "no build settings";
    EXPECT_EQ(apis[0], 2);

    BuildSettings* build = NewManager<BuildSettings>();
    SetGameManagerInSlot(kBuildSettingsSlot, build);
    ASSERT_EQ(GetBuildSettingsPtr(), build);
    // Known renderers keep their order: 16 gives 4, 11 gives 3 and 8 gives 2, while 5 adds no
    // entry. A list that yields nothing falls back to the single 2, as with the empty list and the
    // one whose 16 stands fourth. In the last row a capacity of 1 stops after the 8.
    const struct
    {
        std::vector<int32_t> renderers;
        int capacity;
        std::vector<int> expected;
    } cases[] = {
        {{16, 11, 8}, 3, {4, 3, 2}},
        {{5, 16}, 3, {4}},
        // Unknown renderers use up places: only three are looked at.
        {{5, 7, 9, 16}, 3, {2}},
        {{}, 3, {2}},
        {{8, 11}, 1, {2}},
    };
    for (const auto& test : cases)
    {
        dynamic_array<int32_t>& list = build->GetGraphicsAPIs();
        // The list belongs to the manager and is reused, so entries of the previous case must go
        // first.
        list.clear();
        for (int32_t renderer : test.renderers)
            list.push_back(renderer);
        int out[4] = {};
        const int count = ListRenderingApis(test.capacity, out);
        EXPECT_EQ(std::vector<int>(out, out + count), test.expected) << test.renderers.size();
    }
    SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroyObjectImmediate(build, 0);
}

TEST(CoreEntries, DisplaySurfaceInfoExistsForEightDisplays)
{
    // Valid indices run from 0 to 7. Both ends are tested, together with the first index outside
    // on each side, which gives null.
    EXPECT_NE(GetDisplaySurfaceInfo(0), nullptr);
    EXPECT_NE(GetDisplaySurfaceInfo(7), nullptr);
    EXPECT_EQ(GetDisplaySurfaceInfo(8), nullptr);
    EXPECT_EQ(GetDisplaySurfaceInfo(-1), nullptr);
    SetDisplaySystemSize(1, 1334, 750);
    // Width and height land in values[6] and values[7]. The untouched values[5] shows that the
    // pair is not written one place too early.
    EXPECT_EQ(GetDisplaySurfaceInfo(1)->values[6], 1334);
    EXPECT_EQ(GetDisplaySurfaceInfo(1)->values[7], 750);
    EXPECT_EQ(GetDisplaySurfaceInfo(1)->values[5], 0);
}

TEST(CoreEntries, PlatformEventsRaisedTwiceAreDeliveredOnceAndCleared)
{
    PlatformEventFlags& flags = GetPlatformEventFlags();
    EXPECT_EQ(EntryWillResignActive(3), 3);
    // A second pause before delivery does not add up: the flag below still reads 1, not 2.
    EntryWillResignActive(0);
    EntryDidBecomeActive();
    UpdateDisplayList();
    EntryBannerLoaded(nullptr);
    EXPECT_EQ(flags.pending[kPlatformEventApplicationPause], 1);
    EXPECT_EQ(flags.pending[kPlatformEventApplicationResume], 1);
    EXPECT_EQ(flags.pending[kPlatformEventDisplaysUpdated], 1);
    EXPECT_EQ(flags.pending[kPlatformEventBannerWasLoaded], 1);
    {
        // The scripting classes of the display and ad events are looked up
        // on first use; the managed API does not have them all yet.
        LogCapture log;
        DeliverQueuedPlatformEvents();
        // The expected number is the one just counted, so however many lookups fail, those
        // messages are accounted for.
        log.Expect("Unable to find ", log.Count("Unable to find "));
    }
    // Looks at every event, including those not raised above.
    for (int event = 0; event < kPlatformEventCount; ++event)
        EXPECT_EQ(flags.pending[event], 0) << event;
}

TEST(CoreEntries, CamerasRenderingIntoDetachedDisplaySurfacesGoBackToTheBackBuffer)
{
    // The assertions compare only the addresses of these surfaces. They live until the end of the
    // test, after both game objects are destroyed.
    RenderSurfaceBase colors[2] = {};
    RenderSurfaceBase depths[2] = {};
    GameObject* objects[2] = {};
    Camera* cameras[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        objects[i] = &CreateGameObject("Display camera", "Transform", "Camera", nullptr);
        cameras[i] = static_cast<Camera*>(objects[i]->FindComponentByExactClassID(Camera::kClassID));
        ASSERT_NE(cameras[i], nullptr);
        RenderSurfaceBase* color = &colors[i];
        RenderTexture* owner = nullptr;
        cameras[i]->SetTargetBuffers(1, &color, &depths[i], &owner, nullptr);
    }
    // The back buffer's surfaces (none without a device).
    RenderSurfaceBase* const backColor = IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    RenderSurfaceBase* const backDepth = IsGfxDevice() ? GetGfxDevice().GetBackBufferDepthSurface() : nullptr;
    // Only the first camera uses this pair. The second must keep its own surfaces, which shows
    // that the call does not reset every camera.
    DetachCamerasFromSurface(&colors[0], &depths[0]);
    EXPECT_EQ(cameras[0]->GetColorSurface(0), backColor);
    EXPECT_EQ(cameras[0]->GetDepthSurface(), backDepth);
    EXPECT_EQ(cameras[1]->GetColorSurface(0), &colors[1]);
    EXPECT_EQ(cameras[1]->GetDepthSurface(), &depths[1]);
    // The depth surface alone is enough.
    DetachCamerasFromSurface(nullptr, &depths[1]);
    EXPECT_EQ(cameras[1]->GetColorSurface(0), backColor);
    for (GameObject* object : objects)
        DestroyObjectImmediate(object, 0);
}

TEST(CoreEntries, OnlyTheFirstDisplayIsRendered)
{
    // Display 1 has surface info, as an earlier test shows, but that does not make it a rendered
    // display.
    EXPECT_TRUE(IsDisplayRendered(0));
    EXPECT_FALSE(IsDisplayRendered(1));
    EXPECT_EQ(GetMainGyroIndex(), 0);
    EXPECT_EQ(PlatformCoreInitHook(), 1);
}
} // namespace
