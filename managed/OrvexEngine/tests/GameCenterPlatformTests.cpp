// The managed half of the game services: GameCenterPlatform's requests and
// result methods, the records and the social data classes. This program has
// no game-services framework, so the local player is never signed in by the
// platform; the result methods are called here as the native layer calls them.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/iOS/GameCenter/GameCenterCallbacks.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OrvexEngine::SocialPlatforms;
using namespace OrvexEngine::SocialPlatforms::GameCenter;
using zembla::Ref;

namespace
{
// Answers in the order they arrive. The handler is static and has no instance to keep them in, so
// they live here and outlast a test; SetUp empties the list.
std::vector<bool> s_Bools;

class PlatformListener : public zembla::Object
{
    ZEMBLA_CLASS(PlatformListener, zembla::Object)
public:
    static void OnBool(bool value) { s_Bools.push_back(value); }
};

void ZemblaDescribe(zembla::ClassBuilder<PlatformListener>& c)
{
    c.Name("AppScripts", "PlatformListener").Image("AppScripts");
    c.Method<&PlatformListener::OnBool>("OnBool", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(PlatformListener);

// Builds a fresh delegate with no target at each call. The string must match the method name given
// to the class builder, or the lookup has nothing to find.
Ref<BoolCallback> OnBool()
{
    return zembla::NewDelegate<BoolCallback>(
        nullptr, zembla_class_find_method(zembla::ClassOf<PlatformListener>(), "OnBool", -1, 0));
}

class GameCenterPlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Bools.clear();
        GameCenterPlatform::get_localUser();
    }
    // Profiles and user images are engine textures: each test frees the ones
    // it made. The friend and user lists go back to empty: a clear to the
    // same length keeps what a list holds.
    void TearDown() override
    {
        GameCenterPlatform::s_Friends = ProfileArray::New(0);
        GameCenterPlatform::s_Users = ProfileArray::New(0);
        dynamic_array<::Object*> textures(kMemTempAlloc);
        // The list is filled before the first texture is destroyed, so the loop does not walk
        // something it is changing.
        FindObjectsOfClassID(::Texture::kClassID, textures, false);
        for (::Object* texture : textures)
            DestroyObjectImmediate(texture, 0);
    }
};
} // namespace

TEST_F(GameCenterPlatformTest, ReportProgressUnauthenticatedAnswersFalseAtOnceWithoutTheBinding)
{
    LogCapture capture;
    GameCenterPlatform::ReportProgress(zembla::String::FromUtf8("a"), 10, OnBool());
    // The answer is there as soon as ReportProgress returns, and a single entry shows that the
    // callback ran once.
    EXPECT_EQ(s_Bools, std::vector<bool>{false});
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0) << "no request reached the native layer";
    EXPECT_EQ(capture.Count("not authenticated"), 1);
}

TEST_F(GameCenterPlatformTest, AuthenticateCallbackRunsOnceThenOnlyRepopulates)
{
    GameCenterPlatform::Authenticate(nullptr, OnBool());
    s_Bools.clear(); // without the framework the native side answered 0 at once
    {
        // The callback is planted under the mutex that guards the statics. The block releases it
        // before the wrapper is called.
        std::lock_guard<std::recursive_mutex> lock(GameCenterPlatform::StaticsMutex());
        GameCenterPlatform::s_AuthenticateCallback = OnBool();
    }
    // The 1 reaches the callback as true, and the callback is dropped afterwards, so a later
    // result finds none to run.
    GameCenterPlatform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(s_Bools, std::vector<bool>{true});
    EXPECT_TRUE(GameCenterPlatform::s_AuthenticateCallback.IsNull());
    // A marker that has to disappear: the second result has no callback to run, yet it must still
    // overwrite the user's fields.
    GameCenterPlatform::s_LocalUser->SetUserID(zembla::String::FromUtf8("stale"));
    GameCenterPlatform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(s_Bools, std::vector<bool>{true});
    EXPECT_EQ(GameCenterPlatform::get_localUser()->get_id()->ToUtf8(), "")
        << "repopulated from the native side";
}

TEST_F(GameCenterPlatformTest, ClearFriendsKeepsAnArrayOfTheSameLength)
{
    GameCenterPlatform::ClearFriends(2);
    // Holding a reference keeps the first array alive, so a new array cannot land at its address
    // and pass for it in the comparisons below.
    Ref<ProfileArray> first = GameCenterPlatform::s_Friends;
    GameCenterPlatform::ClearFriends(2);
    EXPECT_EQ(GameCenterPlatform::s_Friends.AsObject(), first.AsObject());
    GameCenterPlatform::ClearFriends(3);
    EXPECT_NE(GameCenterPlatform::s_Friends.AsObject(), first.AsObject());
    EXPECT_EQ(GameCenterPlatform::s_Friends->Length(), 3);
}

