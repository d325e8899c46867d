/*
 * Runs the script side of Game Center: public methods start native requests, and the results come
 * back later through the callback wrappers. A request stores its callback in a static slot, then
 * calls a native binding. Friends, users and achievement descriptions arrive in steps: a Clear
 * method sizes an array, setters fill it by index and a Trigger method delivers it. StaticsMutex
 * guards the shared slots and arrays, and script callbacks run after it is released. Loads by
 * board object go through GcLeaderboard, which passes the results on to the script's board.
 */
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine::SocialPlatforms::GameCenter
{
using zembla::BindingSlot;
using Lock = std::lock_guard<std::recursive_mutex>;

// There is one slot per kind of request, so a second request of a kind, started before the first
// has answered, replaces the first callback. AuthenticateCallbackWrapper empties this slot when it
// delivers; the other slots keep their callback until the next request overwrites it.
Ref<BoolCallback> GameCenterPlatform::s_AuthenticateCallback;
Ref<BoolCallback> GameCenterPlatform::s_FriendsCallback;
Ref<AchievementDescriptionsCallback> GameCenterPlatform::s_AchievementDescriptionsCallback;
Ref<AchievementsCallback> GameCenterPlatform::s_AchievementsCallback;
Ref<BoolCallback> GameCenterPlatform::s_ProgressCallback;
Ref<BoolCallback> GameCenterPlatform::s_ScoreCallback;
// Serves LoadScores by category; loads by board object report through s_LeaderboardCallback, so
// one of each can be pending together.
Ref<ScoresCallback> GameCenterPlatform::s_ScoreLoaderCallback;
Ref<BoolCallback> GameCenterPlatform::s_LeaderboardCallback;
Ref<UserProfilesCallback> GameCenterPlatform::s_UsersCallback;
// Sized by ClearAchievementDescriptions and filled by index; once EnsureStatics has run, an empty
// array and not null stands for nothing loaded.
Ref<zembla::Array<Ref<AchievementDescription>>> GameCenterPlatform::s_AchievementDescriptions;
// Handed to the local user by TriggerFriendsCallbackWrapper, which is where a script reads it; the
// friends callback itself gets just a bool.
Ref<ProfileArray> GameCenterPlatform::s_Friends;
Ref<ProfileArray> GameCenterPlatform::s_Users;
Ref<BoolCallback> GameCenterPlatform::s_ResetCallback;
// Created by the first get_localUser and afterwards updated in place by PopulateLocalUser, so a
// reference kept by a script shows later sign-in changes.
Ref<LocalUser> GameCenterPlatform::s_LocalUser;
// Doubles as the mark that EnsureStatics has run. It lists the wrapper of each load by board
// object, which keeps the wrapper referenced and lets GetLoading find it.
Ref<zembla::List<Ref<GcLeaderboard>>> GameCenterPlatform::s_Leaderboards;

namespace
{
constexpr const char* kNotAuthenticated = "Game Center: the local user is not authenticated.";

void Log(const char* text)
{
    Debug::Log(String::FromUtf8(text));
}

// Callers pass a copy taken under the lock, not the slot itself, so the callback runs unlocked and
// may start a new request of its own.
template <class Callback, class Value> void InvokeIfSet(const Ref<Callback>& callback, Value value)
{
    if (callback)
        callback->Invoke(value);
}
} // namespace

// Recursive because locked methods call EnsureStatics, which locks again on the same thread; a
// plain mutex must not be locked twice like that. As a function-local static it is built on first
// use and does not depend on the initialization order of other files.
std::recursive_mutex& GameCenterPlatform::StaticsMutex()
{
    static std::recursive_mutex s_Mutex;
    return s_Mutex;
}

// May be called with or without the lock held. Calls after the first leave at the check, so arrays
// that have been filled meanwhile are kept.
void GameCenterPlatform::EnsureStatics()
{
    Lock lock(StaticsMutex());
    if (s_Leaderboards)
        return;
    s_AchievementDescriptions = zembla::Array<Ref<AchievementDescription>>::New(0);
    s_Friends = ProfileArray::New(0);
    s_Users = ProfileArray::New(0);
    // Assigned last: if an allocation above throws, the list is still null and the next call
    // starts over instead of leaving with arrays missing.
    s_Leaderboards = zembla::New<zembla::List<Ref<GcLeaderboard>>>();
}

// ---- public members ----
void GameCenterPlatform::Authenticate(Ref<zembla::Object>, Ref<BoolCallback> callback)
{
    {
        // The slot is filled before the native call, so an answer that comes at once, even during
        // that call, finds its callback. The inner block ends first, so the native call does not
        // run under the lock. The other requests follow the same pattern.
        Lock lock(StaticsMutex());
        EnsureStatics();
        s_AuthenticateCallback = callback;
    }
    Internal_Authenticate();
}

// Does not go through VerifyAuthentication, so it calls EnsureStatics itself; the result code
// passed to TriggerFriendsCallbackWrapper tells the script how the request went.
void GameCenterPlatform::LoadFriends(Ref<zembla::Object>, Ref<BoolCallback> callback)
{
    {
        Lock lock(StaticsMutex());
        EnsureStatics();
        s_FriendsCallback = callback;
    }
    Internal_LoadFriends();
}

// Returns the one shared user object. While the native side reports a signed-in user but the
// object still has the default id, it is populated here, so a sign-in is noticed even before
// AuthenticateCallbackWrapper has run.
Ref<LocalUser> GameCenterPlatform::get_localUser()
{
    Ref<LocalUser> user;
    {
        Lock lock(StaticsMutex());
        EnsureStatics();
        if (!s_LocalUser)
            s_LocalUser = zembla::New<LocalUser>();
        // Copied under the lock, so the id test and the return work on the same object after the
        // lock is released.
        user = s_LocalUser;
    }
    // The native state is asked first, so the id is not converted for a signed-out user. Once
    // PopulateLocalUser has stored another id than the default one, later calls skip it and its
    // image query.
    if (Internal_Authenticated() && user->get_id()->ToUtf8() == kDefaultUserID)
        PopulateLocalUser();
    return user;
}

// Gate for requests that need a signed-in user. It goes through get_localUser, which runs
// EnsureStatics, so callers can use s_Leaderboards afterwards without a check of their own. The
// answer is the flag stored in the user object, which get_localUser refreshes just while the id is
// the default one.
bool GameCenterPlatform::VerifyAuthentication()
{
    if (get_localUser()->get_authenticated())
        return true;
    Log(kNotAuthenticated);
    return false;
}

void GameCenterPlatform::LoadUsers(Ref<StringArray> userIDs, Ref<UserProfilesCallback> callback)
{
    // Without a signed-in user the script gets its answer at once, on the calling thread, as an
    // empty array. The slot is not touched, so a request already in flight keeps its callback.
    if (!VerifyAuthentication())
    {
        callback->Invoke(ProfileArray::New(0));
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_UsersCallback = callback;
    }
    Internal_LoadUsers(userIDs);
}

void GameCenterPlatform::LoadAchievementDescriptions(Ref<AchievementDescriptionsCallback> callback)
{
    // The refusal matches the one in LoadUsers, with an array of this request's element type, so
    // the script can read a length without testing for null.
    if (!VerifyAuthentication())
    {
        callback->Invoke(zembla::Array<Ref<AchievementDescription>>::New(0));
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_AchievementDescriptionsCallback = callback;
    }
    Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(Ref<AchievementsCallback> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(zembla::Array<Ref<Achievement>>::New(0));
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_AchievementsCallback = callback;
    }
    Internal_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(Ref<String> achievementID, double progress,
                                        Ref<BoolCallback> callback)
{
    // A refused report answers false before the slot is written and before the native call, so the
    // progress is not held back for a later sign-in. ReportScore does the same.
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_ProgressCallback = callback;
    }
    Internal_ReportProgress(achievementID, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, Ref<String> leaderboardID, Ref<BoolCallback> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_ScoreCallback = callback;
    }
    Internal_ReportScore(score, leaderboardID);
}

// Delivers the scores of one category as an array to the callback. No GcLeaderboard is made, so
// GetLoading does not know of such a load.
void GameCenterPlatform::LoadScores(Ref<String> category, Ref<ScoresCallback> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(zembla::Array<Ref<Score>>::New(0));
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_ScoreLoaderCallback = callback;
    }
    Internal_LoadScores(category);
}

