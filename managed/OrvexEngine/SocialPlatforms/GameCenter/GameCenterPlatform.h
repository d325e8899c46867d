/*
 * Declares the meeting point of scripts and the game services: script-facing requests, the methods
 * that receive native results, and the raw bindings. Answers come in two shapes. Friends, users
 * and achievement descriptions are built up through a sized clear, indexed setters and a closing
 * trigger, while achievements and category scores arrive as one array of records. Board loads go
 * through GcLeaderboard, which ties a Leaderboard object to a native record and receives its
 * scores, title and range.
 */
#pragma once

// GameCenterPlatform: the scripts' entry to the game services. A request
// stores the script's callback in a static field and calls its binding; the
// native layer answers later by calling the static result methods below by
// name, either at once on the thread that has the result (attached to the
// runtime) or queued to the main thread at the end of a frame. GcLeaderboard
// is the managed twin of one native leaderboard load.
//
// Threading: the result methods may run on a foreign thread while the main
// thread runs scripts. One lock guards every static field; it is never held
// while a script's callback or a binding runs, so a callback may start the
// next request.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterRecords.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/SocialData.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace OrvexEngine::SocialPlatforms
{
// The callbacks scripts hand to the game services, by what they receive.
#define ORVEX_SOCIAL_CALLBACK(Name, Value)                                                                   \
    class Name final : public zembla::MulticastDelegate                                                      \
    {                                                                                                        \
        ZEMBLA_CLASS(Name, zembla::MulticastDelegate)                                                        \
    public:                                                                                                  \
        void Invoke(Value value)                                                                             \
        {                                                                                                    \
            void* args[] = {zembla::DelegateArgument(value)};                                                \
            InvokeWithArguments(args);                                                                       \
        }                                                                                                    \
    }

// Each use defines a final delegate class whose Invoke packs its single value into a one-element
// argument array. The macro body ends without a semicolon, so the one written here closes the
// class.
ORVEX_SOCIAL_CALLBACK(BoolCallback, bool);
ORVEX_SOCIAL_CALLBACK(UserProfilesCallback, Ref<zembla::Array<Ref<UserProfile>>>);
ORVEX_SOCIAL_CALLBACK(AchievementDescriptionsCallback, Ref<zembla::Array<Ref<AchievementDescription>>>);
ORVEX_SOCIAL_CALLBACK(AchievementsCallback, Ref<zembla::Array<Ref<Achievement>>>);
// The macro is undefined right after this use, so a new kind of callback has to be added above
// that point.
ORVEX_SOCIAL_CALLBACK(ScoresCallback, Ref<zembla::Array<Ref<Score>>>);
#undef ORVEX_SOCIAL_CALLBACK
} // namespace OrvexEngine::SocialPlatforms

