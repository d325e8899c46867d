/*
 * Checks the UTF-8 and ASCII encodings in both directions, and the lookup of encodings by name.
 * Bytes and Array8 convert between managed byte arrays and std::string, so encoded output can be
 * compared with byte literals.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace zembla;

namespace
{
std::string Bytes(Ref<Array<uint8_t>> bytes)
{
    // The length is passed explicitly, so zero bytes inside the array would not cut the result
    // short.
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

Ref<Array<uint8_t>> Array8(const std::string& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}
} // namespace

TEST(Encoding, Utf8RoundTripsAndAsciiReplacesWhatItCannotHold)
{
    // Mixes one-, two- and four-byte UTF-8 sequences; the last needs a surrogate pair in UTF-16.
    Ref<String> text = String::FromUtf8("caf\xC3\xA9 \xF0\x9F\x94\xAD");
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    EXPECT_EQ(Bytes(utf8->GetBytes(text)), "caf\xC3\xA9 \xF0\x9F\x94\xAD");
    EXPECT_EQ(utf8->GetString(utf8->GetBytes(text))->ToUtf8(), text->ToUtf8());
    EXPECT_EQ(utf8->get_WebName()->ToUtf8(), "utf-8");

    Ref<Encoding> ascii = Encoding::get_ASCII();
    EXPECT_EQ(ascii->get_CodePage(), 20127);
    EXPECT_EQ(Bytes(ascii->GetBytes(text)), "caf? ??"); // the surrogate pair is two units
    // Decoding replaces byte by byte: the two bytes of the accented letter become two question
    // marks, while encoding that letter gave one.
    EXPECT_EQ(ascii->GetString(Array8("ok\xC3\xA9"))->ToUtf8(), "ok??");
    EXPECT_EQ(ascii->get_WebName()->ToUtf8(), "us-ascii");
}

TEST(Encoding, LooksUpNamesIgnoringCaseAndRefusesUnknownOnes)
{
    EXPECT_EQ(Encoding::GetEncoding(String::FromUtf8("UTF-8"))->get_CodePage(), Encoding::kUtf8CodePage);
    EXPECT_EQ(Encoding::GetEncoding(String::FromUtf8("utf8"))->get_CodePage(), Encoding::kUtf8CodePage);
    EXPECT_EQ(Encoding::GetEncoding(String::FromUtf8("US-ASCII"))->get_CodePage(), Encoding::kAsciiCodePage);
    // Stays empty if the lookup raises nothing, which makes the final comparison fail.
    std::string raised;
    try
    {
        Encoding::GetEncoding(String::FromUtf8("klingon-8"));
    }
    catch (const ManagedThrow& thrown)
    {
        raised = ClassFullName(thrown.GetException()->GetManagedClass());
    }
    EXPECT_EQ(raised, "System.ArgumentException");
}
