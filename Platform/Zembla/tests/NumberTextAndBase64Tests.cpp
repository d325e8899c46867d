#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Convert.h"
#include "Platform/Zembla/corlib/Guid.h"
#include "Platform/Zembla/corlib/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace zembla;

namespace
{
std::string U8(const std::u16string& text)
{
    return String::FromUtf16(text)->ToUtf8();
}
std::u16string U16(const char* text)
{
    return std::u16string(String::FromUtf8(text)->View());
}
} // namespace

TEST(NumberText, GeneralFormsOfIntegersSinglesAndDoubles)
{
    EXPECT_EQ(U8(Int32Text(0)), "0");
    EXPECT_EQ(U8(Int32Text(INT32_MIN)), "-2147483648");
    const struct
    {
        float value;
        const char* text;
    } singles[] = {
        {0.1f, "0.1"},
        {1e7f, "1E+07"},
        {1234567.0f, "1234567"},
        {-2.5f, "-2.5"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {3.4028235e38f, "3.402823E+38"},
        {1.0f / 3.0f, "0.3333333"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const auto& c : singles)
        EXPECT_EQ(U8(SingleText(c.value)), c.text) << c.text;
    const struct
    {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},
        {0.123456789, "0.123456789"},
        {1e-300, "1E-300"},
        {-0.5, "-0.5"},
        {2.0 / 3.0, "0.666666666666667"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(U8(DoubleText(c.value)), c.text) << c.text;
    EXPECT_EQ(U8(DoubleText(0.5, InvariantNumberFormat())), "0.5");
}

TEST(NumberText, ParsingFollowsTheStyles)
{
    const NumberFormat& us = EnUsNumberFormat();
    const struct
    {
        const char* text;
        int32_t styles;
        bool parses;
        double value;
    } cases[] = {
        {" 12 ", kNumberStyleInteger, true, 12},
        {"+12", kNumberStyleInteger, true, 12},
        {"-0", kNumberStyleInteger, true, 0},
        {"12.0", kNumberStyleInteger, false, 0},
        {"1,000", kNumberStyleInteger, false, 0},
        {"", kNumberStyleInteger, false, 0},
        {"-", kNumberStyleInteger, false, 0},
        {"2147483647", kNumberStyleInteger, true, 2147483647.0},
        {"2147483648", kNumberStyleInteger, true, 2147483648.0},
        {"1,000.5", kNumberStyleFloat, false, 0},
        {"1,000.5", kNumberStyleFloat | kNumberStyleAllowThousands, true, 1000.5},
        {".5", kNumberStyleFloat, true, 0.5},
        {"-.5", kNumberStyleFloat, true, -0.5},
        {"5.", kNumberStyleFloat, true, 5},
        {"1.e2", kNumberStyleFloat, true, 100},
        {"1e", kNumberStyleFloat, false, 0},
        {"-1,234.25", kNumberStyleFloat | kNumberStyleAllowThousands, true, -1234.25},
        {"-12.5", kNumberStyleFloat, true, -12.5},
        {"007.50", kNumberStyleFloat, true, 7.5},
        {"-5", kNumberStyleAllowDecimalPoint, false, 0},
        {"5.5.5", kNumberStyleFloat, false, 0},
        {"1e-2", kNumberStyleFloat, true, 0.01},
        {"1E+2", kNumberStyleFloat, true, 100},
        {"$(1,234.5)", kNumberStyleAny, true, -1234.5},
        {"5-", kNumberStyleAny, true, -5},
        {"5-", kNumberStyleFloat, false, 0},
        {"(5", kNumberStyleAny, false, 0},
        {"1e999", kNumberStyleAny, false, 0},
        {"1e-999", kNumberStyleAny, true, 0},
        {"1e39", kNumberStyleAny, true, 1e39},
        {"0x10", kNumberStyleAny, false, 0},
        {"1 2", kNumberStyleAny, false, 0},
    };
    for (const auto& c : cases)
    {
        double value = -99;
        EXPECT_EQ(TryParseDouble(U16(c.text), c.styles, us, value), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    int32_t whole = 0;
    EXPECT_TRUE(TryParseInt32(u"-2147483648", kNumberStyleInteger, us, whole));
    EXPECT_EQ(whole, INT32_MIN);
    EXPECT_TRUE(TryParseInt32(u"1,000", kNumberStyleAny, us, whole));
    EXPECT_EQ(whole, 1000);
    float single = 0;
    EXPECT_TRUE(TryParseSingle(u"NaN", kNumberStyleAny, us, single));
    EXPECT_TRUE(std::isnan(single));
    EXPECT_TRUE(TryParseSingle(u"-Infinity", kNumberStyleAny, us, single));
    EXPECT_EQ(single, -INFINITY);
    // A culture whose decimal separator is a comma reads a full stop as a
    // group separator.
    NumberFormat commaDecimal = us;
    commaDecimal.decimalSeparator = u',';
    commaDecimal.groupSeparator = u'.';
    EXPECT_TRUE(TryParseSingle(u"1.5", kNumberStyleFloat | kNumberStyleAllowThousands, commaDecimal, single));
    EXPECT_EQ(single, 15.0f);
    EXPECT_TRUE(TryParseSingle(u"1,5", kNumberStyleFloat, commaDecimal, single));
    EXPECT_EQ(single, 1.5f);
    EXPECT_FALSE(TryParseSingle(u"$1", kNumberStyleAny, InvariantNumberFormat(), single));
    EXPECT_TRUE(TryParseSingle(u"\u00A41", kNumberStyleAny, InvariantNumberFormat(), single));
}

TEST(Guid, NewIdentifiersAreRandomVersionFourInLowerCaseGroups)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        const std::string text = Guid::NewGuid().ToString()->ToUtf8();
        ASSERT_EQ(text.size(), 36u);
        for (size_t k = 0; k < text.size(); ++k)
        {
            const bool hyphen = k == 8 || k == 13 || k == 18 || k == 23;
            EXPECT_EQ(text[k] == '-', hyphen) << text;
            if (!hyphen)
            {
                EXPECT_NE(std::string("0123456789abcdef").find(text[k]), std::string::npos) << text;
            }
        }
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Convert, Base64RoundTripsAndRefusesDamagedText)
{
    const struct
    {
        std::string bytes;
        const char* text;
    } vectors[] = {{"", ""},
                   {"f", "Zg=="},
                   {"fo", "Zm8="},
                   {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="},
                   {"foobar", "Zm9vYmFy"},
                   {std::string("\xFF\xFE\x00", 3), "//4A"}};
    for (const auto& v : vectors)
    {
        const size_t length = v.bytes.size();
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(length));
        std::memcpy(bytes->Data(), v.bytes.data(), length);
        EXPECT_EQ(Convert::ToBase64String(bytes)->ToUtf8(), v.text);
        Ref<Array<uint8_t>> back = Convert::FromBase64String(String::FromUtf8(v.text));
        ASSERT_EQ(back->Length(), static_cast<int32_t>(length)) << v.text;
        EXPECT_EQ(std::memcmp(back->Data(), v.bytes.data(), length), 0) << v.text;
    }
    EXPECT_EQ(Convert::FromBase64String(String::FromUtf8(" Zm9v\r\nYg== "))->Length(), 4);
    const char* damaged[] = {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "=Zm9", "Zh==", "Zm9=", "===="};
    for (const char* text : damaged)
    {
        std::string raised = "nothing raised";
        try
        {
            Convert::FromBase64String(String::FromUtf8(text));
        }
        catch (const ManagedThrow& thrown)
        {
            raised = ClassFullName(thrown.GetException()->GetManagedClass());
        }
        EXPECT_EQ(raised, "System.FormatException") << text;
    }
}

TEST(NumberText, Int32FormatsPadWithZeros)
{
    struct Case
    {
        int32_t value;
        const char16_t* format;
        const char16_t* text;
    };
    const Case cases[] = {
        {5, u"00", u"05"},
        {12, u"00", u"12"},
        {123, u"00", u"123"},
        {-5, u"00", u"-05"},
        {7, u"D3", u"007"},
        {-7, u"D3", u"-007"},
        {42, u"", u"42"},
        {42, u"G", u"42"},
        {3, u"[0]", u"[3]"},
        {0, u"0", u"0"},
        {-2147483647 - 1, u"D", u"-2147483648"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Int32Text(c.value, c.format) == c.text) << c.value;
    bool raised = false;
    try
    {
        Int32Text(1, u"X");
    }
    catch (const ManagedThrow&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}