namespace OrvexEngine::SocialPlatforms::GameCenter
{
// Declared ahead because the binding signatures and the static list below name the class before
// its definition.
class GcLeaderboard;
using StringArray = zembla::Array<Ref<String>>;

// The second argument is the native function's pointer type. It carries raw object pointers where
// the methods of the classes below take Ref handles, and it has to agree with the native function
// in argument order and width.
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_Authenticate, void (*)());
// Truth values cross this boundary as int32_t, while the matching method Internal_Authenticated
// returns bool.
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_Authenticated, int32_t (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_UserName, String* (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_UserID, String* (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_Underage, int32_t (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_UserImage, Texture2D* (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_LoadFriends, void (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_LoadUsers, void (*)(StringArray*));
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_LoadAchievementDescriptions, void (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_LoadAchievements, void (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ReportProgress, void (*)(String*, double));
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ResetAllAchievements, void (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ShowAchievementsUI, void (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ShowDefaultAchievementBanner, void (*)(int32_t));
// The score comes first and the string second, the reverse of ReportProgress, where the string
// leads.
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ReportScore, void (*)(int64_t, String*));
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_LoadScores, void (*)(String*));
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ShowLeaderboardUI, void (*)());
// The time scope travels as a plain int32_t, although the public ShowLeaderboardUI takes the
// TimeScope enum.
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_ShowSpecificLeaderboardUI, void (*)(String*, int32_t));
// The four integers are, in order, from, count, userScope and timeScope. They share one type, so
// swapping two of them would still compile and quietly ask for other scores.
ORVEX_NATIVE_BINDING(GcLeaderboard_Internal_LoadScores,
                     void (*)(GcLeaderboard*, String*, int32_t, int32_t, int32_t, int32_t));
// The list of user IDs takes the place of the range and the user scope, so only the time scope
// remains as an integer.
ORVEX_NATIVE_BINDING(GcLeaderboard_Internal_LoadScoresWithUsers,
                     void (*)(GcLeaderboard*, String*, int32_t, StringArray*));
ORVEX_NATIVE_BINDING(GcLeaderboard_Loading, int32_t (*)(GcLeaderboard*));
ORVEX_NATIVE_BINDING(GcLeaderboard_Dispose, void (*)(GcLeaderboard*));

using ProfileArray = zembla::Array<Ref<UserProfile>>;

// The methods and fields declared here are static, so all callers share one set of pending
// callbacks and partial results. Each kind of request has a single callback field rather than a
// queue, which means the slot can hold one waiting callback at a time.
class GameCenterPlatform : public zembla::Object
{
    ZEMBLA_CLASS(GameCenterPlatform, zembla::Object)
public:
    // ---- public members ----
    static void Authenticate(Ref<zembla::Object> user, Ref<BoolCallback> callback);
    static void LoadFriends(Ref<zembla::Object> user, Ref<BoolCallback> callback);
    static Ref<LocalUser> get_localUser();
    static void LoadUsers(Ref<StringArray> userIDs, Ref<UserProfilesCallback> callback);
    static void LoadAchievementDescriptions(Ref<AchievementDescriptionsCallback> callback);
    static void LoadAchievements(Ref<AchievementsCallback> callback);
    static void ReportProgress(Ref<String> achievementID, double progress, Ref<BoolCallback> callback);
    static void ReportScore(int64_t score, Ref<String> leaderboardID, Ref<BoolCallback> callback);
    // The overloads differ in how the result comes back: this one hands the scores to the
    // callback, while the board version reports only success and leaves the scores in the board.
    static void LoadScores(Ref<String> category, Ref<ScoresCallback> callback);
    // The board is typed as a plain Object, here and in GetLoading, so the compiler does not check
    // that a Leaderboard is passed.
    static void LoadScores(Ref<zembla::Object> board, Ref<BoolCallback> callback);
    static bool GetLoading(Ref<zembla::Object> board);
    static void ResetAllAchievements(Ref<BoolCallback> callback);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(Ref<String> leaderboardID, TimeScope timeScope);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static Ref<Leaderboard> CreateLeaderboard();
    static Ref<Achievement> CreateAchievement();
    static bool VerifyAuthentication();

    // ---- called by the native layer, by name ----
    static void PopulateLocalUser();
    // The native layer finds these methods by name, so renaming one or changing its parameters
    // must be matched there. The result is an int32_t here, unlike the bool of
    // ProgressCallbackWrapper.
    static void AuthenticateCallbackWrapper(int32_t result);
    // Opens a friends answer: the size comes before the indexed setters, since slots must exist
    // before they can be filled. A size of 3 gives the indexes 0 to 2.
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Ref<Texture2D> texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Ref<Texture2D> texture, int32_t index);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t index);
    static void TriggerAchievementDescriptionCallback();
    // The records come as a managed array of values, not objects; GcAchievementData::ToAchievement
    // turns one record into the Achievement a script sees.
    static void AchievementCallbackWrapper(Ref<zembla::Array<GcAchievementData>> records);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(Ref<zembla::Array<GcScoreData>> records);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool success);
    // Takes the array by reference and names no particular field, so the same code can serve both
    // s_Friends and s_Users.
    static void SafeSetUserImage(Ref<ProfileArray>& array, Ref<Texture2D> texture, int32_t index);

    // ---- the bindings ----
    static void Internal_Authenticate();
    static bool Internal_Authenticated();
    static Ref<String> Internal_UserName();
    static Ref<String> Internal_UserID();
    static bool Internal_Underage();
    static Ref<Texture2D> Internal_UserImage();
    static void Internal_LoadFriends();
    static void Internal_LoadUsers(Ref<StringArray> userIDs);
    static void Internal_LoadAchievementDescriptions();
    static void Internal_LoadAchievements();
    static void Internal_ReportProgress(Ref<String> id, double progress);
    static void Internal_ResetAllAchievements();
    static void Internal_ShowAchievementsUI();
    static void Internal_ShowDefaultAchievementBanner(bool value);
    static void Internal_ReportScore(int64_t score, Ref<String> category);
    static void Internal_LoadScores(Ref<String> category);
    static void Internal_ShowLeaderboardUI();
    static void Internal_ShowSpecificLeaderboardUI(Ref<String> leaderboardID, int32_t timeScope);

    // ---- static fields (guarded by StaticsMutex) ----
    static Ref<BoolCallback> s_AuthenticateCallback;
    static Ref<BoolCallback> s_FriendsCallback;
    static Ref<AchievementDescriptionsCallback> s_AchievementDescriptionsCallback;
    static Ref<AchievementsCallback> s_AchievementsCallback;
    static Ref<BoolCallback> s_ProgressCallback;
    static Ref<BoolCallback> s_ScoreCallback;
    static Ref<ScoresCallback> s_ScoreLoaderCallback;
    static Ref<BoolCallback> s_LeaderboardCallback;
    static Ref<UserProfilesCallback> s_UsersCallback;
    // The result arrays are static as well, because their elements arrive over several separate
    // calls before the trigger.
    static Ref<zembla::Array<Ref<AchievementDescription>>> s_AchievementDescriptions;
    static Ref<ProfileArray> s_Friends;
    static Ref<ProfileArray> s_Users;
    static Ref<BoolCallback> s_ResetCallback;
    static Ref<LocalUser> s_LocalUser;
    // A list rather than a single field, so several board loads can be tracked at once, though
    // they share the one s_LeaderboardCallback.
    static Ref<zembla::List<Ref<GcLeaderboard>>> s_Leaderboards;

    // The mutex is recursive, so a method already holding it can call another that locks it again
    // without deadlocking itself.
    static std::recursive_mutex& StaticsMutex();

private:
    // The static constructor's work, run under the lock on first use.
    static void EnsureStatics();
    // The reference parameter lets the method put a new array into the caller's static field.
    static void ResetProfileArray(Ref<ProfileArray>& array, int32_t size);
};

