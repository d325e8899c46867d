/*
 * Holds the two hook tables, zero-initialised so that a slot nobody fills reads as null.
 */
#include "Runtime/Player/Loop/PlayerLoopHooks.h"

namespace
{
PlayerLoopHooks s_PlayerLoopHooks = {};
PlayerServiceHooks s_PlayerServiceHooks = {};
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return s_PlayerLoopHooks;
}

PlayerServiceHooks& GetPlayerServiceHooks()
{
    return s_PlayerServiceHooks;
}
