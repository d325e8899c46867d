// The game-services layer on the framework stand-in: completions arrive on
// the stand-in's thread, results reach GameCenterPlatform at once or through
// the callback queue that these tests drain as the player loop would.

#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/iOS/GameCenter/AchievementWrapper.h"
#include "Runtime/iOS/GameCenter/GameCenterImages.h"
#include "Runtime/iOS/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/iOS/GameCenter/GameKitClasses.h"
#include "Runtime/iOS/GameCenter/LeaderboardWrapper.h"
#include "Runtime/iOS/GameCenter/tests/GameCenterTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <thread>

using namespace game_center_test;
using ios::gamekit::GameKitStandIn;

namespace
{
// Player photos and achievement images are engine textures.
testing::Environment* const s_ObjectModel = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// Every byte is 200, alpha included, and a pixel takes four bytes: Photo(3, 2) holds 24. The
// pictures differ just in size, so the tests tell one photo from another by its width.
ios::UIImagePtr Photo(int32_t width, int32_t height)
{
    return ios::UIImage::FromPixels(width, height,
                                    std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 200));
}

// The formatted text is derived from the value, and the date is the same for each score, so
// callers choose just the board, player, value and rank.
ios::gamekit::GKScore MakeScore(const char* board, const char* player, int64_t value, int64_t rank)
{
    ios::gamekit::GKScore score;
    score.leaderboardIdentifier = board;
    score.playerID = player;
    score.value = value;
    score.rank = rank;
    score.date = 86400;
    score.formattedValue = std::to_string(value);
    return score;
}

// Runtime, platform statics, callback queue and listener record live for the whole process, so a
// test inherits whatever the one before left behind. SetUp and TearDown both drain for that
// reason, and a test that adds process-wide state must undo it here or itself.
class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRuntime();
        GameKitStandIn::Install();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // framework class that did not load.
        ASSERT_NE(GetGKLocalPlayerClass(), nullptr) << "the stand-in is installed before the first load";
        // The cache decides whether a progress report is sent at all. Values kept from an earlier
        // test would turn an expected report into a refusal.
        ResetAchievementProgressCache();
        // Drained before the record is cleared: a leftover entry may still call the listener, and
        // what it records must go too.
        DrainQueue();
        Got().Clear();
    }
    void TearDown() override
    {
        Standin().WaitUntilIdle();
        DrainQueue();
        // The platform keeps every leaderboard it loaded for the process; their
        // finalizers would free the native records when the process ends.
        if (GameCenterPlatform::s_Leaderboards)
            for (int32_t i = 0; i < GameCenterPlatform::s_Leaderboards->get_Count(); ++i)
                GameCenterPlatform::s_Leaderboards->get_Item(i)->Dispose();
        // Last, because entries drained above can still make textures: when results are handed to
        // the main thread, photos are built during the drain.
        DestroyUserImageTextures();
    }

    static GameKitStandIn& Standin() { return GameKitStandIn::Get(); }

    // Signs the local player in and delivers the result.
    void SignIn()
    {
        GameCenterPlatform::get_localUser();
        GameCenterPlatform::Authenticate(nullptr, Callback<BoolCallback>("OnBool"));
        Standin().WaitUntilIdle();
        DrainQueue();
        // The sign-in's own true is dropped here, so a test that starts with SignIn sees just the
        // results of its own requests.
        Got().Clear();
    }

    // Returns a copy of everything recorded since the last Clear, not just what this call drained.
    // A test that makes several requests must clear between them, or earlier answers show up
    // again.
    std::vector<bool> DrainedBools()
    {
        Standin().WaitUntilIdle();
        DrainQueue();
        return Got().Bools();
    }
};
} // namespace

