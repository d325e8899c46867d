/*
 * Declares the two managed game-center classes together with the function types of their native
 * counterparts. The binding types come first because the wrappers take their slot types from them,
 * and GcLeaderboard is forward-declared so that they can name it.
 */
#pragma once

// The game-center classes scripts reach: the local player's state and
// leaderboard score loads.

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
class GcLeaderboard;
// Yes/no answers cross the native boundary as int32_t; the wrappers turn them into bool.
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_Authenticated, int32_t (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_UserName, zembla::String* (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_UserID, zembla::String* (*)());
ORVEX_NATIVE_BINDING(GameCenterPlatform_Internal_Underage, int32_t (*)());
ORVEX_NATIVE_BINDING(GcLeaderboard_Internal_LoadScores,
                     void (*)(GcLeaderboard*, zembla::String*, int32_t, int32_t, int32_t, int32_t));
ORVEX_NATIVE_BINDING(GcLeaderboard_Loading, int32_t (*)(GcLeaderboard*));
ORVEX_NATIVE_BINDING(GcLeaderboard_Dispose, void (*)(GcLeaderboard*));

class GameCenterPlatform : public zembla::Object
{
    ZEMBLA_CLASS(GameCenterPlatform, zembla::Object)
public:
    static bool Internal_Authenticated();
    static zembla::Ref<zembla::String> Internal_UserName();
    static zembla::Ref<zembla::String> Internal_UserID();
    static bool Internal_Underage();
};

class GcLeaderboard : public zembla::Object
{
    ZEMBLA_CLASS(GcLeaderboard, zembla::Object)
public:
    // Finalization takes the same path as an explicit Dispose, so both end in one native call.
    void Finalize() { Dispose(); }
    void Internal_LoadScores(zembla::Ref<zembla::String> category, int32_t from, int32_t count, int32_t playerScope,
                             int32_t timeScope);
    bool Loading();
    void Dispose();

    void* m_InternalLeaderboard; // the native leaderboard holder
};
// Pins the pointer directly behind the object header; a field declared ahead of it stops the
// build.
static_assert(offsetof(GcLeaderboard, m_InternalLeaderboard) == zembla::kObjectHeaderSize,
              "the native pointer comes first");
} // namespace OrvexEngine
