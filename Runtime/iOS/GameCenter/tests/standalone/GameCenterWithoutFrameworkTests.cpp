// The game services on a machine without the framework: the load is tried
// once per process, so these tests run in a process of their own that never
// installs the stand-in.

#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/iOS/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/iOS/GameCenter/GameKitClasses.h"
#include "Runtime/iOS/GameCenter/tests/GameCenterTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace game_center_test;

namespace
{
// Each test starts with an empty callback queue and an empty record of answers, so what it counts
// comes from its own calls.
class GameCenterWithoutFramework : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRuntime();
        // Drained before the record is cleared: a queued callback adds its answer when it runs,
        // and that would otherwise show up in the next test.
        DrainQueue();
        Got().Clear();
    }
    void TearDown() override { DestroyUserImageTextures(); }
};
} // namespace

TEST_F(GameCenterWithoutFramework, AuthenticationFailsAtOnceAndThePlayerHasNoState)
{
    // The rest of the test rests on this: without the class there is no local player to ask.
    EXPECT_EQ(GetGKLocalPlayerClass(), nullptr);
    GameCenterPlatform::get_localUser();
    GameCenterPlatform::Authenticate(nullptr, Callback<BoolCallback>("OnBool"));
    // The whole list is compared, so a second answer fails the test just as a true one does. The
    // queue length of 0 then rules out a later answer.
    EXPECT_EQ(Got().Bools(), std::vector<bool>{false}) << "answered before the call returned";
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0);

    GameCenterLocalPlayer& player = GetGameCenterLocalPlayer();
    EXPECT_FALSE(player.IsAuthenticated());
    EXPECT_FALSE(player.IsUnderage());
    EXPECT_EQ(player.GetUserName(), "");
    EXPECT_EQ(player.GetUserID(), "");
    EXPECT_EQ(GameCenterPlatform::Internal_UserName()->ToUtf8(), "");
    EXPECT_FALSE(GameCenterPlatform::get_localUser()->get_authenticated());
}

TEST_F(GameCenterWithoutFramework, UserImageIsANewBlankTextureOnEveryCall)
{
    Ref<OrvexEngine::Texture2D> first = GameCenterPlatform::Internal_UserImage();
    Ref<OrvexEngine::Texture2D> second = GameCenterPlatform::Internal_UserImage();
    ASSERT_TRUE(first && second);
    // Both references are still held here, so the second image cannot have reused the address of a
    // freed first one.
    EXPECT_NE(first.AsObject(), second.AsObject());
    for (const auto& image : {first, second})
    {
        EXPECT_EQ(image->get_width(), 76);
        EXPECT_EQ(image->get_height(), 76);
        // Format and mip levels are read from the engine texture behind the script object's cached
        // pointer.
        auto* native = static_cast<::Texture2D*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(image.Get())));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_FALSE(native->HasMipMap());
    }
}

TEST_F(GameCenterWithoutFramework, FriendsAnswerFailureAtOnceAndOtherRequestsHaveNoEffect)
{
    GameCenterPlatform::LoadFriends(nullptr, Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(Got().Bools(), std::vector<bool>{false});
    GameCenterPlatform::Internal_LoadAchievements();
    GameCenterPlatform::Internal_ReportScore(5, zembla::String::FromUtf8("board"));
    GameCenterPlatform::Internal_ShowLeaderboardUI();
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0);
}

// Unlike the failures above, this answer goes through the queue: nothing has arrived until
// DrainQueue runs.
TEST_F(GameCenterWithoutFramework, EmptyIdListQueuesTheUsersTrigger)
{
    {
        // The inner scope gives the lock back before the load starts.
        std::lock_guard<std::recursive_mutex> lock(GameCenterPlatform::StaticsMutex());
        GameCenterPlatform::s_UsersCallback = Callback<UserProfilesCallback>("OnProfiles");
    }
    GameCenterLoadUsers(reinterpret_cast<ScriptingArrayPtr>(Strings({}).Get()));
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 1);
    EXPECT_TRUE(Got().Lengths().empty());
    DrainQueue();
    // One element of value 0, not an empty vector: the callback ran once, with no profiles.
    EXPECT_EQ(Got().Lengths(), std::vector<int32_t>{0});
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // User images are engine textures, made by the class registry.
    ::testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
    // Test environments are set up inside RUN_ALL_TESTS, so they find an initialized runtime.
    OrvexTestRuntimeInitialize();
    const int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
