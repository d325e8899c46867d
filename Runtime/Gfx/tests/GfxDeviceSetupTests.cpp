/*
 * Exercises how a graphics device is chosen, created and installed, with the back ends replaced by
 * two recording functions so that no real graphics API starts. The fixture points the factory
 * hooks at these recorders; a test then sets through one shared record what a hook answers and
 * reads from it which hook was reached. Other tests cover the fallback between real and current
 * device, the thread that owns the real device, and the texture map with its hash and ID counter.
 * Devices, maps, hooks and the selected API are process-wide state, so the fixture resets them
 * around its tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Which factory hook was reached, and what the hooks answer.
struct FactoryRecord
{
    // Zero stands for "hook not reached"; the numbers expected here are 8, 11 and 17, so none of
    // them can be mistaken for it.
    int glesRenderer = 0;
    int metalCalls = 0;
    // Not owned. The tests point it at a device on their own stack, and null makes a hook report a
    // failed creation.
    RecordingGfxDevice* answer = nullptr;
};
FactoryRecord s_Factory;

// Keeps the renderer number instead of a count, so one field shows both that the hook ran and what
// it was asked for.
GfxDevice* RecordGLES(int renderer, bool)
{
    s_Factory.glesRenderer = renderer;
    return s_Factory.answer;
}

GfxDevice* RecordMetal()
{
    s_Factory.metalCalls++;
    return s_Factory.answer;
}

// The fixture does not reset this counter, so a test that reads it has to set it to zero first.
int s_BeforeCreationCalls = 0;
void CountBeforeCreation()
{
    s_BeforeCreationCalls++;
}

// Routes back-end creation to the recorders and puts every process-wide piece
// of device state back afterwards.
class GfxDeviceSetupTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Factory = FactoryRecord();
        // The copy has to be taken before the next two lines, which write through the returned
        // reference into the process-wide hooks.
        m_SavedHooks = GetGfxDeviceFactoryHooks();
        GetGfxDeviceFactoryHooks().createGLES = &RecordGLES;
        GetGfxDeviceFactoryHooks().createMetal = &RecordMetal;
        // Some tests assert that the maps get built and others that they do not, so both must be
        // absent at the start.
        TextureIdMap::Cleanup();
        RenderTexture::CleanupSurfaceMap();
    }
    void TearDown() override
    {
        GetGfxDeviceFactoryHooks() = m_SavedHooks;
        // TearDown runs after the test body has returned, when devices on its stack are already
        // destroyed. The global pointer must be cleared before another test reads it.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        ios::SetSelectedRenderingAPI(ios::apiOpenGLES3);
        TextureIdMap::Cleanup();
        RenderTexture::CleanupSurfaceMap();
    }

    GfxDeviceFactoryHooks m_SavedHooks;
};

TEST_F(GfxDeviceSetupTests, RendererNumbersReachTheirBackEnds)
{
    // Renderers 9, 4 and 0 reach neither hook, 8, 11 and 17 arrive at the GLES hook with their
    // number unchanged, and 16 goes to Metal.
    const struct
    {
        int renderer;
        int glesRenderer;
        int metalCalls;
    } cases[] = {{9, 0, 0}, {4, 0, 0}, {0, 0, 0}, {8, 8, 0}, {11, 11, 0}, {17, 17, 0}, {16, 0, 1}};
    for (const auto& c : cases)
    {
        // Without a fresh record per case, renderer 16 would still see the 17 that the case before
        // it left in glesRenderer.
        s_Factory = FactoryRecord();
        // The result is null even when a hook is reached, because the answer is null; only the
        // record tells the cases apart.
        EXPECT_EQ(nullptr, CreateRealGfxDevice(c.renderer, false)) << c.renderer;
        EXPECT_EQ(c.glesRenderer, s_Factory.glesRenderer) << c.renderer;
        EXPECT_EQ(c.metalCalls, s_Factory.metalCalls) << c.renderer;
    }
}

TEST_F(GfxDeviceSetupTests, WithoutABackEndInItsSlotNoDeviceIsMade)
{
    // The back ends fill their slots themselves (their tests check that they
    // answer null when they cannot start); this program has none of them.
    GetGfxDeviceFactoryHooks() = GfxDeviceFactoryHooks();
    // These are the four numbers that the previous test saw arriving at a hook.
    for (int renderer : {8, 11, 16, 17})
        EXPECT_EQ(nullptr, CreateRealGfxDevice(renderer, false)) << renderer;
}

TEST_F(GfxDeviceSetupTests, RenderingAPIMapsToARendererNumber)
{
    // Codes 0, 1 and 5 fall back to renderer 4, which reaches no hook, so such a selection yields
    // no device.
    const struct
    {
        int api;
        int renderer;
    } cases[] = {{2, 8}, {3, 11}, {4, 16}, {0, 4}, {1, 4}, {5, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.renderer, RendererForRenderingAPI(c.api)) << c.api;
}

TEST_F(GfxDeviceSetupTests, InitializeCreatesTheRealDeviceForTheSelectedAPI)
{
    RecordingGfxDevice device;
    s_Factory.answer = &device;
    s_BeforeCreationCalls = 0;
    GetGlobalCallbacks().beforeGfxDeviceCreation.Register(&CountBeforeCreation);
    ios::SetSelectedRenderingAPI(ios::apiOpenGLES2);

    EXPECT_EQ(&device, InitializeGfxDevice(0));
    // Unregistered before the ASSERT below, since a failing ASSERT leaves the test at once and
    // would keep the callback registered for later tests.
    GetGlobalCallbacks().beforeGfxDeviceCreation.Unregister(&CountBeforeCreation);
    EXPECT_EQ(1, s_BeforeCreationCalls);
    EXPECT_EQ(8, s_Factory.glesRenderer);
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(&device, &GetGfxDevice());
    EXPECT_TRUE(TextureIdMap::IsInitialized());
    EXPECT_TRUE(RenderTexture::IsSurfaceMapInitialized());
    // The back buffer became the active target.
    EXPECT_EQ(1, device.Count("SetRenderTargets"));
}

TEST_F(GfxDeviceSetupTests, InitializeWithDontSetCurrentLeavesTheCurrentDeviceUnset)
{
    RecordingGfxDevice device;
    s_Factory.answer = &device;
    ios::SetSelectedRenderingAPI(ios::apiMetal);
    // The flag holds back only the installation as current device: the device is still created and
    // returned, and the texture map is still built.
    EXPECT_EQ(&device, InitializeGfxDevice(kGfxCreateDontSetCurrent));
    EXPECT_EQ(1, s_Factory.metalCalls);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_TRUE(TextureIdMap::IsInitialized());
}

TEST_F(GfxDeviceSetupTests, FailedCreationSetsNothingAndBuildsNoMap)
{
    // With OpenGL ES 3 selected, creation fails because the recorder answers null; the second pass
    // has no API selected.
    const int apis[] = {ios::apiOpenGLES3, ios::apiNone};
    for (int api : apis)
    {
        ios::SetSelectedRenderingAPI(api);
        EXPECT_EQ(nullptr, InitializeGfxDevice(0));
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_FALSE(TextureIdMap::IsInitialized());
        EXPECT_FALSE(RenderTexture::IsSurfaceMapInitialized());
    }
}

TEST_F(GfxDeviceSetupTests, DeviceClientFactoryServesTheRealDeviceOnlyPath)
{
    RecordingGfxDevice device;
    s_Factory.answer = &device;
    // With the real-device-only flag the caller gets the back end's device itself, although the
    // threaded flag is set as well.
    EXPECT_EQ(&device, CreateGfxDeviceClient(17, kGfxCreateRealDeviceOnly | kGfxCreateThreaded));
    EXPECT_EQ(17, s_Factory.glesRenderer);

    // Without a real device there is no client either.
    s_Factory.answer = nullptr;
    EXPECT_EQ(nullptr, CreateGfxDeviceClient(11, kGfxCreateThreaded));
    EXPECT_EQ(11, s_Factory.glesRenderer);
    EXPECT_EQ(0, GetGfxThreadingMode());
}

TEST_F(GfxDeviceSetupTests, RealDeviceFallsBackToTheCurrentOneAndOwnsNoThreadWithout)
{
    RecordingGfxDevice current;
    SetGfxDevice(&current);
    EXPECT_EQ(&current, &GetRealGfxDevice());
    EXPECT_EQ(&current, &GetUncheckedRealGfxDevice());
    // While no real device is installed, whichever thread asks is told that it is the owner; this
    // thread and a second one are both tried.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    bool ownerOnOtherThread = false;
    std::thread([&] { ownerOnOtherThread = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_TRUE(ownerOnOtherThread);

    // Allocated rather than placed on the stack because DestroyRealGfxDevice disposes of it below.
    // Installing it also makes the calling thread its owner.
    SetRealGfxDevice(ORVEX_NEW(RecordingGfxDevice, kMemGfxDevice)());
    EXPECT_NE(&current, &GetRealGfxDevice());
    EXPECT_EQ(&current, &GetGfxDevice());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    std::thread([&] { ownerOnOtherThread = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(ownerOnOtherThread);
    // Ownership moves to the thread that makes the call, so this thread loses it even though the
    // other one has already ended.
    std::thread([] { SetRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());

    DestroyRealGfxDevice();
    EXPECT_EQ(&current, &GetRealGfxDevice());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    std::thread([&] { ownerOnOtherThread = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_TRUE(ownerOnOtherThread);
    // A second call finds no real device and must leave the current one alone, which lives on this
    // test's stack.
    DestroyRealGfxDevice();
}

TEST(TextureIdMapTests, InsertReplacesAndEraseReportsPresence)
{
    TextureIdMap map;
    // The map holds plain addresses, so two local integers are enough to tell the entries apart.
    int first = 0, second = 0;
    EXPECT_EQ(nullptr, map.Find(11));
    map.InsertOrAssign(11, &first);
    map.InsertOrAssign(11, &second);
    EXPECT_EQ(&second, map.Find(11));
    EXPECT_EQ(1u, map.Size());
    EXPECT_FALSE(map.Erase(12));
    EXPECT_EQ(1u, map.Size());
    EXPECT_TRUE(map.Erase(11));
    EXPECT_FALSE(map.Erase(11));
    EXPECT_EQ(nullptr, map.Find(11));
    // The marker keys are never stored.
    map.InsertOrAssign(TextureIdMap::kEmptyKey, &first);
    map.InsertOrAssign(TextureIdMap::kDeletedKey, &first);
    EXPECT_EQ(0u, map.Size());
    EXPECT_FALSE(map.Erase(TextureIdMap::kDeletedKey));
    EXPECT_GE(map.BucketCount(), 32u);
}

TEST(TextureIdMapTests, HashIsJenkinsIntegerMix)
{
    // Reference values of the mix, worked by hand from its six steps.
    TextureIDHash hash;
    EXPECT_EQ(hash(0), hash(0));
    EXPECT_NE(hash(11), hash(12));
    uint32_t a = 11;
    // For 11 this step gives 0x7ed55d21 + 0xb000 = 0x7ed60d21. The uint32_t type matters, because
    // later sums may pass 32 bits and must wrap.
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    EXPECT_EQ(static_cast<size_t>(a), hash(11));
}

// Texture IDs come from one process-wide counter: the first one handed out
// is 11, and threads never see the same ID twice. Standalone ordering aside,
// this binary's first CreateTextureID may come from another test, so the
// start value is checked in its own process.
TEST(TextureIdMapTests, TextureIDsStayUniqueAcrossSixteenThreads)
{
    const int kThreads = 16, kPerThread = 2000;
    std::vector<std::vector<TextureID>> ids(kThreads);
    std::vector<std::thread> threads;
    RecordingGfxDevice device;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Each thread appends to its own list, and the outer vector has its full size
                // before any thread starts, so no lock is needed. The qualified call runs the base
                // class's CreateTextureID without virtual dispatch.
                for (int i = 0; i < kPerThread; ++i)
                    ids[t].push_back(device.GfxDevice::CreateTextureID());
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<TextureID> all;
    for (const std::vector<TextureID>& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    // Sorting puts equal IDs next to each other, which is what adjacent_find needs to detect a
    // duplicate.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    EXPECT_GT(all.front(), 10);
    // The IDs have no gaps either: if the first is 11, the last of the 16 * 2000 = 32000 is 32010.
    EXPECT_EQ(all.back() - all.front() + 1, kThreads * kPerThread);
}
} // namespace