TEST_F(GameCenterPlatformTest, SetFriendsOutsideTheArrayLogsAndChangesNothing)
{
    GameCenterPlatform::ClearFriends(2);
    GcUserProfileData record{};
    record.userName = zembla::String::FromUtf8("Ann");
    record.userID = zembla::String::FromUtf8("G:1");
    record.isFriend = 1;
    // The nearest indices outside a two-slot array, one on each side; the valid ones are 0 and 1.
    for (int32_t index : {-1, 2})
    {
        SCOPED_TRACE(index);
        LogCapture capture;
        GameCenterPlatform::SetFriends(record, index);
        EXPECT_EQ(capture.Count("out of bounds"), 1);
        EXPECT_FALSE(GameCenterPlatform::s_Friends->Data()[0]);
        EXPECT_FALSE(GameCenterPlatform::s_Friends->Data()[1]);
    }
    // The same record goes in at the last valid index, which shows that the index alone caused the
    // refusals.
    GameCenterPlatform::SetFriends(record, 1);
    ASSERT_TRUE(GameCenterPlatform::s_Friends->Data()[1]);
    EXPECT_EQ(GameCenterPlatform::s_Friends->Data()[1]->get_userName()->ToUtf8(), "Ann");
    EXPECT_TRUE(GameCenterPlatform::s_Friends->Data()[1]->get_isFriend());
    EXPECT_EQ(GameCenterPlatform::s_Friends->Data()[1]->get_state(), UserState::Offline);
}

TEST_F(GameCenterPlatformTest, SafeSetUserImageWithNullStoresABlankTexture)
{
    Ref<ProfileArray> profiles = ProfileArray::New(1);
    profiles->Data()[0] = zembla::New<UserProfile>();
    LogCapture capture;
    GameCenterPlatform::SafeSetUserImage(profiles, nullptr, 0);
    ASSERT_TRUE(profiles->Data()[0]->get_image());
    // The blank texture is 76 by 76, unlike the 32-wide image that a new profile starts with.
    EXPECT_EQ(profiles->Data()[0]->get_image()->get_width(), 76);
    EXPECT_EQ(profiles->Data()[0]->get_image()->get_height(), 76);
    EXPECT_EQ(capture.Count("Game Center"), 1);
}

// A list cleared by another thread between a profile and its image leaves an
// empty slot: the image is dropped with a log line, nothing is raised.
TEST_F(GameCenterPlatformTest, ImageForAClearedProfileIsDroppedWithALogLine)
{
    GameCenterPlatform::ClearFriends(2);
    LogCapture capture;
    // Index 1 lies within the two slots, so the empty slot itself, not a bounds check, is what
    // stops the image.
    GameCenterPlatform::SetFriendImage(zembla::New<OrvexEngine::Texture2D>(2, 2), 1);
    EXPECT_EQ(capture.Count("cleared meanwhile"), 1);
    EXPECT_FALSE(GameCenterPlatform::s_Friends->Data()[1]);
}

TEST_F(GameCenterPlatformTest, ScoreValuesJoinTheirHalvesAsUnsignedLow)
{
    struct Case
    {
        int32_t low, high;
        int64_t value;
    };
    // The value is high * 2^32 plus the low half read as unsigned. INT32_MIN has the bits
    // 0x80000000, which must count as 2147483648; sign extension would give -2147483648. Two
    // halves of -1 set all 64 bits, which is -1 again, and a high half of 256 is 2^8 * 2^32 =
    // 2^40.
    const Case cases[] = {{INT32_MIN, 0, 2147483648LL}, {-1, -1, -1}, {5, 256, (int64_t(1) << 40) + 5}};
    for (const Case& c : cases)
    {
        GcScoreData record{};
        record.valueLow = c.low;
        record.valueHigh = c.high;
        EXPECT_EQ(record.ToScore()->get_value(), c.value) << c.low << " " << c.high;
    }
}

