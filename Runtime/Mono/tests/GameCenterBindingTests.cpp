/*
 * Checks the game-center bindings where no game services exist: the player reads as not
 * authenticated, with empty names, and a leaderboard load leaves nothing pending.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "managed/OrvexEngine/GameCenter.h"

using OrvexEngine::GameCenterPlatform;
using OrvexEngine::GcLeaderboard;

TEST(GameCenterBindings, WithoutGameServicesThePlayerIsNeverAuthenticatedAndHasNoNames)
{
    mono_test::StartMonoTestRuntime();
    EXPECT_FALSE(GameCenterPlatform::Internal_Authenticated());
    EXPECT_FALSE(GameCenterPlatform::Internal_Underage());
    EXPECT_EQ(ScriptingStringToCpp(GameCenterPlatform::Internal_UserName().Get()), "");
    EXPECT_EQ(ScriptingStringToCpp(GameCenterPlatform::Internal_UserID().Get()), "");
}

TEST(GameCenterBindings, LeaderboardLoadEndsAtOnceAndDisposingTwiceIsHarmless)
{
    mono_test::StartMonoTestRuntime();
    zembla::Ref<GcLeaderboard> leaderboard = zembla::New<GcLeaderboard>();
    EXPECT_FALSE(leaderboard->Loading());
    // After this call the native leaderboard pointer is set, yet Loading() is already false, so a
    // caller that polls it doesn't wait.
    leaderboard->Internal_LoadScores(zembla::String::FromUtf8("best"), 1, 10, 0, 2);
    ASSERT_NE(leaderboard->m_InternalLeaderboard, nullptr);
    EXPECT_FALSE(leaderboard->Loading());
    leaderboard->Dispose();
    EXPECT_EQ(leaderboard->m_InternalLeaderboard, nullptr);
    // The first Dispose left the pointer null, so this one has nothing to release.
    leaderboard->Dispose();
    EXPECT_EQ(leaderboard->m_InternalLeaderboard, nullptr);
}
