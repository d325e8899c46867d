#include "Runtime/Textures/Texture2D/ScreenReadAllowed.h"

#include <atomic>

namespace
{
std::atomic<bool> s_ScreenReadAllowed{true};
}

bool IsScreenReadAllowed()
{
    return s_ScreenReadAllowed.load(std::memory_order_relaxed);
}

void SetScreenReadAllowed(bool allowed)
{
    s_ScreenReadAllowed.store(allowed, std::memory_order_relaxed);
}
