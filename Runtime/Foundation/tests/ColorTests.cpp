#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"

TEST(ColorTests, ParseHtmlColor)
{
    struct Case
    {
        const char* text;
        bool parses;
        uint32_t rgba; // r in the low byte
    };
    const Case cases[] = {
        {"#f00", true, 0xFF0000FFu},      {"#FF000080", true, 0x800000FFu},   {"#1234", true, 0x44332211u},
        {"#102030", true, 0xFF302010u},   {"Red", true, 0xFF0000FFu},         {"RED", true, 0xFF0000FFu},
        {"lightblue", true, 0xFFE6D8ADu}, {"MaGenTa", true, 0xFFFF00FFu},     {"#12345", false, 0xFFFFFFFFu},
        {"#GG0000", false, 0xFFFFFFFFu},  {"#FF0000801", false, 0xFFFFFFFFu}, {"#", false, 0xFFFFFFFFu},
        {"reddish", false, 0xFFFFFFFFu},  {"", false, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out(0x12345678u);
        EXPECT_EQ(ParseHtmlColor(c.text, out), c.parses) << c.text;
        EXPECT_EQ(out.GetUInt32(), c.rgba) << c.text;
    }
}

TEST(ColorTests, Color32IsOneWordWithRedLow)
{
    ColorRGBA32 c(1, 2, 3, 4);
    EXPECT_EQ(c.GetUInt32(), 0x04030201u);
    EXPECT_EQ(ColorRGBA32(ColorRGBA(1.5f, 0.5f, -1, 1)), ColorRGBA32(255, 128, 0, 255));
}

TEST(ColorTests, GammaAndLinearCurves)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.21404114f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-6f) << c.gamma;
        EXPECT_NEAR(LinearToGammaSpace(c.linear), c.gamma, 1e-5f) << c.linear;
    }
    EXPECT_NEAR(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f), 1e-5f);
    EXPECT_NEAR(LinearToGammaSpace(2.0f), std::pow(2.0f, 0.45454547f), 1e-5f);
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    ColorRGBA converted = GammaToLinearSpace(ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(converted.a, 0.5f);
}

namespace
{
int gValidatedColorSpace = 0;
bool gHasPlayerSettings = false;
bool QueryColorSpace(int* out)
{
    if (!gHasPlayerSettings)
        return false;
    *out = gValidatedColorSpace;
    return true;
}
} // namespace

TEST(ColorTests, ActiveColorSpaceIsUnknownUntilPlayerSettingsExist)
{
    SetPlayerColorSpaceQuery(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);

    SetPlayerColorSpaceQuery(&QueryColorSpace);
    gHasPlayerSettings = false;
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), -1); // nothing cached

    gHasPlayerSettings = true;
    gValidatedColorSpace = 1;
    EXPECT_EQ(GetActiveColorSpace(), 1);
    gHasPlayerSettings = false;
    EXPECT_EQ(GetCachedActiveColorSpace(), 1);
    SetPlayerColorSpaceQuery(nullptr);
}

TEST(ColorRGBA32Tests, TintMultipliesEachChannelByItsByteSpanPlusOne)
{
    struct Case
    {
        ColorRGBA32 c, d, expected;
    };
    const Case cases[] = {
        {ColorRGBA32(1, 128, 200, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(1, 128, 200, 255)},
        {ColorRGBA32(1, 128, 200, 255), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0)},
        {ColorRGBA32(255, 255, 100, 3), ColorRGBA32(127, 128, 127, 255), ColorRGBA32(127, 128, 50, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ((c.c * c.d).GetUInt32(), c.expected.GetUInt32());
}