// ---- authentication ----
TEST_F(GameCenterTest, SignInDeliversThroughTheQueueAndASecondRequestAnswersAtOnce)
{
    // The width of 3 is what identifies this photo in the image check below.
    Standin().localPlayer.photo = Photo(3, 2);
    GameCenterPlatform::get_localUser();
    GameCenterPlatform::Authenticate(nullptr, Callback<BoolCallback>("OnBool"));
    Standin().WaitUntilIdle();
    EXPECT_TRUE(Got().Bools().empty()) << "the result waits in the queue";
    // One entry carries both the result and the user's data: the name, id and photo checked below
    // are all there after it ran.
    EXPECT_EQ(DrainQueue(), 1);
    EXPECT_EQ(Got().Bools(), std::vector<bool>{true});
    Ref<LocalUser> user = GameCenterPlatform::get_localUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(user->get_userName()->ToUtf8(), "Local");
    EXPECT_EQ(user->get_id()->ToUtf8(), "G:1");
    ASSERT_TRUE(user->get_image());
    EXPECT_EQ(user->get_image()->get_width(), 3) << "the photo that came with the sign-in";

    Got().Clear();
    GameCenterPlatform::Authenticate(nullptr, Callback<BoolCallback>("OnBool"));
    // Checked with no wait and no drain in between, so the callback can only have run inside
    // Authenticate.
    EXPECT_EQ(Got().Bools(), std::vector<bool>{true}) << "answered before the call returned";
    // Waiting again shows that the immediate answer is not followed by a second one through the
    // queue.
    Standin().WaitUntilIdle();
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 0);
    EXPECT_EQ(Standin().PresentedViews(), 0);
}

TEST_F(GameCenterTest, RefusedSignInQueuesFailure)
{
    Standin().signInSucceeds = false;
    GameCenterPlatform::get_localUser();
    GameCenterPlatform::Authenticate(nullptr, Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{false});
    EXPECT_FALSE(GameCenterPlatform::get_localUser()->get_authenticated());
}

TEST_F(GameCenterTest, SignInViewIsPresentedOnTheMainThreadThenTheResultFollows)
{
    Standin().showSignInView = true;
    GameCenterPlatform::get_localUser();
    GameCenterPlatform::Authenticate(nullptr, Callback<BoolCallback>("OnBool"));
    Standin().WaitUntilIdle();
    EXPECT_EQ(Standin().PresentedViews(), 0) << "views are shown from the frame, not the framework's thread";
    // The queue carries the request to show the view as well as results; running that entry here
    // puts the presentation on the main thread.
    DrainQueue();
    EXPECT_EQ(Standin().PresentedViews(), 1);
    // Showing the view is not an answer: the script hears nothing until the player has finished
    // with it.
    EXPECT_TRUE(Got().Bools().empty());
    // Plays the player's part. The result then takes the same route through the queue as a sign-in
    // without a view.
    Standin().CompleteSignIn();
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
}

// ---- the queue ----
TEST_F(GameCenterTest, TwoEntriesQueuedInOneFrameArriveInTwoFramesInOrder)
{
    SignIn();
    {
        // Results from the framework's thread write the same statics, so direct access to the
        // callbacks takes their mutex.
        std::lock_guard<std::recursive_mutex> lock(GameCenterPlatform::StaticsMutex());
        GameCenterPlatform::s_ProgressCallback = Callback<BoolCallback>("OnBool");
        GameCenterPlatform::s_ScoreCallback = Callback<BoolCallback>("OnBool");
    }
    // Queued by hand, without a request, so that exactly two entries exist. The argument becomes
    // the script's bool: 1 arrives as true, 0 as false, which also makes the order visible.
    QueueGameCenterCallback("ProgressCallbackWrapper", 1);
    QueueGameCenterCallback("ScoreCallbackWrapper", 0);
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(Got().Bools(), std::vector<bool>{true});
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(Got().Bools(), (std::vector<bool>{true, false}));
    // The queue is empty by now; a further frame must neither fail nor repeat the last callback.
    ProcessGameCenterCallbackQueue();
    EXPECT_EQ(Got().Bools().size(), 2u);
}

// ---- friends and users ----
TEST_F(GameCenterTest, NoFriendsClearTheListAndQueueTheTriggerWithSuccess)
{
    SignIn();
    {
        std::lock_guard<std::recursive_mutex> lock(GameCenterPlatform::StaticsMutex());
        // Two empty slots stand in for an old list. Without them a length of 0 afterwards would
        // not show that the list was cleared.
        GameCenterPlatform::s_Friends = ProfileArray::New(2);
    }
    GameCenterPlatform::LoadFriends(nullptr, Callback<BoolCallback>("OnBool"));
    Standin().WaitUntilIdle();
    // Read before anything is drained, so the clearing cannot have come from the queue; just the
    // trigger is still waiting there.
    EXPECT_EQ(GameCenterPlatform::s_Friends->Length(), 0) << "\"ClearFriends\" with 0 came at once";
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 1);
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
}

