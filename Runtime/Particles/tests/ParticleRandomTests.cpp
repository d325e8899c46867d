/*
 * Ties Random01 and RandomByte to the first draw of a generator given the same seed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Particles/ParticleRandom.h"

TEST(ParticleRandom, Random01IsTheFirstDrawOfTheSeededGenerator)
{
    const uint32_t seeds[] = {0u, 1u, 12345u, 0xFFFFFFFFu, 0u - 1767223837u};
    for (uint32_t seed : seeds)
    {
        Rand random(seed);
        uint32_t draw = random.Get();
        EXPECT_EQ(Random01(seed), static_cast<float>(draw & 0x7FFFFFu) * 1.1920930376e-7f) << seed;
        EXPECT_EQ(RandomByte(seed), (draw >> 15) & 0xFFu) << seed;
        EXPECT_GE(Random01(seed), 0.0f);
        EXPECT_LE(Random01(seed), 1.0f);
    }
    // One float step above 2 to the power -23 (0x34000000), so the largest 23-bit draw rounds to
    // exactly 1 and Random01 can return 1.
    float factor = 1.1920930376e-7f;
    uint32_t bits;
    std::memcpy(&bits, &factor, 4);
    EXPECT_EQ(bits, 0x34000001u);
    EXPECT_EQ(static_cast<float>(0x7FFFFFu) * factor, 1.0f);
}
