/*
 * Checks that a particle colour gradient gives the same colour from its keys as from a table baked
 * out of them. Most tests fill a MinMaxGradient or a bare Gradient, bake it with BakeGradients or
 * BuildEvaluationTable, and then ask both routes for the same time. The tables are locals of the
 * caller, so baking has to follow the last change of a key or mode. MinMaxGradient takes
 * normalised float times and a random byte, while the functions on a single gradient take 16-bit
 * times from 0 to 65535.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/tests/FiveKeyGradient.h"

namespace
{
// Red at 0 to blue at 1 with alpha from opaque to half.
Gradient RedToBlue()
{
    Gradient g;
    // Only the key colours are set. The key counts and the end times come from the defaults of
    // Gradient, and the clamping test relies on them.
    g.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(0, 0, 255, 128);
    return g;
}
} // namespace

TEST(MinMaxGradient, DefaultIsOpaqueWhiteInEveryMode)
{
    MinMaxGradient gradient;
    GradientTable tables[2];
    for (int16_t mode = 0; mode < 4; ++mode)
    {
        gradient.minMaxState = mode;
        gradient.BakeGradients(tables);
        EXPECT_EQ(gradient.Evaluate(0.3f, 200).GetUInt32(), 0xFFFFFFFFu) << mode;
        EXPECT_EQ(gradient.EvaluateBaked(tables, 0.3f, 200).GetUInt32(), 0xFFFFFFFFu) << mode;
    }
}

TEST(MinMaxGradient, TimesOutsideTheRangeClampToTheEnds)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientGradient;
    gradient.maxGradient = RedToBlue();
    GradientTable tables[2];
    gradient.BakeGradients(tables);
    struct Case
    {
        float t;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {-0.5f, ColorRGBA32(255, 0, 0, 255)},
        {0.0f, ColorRGBA32(255, 0, 0, 255)},
        {1.0f, ColorRGBA32(0, 0, 255, 128)},
        {1.5f, ColorRGBA32(0, 0, 255, 128)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(gradient.Evaluate(c.t, 0), c.expected) << c.t;
        EXPECT_EQ(gradient.EvaluateBaked(tables, c.t, 0), c.expected) << c.t;
    }
    // NaN fails both comparisons of a range clamp, so it needs a defined answer before the
    // conversion to an integer.
    EXPECT_EQ(GradientTimeFromNormalized(std::numeric_limits<float>::quiet_NaN()), 0u);
}

TEST(MinMaxGradient, KeysAndBakedTablesAgreeUpToRounding)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientTwoGradients;
    gradient.maxGradient = RedToBlue();
    Gradient& min = gradient.minGradient;
    min.m_NumColorKeys = 3;
    min.m_Keys[0] = ColorRGBA32(0, 255, 0, 0);
    min.m_Keys[1] = ColorRGBA32(10, 20, 30, 255);
    min.m_Keys[2] = ColorRGBA32(200, 100, 0, 0);
    // Time 20000 is about 0.305 of the range, so the loop below crosses both colour segments of
    // the minimum gradient.
    min.m_ColorTimes[1] = 20000;
    min.m_ColorTimes[2] = 65535;
    GradientTable tables[2];
    gradient.BakeGradients(tables);
    for (int i = 0; i <= 100; ++i)
    {
        float t = static_cast<float>(i) / 100.0f;
        // Byte 0 picks the minimum gradient alone, 77 a mix and 255 nearly the maximum.
        for (uint8_t b : {uint8_t(0), uint8_t(77), uint8_t(255)})
        {
            ColorRGBA32 direct = gradient.Evaluate(t, b);
            ColorRGBA32 baked = gradient.EvaluateBaked(tables, t, b);
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(direct[channel], baked[channel], 3) << t << " " << int(b) << " " << channel;
        }
    }
}

TEST(MinMaxGradient, TwoColourKeysAtOneTimeGiveTheFirst)
{
    Gradient g;
    g.m_NumColorKeys = 3;
    g.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    g.m_Keys[1] = ColorRGBA32(255, 0, 0, 255);
    g.m_Keys[2] = ColorRGBA32(0, 255, 0, 255);
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 30000;
    // The segment from 30000 to 30000 has no length, and interpolating inside it would divide by
    // zero. Time 30000 must end the segment before it, which gives red, not green.
    g.m_ColorTimes[2] = 30000;
    EXPECT_EQ(EvaluateGradient(g, 30000), ColorRGBA32(255, 0, 0, 255));
    GradientTable table;
    g.BuildEvaluationTable(table);
    EXPECT_EQ(EvaluateBakedGradient(table, 30000), ColorRGBA32(255, 0, 0, 255));
}

TEST(MinMaxGradient, RandomBetweenTwoColoursAtZeroIsExactlyTheLowerColour)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientTwoColors;
    gradient.minColor = ColorRGBA32(10, 200, 30, 40);
    gradient.maxColor = ColorRGBA32(250, 0, 130, 255);
    EXPECT_EQ(gradient.Evaluate(0.5f, 0), gradient.minColor);
    // (c1 - c0) * 255 / 256 per channel: slightly short of the upper colour.
    EXPECT_EQ(gradient.Evaluate(0.5f, 255), ColorRGBA32(249, 0, 129, 254));
    // Weight 128 is exactly half: 10 + 240 x 128 / 256 = 130. Alpha gives 40 + 215 / 2 = 147.5,
    // which is cut to 147.
    EXPECT_EQ(gradient.Evaluate(0.5f, 128), ColorRGBA32(130, 100, 80, 147));
    // Only weight 256 reaches the upper colour, and a random byte stops at 255.
    EXPECT_EQ(LerpColorRGBA32(gradient.minColor, gradient.maxColor, 256), gradient.maxColor);
}

TEST(MinMaxGradient, OneEntryTableIsOpaqueWhite)
{
    Gradient g = RedToBlue();
    // With both second keys moved to time 0 all times coincide, and the table has one entry and no
    // segment to interpolate in.
    g.m_ColorTimes[1] = 0;
    g.m_AlphaTimes[1] = 0;
    GradientTable table;
    g.BuildEvaluationTable(table);
    ASSERT_EQ(table.count, 1u);
    EXPECT_EQ(EvaluateBakedGradient(table, 100).GetUInt32(), 0xFFFFFFFFu);
}

TEST(MinMaxGradient, StoredKeyCountsBeyondTheKeysNeverReadPastThem)
{
    Gradient g = RedToBlue();
    g.m_NumColorKeys = 250;
    g.m_NumAlphaKeys = 9;
    // Keys 2 to 7 keep their time 0, so every time clamps to 0: the first key.
    EXPECT_EQ(EvaluateGradient(g, 65535), ColorRGBA32(255, 0, 0, 255));
    GradientTable table;
    g.BuildEvaluationTable(table);
    // Eight colour times and eight alpha times give at most 16 different entries.
    EXPECT_LE(table.count, 16u);
}

// Colour and alpha keys at different times merge into a table of seven
// entries: at every 16-bit time the table's segment is the keys' one.
TEST(MinMaxGradient, ManyEntryTableAgreesWithTheKeysAtEveryTime)
{
    const Gradient g = FiveKeyGradient().maxGradient;
    GradientTable table;
    g.BuildEvaluationTable(table);
    ASSERT_EQ(table.count, 7u);
    // The counter is 32 bits wide because a 16-bit one would wrap after 65535 and never end the
    // loop.
    for (uint32_t time = 0; time <= 65535; ++time)
    {
        const ColorRGBA32 direct = EvaluateGradient(g, time);
        const ColorRGBA32 baked = EvaluateBakedGradient(table, time);
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_NEAR(direct[channel], baked[channel], 3) << time << " " << channel;
    }
}