TEST_F(GameCenterTest, ThreeFriendsAreSetAtOnceAndTheTriggerFollowsTheLastPhotoInAnyOrder)
{
    SignIn();
    // Bob has no photo and his last flag is set, yet he must still get an image, 76 wide. Three
    // different widths let each image be traced to its player.
    Standin().players = {{"Ann", "G:10", true, Photo(4, 3), false},
                         {"Bob", "G:11", true, nullptr, true},
                         {"Cy", "G:12", true, Photo(5, 5), false}};
    Standin().friendIDs = {"G:10", "G:11", "G:12"};
    // Photos complete for Cy, then Ann, then Bob. Each must be stored by its player's index:
    // stored by arrival, Cy's width of 5 would land in Ann's slot. The trigger has to count
    // finished photos too, since the last index is not the last to finish.
    Standin().photoOrder = {2, 0, 1};
    GameCenterPlatform::LoadFriends(nullptr, Callback<BoolCallback>("OnBool"));
    Standin().WaitUntilIdle();

    // The list is read before the drain: names and photos are already in place when the script is
    // told about them.
    Ref<ProfileArray> friends = GameCenterPlatform::s_Friends;
    ASSERT_EQ(friends->Length(), 3);
    const char* names[] = {"Ann", "Bob", "Cy"};
    const int32_t widths[] = {4, 76, 5};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(friends->Data()[i]);
        EXPECT_EQ(friends->Data()[i]->get_userName()->ToUtf8(), names[i]);
        EXPECT_TRUE(friends->Data()[i]->get_isFriend());
        EXPECT_EQ(friends->Data()[i]->get_image()->get_width(), widths[i]);
    }
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 1) << "one trigger, after the third photo";
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
    // Compares identity, not contents: the local user must hand out the very array that was
    // filled, not a copy or an older list.
    EXPECT_EQ(GameCenterPlatform::get_localUser()->get_friends().AsObject(), friends.AsObject());
}

TEST_F(GameCenterTest, EmptyIdListQueuesTheUsersTriggerWithoutAskingTheService)
{
    SignIn();
    GameCenterPlatform::LoadUsers(Strings({}), Callback<UserProfilesCallback>("OnProfiles"));
    // No wait comes first, so the trigger must be queued before LoadUsers returns.
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 1);
    EXPECT_EQ(Standin().PlayerLoadRequests(), 0);
    DrainQueue();
    // Counts calls and leaves the length open: the script must hear back exactly once even when it
    // asked for nobody.
    EXPECT_EQ(Got().Lengths().size(), 1u);
}

TEST_F(GameCenterTest, UsersAreMarkedFriendsByTheFriendList)
{
    SignIn();
    // Both players arrive marked as no friend, so a true flag in the result can only come from the
    // friend ids set below.
    Standin().players = {{"Ann", "G:10", false, Photo(2, 2), false},
                         {"Dee", "G:20", false, Photo(2, 2), false}};
    Standin().friendIDs = {"G:10"};
    GameCenterPlatform::LoadUsers(Strings({"G:10", "G:20"}), Callback<UserProfilesCallback>("OnProfiles"));
    Standin().WaitUntilIdle();
    DrainQueue();
    // Both ids travel in a single player request.
    EXPECT_EQ(Standin().PlayerLoadRequests(), 1);
    ASSERT_EQ(Got().Lengths(), std::vector<int32_t>{2});
    EXPECT_TRUE(GameCenterPlatform::s_Users->Data()[0]->get_isFriend());
    EXPECT_FALSE(GameCenterPlatform::s_Users->Data()[1]->get_isFriend());
}

