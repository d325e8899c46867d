/*
 * Keeps one file-local generator, seeded during static initialisation; the seeder is defined after
 * it, so the generator is constructed first.
 */
#include "Runtime/Foundation/Jobs/GlobalRandom.h"

#include <ctime>

namespace
{
RandomGenerator gGlobalRandom;

struct GlobalRandomSeeder
{
    GlobalRandomSeeder() { SeedGlobalRandomFromTime(); }
} gGlobalRandomSeeder;
} // namespace

RandomGenerator& GetGlobalRandom()
{
    return gGlobalRandom;
}

void SeedGlobalRandomFromTime()
{
    gGlobalRandom.SetSeed(static_cast<uint32_t>(std::time(nullptr)));
}
