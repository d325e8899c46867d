// Native side of the game-center classes: each forwards to the platform's
// game-services glue.

#include "Platform/Zembla/Zembla.h"
#include "Runtime/iOS/GameCenter/GameServices.h"
#include "managed/OrvexEngine/GameCenter.h"

namespace OrvexEngine
{
namespace
{
// What a managed leaderboard's pointer refers to: the platform's load and a
// weak way back to the managed object, through which results are delivered.
struct LeaderboardHolder
{
    // Obtained from LoadLeaderboardScores and given back through ReleaseLeaderboard when the
    // holder is disposed.
    game_services::Leaderboard* leaderboard;
    // Being weak, the handle does not keep the managed leaderboard alive, but it still has to be
    // freed explicitly.
    ScriptingGCHandle managed;
};

int32_t GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    // The answer crosses as an int32_t, 1 or 0, not as a bool; Underage and Loading do the same.
    return game_services::IsAuthenticated() ? 1 : 0;
}

zembla::String* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return ScriptingStringNew(game_services::GetLocalUserName());
}

zembla::String* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return ScriptingStringNew(game_services::GetLocalUserID());
}

int32_t GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return game_services::IsLocalUserUnderage() ? 1 : 0;
}

// Frees everything the holder owns. A null object or one with no load returns at once, so repeated
// calls do no harm and LoadScores can call this before a first load.
void GcLeaderboard_CUSTOM_Dispose(GcLeaderboard* self)
{
    if (self == nullptr || self->m_InternalLeaderboard == nullptr)
        return;
    LeaderboardHolder* holder = static_cast<LeaderboardHolder*>(self->m_InternalLeaderboard);
    // The load is released first, while the handle through which results are delivered still
    // exists; the holder goes last because both are read from it.
    game_services::ReleaseLeaderboard(holder->leaderboard);
    ScriptingGCHandleFree(holder->managed);
    delete holder;
    // Clearing the pointer makes a second Dispose return early and Loading answer 0.
    self->m_InternalLeaderboard = nullptr;
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(GcLeaderboard* self, zembla::String* category, int32_t from,
                                              int32_t count, int32_t playerScope, int32_t timeScope)
{
    // The check is needed here because Dispose accepts null silently, and the object's field is
    // written further down.
    ScriptingNullCheck(self);
    // A second load replaces the first.
    GcLeaderboard_CUSTOM_Dispose(self);
    const EngineString id = ScriptingStringToCpp(category);
    LeaderboardHolder* holder = new LeaderboardHolder{
        game_services::LoadLeaderboardScores(id.c_str(), from, count, playerScope, timeScope),
        zembla_gchandle_new_weakref(self)};
    // From here the managed object's field is the only reference to the holder, and Dispose must
    // run to free it.
    self->m_InternalLeaderboard = holder;
}

int32_t GcLeaderboard_CUSTOM_Loading(GcLeaderboard* self)
{
    // Polling an object that has no load, or a null one, answers 0 instead of raising as
    // LoadScores does.
    if (self == nullptr || self->m_InternalLeaderboard == nullptr)
        return 0;
    const LeaderboardHolder* holder = static_cast<const LeaderboardHolder*>(self->m_InternalLeaderboard);
    return game_services::IsLeaderboardLoading(*holder->leaderboard) ? 1 : 0;
}
} // namespace

// Adjacent string literals are joined, so the last entry below registers
// "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose".
#define ORVEX_GAME_CENTER "OrvexEngine.SocialPlatforms.GameCenter."

void RegisterGameCenterBindings()
{
    RegisterNativeBinding<GameCenterPlatform_Internal_Authenticated>(
        ORVEX_GAME_CENTER "GameCenterPlatform::Internal_Authenticated", &GameCenterPlatform_CUSTOM_Internal_Authenticated);
    RegisterNativeBinding<GameCenterPlatform_Internal_UserName>(ORVEX_GAME_CENTER "GameCenterPlatform::Internal_UserName",
                                                                &GameCenterPlatform_CUSTOM_Internal_UserName);
    RegisterNativeBinding<GameCenterPlatform_Internal_UserID>(ORVEX_GAME_CENTER "GameCenterPlatform::Internal_UserID",
                                                              &GameCenterPlatform_CUSTOM_Internal_UserID);
    RegisterNativeBinding<GameCenterPlatform_Internal_Underage>(ORVEX_GAME_CENTER "GameCenterPlatform::Internal_Underage",
                                                                &GameCenterPlatform_CUSTOM_Internal_Underage);
    RegisterNativeBinding<GcLeaderboard_Internal_LoadScores>(ORVEX_GAME_CENTER "GcLeaderboard::Internal_LoadScores",
                                                             &GcLeaderboard_CUSTOM_Internal_LoadScores);
    RegisterNativeBinding<GcLeaderboard_Loading>(ORVEX_GAME_CENTER "GcLeaderboard::Loading",
                                                 &GcLeaderboard_CUSTOM_Loading);
    RegisterNativeBinding<GcLeaderboard_Dispose>(ORVEX_GAME_CENTER "GcLeaderboard::Dispose",
                                                 &GcLeaderboard_CUSTOM_Dispose);
}

#undef ORVEX_GAME_CENTER
} // namespace OrvexEngine