TEST_F(GameCenterTest, PhotoWithNeitherImageNorErrorGivesThePlaceholder)
{
    ScriptingObjectPtr texture = UserImageFromPhotoResult(nullptr, nullptr);
    // The result is looked at twice: through its managed class, as a script would see it, and
    // through the native texture behind it, which alone shows the format and pixel data.
    auto* typed = reinterpret_cast<OrvexEngine::Texture2D*>(ToManagedObject(texture));
    EXPECT_EQ(typed->get_width(), kPlaceholderImageSize);
    EXPECT_EQ(typed->get_height(), kPlaceholderImageSize);
    auto* native = static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(texture));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetTextureFormat(), kTexFormatRGB24) << "the decoder's placeholder image";
    ASSERT_NE(native->GetPixelData(), nullptr);
}

TEST_F(GameCenterTest, PhotoPixelsReachTheNativeTexture)
{
    ScriptingObjectPtr texture = UserImageFromPhotoResult(Photo(3, 2), nullptr);
    auto* native = static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(texture));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetDataWidth(), 3);
    EXPECT_EQ(native->GetDataHeight(), 2);
    ColorRGBA32 pixels[6];
    ASSERT_TRUE(native->GetPixels32(0, pixels, 6));
    // Index 5 is the last of the 3 x 2 pixels, so a copy that stops early would show here.
    EXPECT_EQ(pixels[5].r, 200);
    EXPECT_EQ(pixels[5].a, 200);
}

TEST_F(GameCenterTest, ErrorWithoutPhotoGivesABlankUserImage)
{
    // An error takes a different path from the nil, nil case above: instead of the RGB24
    // placeholder the user gets a blank ARGB32 texture with its own size constant.
    ScriptingObjectPtr texture = UserImageFromPhotoResult(
        nullptr, std::make_shared<const ios::gamekit::NSError>(ios::gamekit::NSError{"no photo"}));
    auto* native = static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(texture));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetDataWidth(), kBlankUserImageSize);
    EXPECT_EQ(native->GetDataHeight(), kBlankUserImageSize);
    EXPECT_EQ(native->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_FALSE(native->HasMipMap());
}

// ---- achievements ----
TEST_F(GameCenterTest, ProgressReportsNeverLowerTheCachedValue)
{
    SignIn();
    Standin().achievements.resize(2);
    Standin().achievements[0].identifier = "half";
    Standin().achievements[0].percentComplete = 50;
    Standin().achievements[1].identifier = "done";
    Standin().achievements[1].percentComplete = 100;
    // This load fills the progress cache with 50 for "half" and 100 for "done"; the cases below
    // are judged against these values.
    GameCenterPlatform::LoadAchievements(Callback<AchievementsCallback>("OnAchievements"));
    Standin().WaitUntilIdle();
    // Read before any drain, so the array went straight to the callback instead of through the
    // queue.
    EXPECT_EQ(Got().Lengths(), std::vector<int32_t>{2}) << "delivered at once";
    Got().Clear();

    struct Case
    {
        const char* id;
        double percent;
        bool sent;
    };
    // An equal value is refused as well as a lower one: "half" at 50 and "done" at 10 stay behind,
    // 60 passes the cached 50, and "new" has no cached value to compare with. The flag is also the
    // expected answer, since a refused report tells the script false.
    const Case cases[] = {{"half", 50, false}, {"half", 60, true}, {"done", 10, false}, {"new", 5, true}};
    size_t reports = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        Got().Clear();
        GameCenterPlatform::ReportProgress(zembla::String::FromUtf8(c.id), c.percent,
                                           Callback<BoolCallback>("OnBool"));
        EXPECT_EQ(DrainedBools(), std::vector<bool>{c.sent});
        reports += c.sent ? 1 : 0;
        // The running total goes 0, 1, 1, 2, so a refused case must leave the list unchanged. It
        // is an ASSERT because back() below needs at least one element.
        ASSERT_EQ(Standin().ReportedAchievements().size(), reports);
        if (c.sent)
        {
            EXPECT_EQ(Standin().ReportedAchievements().back().percent, c.percent);
        }
    }
}

