/*
 * Holds the idle-timer switch in one atomic flag; relaxed order suffices because it guards no
 * other data.
 */
#include "Platform/iOS/UIKit/IdleTimer.h"

#include <atomic>

namespace ios
{
namespace
{
std::atomic<bool> s_IdleTimerDisabled{false};
}

bool IsIdleTimerDisabled()
{
    return s_IdleTimerDisabled.load(std::memory_order_relaxed);
}

void SetIdleTimerDisabled(bool disabled)
{
    s_IdleTimerDisabled.store(disabled, std::memory_order_relaxed);
}
} // namespace ios
