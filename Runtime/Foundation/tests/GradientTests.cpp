/*
 * Checks how a Gradient's colour and alpha keys, which have separate times from 0 to 65535, are
 * baked into one sorted table of packed colours. Apart from the default case, the tests write the
 * key arrays and counts directly, then either call BuildEvaluationTable and read the table or call
 * RepairKeyCounts and read the fields back. Times, colours and reciprocals are integers compared
 * exactly, so even a change of rounding in the bake makes a test fail.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Gradient.h"

TEST(GradientTests, DefaultIsOpaqueWhiteOverTheWholeRange)
{
    Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1].GetUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(g.m_Keys[2].GetUInt32(), 0u);
    GradientTable table;
    g.BuildEvaluationTable(table);
    ASSERT_EQ(table.count, 2u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    EXPECT_EQ(table.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(table.colors[1], 0xFFFFFFFFu);
    // Entry k holds the reciprocal of the gap since entry k - 1, scaled by 2^24, with 1 added to
    // the truncated quotient: 16777216 / 65535 gives 256, so 257 is stored.
    EXPECT_EQ(table.reciprocals[1], 0x1000000u / 65535u + 1u);
}

TEST(GradientTests, RepairAfterReadMakesTwoKeysOfTheSameColourAndAlpha)
{
    Gradient g;
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 1;
    g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    // A leftover value in slot 1 must be overwritten with a copy of slot 0, alpha byte included.
    g.m_Keys[1] = ColorRGBA32(99, 99, 99, 99);
    g.m_ColorTimes[0] = 500;
    g.m_AlphaTimes[0] = 700;
    g.RepairKeyCounts();
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
}

TEST(GradientTests, BakeBlendsInFixedPoint)
{
    // Red to blue with a key in the middle, alpha 255 to 0 with keys at the ends.
    Gradient g;
    g.m_NumColorKeys = 3;
    g.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(0, 255, 0, 0);
    g.m_Keys[2] = ColorRGBA32(0, 0, 255, 0);
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 32768;
    g.m_ColorTimes[2] = 65535;
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 65535;

    GradientTable table;
    g.BuildEvaluationTable(table);
    // The duplicate times 0 and 65535 of the alpha keys are dropped.
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 32768u);
    EXPECT_EQ(table.times[2], 65535u);
    EXPECT_EQ(table.colors[0], ColorRGBA32(255, 0, 0, 255).GetUInt32());
    // The colour key is hit exactly, while alpha is interpolated: 255 * 32767 / 65535 is just
    // under 127.5 and comes out as 127.
    EXPECT_EQ(table.colors[1], ColorRGBA32(0, 255, 0, 127).GetUInt32());
    EXPECT_EQ(table.colors[2], ColorRGBA32(0, 0, 255, 0).GetUInt32());
    EXPECT_EQ(table.reciprocals[1], 0x1000000u / 32768u + 1u);
    EXPECT_EQ(table.reciprocals[2], 0x1000000u / 32767u + 1u);
}

TEST(GradientTests, FewerThanTwoColourKeysGiveOpaqueWhite)
{
    Gradient g;
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 0;
    g.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    g.m_ColorTimes[0] = 1000;
    GradientTable table;
    g.BuildEvaluationTable(table);
    ASSERT_EQ(table.count, 1u);
    // The lone colour key still supplies an entry at its own time; only its colour gives way to
    // white.
    EXPECT_EQ(table.times[0], 1000u);
    EXPECT_EQ(table.colors[0], 0xFFFFFFFFu);
}

TEST(GradientTests, BakeWithTooFewAlphaKeysIsOpaque)
{
    // The colour keys' own alpha bytes never show: alpha belongs to the alpha keys.
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(0, 0, 0, 10);
    g.m_Keys[1] = ColorRGBA32(200, 100, 50, 20);
    g.m_NumAlphaKeys = 1;
    GradientTable table;
    g.BuildEvaluationTable(table);
    ASSERT_EQ(table.count, 2u);
    EXPECT_EQ(table.colors[0], ColorRGBA32(0, 0, 0, 255).GetUInt32());
    EXPECT_EQ(table.colors[1], ColorRGBA32(200, 100, 50, 255).GetUInt32());
}

TEST(GradientTests, BakeMergesDuplicateTimesAndSortsUpToSixteenEntries)
{
    Gradient g;
    g.m_NumColorKeys = 8;
    g.m_NumAlphaKeys = 8;
    for (int i = 0; i < 8; ++i)
    {
        // The largest time, 63100, still fits in 16 bits. Odd alpha keys lie 100 after their
        // colour key, so times coincide only for even i.
        g.m_ColorTimes[i] = static_cast<uint16_t>(i * 9000);
        g.m_AlphaTimes[i] = static_cast<uint16_t>(i * 9000 + (i % 2 == 0 ? 0 : 100));
    }
    GradientTable table;
    g.BuildEvaluationTable(table);
    // Times 0, 18000, 36000 and 54000 are shared: 16 - 4 entries.
    ASSERT_EQ(table.count, 12u);
    for (uint32_t k = 1; k < table.count; ++k)
        EXPECT_LT(table.times[k - 1], table.times[k]);
    // The table starts 0, 9000, 9100, so the first two gaps are 9000 and 100 and their reciprocals
    // 1865 and 167773.
    EXPECT_EQ(table.reciprocals[1], 0x1000000u / 9000u + 1u);
    EXPECT_EQ(table.reciprocals[2], 0x1000000u / 100u + 1u);
}

TEST(GradientTests, RepairCapsKeyCountsAtEight)
{
    Gradient g;
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 9;
    g.RepairKeyCounts();
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
}