TEST_F(GameCenterTest, FirstReportLoadsTheAchievementsToBuildTheCache)
{
    SignIn();
    Standin().achievements.resize(1);
    Standin().achievements[0].identifier = "half";
    Standin().achievements[0].percentComplete = 50;
    // SetUp emptied the cache and nothing has loaded achievements since. The report must fetch
    // them first: without the stored 50, "half" would look new and the 40 would be sent.
    GameCenterPlatform::ReportProgress(zembla::String::FromUtf8("half"), 40,
                                       Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{false});
    EXPECT_TRUE(HasAchievementProgressCache());
    EXPECT_TRUE(Standin().ReportedAchievements().empty());
}

TEST_F(GameCenterTest, ThrownReportIsAFailure)
{
    SignIn();
    Standin().reportThrows = true;
    // No achievement named "new" is cached, so the report gets past the progress check and the
    // false can only come from the throw.
    GameCenterPlatform::ReportProgress(zembla::String::FromUtf8("new"), 10, Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{false});
}

TEST_F(GameCenterTest, DescriptionsArriveWithTheirImagesAndOneTrigger)
{
    SignIn();
    Standin().descriptions.resize(3);
    for (int i = 0; i < 3; ++i)
    {
        Standin().descriptions[size_t(i)].identifier = "a" + std::to_string(i);
        // Widths 1, 2 and 3 tie each image to its description.
        Standin().descriptions[size_t(i)].image = Photo(i + 1, 1);
    }
    Standin().descriptions[1].imageFails = true;
    GameCenterPlatform::LoadAchievementDescriptions(
        Callback<AchievementDescriptionsCallback>("OnDescriptions"));
    Standin().WaitUntilIdle();
    // The failed image still has to count as finished; otherwise the trigger would wait for a
    // third image that does not come.
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 1);
    DrainQueue();
    EXPECT_EQ(Got().Lengths(), std::vector<int32_t>{3});
    auto descriptions = GameCenterPlatform::s_AchievementDescriptions;
    EXPECT_EQ(descriptions->Data()[0]->get_image()->get_width(), 1);
    EXPECT_FALSE(descriptions->Data()[1]->get_image()) << "a failed image leaves the description without one";
    EXPECT_EQ(descriptions->Data()[2]->get_image()->get_width(), 3);
}

// ---- scores and leaderboards ----
TEST_F(GameCenterTest, LoadByCategoryAsksForTheTopScoreOfAllTime)
{
    SignIn();
    // Two scores are on offer, so the single one delivered below shows that the range of one was
    // applied.
    Standin().leaderboards["board"].scores = {MakeScore("board", "G:1", 900, 1),
                                              MakeScore("board", "G:2", 800, 2)};
    GameCenterPlatform::LoadScores(zembla::String::FromUtf8("board"), Callback<ScoresCallback>("OnScores"));
    Standin().WaitUntilIdle();
    const auto queries = Standin().LeaderboardQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].identifier, "board");
    EXPECT_EQ(queries[0].rangeLocation, 1);
    EXPECT_EQ(queries[0].rangeLength, 1);
    EXPECT_EQ(queries[0].timeScope, 2);
    EXPECT_EQ(Got().Lengths(), std::vector<int32_t>{1}) << "delivered at once";
    EXPECT_EQ(Got().lastScores->Data()[0]->get_value(), 900);
}

TEST_F(GameCenterTest, UserFilteredQueryAsksForRanksOneToTenOfEveryone)
{
    SignIn();
    Ref<Leaderboard> board = GameCenterPlatform::CreateLeaderboard();
    board->set_id(zembla::String::FromUtf8("board"));
    board->SetUserFilter(Strings({"G:2"}));
    Range range;
    // Range 5, 3 and the friends scope are set to be overridden: with a user filter the query goes
    // out as 1, 10 with player scope 0.
    range.Ctor(5, 3);
    board->set_range(range);
    board->set_userScope(UserScope::FriendsOnly);
    // The conversion to a plain object picks the overload that takes a leaderboard; a string would
    // pick the load by category.
    GameCenterPlatform::LoadScores(Ref<zembla::Object>(board.Get()), Callback<BoolCallback>("OnBool"));
    Standin().WaitUntilIdle();
    const auto queries = Standin().LeaderboardQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].rangeLocation, 1);
    EXPECT_EQ(queries[0].rangeLength, 10);
    EXPECT_EQ(queries[0].playerScope, 0);
    ASSERT_TRUE(queries[0].playerIDs.has_value());
    EXPECT_EQ(*queries[0].playerIDs, std::vector<std::string>{"G:2"});
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
}