// Loads into the given board: the callback receives just a bool, while the scores reach the
// Leaderboard through the GcLeaderboard wrapper made here.
void GameCenterPlatform::LoadScores(Ref<zembla::Object> board, Ref<BoolCallback> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    {
        Lock lock(StaticsMutex());
        s_LeaderboardCallback = callback;
    }
    // Another type than Leaderboard raises InvalidCastException; null passes.
    Ref<Leaderboard> leaderboard = Ref<Leaderboard>::FromObject(board.AsObject());
    // The wrapper is made and listed before the native load starts, so GetLoading can find the
    // board while it loads and the wrapper stays referenced after this method returns.
    Ref<GcLeaderboard> native = zembla::New<GcLeaderboard>(leaderboard);
    {
        Lock lock(StaticsMutex());
        s_Leaderboards->Add(native);
    }
    Ref<StringArray> filter = leaderboard->GetUserFilter();
    // A user filter takes precedence. With two ids in it, the ids and the time scope are sent and
    // the range and user scope are left out. With an empty filter, a range with from 1 and count
    // 25 is sent as 1 and 25 together with both scopes.
    if (filter->Length() > 0)
    {
        native->Internal_LoadScoresWithUsers(leaderboard->get_id(),
                                             static_cast<int32_t>(leaderboard->get_timeScope()), filter);
        return;
    }
    const Range range = leaderboard->get_range();
    native->Internal_LoadScores(leaderboard->get_id(), range.from, range.count,
                                static_cast<int32_t>(leaderboard->get_userScope()),
                                static_cast<int32_t>(leaderboard->get_timeScope()));
}

