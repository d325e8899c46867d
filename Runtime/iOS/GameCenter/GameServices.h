#pragma once

// Entry points of the game-services glue that the scripts' game-center
// bindings forward to. This machine has no game-services framework: every
// request answers as the glue does when the framework is missing (the local
// player is never authenticated, names are empty, loads end at once with no
// results). Inline, so that every program that registers the bindings has
// them without linking the platform layer.
//
// Main thread only.

#include <cstdint>

namespace game_services
{
// A leaderboard load of the platform; opaque to the bindings.
struct Leaderboard
{
    bool loading = false;
};

inline bool IsAuthenticated()
{
    return false;
}
inline const char* GetLocalUserName()
{
    return "";
}
inline const char* GetLocalUserID()
{
    return "";
}
inline bool IsLocalUserUnderage()
{
    return false;
}
// Starts a score load; without the framework it has ended before this returns.
inline Leaderboard* LoadLeaderboardScores(const char* /*leaderboardID*/, int32_t /*rangeStart*/,
                                          int32_t /*rangeCount*/, int32_t /*playerScope*/, int32_t /*timeScope*/)
{
    return new Leaderboard;
}
inline bool IsLeaderboardLoading(const Leaderboard& leaderboard)
{
    return leaderboard.loading;
}
inline void ReleaseLeaderboard(Leaderboard* leaderboard)
{
    delete leaderboard;
}
} // namespace game_services