// Pairs one Leaderboard with the native record that loads it. Results arrive through the setters
// as raw records and are meant for the linked board, so scripts never need to see this object.
class GcLeaderboard : public zembla::Object
{
    ZEMBLA_CLASS(GcLeaderboard, zembla::Object)
public:
    void Ctor(Ref<Leaderboard> board) { leaderboard = board; }
    // Compares object identity, not IDs: two boards with the same ID are still different boards.
    bool Contains(Ref<Leaderboard> board) { return leaderboard.AsObject() == board.AsObject(); }
    void SetScores(Ref<zembla::Array<GcScoreData>> records);
    void SetLocalScore(GcScoreData record);
    void SetMaxRange(uint32_t value);
    void SetTitle(Ref<String> title);
    // Lets the collector release the native side when nobody called Dispose. An object disposed by
    // hand may come through here again unless its finalization is suppressed.
    void Finalize() { Dispose(); }

    void Internal_LoadScores(Ref<String> id, int32_t from, int32_t count, int32_t userScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(Ref<String> id, int32_t timeScope, Ref<StringArray> userIDs);
    bool Loading();
    void Dispose();

    // A raw pointer rather than a Ref, because it refers to native memory that the collector does
    // not manage.
    void* nativeRecord;
    Ref<Leaderboard> leaderboard;
};
// Native code relies on this position, directly behind the object header. A field placed in front
// of nativeRecord would move it and stop the build here.
static_assert(ZEMBLA_FIELD_OFFSET(GcLeaderboard, nativeRecord) == zembla::kObjectHeaderSize,
              "the native record comes first");
// The 8 is the size of the pointer before it, so the layout holds for 64-bit builds only.
static_assert(ZEMBLA_FIELD_OFFSET(GcLeaderboard, leaderboard) == zembla::kObjectHeaderSize + 8);
} // namespace OrvexEngine::SocialPlatforms::GameCenter
