/*
 * Hands out seeds from one atomic counter, so concurrent calls get different values.
 */
#include "Runtime/Particles/ParticleRandom.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> s_AutoRandomSeed{0};
} // namespace

uint32_t NextAutoRandomSeed()
{
    return s_AutoRandomSeed.fetch_add(1, std::memory_order_relaxed) + 1;
}