TEST_F(GameCenterTest, LeaderboardWithoutLocalScoreStillGetsRangeAndTitle)
{
    SignIn();
    ios::gamekit::LeaderboardScript& script = Standin().leaderboards["board"];
    // The sole score belongs to G:2 while the local player is G:1. Its value needs more than 32
    // bits, so it comes back whole only if both halves of the record are carried over.
    script.scores = {MakeScore("board", "G:2", (int64_t(1) << 40) + 5, 1)};
    script.maxRange = 30;
    script.title = "Best";
    Ref<Leaderboard> board = GameCenterPlatform::CreateLeaderboard();
    board->set_id(zembla::String::FromUtf8("board"));
    // Kept to compare by identity later: with no local score in the reply, the object the
    // leaderboard started with must stay.
    Ref<Score> defaultScore = board->get_localUserScore();
    GameCenterPlatform::LoadScores(Ref<zembla::Object>(board.Get()), Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
    EXPECT_EQ(board->get_localUserScore().AsObject(), defaultScore.AsObject()) << "no \"SetLocalScore\"";
    EXPECT_EQ(board->get_maxRange(), 30u);
    EXPECT_EQ(board->get_title()->ToUtf8(), "Best");
    ASSERT_EQ(board->get_scores()->Length(), 1);
    EXPECT_EQ(board->get_scores()->Data()[0]->get_value(), (int64_t(1) << 40) + 5);
    EXPECT_FALSE(GameCenterPlatform::GetLoading(Ref<zembla::Object>(board.Get())));
}

TEST_F(GameCenterTest, LocalScoreReachesTheLeaderboard)
{
    SignIn();
    ios::gamekit::LeaderboardScript& script = Standin().leaderboards["board"];
    // The local player's score is a field of its own beside the list of scores, which stays empty
    // here.
    script.localPlayerScore = MakeScore("board", "G:1", 77, 4);
    Ref<Leaderboard> board = GameCenterPlatform::CreateLeaderboard();
    board->set_id(zembla::String::FromUtf8("board"));
    GameCenterPlatform::LoadScores(Ref<zembla::Object>(board.Get()), Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
    EXPECT_EQ(board->get_localUserScore()->get_value(), 77);
    EXPECT_EQ(board->get_localUserScore()->get_rank(), 4);
}

// Without its record class in the class table no result array can be made:
// one error names the class, and the callbacks still run, without records.
TEST_F(GameCenterTest, AMissingRecordClassIsNamedOnceAndTheCallbacksStillRun)
{
    SignIn();
    // Two achievements but one expected message: the error belongs to the result array, not to
    // each record in it.
    Standin().achievements.resize(2);
    Standin().achievements[0].identifier = "one";
    Standin().achievements[1].identifier = "two";
    Standin().leaderboards["board"].scores = {MakeScore("board", "G:1", 900, 1),
                                              MakeScore("board", "G:2", 800, 2)};
    Ref<Leaderboard> board = GameCenterPlatform::CreateLeaderboard();
    board->set_id(zembla::String::FromUtf8("board"));
    struct Case
    {
        const char* name;
        // A pointer to member lets the loop blank a different entry of the class table for each
        // case.
        ScriptingClassPtr CommonScriptingClasses::*recordClass;
        const char* className;
        std::function<void()> load;
        // A length of 0 means an empty array; the listener would have recorded -1 for null. The
        // leaderboard case answers through a bool, so its list of lengths stays empty.
        std::vector<int32_t> lengths;
        std::vector<bool> bools;
    };
    const Case cases[] = {
        {"achievements",
         &CommonScriptingClasses::gcAchievementData,
         "GcAchievementData",
         [] { GameCenterPlatform::LoadAchievements(Callback<AchievementsCallback>("OnAchievements")); },
         {0},
         {}},
        {"scores",
         &CommonScriptingClasses::gcScoreData,
         "GcScoreData",
         [] {
             GameCenterPlatform::LoadScores(zembla::String::FromUtf8("board"),
                                            Callback<ScoresCallback>("OnScores"));
         },
         {0},
         {}},
        {"a leaderboard",
         &CommonScriptingClasses::gcScoreData,
         "GcScoreData",
         [&] {
             GameCenterPlatform::LoadScores(Ref<zembla::Object>(board.Get()),
                                            Callback<BoolCallback>("OnBool"));
         },
         {},
         {true}},
    };
    CommonScriptingClasses& table = const_cast<CommonScriptingClasses&>(GetCommonScriptingClasses());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScriptingClassPtr kept = table.*c.recordClass;
        table.*c.recordClass = nullptr;
        {
            LogCapture capture;
            capture.Expect(c.className, 1);
            c.load();
            Standin().WaitUntilIdle();
            DrainQueue();
        }
        // Put back before the checks and before the next case, which may blank the same entry:
        // both score cases use gcScoreData.
        table.*c.recordClass = kept;
        EXPECT_EQ(c.lengths, Got().Lengths());
        EXPECT_EQ(c.bools, Got().Bools());
        Got().Clear();
    }
    // The leaderboard must end up with an empty array, not null, so that scripts can still read
    // its length.
    ASSERT_TRUE(board->get_scores());
    EXPECT_EQ(0, board->get_scores()->Length());
}

TEST_F(GameCenterTest, ScoreValueSplitsIntoLowAndHighHalves)
{
    ios::gamekit::GKScore score = MakeScore("board", "G:1", (int64_t(1) << 40) + 5, 1);
    GcScoreData record{};
    FillScoreData(record, score);
    // 2^40 + 5 leaves 5 in the low 32 bits, and 2^40 / 2^32 = 256 in the high ones; Value() puts
    // them together as 256 * 2^32 + 5.
    EXPECT_EQ(record.valueLow, 5);
    EXPECT_EQ(record.valueHigh, 256);
    EXPECT_EQ(record.Value(), (int64_t(1) << 40) + 5);
}

TEST_F(GameCenterTest, SubmittedScoreIsAnsweredThroughTheQueue)
{
    SignIn();
    GameCenterPlatform::ReportScore(1234, zembla::String::FromUtf8("board"),
                                    Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
    ASSERT_EQ(Standin().ReportedScores().size(), 1u);
    EXPECT_EQ(Standin().ReportedScores()[0], (std::pair<std::string, int64_t>{"board", 1234}));
    Got().Clear();
    Standin().submitFails = true;
    GameCenterPlatform::ReportScore(1, zembla::String::FromUtf8("board"), Callback<BoolCallback>("OnBool"));
    EXPECT_EQ(DrainedBools(), std::vector<bool>{false});
}

TEST_F(GameCenterTest, DisposeTwiceFreesTheRecordOnce)
{
    Ref<GcLeaderboard> native = zembla::New<GcLeaderboard>(GameCenterPlatform::CreateLeaderboard());
    EXPECT_FALSE(native->Loading()) << "no record yet";
    // The native record comes into being with the first load, which is why Loading() above had to
    // cope without one.
    native->Internal_LoadScores(zembla::String::FromUtf8("board"), 1, 10, 0, 2);
    ASSERT_NE(native->nativeRecord, nullptr);
    // There is no wait after the load, so Dispose may come while it is still running. The
    // completion holds its own reference to the platform leaderboard, and TearDown waits for it.
    native->Dispose();
    EXPECT_EQ(native->nativeRecord, nullptr);
    // The first call left nativeRecord null, and that is what tells this one there is nothing to
    // free.
    native->Dispose();
    EXPECT_EQ(native->nativeRecord, nullptr);
    EXPECT_FALSE(native->Loading());
}

TEST_F(GameCenterTest, ViewsReportFocusAndCloseOnFinish)
{
    GameCenterPlatform::ShowAchievementsUI();
    // Unlike the sign-in view, this one needs no drain: the request is already made on the main
    // thread.
    EXPECT_EQ(Standin().PresentedViews(), 1);
    Standin().FinishPresentedView();
    EXPECT_EQ(Standin().PresentedViews(), 0);
    GameCenterPlatform::ShowLeaderboardUI();
    EXPECT_EQ(Standin().PresentedViews(), 1);
    Standin().FinishPresentedView();
    EXPECT_EQ(Standin().PresentedViews(), 0);
}

// ---- threads ----
TEST_F(GameCenterTest, CallsThatCannotAttachRunOnTheMainThreadInstead)
{
    SignIn();
    // Four threads hold every attach slot of the runtime.
    std::mutex mutex;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back(
            [&]
            {
                const bool ok = ScriptingAttachCurrentThread(ScriptingGetDomain()) != nullptr;
                std::unique_lock<std::mutex> lock(mutex);
                // Counts successful attaches, since only those take a slot; the main thread goes
                // on once all four are taken.
                attached += ok ? 1 : 0;
                changed.notify_all();
                // An attach belongs to its thread, so each holder has to stay alive and blocked
                // here to keep its slot.
                changed.wait(lock, [&] { return release; });
                if (ok)
                    ScriptingDetachCurrentThread();
            });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return attached == 4; });
    }
    Standin().players = {{"Ann", "G:10", true, Photo(2, 2), false}};
    Standin().friendIDs = {"G:10"};
    GameCenterPlatform::LoadFriends(nullptr, Callback<BoolCallback>("OnBool"));
    // The whole load finishes while the slots are still held, so none of its steps gets to attach
    // late.
    Standin().WaitUntilIdle();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so that a holder cannot test the flag, miss the change and then
        // sleep through the notification.
        release = true;
    }
    changed.notify_all();
    // Joined before the checks: a failed ASSERT returns at once, and destroying a std::thread that
    // is still joinable ends the program.
    for (std::thread& holder : holders)
        holder.join();

    // An attached thread leaves just the trigger in the queue. Here the profiles and the photo
    // wait there as well, and their order matters: the photo needs its profile, and the script
    // must not be told before both are in.
    EXPECT_EQ(GetGameCenterCallbackQueueLength(), 3) << "the profiles, the photo, then the trigger";
    EXPECT_EQ(DrainedBools(), std::vector<bool>{true});
    ASSERT_EQ(GameCenterPlatform::s_Friends->Length(), 1);
    EXPECT_EQ(GameCenterPlatform::s_Friends->Data()[0]->get_userName()->ToUtf8(), "Ann");
    EXPECT_EQ(GameCenterPlatform::s_Friends->Data()[0]->get_image()->get_width(), 2);
}