// False stands both for no signed-in user and for a board that no listed wrapper contains, so a
// board that was never loaded counts as not loading.
bool GameCenterPlatform::GetLoading(Ref<zembla::Object> board)
{
    if (!VerifyAuthentication())
        return false;
    Ref<Leaderboard> leaderboard = Ref<Leaderboard>::FromObject(board.AsObject());
    Ref<GcLeaderboard> match;
    {
        Lock lock(StaticsMutex());
        for (int32_t i = 0; i < s_Leaderboards->get_Count(); ++i)
        {
            Ref<GcLeaderboard> entry = s_Leaderboards->get_Item(i);
            if (entry->Contains(leaderboard))
            {
                // Copied out of the list, so the native Loading query at the end runs after the
                // lock is released.
                match = entry;
                break;
            }
        }
    }
    return match ? match->Loading() : false;
}

// Calls the native side without asking VerifyAuthentication first; the outcome comes back through
// TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(Ref<BoolCallback> callback)
{
    {
        Lock lock(StaticsMutex());
        s_ResetCallback = callback;
    }
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowAchievementsUI()
{
    Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    Internal_ShowLeaderboardUI();
}

void GameCenterPlatform::ShowLeaderboardUI(Ref<String> leaderboardID, TimeScope timeScope)
{
    // The binding takes the enum as a 32-bit integer, so the numeric values of TimeScope are part
    // of the agreement with the native side.
    Internal_ShowSpecificLeaderboardUI(leaderboardID, static_cast<int32_t>(timeScope));
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    Internal_ShowDefaultAchievementBanner(value);
}

Ref<Leaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return zembla::New<Leaderboard>();
}

Ref<Achievement> GameCenterPlatform::CreateAchievement()
{
    return zembla::New<Achievement>();
}

// ---- results ----
void GameCenterPlatform::PopulateLocalUser()
{
    // A short lock is enough to fetch the reference: the shared user is not replaced once created,
    // so writing through this copy updates the object scripts hold.
    Ref<LocalUser> user;
    {
        Lock lock(StaticsMutex());
        user = s_LocalUser;
    }
    // The native queries run unlocked; the user is written under the lock.
    const bool authenticated = Internal_Authenticated();
    Ref<String> name = Internal_UserName();
    Ref<String> id = Internal_UserID();
    const bool underage = Internal_Underage();
    Ref<Texture2D> image = Internal_UserImage();
    // Held to the end of the method, so the five setters form one step for other threads that take
    // the lock.
    Lock lock(StaticsMutex());
    user->SetAuthenticated(authenticated);
    user->SetUserName(name);
    user->SetUserID(id);
    user->SetUnderage(underage);
    user->SetImage(image);
}

// The user is refreshed before the callback runs, and after a failed sign-in too, so a script that
// reads localUser inside its callback sees the current state.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    PopulateLocalUser();
    Ref<BoolCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_AuthenticateCallback;
        // Emptied before the callback is invoked, so a stored callback is delivered once, and a
        // callback that calls Authenticate again keeps its new entry. A further sign-in result
        // without a new request just refreshes the user.
        s_AuthenticateCallback = nullptr;
    }
    InvokeIfSet(callback, result == 1);
}

// Replaces the array when it is null or its length differs. Going from 5 to 3 gives a new array
// with three empty slots and leaves the old one to whoever still holds it; going from 5 to 5 keeps
// the same array with the entries it has.
void GameCenterPlatform::ResetProfileArray(Ref<ProfileArray>& array, int32_t size)
{
    if (!array || array->Length() != size)
        array = ProfileArray::New(size);
}

