/*
 * Checks the lookup tables behind the float to half conversion at the borders of their exponent
 * ranges, then converts known values in both directions.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Foundation/Math/FloatToHalf.h"

TEST(MathFloatToHalfTests, TablesFollowTheExponentRanges)
{
    FloatToHalfTables tables{};
    BuildFloatToHalfTables(tables);
    EXPECT_TRUE(tables.built);
    struct Case
    {
        int biasedExponent;
        uint16_t base;
        uint8_t shift;
    };
    // Exponent 103 is 2^-24, the smallest half subnormal; 113 is 2^-14, the smallest normal; 143
    // is 2^16, already infinity. Shift 24 pushes out the whole 23-bit mantissa, while 255 keeps 13
    // so that a NaN retains mantissa bits.
    const Case cases[] = {{0, 0, 24},        {102, 0, 24},      {103, 0x0001, 23}, {112, 0x0200, 14},
                          {113, 0x0400, 13}, {127, 0x3C00, 13}, {142, 0x7800, 13}, {143, 0x7C00, 24},
                          {254, 0x7C00, 24}, {255, 0x7C00, 13}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(tables.base[c.biasedExponent], c.base) << c.biasedExponent;
        EXPECT_EQ(tables.shift[c.biasedExponent], c.shift) << c.biasedExponent;
    }
}

TEST(MathFloatToHalfTests, ConvertsCommonValues)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {0.0f, 0x0000},          {-0.0f, 0x8000},         {1.0f, 0x3C00},
        {-2.0f, 0xC000},         {65504.0f, 0x7BFF},      {1e6f, 0x7C00},
        {5.9604645e-8f, 0x0001}, {6.1035156e-5f, 0x0400}, {std::numeric_limits<float>::infinity(), 0x7C00}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
        // 1e6 overflows to infinity and cannot come back, so that pattern is left out of the round
        // trip.
        if (c.half != 0x7C00)
        {
            EXPECT_EQ(HalfToFloat(c.half), c.value) << c.value;
        }
    }
    uint16_t nan = FloatToHalf(std::numeric_limits<float>::quiet_NaN());
    // A half is NaN when its exponent bits are all set and its mantissa is not zero; the exact
    // payload is left open.
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);
}