TEST_F(GameCenterPlatformTest, RecordDatesCountSecondsFrom1970)
{
    GcAchievementData record{};
    record.identifier = zembla::String::FromUtf8("a");
    // 86400 seconds are exactly 24 hours, so the date is midnight at the start of 2 January 1970.
    record.lastReportedDate = 86400;
    record.completed = 1;
    Ref<Achievement> achievement = record.ToAchievement();
    const zembla::DateTime date = achievement->get_lastReportedDate();
    EXPECT_EQ(date.get_Year(), 1970);
    EXPECT_EQ(date.get_Month(), 1);
    EXPECT_EQ(date.get_Day(), 2);
    EXPECT_EQ(date.get_Hour() + date.get_Minute() + date.get_Second(), 0);
    // The current culture's (en-US) general form.
    EXPECT_EQ(date.ToString()->ToUtf8(), "1/2/1970 12:00:00 AM");
    EXPECT_TRUE(achievement->get_completed());
    // An achievement built from an identifier and a progress has no reported date: it keeps tick
    // 0, which lies in year 1 and not in 1970.
    EXPECT_EQ(
        zembla::New<Achievement>(zembla::String::FromUtf8("b"), 5.0)->get_lastReportedDate().get_Ticks(), 0);
}

TEST_F(GameCenterPlatformTest, NewLeaderboardHasTheDefaultQuery)
{
    Ref<Leaderboard> board = GameCenterPlatform::CreateLeaderboard();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_timeScope(), TimeScope::AllTime);
    EXPECT_EQ(board->get_userScope(), UserScope::Global);
    // The filter and the scores are empty arrays and the local score is an object holding 0, so
    // all three can be read before a load without a null check.
    EXPECT_EQ(board->GetUserFilter()->Length(), 0);
    EXPECT_EQ(board->get_scores()->Length(), 0);
    EXPECT_EQ(board->get_localUserScore()->get_value(), 0);
    EXPECT_FALSE(GameCenterPlatform::GetLoading(Ref<zembla::Object>(board.Get())));
}

TEST_F(GameCenterPlatformTest, DescriptionIndexOutsideTheArrayRaises)
{
    GameCenterPlatform::ClearAchievementDescriptions(1);
    GcAchievementDescriptionData record{};
    record.identifier = zembla::String::FromUtf8("a");
    record.points = 10;
    GameCenterPlatform::SetAchievementDescription(record, 0);
    EXPECT_EQ(GameCenterPlatform::s_AchievementDescriptions->Data()[0]->get_points(), 10);
    // An index equal to the length is the first bad one. This setter raises where SetFriends only
    // logs, and the image setter below logs as well.
    EXPECT_THROW(GameCenterPlatform::SetAchievementDescription(record, 1), zembla::ManagedThrow);
    LogCapture capture;
    GameCenterPlatform::SetAchievementDescriptionImage(nullptr, 3);
    EXPECT_EQ(capture.Count("out of range"), 1);
}

TEST_F(GameCenterPlatformTest, ToStringJoinsTheFields)
{
    Ref<UserProfile> profile = zembla::New<UserProfile>();
    EXPECT_EQ(profile->ToString()->ToUtf8(), "0 - Uninitialized - False - Offline");
    EXPECT_EQ(profile->get_image()->get_width(), 32);
}

TEST_F(GameCenterPlatformTest, LeaderboardLoadRefusesOtherTypesAndKeepsTheRequestOfANullOne)
{
    // Nothing in this program signs the user in, so the test does it by hand. The user outlives
    // the test, and TearDown does not reset the flag, so the last line must.
    GameCenterPlatform::get_localUser()->SetAuthenticated(true);
    const int32_t before = GameCenterPlatform::s_Leaderboards->get_Count();
    // A string is a managed object but no leaderboard. It is refused before anything is appended,
    // so the count stays as it was.
    EXPECT_THROW(
        GameCenterPlatform::LoadScores(Ref<zembla::Object>(zembla::String::FromUtf8("x").Get()), OnBool()),
        zembla::ManagedThrow);
    EXPECT_EQ(GameCenterPlatform::s_Leaderboards->get_Count(), before);
    // A null gets as far as the append and raises only afterwards, so its request stays in the
    // list.
    EXPECT_THROW(GameCenterPlatform::LoadScores(Ref<zembla::Object>(), OnBool()), zembla::ManagedThrow);
    EXPECT_EQ(GameCenterPlatform::s_Leaderboards->get_Count(), before + 1)
        << "appended before the null is found";
    EXPECT_TRUE(s_Bools.empty());
    GameCenterPlatform::get_localUser()->SetAuthenticated(false);
}