// SetFriendImage and SetUserImage call this with the lock held, so the array cannot be swapped
// between the length check and the access. A null array raises; a missing texture, a bad index or
// an empty slot is logged.
void GameCenterPlatform::SafeSetUserImage(Ref<ProfileArray>& array, Ref<Texture2D> texture, int32_t index)
{
    if (!array)
        zembla::RaiseNullReferenceException();
    if (!texture)
    {
        Log("Game Center: no texture came for a user image; using a blank one.");
        // The replacement is made before the index is looked at, so a profile without a picture
        // still gets an image, 76 by 76 pixels in size.
        texture = zembla::New<Texture2D>(76, 76);
    }
    // With a length of 3, indexes 0 to 2 pass, while 3 and -1 are dropped; the check has to come
    // before the element is taken from Data().
    if (index < 0 || index >= array->Length())
    {
        Log("Game Center: the user image's index is out of range.");
        return;
    }
    // Another thread may have cleared the list since the profile was added:
    // its slot is then empty and the image has no one to go to.
    auto& profile = array->Data()[index];
    if (!profile)
    {
        Log("Game Center: the user image's profile was cleared meanwhile.");
        return;
    }
    profile->SetImage(texture);
}

// First step of a friends result: it sizes the list that SetFriends then fills by index, so it has
// to run before the setters.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    ResetProfileArray(s_Friends, size);
}

// The profile has to be in its slot before SetFriendImage comes with the same index, since an
// image for an empty slot is logged and dropped.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    data.AddToArray(s_Friends, index);
}

void GameCenterPlatform::SetFriendImage(Ref<Texture2D> texture, int32_t index)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    SafeSetUserImage(s_Friends, texture, index);
}

// The list goes to the local user before the callback and whatever the result code, so a script
// that reads the friends inside its callback finds this list.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    Ref<BoolCallback> callback;
    {
        Lock lock(StaticsMutex());
        EnsureStatics();
        if (s_Friends)
            s_LocalUser->SetFriends(s_Friends);
        callback = s_FriendsCallback;
    }
    // Success is the code 1 alone; 0 or 2 both reach the script as false.
    InvokeIfSet(callback, result == 1);
}

// Users pass through the same steps as friends but in s_Users, so the two loads can run side by
// side without mixing their profiles.
void GameCenterPlatform::ClearUsers(int32_t size)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    ResetProfileArray(s_Users, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    data.AddToArray(s_Users, index);
}

void GameCenterPlatform::SetUserImage(Ref<Texture2D> texture, int32_t index)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    SafeSetUserImage(s_Users, texture, index);
}

// There is no result code, so the script has to judge by the array. It receives the shared array
// and not a copy, and ClearUsers keeps that array in use when the next count is the same.
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    Ref<UserProfilesCallback> callback;
    Ref<ProfileArray> users;
    {
        Lock lock(StaticsMutex());
        EnsureStatics();
        callback = s_UsersCallback;
        users = s_Users;
    }
    InvokeIfSet(callback, users);
}

// Has to run before the setters. Going from 4 to 6 starts with six empty slots; an equal size
// keeps the array and its descriptions.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    if (!s_AchievementDescriptions || s_AchievementDescriptions->Length() != size)
        s_AchievementDescriptions = zembla::Array<Ref<AchievementDescription>>::New(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    // Converted before the lock is taken, so the lock covers little more than the store.
    Ref<AchievementDescription> description = data.ToAchievementDescription();
    Lock lock(StaticsMutex());
    EnsureStatics();
    (*s_AchievementDescriptions)[index] = description;
}

void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t index)
{
    Lock lock(StaticsMutex());
    EnsureStatics();
    // The image goes to the description that SetAchievementDescription put into this slot, so that
    // call has to come first. With a length of 4, index 4 or a negative one is logged and ignored.
    if (index < 0 || index >= s_AchievementDescriptions->Length())
    {
        Log("Game Center: the achievement description's image index is out of range.");
        return;
    }
    s_AchievementDescriptions->Data()[index]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    Ref<AchievementDescriptionsCallback> callback;
    Ref<zembla::Array<Ref<AchievementDescription>>> descriptions;
    {
        Lock lock(StaticsMutex());
        EnsureStatics();
        callback = s_AchievementDescriptionsCallback;
        descriptions = s_AchievementDescriptions;
    }
    if (!callback || !descriptions)
        return;
    // An empty result is logged but still delivered, so the script's callback runs with an array
    // of length 0 and does not wait for an answer.
    if (descriptions->Length() == 0)
        Log("Game Center: no achievement descriptions came back.");
    callback->Invoke(descriptions);
}

