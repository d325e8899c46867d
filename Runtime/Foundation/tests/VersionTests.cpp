/*
 * Checks how version text is packed into a 32-bit number whose hex digits show the fields.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Runtime/VersionNumber.h"

TEST(Version, VersionStringToNumberPacksEveryField)
{
    const struct
    {
        const char* text;
        // "10.2.1a123" gives 10, 2, 1, 4 for the letter a, then 123. Missing parts count as 0, a
        // missing letter as f.
        uint32_t expected;
    } cases[] = {
        {"5.3.0p0", 0x0530A000},    {"5.3.0f4", 0x05308004}, {"5.4.0b12", 0x05406012},
        {"10.2.1a123", 0x10214123}, {"4.6.9d7", 0x04692007}, {"5.3.1P2", 0x0531A002},
        {"5.3.0x1", 0x05300001},    {"5.3.0c1", 0x05300001}, {"5.3", 0x05308000},
        {"5.", 0x05008000},         {"5", 0x05008000},       {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionStringToNumber(c.text), c.expected) << "'" << c.text << "'";
}

TEST(Version, SecondMajorDigitNineIsNotADigit)
{
    EXPECT_EQ(VersionStringToNumber("19.1.0f1") >> 24, 0x01u);
    EXPECT_EQ(VersionStringToNumber("18.1.0f1") >> 24, 0x18u);
}
