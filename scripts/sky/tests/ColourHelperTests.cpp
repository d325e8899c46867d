/*
 * Pins down how three float channels become a six-digit colour text, where halves round to even
 * and a rounded-up low digit can carry into the high one. Known colours, the full run of byte
 * values and out-of-range digits go through freshly made helpers, and the last test checks the
 * static instance that Awake fills.
 */
#include "scripts/sky/ColourHelper.h"

#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/sky/SkyConstants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using app_scripts::ColourHelper;
using OrvexEngine::testing::RaisedException;

namespace
{
std::string Hex(float r, float g, float b)
{
    return zembla::New<ColourHelper>()->HexFromRgb(r, g, b)->ToUtf8();
}
} // namespace

TEST(ColourHelper, GivesTwoDigitsPerChannel)
{
    struct Case
    {
        float r, g, b;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, "FFFFFF"},
        {0.0f, 0.0f, 0.0f, "000000"},
        {0.3f, 26.0f / 255.0f, 0.1f, "4C1A1A"}, // 76.5 rounds to even: 4 and 12; 25.5 to 1 and 10
        {0.5f, 0.25f, 0.0f, "804000"},          // 127.5 and 63.75 carry into the high digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(c.r, c.g, c.b), c.text) << c.r << " " << c.g << " " << c.b;
}

TEST(ColourHelper, EveryByteColourGivesTheHexadecimalOfItsByte)
{
    zembla::Ref<ColourHelper> helper = zembla::New<ColourHelper>();
    for (int k = 0; k <= 255; ++k)
    {
        // The quotient is seldom exact in a float, so the rounding inside the helper has to bring
        // k back: k = 26 must read 1A1A1A.
        const float channel = static_cast<float>(k) / 255.0f;
        char expected[8];
        std::snprintf(expected, sizeof(expected), "%02X%02X%02X", k, k, k);
        ASSERT_EQ(helper->HexFromRgb(channel, channel, channel)->ToUtf8(), expected) << k;
    }
}

TEST(ColourHelper, DigitsComeFromTheDigitTextAndNeverFromPastIt)
{
    zembla::Ref<ColourHelper> helper = zembla::New<ColourHelper>();
    for (int value = 0; value < 16; ++value)
        EXPECT_EQ(helper->HexDigit(value)->View(), app_scripts::kHexDigitChars.substr(value, 1));
    // The nearest values on either side of the valid digits 0 to 15.
    for (int value : {-1, 16})
        EXPECT_EQ(RaisedException([&] { helper->HexDigit(value); }).first, "System.IndexOutOfRangeException");
    // A channel past 1 has no two-digit form.
    EXPECT_EQ(RaisedException([&] { helper->HexFromRgb(1.01f, 0.0f, 0.0f); }).first,
              "System.IndexOutOfRangeException");
}

TEST(ColourHelper, TheInstanceIsSetWhenItAwakes)
{
    zembla::Ref<ColourHelper> helper = zembla::New<ColourHelper>();
    helper->Awake();
    EXPECT_EQ(ColourHelper::instance.Get(), helper.Get());
    // The static instance outlives the test, so it is cleared to keep this helper from staying
    // visible to later tests.
    ColourHelper::instance = nullptr;
}