void GameCenterPlatform::AchievementCallbackWrapper(Ref<zembla::Array<GcAchievementData>> records)
{
    Ref<AchievementsCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_AchievementsCallback;
    }
    // Leaves before the conversion, since without a callback nobody would receive the objects.
    if (!callback)
        return;
    // No records at all when the native side could not make their array.
    const int32_t count = records ? records->Length() : 0;
    if (count == 0)
        Log("Game Center: no achievements came back.");
    // Missing records give the script an empty array and not null. The conversion is one to one
    // and in order, so with three records entry 2 comes from record 2.
    Ref<zembla::Array<Ref<Achievement>>> achievements = zembla::Array<Ref<Achievement>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        achievements->Data()[i] = records->Data()[i].ToAchievement();
    callback->Invoke(achievements);
}

// The slot stays filled after delivery, so the result of an earlier report that comes late reaches
// the callback of the latest ReportProgress.
void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    Ref<BoolCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_ProgressCallback;
    }
    InvokeIfSet(callback, success);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    Ref<BoolCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_ScoreCallback;
    }
    InvokeIfSet(callback, success);
}

// Works like AchievementCallbackWrapper: copy the callback, leave if there is none, convert in
// order and deliver outside the lock. An empty result is not logged here.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<zembla::Array<GcScoreData>> records)
{
    Ref<ScoresCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_ScoreLoaderCallback;
    }
    if (!callback)
        return;
    const int32_t count = records ? records->Length() : 0;
    Ref<zembla::Array<Ref<Score>>> scores = zembla::Array<Ref<Score>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        scores->Data()[i] = records->Data()[i].ToScore();
    callback->Invoke(scores);
}

// Answers a load by board object. The scores are not passed along; the script reads them from the
// Leaderboard it gave to LoadScores.
void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    Ref<BoolCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_LeaderboardCallback;
    }
    InvokeIfSet(callback, success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool success)
{
    Ref<BoolCallback> callback;
    {
        Lock lock(StaticsMutex());
        callback = s_ResetCallback;
    }
    InvokeIfSet(callback, success);
}