TEST_F(GameCenterTest, ForeignThreadResultsWhileTheMainThreadDrains)
{
    SignIn();
    Standin().players = {{"Ann", "G:10", true, Photo(2, 2), false},
                         {"Bob", "G:11", true, Photo(3, 3), false}};
    Standin().friendIDs = {"G:10", "G:11"};
    std::atomic<bool> done{false};
    // A second foreign thread writes the same statics meanwhile.
    std::thread requests(
        [&]
        {
            const bool attached = ScriptingAttachCurrentThread(ScriptingGetDomain()) != nullptr;
            // Sizes run 0, 1, 2, 0 and so on, so a photo for the second friend can find the list
            // replaced by a shorter one in the middle of a load.
            for (int i = 0; attached && i < 20; ++i)
                GameCenterPlatform::ClearFriends(i % 3);
            if (attached)
                ScriptingDetachCurrentThread();
            // Set even when the attach failed, or the loop that waits for it below would not end.
            done = true;
        });
    constexpr int kLoads = 20;
    for (int i = 0; i < kLoads; ++i)
    {
        GameCenterPlatform::LoadFriends(nullptr, Callback<BoolCallback>("OnBool"));
        // One entry per request, as in a frame, and no wait for the load: requests, completions
        // and draining overlap on purpose.
        ProcessGameCenterCallbackQueue();
    }
    // Each load runs to its trigger before the next starts on the stand-in's thread.
    Standin().WaitUntilIdle();
    // Runs whatever the loop left in the queue; together they must give one result for each load.
    DrainQueue();
    while (!done)
        std::this_thread::yield();
    requests.join();
    // Checks the twenty answers and not the friend list, whose final contents depend on which
    // thread wrote last.
    EXPECT_EQ(Got().Bools(), std::vector<bool>(kLoads, true));
}
