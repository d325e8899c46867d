/*
 * Checks Rand against values worked out by hand and against interval bounds. The tests read and
 * write its state words directly, so the input of a draw is known exactly and an unwanted draw
 * shows up as changed state.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Random.h"

TEST(RandomTests, SeedFillsTheStateWithTheLinearSequence)
{
    Rand r(5);
    EXPECT_EQ(r.x, 5u);
    EXPECT_EQ(r.y, 5u * 1812433253u + 1u);
    EXPECT_EQ(r.z, r.y * 1812433253u + 1u);
    EXPECT_EQ(r.w, r.z * 1812433253u + 1u);
}

TEST(RandomTests, DrawIsXorshift128)
{
    Rand r(0);
    r.x = 1;
    r.y = 2;
    r.z = 3;
    r.w = 4;
    // 1 ^ 2048 is 2049 and 2049 ^ 8 is 2057; 4 >> 19 is 0, so the draw is 2057 ^ 4 = 2061.
    uint32_t t = 1u ^ (1u << 11);
    t ^= t >> 8;
    uint32_t expected = t ^ 4u ^ (4u >> 19);
    EXPECT_EQ(r.Get(), expected);
    EXPECT_EQ(r.x, 2u);
    EXPECT_EQ(r.z, 4u);
    EXPECT_EQ(r.w, expected);
}

TEST(RandomTests, FloatReachesBothEnds)
{
    Rand r(0);
    // With x = 0 the draw is w ^ (w >> 19); 0x7FFFF0 gives 0x7FFFFF.
    r.x = 0;
    r.w = 0x7FFFF0;
    EXPECT_EQ(r.GetFloat(), 1.0f);
    r.x = 0;
    r.w = 0;
    EXPECT_EQ(r.GetFloat(), 0.0f);
}

TEST(RandomTests, RangeIntStaysInItsInterval)
{
    Rand r(1234);
    for (int i = 0; i < 1000; ++i)
    {
        int32_t up = r.RangeInt(-3, 4);
        EXPECT_GE(up, -3);
        EXPECT_LT(up, 4);
        // The first bound is inclusive and the second exclusive even when they descend, so this
        // yields -2 to 4.
        int32_t down = r.RangeInt(4, -3);
        EXPECT_GT(down, -3);
        EXPECT_LE(down, 4);
    }
    Rand untouched(9);
    EXPECT_EQ(untouched.RangeInt(7, 7), 7);
    EXPECT_EQ(untouched.x, 9u); // no draw was made
}
