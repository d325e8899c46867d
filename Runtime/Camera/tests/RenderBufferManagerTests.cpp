// The temporary render texture pool: sizes from the current camera, invalid
// requests, reuse and ageing, names and double releases.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
class RenderBufferManagerTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        SetScreenManager(new FixedScreen(1024, 768));
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_CameraObject = &object;
        // Index 1 is the camera because components are created in the order named above, with the
        // transform at 0. The cast relies on that order.
        GetCameraRenderRegistry().SetCurrentCamera(static_cast<Camera*>(&object.GetComponentAtIndex(1)));
    }
    void TearDown() override
    {
        // The pool goes first, while the screen and camera still exist. The current camera is then
        // cleared before its object is destroyed, so the registry is not left with a dangling
        // pointer.
        manager.ReleaseAll();
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_CameraObject, 0);
        SetScreenManager(nullptr);
        RenderTextureTest::TearDown();
    }
    RenderTexture* Get(int width, int height, uint32_t flags = 0, int antiAliasing = 1)
    {
        return manager.GetTempBuffer(width, height, 0, 0, flags, 1, antiAliasing);
    }

    // Each test gets a new manager, so the counts and the numbers in texture names start afresh.
    RenderBufferManager manager;

private:
    GameObject* m_CameraObject = nullptr;
};
} // namespace

TEST_F(RenderBufferManagerTest, SizesFromTheCurrentCamera)
{
    // A negative size divides the camera's size by its magnitude: 1024 / 2 = 512 and 768 / 2 =
    // 384.
    RenderTexture* half = Get(-2, -2);
    ASSERT_NE(nullptr, half);
    EXPECT_EQ(512, half->GetWidth());
    EXPECT_EQ(384, half->GetHeight());
    // A zero in one dimension selects the full camera size for both, so the width of 256 is
    // ignored.
    RenderTexture* full = Get(256, 0);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(1024, full->GetWidth());
    EXPECT_EQ(768, full->GetHeight());
    EXPECT_EQ(61, full->GetHideFlags());
    // The number counts the textures created by this manager, and the name carries the final size,
    // not the requested one.
    EXPECT_STREQ("TempBuffer 2 1024x768", full->GetName());
    EXPECT_EQ(2u, manager.GetInUseCount());
}

TEST_F(RenderBufferManagerTest, InvalidRequestsGiveNull)
{
    struct Case
    {
        int width, height;
        uint32_t flags;
        int antiAliasing;
    };
    // The cubemaps fail for being not square, zero in width, or 96 wide, which is not a power of
    // two. The others fail on sample counts of 3, 0 and 16.
    const Case cases[] = {
        {256, 128, kRBCubemap, 1}, {256, 256, 0, 3},        {256, 256, 0, 0},
        {256, 256, 0, 16},         {0, 256, kRBCubemap, 1}, {96, 96, kRBCubemap, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Get(c.width, c.height, c.flags, c.antiAliasing)) << c.width << "x" << c.height;
    // A size of 0 needs a camera to take it from, so without one there is nothing to create.
    GetCameraRenderRegistry().SetCurrentCamera(nullptr);
    EXPECT_EQ(nullptr, Get(0, 0));
    EXPECT_EQ(0, manager.GetCreatedCount());
}

// A negative size divides the camera's: the most negative int has no
// divisor to make (scripts reach this through RenderTexture.GetTemporary).
TEST_F(RenderBufferManagerTest, SizesThatCannotBeMadeAreRefusedWithAnErrorNamingThem)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // The last case pairs the impossible width with a valid divisor: one bad dimension is enough,
    // and the message still names both.
    const Case cases[] = {
        {INT_MIN, 256, "Cannot make a temporary render texture of -2147483648 x 256"},
        {256, INT_MIN, "Cannot make a temporary render texture of 256 x -2147483648"},
        {INT_MIN, INT_MIN, "Cannot make a temporary render texture of -2147483648 x -2147483648"},
        {INT_MIN, -2, "Cannot make a temporary render texture of -2147483648 x -2"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        capture.Expect(c.message, 1);
        EXPECT_EQ(nullptr, Get(c.width, c.height)) << c.width << "x" << c.height;
    }
    EXPECT_EQ(0, manager.GetCreatedCount());
}

TEST_F(RenderBufferManagerTest, ReleasedTextureAgesOutAtTheSixteenthCollection)
{
    RenderTexture* first = Get(64, 64);
    ASSERT_NE(nullptr, first);
    // Kept because the pointer must not be used once the texture has been destroyed.
    const int32_t id = first->GetInstanceID();
    manager.ReleaseTempBuffer(first);
    // Fifteen collections are one short of the limit, so the same texture is handed out again.
    // Sixteen after the next release destroy it.
    for (int i = 0; i < 15; ++i)
        manager.GarbageCollect(15);
    RenderTexture* again = Get(64, 64);
    EXPECT_EQ(id, again->GetInstanceID());
    EXPECT_EQ(0u, manager.GetFreeCount());

    manager.ReleaseTempBuffer(again);
    for (int i = 0; i < 16; ++i)
        manager.GarbageCollect(15);
    EXPECT_EQ(nullptr, InstanceIDToObject(id, 0));
    RenderTexture* fresh = Get(64, 64);
    ASSERT_NE(nullptr, fresh);
    EXPECT_NE(id, fresh->GetInstanceID());
    // Number 2, not 3: the reuse above did not create a texture and so did not advance the number.
    EXPECT_STREQ("TempBuffer 2 64x64", fresh->GetName());
}

TEST_F(RenderBufferManagerTest, RandomWriteRequestsNeverShare)
{
    RenderTexture* plain = Get(32, 32);
    // Puts a texture of the same size in the free list, which the random-write request must pass
    // over. The plain request at the end then takes it.
    manager.ReleaseTempBuffer(plain);
    RenderTexture* randomWrite = Get(32, 32, kRBRandomWrite);
    EXPECT_NE(plain, randomWrite);
    EXPECT_TRUE(randomWrite->GetRandomWrite());
    EXPECT_EQ(plain, Get(32, 32));
}

TEST_F(RenderBufferManagerTest, ReleasingTwiceLogs)
{
    RenderTexture* texture = Get(16, 16);
    manager.ReleaseTempBuffer(texture);
    manager.ReleaseTempBuffer(nullptr);
    LogCapture log;
    log.Expect("Attempting to release RenderTexture that were not gotten as a temp buffer");
    manager.ReleaseTempBuffer(texture);
    // The refused release must not add the texture a second time, or two later requests could be
    // given the same one.
    EXPECT_EQ(1u, manager.GetFreeCount());
}

TEST_F(RenderBufferManagerTest, LazyRequestsLeaveTheSurfacesUncreated)
{
    RenderTexture* lazy = Get(16, 16, kRBCreateLazily);
    ASSERT_NE(nullptr, lazy);
    EXPECT_TRUE(lazy->GetCreateLazily());
    EXPECT_FALSE(lazy->IsCreated());
    // The lazy texture has not been released, so this request of the same size cannot be served
    // with it.
    RenderTexture* eager = Get(16, 16);
    EXPECT_TRUE(eager->IsCreated());
    EXPECT_FALSE(eager->GetCreateLazily());
}