// ---- bindings ----
#define ORVEX_GC_BINDING(member, signature)                                                                  \
    static constinit BindingSlot<GameCenterPlatform_##member::Function> s_Binding                            \
    {                                                                                                        \
        "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #member signature                      \
    }

// Each Internal_ method has its own slot, named by the macro from class, member and signature,
// here ending in "::Internal_Authenticate()". The member name is turned into text, so renaming a
// method changes the name its slot carries. constinit guarantees constant initialization, so the
// local static needs no guard at run time.
void GameCenterPlatform::Internal_Authenticate()
{
    ORVEX_GC_BINDING(Internal_Authenticate, "()");
    s_Binding();
}
bool GameCenterPlatform::Internal_Authenticated()
{
    ORVEX_GC_BINDING(Internal_Authenticated, "()");
    // The native result is compared with zero, so any nonzero value counts as true.
    return s_Binding() != 0;
}
Ref<String> GameCenterPlatform::Internal_UserName()
{
    ORVEX_GC_BINDING(Internal_UserName, "()");
    return Ref<String>(s_Binding());
}
Ref<String> GameCenterPlatform::Internal_UserID()
{
    ORVEX_GC_BINDING(Internal_UserID, "()");
    return Ref<String>(s_Binding());
}
bool GameCenterPlatform::Internal_Underage()
{
    ORVEX_GC_BINDING(Internal_Underage, "()");
    return s_Binding() != 0;
}
Ref<Texture2D> GameCenterPlatform::Internal_UserImage()
{
    ORVEX_GC_BINDING(Internal_UserImage, "()");
    return Ref<Texture2D>(s_Binding());
}
void GameCenterPlatform::Internal_LoadFriends()
{
    ORVEX_GC_BINDING(Internal_LoadFriends, "()");
    s_Binding();
}
void GameCenterPlatform::Internal_LoadUsers(Ref<StringArray> userIDs)
{
    // The signature is written with .NET type names, [] marking an array. It has to be kept in
    // step with the C++ parameters by hand, as the compiler does not look inside the string.
    ORVEX_GC_BINDING(Internal_LoadUsers, "(System.String[])");
    // The binding takes the bare object pointer, hence Get(); the Ref parameter goes on holding
    // the array during the call.
    s_Binding(userIDs.Get());
}
void GameCenterPlatform::Internal_LoadAchievementDescriptions()
{
    ORVEX_GC_BINDING(Internal_LoadAchievementDescriptions, "()");
    s_Binding();
}
void GameCenterPlatform::Internal_LoadAchievements()
{
    ORVEX_GC_BINDING(Internal_LoadAchievements, "()");
    s_Binding();
}
void GameCenterPlatform::Internal_ReportProgress(Ref<String> id, double progress)
{
    ORVEX_GC_BINDING(Internal_ReportProgress, "(System.String,System.Double)");
    s_Binding(id.Get(), progress);
}
void GameCenterPlatform::Internal_ResetAllAchievements()
{
    ORVEX_GC_BINDING(Internal_ResetAllAchievements, "()");
    s_Binding();
}
void GameCenterPlatform::Internal_ShowAchievementsUI()
{
    ORVEX_GC_BINDING(Internal_ShowAchievementsUI, "()");
    s_Binding();
}
void GameCenterPlatform::Internal_ShowDefaultAchievementBanner(bool value)
{
    ORVEX_GC_BINDING(Internal_ShowDefaultAchievementBanner, "(System.Boolean)");
    // A bool crosses to the native side as the integer 1 or 0.
    s_Binding(value ? 1 : 0);
}
void GameCenterPlatform::Internal_ReportScore(int64_t score, Ref<String> category)
{
    // The score stays 64 bits wide all the way, System.Int64 matching int64_t, so large scores are
    // not narrowed.
    ORVEX_GC_BINDING(Internal_ReportScore, "(System.Int64,System.String)");
    s_Binding(score, category.Get());
}
void GameCenterPlatform::Internal_LoadScores(Ref<String> category)
{
    ORVEX_GC_BINDING(Internal_LoadScores, "(System.String)");
    s_Binding(category.Get());
}
void GameCenterPlatform::Internal_ShowLeaderboardUI()
{
    ORVEX_GC_BINDING(Internal_ShowLeaderboardUI, "()");
    s_Binding();
}
void GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(Ref<String> leaderboardID, int32_t timeScope)
{
    ORVEX_GC_BINDING(Internal_ShowSpecificLeaderboardUI, "(System.String,System.Int32)");
    s_Binding(leaderboardID.Get(), timeScope);
}
#undef ORVEX_GC_BINDING

// ---- GcLeaderboard ----
void GcLeaderboard::SetScores(Ref<zembla::Array<GcScoreData>> records)
{
    // A wrapper without a board drops the result; the other setters of this class do the same.
    if (!leaderboard)
        return;
    // Null records are passed to the board as an empty array, so it is not handed a null.
    const int32_t count = records ? records->Length() : 0;
    Ref<zembla::Array<Ref<Score>>> scores = zembla::Array<Ref<Score>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        scores->Data()[i] = records->Data()[i].ToScore();
    leaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData record)
{
    if (leaderboard)
        leaderboard->SetLocalUserScore(record.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t value)
{
    if (leaderboard)
        leaderboard->SetMaxRange(value);
}

void GcLeaderboard::SetTitle(Ref<String> title)
{
    if (leaderboard)
        leaderboard->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(Ref<String> id, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope)
{
    static constinit BindingSlot<GcLeaderboard_Internal_LoadScores::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,"
        "System.Int32,System.Int32,System.Int32)"};
    // Instance bindings take the wrapper itself as their first argument; the signature text lists
    // just the parameters after it, as .NET signatures do.
    s_Binding(this, id.Get(), from, count, userScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(Ref<String> id, int32_t timeScope, Ref<StringArray> userIDs)
{
    static constinit BindingSlot<GcLeaderboard_Internal_LoadScoresWithUsers::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,"
        "System.Int32,System.String[])"};
    s_Binding(this, id.Get(), timeScope, userIDs.Get());
}

bool GcLeaderboard::Loading()
{
    static constinit BindingSlot<GcLeaderboard_Loading::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()"};
    // Asks the native side on each call; no loading state is kept here.
    return s_Binding(this) != 0;
}

void GcLeaderboard::Dispose()
{
    static constinit BindingSlot<GcLeaderboard_Dispose::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()"};
    s_Binding(this);
}

// ---- descriptions ----
constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic;
constexpr uint32_t kStaticPrivate = zembla::kMethodAttrPrivate;

// The strings are the managed names, without the s_ prefix of the C++ members, and they do not
// follow when a member is renamed in C++.
void ZemblaDescribe(zembla::ClassBuilder<GameCenterPlatform>& c)
{
    using P = GameCenterPlatform;
    c.Name("OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    // All fifteen static references defined at the top are described here by address; a new one
    // needs its own line to appear in the metadata.
    c.StaticField("authenticateCallback", &P::s_AuthenticateCallback, zembla::kFieldAttrPrivate);
    c.StaticField("friendsCallback", &P::s_FriendsCallback, zembla::kFieldAttrPrivate);
    c.StaticField("achievementDescriptionsCallback", &P::s_AchievementDescriptionsCallback,
                  zembla::kFieldAttrPrivate);
    c.StaticField("achievementsCallback", &P::s_AchievementsCallback, zembla::kFieldAttrPrivate);
    c.StaticField("progressCallback", &P::s_ProgressCallback, zembla::kFieldAttrPrivate);
    c.StaticField("scoreCallback", &P::s_ScoreCallback, zembla::kFieldAttrPrivate);
    c.StaticField("scoreLoaderCallback", &P::s_ScoreLoaderCallback, zembla::kFieldAttrPrivate);
    c.StaticField("leaderboardCallback", &P::s_LeaderboardCallback, zembla::kFieldAttrPrivate);
    c.StaticField("usersCallback", &P::s_UsersCallback, zembla::kFieldAttrPrivate);
    c.StaticField("achievementDescriptions", &P::s_AchievementDescriptions, zembla::kFieldAttrPrivate);
    c.StaticField("friends", &P::s_Friends, zembla::kFieldAttrPrivate);
    c.StaticField("users", &P::s_Users, zembla::kFieldAttrPrivate);
    c.StaticField("resetCallback", &P::s_ResetCallback, zembla::kFieldAttrPrivate);
    c.StaticField("localUser", &P::s_LocalUser, zembla::kFieldAttrPrivate);
    c.StaticField("leaderboards", &P::s_Leaderboards, zembla::kFieldAttrPrivate);

    c.Method<&P::Authenticate>("Authenticate", kStaticPublic);
    c.Method<&P::LoadFriends>("LoadFriends", kStaticPublic);
    // SpecialName is the .NET mark of a property accessor, making this the getter of localUser.
    c.Method<&P::get_localUser>("get_localUser", kStaticPublic | zembla::kMethodAttrSpecialName);
    c.Method<&P::LoadUsers>("LoadUsers", kStaticPublic);
    c.Method<&P::LoadAchievementDescriptions>("LoadAchievementDescriptions", kStaticPublic);
    c.Method<&P::LoadAchievements>("LoadAchievements", kStaticPublic);
    c.Method<&P::ReportProgress>("ReportProgress", kStaticPublic);
    c.Method<&P::ReportScore>("ReportScore", kStaticPublic);
    // The name is overloaded, so the cast picks the function to register. Both overloads share one
    // managed name and are told apart by their parameter types; ShowLeaderboardUI is handled the
    // same way.
    c.Method<static_cast<void (*)(Ref<String>, Ref<ScoresCallback>)>(&P::LoadScores)>("LoadScores",
                                                                                      kStaticPublic);
    c.Method<static_cast<void (*)(Ref<zembla::Object>, Ref<BoolCallback>)>(&P::LoadScores)>("LoadScores",
                                                                                            kStaticPublic);
    c.Method<&P::GetLoading>("GetLoading", kStaticPublic);
    c.Method<&P::ResetAllAchievements>("ResetAllAchievements", kStaticPublic);
    c.Method<&P::ShowAchievementsUI>("ShowAchievementsUI", kStaticPublic);
    c.Method<static_cast<void (*)()>(&P::ShowLeaderboardUI)>("ShowLeaderboardUI", kStaticPublic);
    c.Method<static_cast<void (*)(Ref<String>, TimeScope)>(&P::ShowLeaderboardUI)>("ShowLeaderboardUI",
                                                                                   kStaticPublic);
    c.Method<&P::ShowDefaultAchievementCompletionBanner>("ShowDefaultAchievementCompletionBanner",
                                                         kStaticPublic);
    c.Method<&P::CreateLeaderboard>("CreateLeaderboard", kStaticPublic);
    c.Method<&P::CreateAchievement>("CreateAchievement", kStaticPublic);
    c.Method<&P::VerifyAuthentication>("VerifyAuthentication", kStaticPrivate);

    // The methods that receive results are described as private, along with their helpers, so the
    // public metadata shows scripts just the request methods above.
    c.Method<&P::PopulateLocalUser>("PopulateLocalUser", kStaticPrivate);
    c.Method<&P::AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", kStaticPrivate);
    c.Method<&P::ClearFriends>("ClearFriends", kStaticPrivate);
    c.Method<&P::SetFriends>("SetFriends", kStaticPrivate);
    c.Method<&P::SetFriendImage>("SetFriendImage", kStaticPrivate);
    c.Method<&P::TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper", kStaticPrivate);
    c.Method<&P::ClearUsers>("ClearUsers", kStaticPrivate);
    c.Method<&P::SetUser>("SetUser", kStaticPrivate);
    c.Method<&P::SetUserImage>("SetUserImage", kStaticPrivate);
    c.Method<&P::TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", kStaticPrivate);
    c.Method<&P::ClearAchievementDescriptions>("ClearAchievementDescriptions", kStaticPrivate);
    c.Method<&P::SetAchievementDescription>("SetAchievementDescription", kStaticPrivate);
    c.Method<&P::SetAchievementDescriptionImage>("SetAchievementDescriptionImage", kStaticPrivate);
    c.Method<&P::TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback",
                                                        kStaticPrivate);
    c.Method<&P::AchievementCallbackWrapper>("AchievementCallbackWrapper", kStaticPrivate);
    c.Method<&P::ProgressCallbackWrapper>("ProgressCallbackWrapper", kStaticPrivate);
    c.Method<&P::ScoreCallbackWrapper>("ScoreCallbackWrapper", kStaticPrivate);
    c.Method<&P::ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper", kStaticPrivate);
    c.Method<&P::LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper", kStaticPrivate);
    c.Method<&P::TriggerResetAchievementCallback>("TriggerResetAchievementCallback", kStaticPrivate);
    c.Method<&P::SafeSetUserImage>("SafeSetUserImage", kStaticPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<GcLeaderboard>& c)
{
    // No flags are given, so unlike GameCenterPlatform this wrapper is not marked public.
    c.Name("OrvexEngine.SocialPlatforms.GameCenter", "GcLeaderboard").Image("OrvexEngine");
    ZEMBLA_FIELD(c, GcLeaderboard, nativeRecord, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GcLeaderboard, leaderboard, zembla::kFieldAttrPrivate);
    // The name .ctor with both special-name flags is how .NET metadata marks a constructor.
    c.Method<&GcLeaderboard::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                                zembla::kMethodAttrRTSpecialName);
    c.Method<&GcLeaderboard::Contains>("Contains", zembla::kMethodAttrPublic);
    c.Method<&GcLeaderboard::SetScores>("SetScores", zembla::kMethodAttrPublic);
    c.Method<&GcLeaderboard::SetLocalScore>("SetLocalScore", zembla::kMethodAttrPublic);
    c.Method<&GcLeaderboard::SetMaxRange>("SetMaxRange", zembla::kMethodAttrPublic);
    c.Method<&GcLeaderboard::SetTitle>("SetTitle", zembla::kMethodAttrPublic);
    c.Method<&GcLeaderboard::Loading>("Loading", zembla::kMethodAttrPublic);
    c.Method<&GcLeaderboard::Dispose>("Dispose", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(GameCenterPlatform);
ZEMBLA_REGISTER(GcLeaderboard);
} // namespace OrvexEngine::SocialPlatforms::GameCenter

namespace OrvexEngine::SocialPlatforms
{
// Shared by the five callback classes below, which belong to the parent namespace and not to
// GameCenter.
constexpr const char* kCallbackNamespace = "OrvexEngine.SocialPlatforms";
// The callback classes are described in the shape of .NET delegate types: public, sealed and with
// a virtual Invoke. They differ in the argument that Invoke takes.
void ZemblaDescribe(zembla::ClassBuilder<BoolCallback>& c)
{
    c.Name(kCallbackNamespace, "BoolCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&BoolCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<UserProfilesCallback>& c)
{
    c.Name(kCallbackNamespace, "UserProfilesCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&UserProfilesCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<AchievementDescriptionsCallback>& c)
{
    c.Name(kCallbackNamespace, "AchievementDescriptionsCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AchievementDescriptionsCallback::Invoke>("Invoke", zembla::kMethodAttrPublic |
                                                                     zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<AchievementsCallback>& c)
{
    c.Name(kCallbackNamespace, "AchievementsCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AchievementsCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
void ZemblaDescribe(zembla::ClassBuilder<ScoresCallback>& c)
{
    c.Name(kCallbackNamespace, "ScoresCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&ScoresCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
// Each callback class needs its own registration; a new one takes both a description above and a
// line here.
ZEMBLA_REGISTER(BoolCallback);
ZEMBLA_REGISTER(UserProfilesCallback);
ZEMBLA_REGISTER(AchievementDescriptionsCallback);
ZEMBLA_REGISTER(AchievementsCallback);
ZEMBLA_REGISTER(ScoresCallback);
} // namespace OrvexEngine::SocialPlatforms
