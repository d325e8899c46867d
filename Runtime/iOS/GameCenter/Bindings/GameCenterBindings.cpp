// Native side of the game-services classes: GameCenterPlatform's requests and
// the local player's queries, and the native record of each GcLeaderboard.

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/GameCenter/AchievementWrapper.h"
#include "Runtime/iOS/GameCenter/GameCenterLocalPlayer.h"
#include "Runtime/iOS/GameCenter/LeaderboardWrapper.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

namespace OrvexEngine
{
namespace
{
using namespace OrvexEngine::SocialPlatforms::GameCenter;

void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    GetGameCenterLocalPlayer().Authenticate();
}

int32_t GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    // Truth values cross to managed code as an int32 of 1 or 0.
    return GetGameCenterLocalPlayer().IsAuthenticated() ? 1 : 0;
}

zembla::String* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return ScriptingStringNew(GetGameCenterLocalPlayer().GetUserName().c_str());
}

zembla::String* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return ScriptingStringNew(GetGameCenterLocalPlayer().GetUserID().c_str());
}

int32_t GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return GetGameCenterLocalPlayer().IsUnderage() ? 1 : 0;
}

Texture2D* GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    // ToManagedObject does the conversion from the native side; the cast only gives the handle the
    // type the binding declares.
    return reinterpret_cast<Texture2D*>(ToManagedObject(GetGameCenterLocalPlayer().GetUserImage()));
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    GetGameCenterLocalPlayer().LoadFriends();
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(StringArray* userIDs)
{
    // StringArray is the binding's typed view of a managed array; the cast returns to the general
    // handle without copying elements.
    GameCenterLoadUsers(reinterpret_cast<ScriptingArrayPtr>(userIDs));
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    GameCenterLoadAchievementDescriptions();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    GameCenterLoadAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ReportProgress(zembla::String* id, double progress)
{
    // The converted string is a temporary that lives until the end of this statement. That is long
    // enough because the report copies the identifier into a std::string before anything
    // asynchronous starts.
    GameCenterReportProgress(ScriptingStringToCpp(id).c_str(), progress);
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    GameCenterResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(int32_t value)
{
    // Any nonzero value turns the banner on, for reports made from now on.
    GameCenterSetShowCompletionBanner(value != 0);
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, zembla::String* category)
{
    GameCenterReportScore(score, ScriptingStringToCpp(category).c_str());
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(zembla::String* category)
{
    GameCenterLoadScores(ScriptingStringToCpp(category).c_str());
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GameCenterShowLeaderboardUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(zembla::String* id, int32_t timeScope)
{
    GameCenterShowSpecificLeaderboardUI(ScriptingStringToCpp(id).c_str(), timeScope);
}

// A load replaces the record of an earlier load of the same object.
GcLeaderboardNative* NewRecord(GcLeaderboard* self)
{
    // On the first load nativeRecord is null and the delete does nothing. On later loads the old
    // native record is gone before the new one exists, so no pointer to it may be kept across a
    // load.
    delete static_cast<GcLeaderboardNative*>(self->nativeRecord);
    auto* record = new GcLeaderboardNative;
    self->nativeRecord = record;
    return record;
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(GcLeaderboard* self, zembla::String* id, int32_t from,
                                              int32_t count, int32_t userScope, int32_t timeScope)
{
    // Has to come first, since NewRecord reads a field of self.
    ScriptingNullCheck(self);
    GcLeaderboardNative* record = NewRecord(self);
    record->CreateLeaderboard();
    // The owner is set before the request starts, so the record already knows its managed object
    // when scores arrive.
    record->SetOwner(FromManagedObject(self));
    record->LoadScores(ScriptingStringToCpp(id).c_str(), from, count, userScope, timeScope);
}

void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(GcLeaderboard* self, zembla::String* id,
                                                       int32_t timeScope, StringArray* userIDs)
{
    ScriptingNullCheck(self);
    GcLeaderboardNative* record = NewRecord(self);
    // Here the leaderboard is made for the given players, in place of the plain CreateLeaderboard
    // of the other load.
    record->CreateLeaderboardWithPlayerIDs(
        NSArrayFromManagedStrings(reinterpret_cast<ScriptingArrayPtr>(userIDs)));
    record->SetOwner(FromManagedObject(self));
    // The fixed arguments fill the places of from, count and userScope in the other load: start at
    // 1, ask for 10, user scope 0. Only the identifier and the time scope come from the caller.
    record->LoadScores(ScriptingStringToCpp(id).c_str(), 1, 10, 0, timeScope);
}

int32_t GcLeaderboard_CUSTOM_Loading(GcLeaderboard* self)
{
    ScriptingNullCheck(self);
    const auto* record = static_cast<const GcLeaderboardNative*>(self->nativeRecord);
    // Without a record, before the first load or after Dispose, the answer is 0 and IsLoading is
    // not called.
    return record != nullptr && record->IsLoading() ? 1 : 0;
}

void GcLeaderboard_CUSTOM_Dispose(GcLeaderboard* self)
{
    ScriptingNullCheck(self);
    delete static_cast<GcLeaderboardNative*>(self->nativeRecord);
    // Clearing the field makes a second Dispose harmless, lets Loading answer 0 and lets a later
    // load start with a new record.
    self->nativeRecord = nullptr;
}
} // namespace

#define ORVEX_GAME_CENTER "OrvexEngine.SocialPlatforms.GameCenter."
// Builds the registered name and the function name from the same two words. GcLeaderboard with
// Loading registers GcLeaderboard_CUSTOM_Loading under
// "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", so a function must follow the
// _CUSTOM_ pattern to be found.
#define ORVEX_REGISTER_GC(Class, Member)                                                                     \
    RegisterNativeBinding<Class##_##Member>(ORVEX_GAME_CENTER #Class "::" #Member, &Class##_CUSTOM_##Member)

// The functions above have internal linkage, so managed code reaches them through these
// registrations. A new binding needs both a function and a line here; a misspelt member does not
// compile, because the pasted function name does not exist.
void RegisterGameCenterBindings()
{
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_Authenticate);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_Authenticated);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_UserName);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_UserID);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_Underage);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_UserImage);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_LoadFriends);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_LoadUsers);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_LoadAchievementDescriptions);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_LoadAchievements);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ReportProgress);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ResetAllAchievements);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ShowAchievementsUI);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ShowDefaultAchievementBanner);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ReportScore);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_LoadScores);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ShowLeaderboardUI);
    ORVEX_REGISTER_GC(GameCenterPlatform, Internal_ShowSpecificLeaderboardUI);
    ORVEX_REGISTER_GC(GcLeaderboard, Internal_LoadScores);
    ORVEX_REGISTER_GC(GcLeaderboard, Internal_LoadScoresWithUsers);
    ORVEX_REGISTER_GC(GcLeaderboard, Loading);
    ORVEX_REGISTER_GC(GcLeaderboard, Dispose);
}

#undef ORVEX_REGISTER_GC
#undef ORVEX_GAME_CENTER

ORVEX_NATIVE_BINDING_UNIT(GameCenterBindings);
} // namespace OrvexEngine
