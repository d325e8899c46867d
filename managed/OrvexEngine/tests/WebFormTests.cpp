/*
 * Checks how form data and URLs turn into bytes: the two escaping schemes of WebTranscoder, the
 * null and empty cases of EscapeUrl, and the two body layouts of WebForm. The tests need no server
 * or running request; they call the encoders directly and compare whole results. Bytes and
 * ToString carry raw bytes between C++ strings and managed arrays, so expected bodies can be
 * written as plain literals.
 */
#include <gtest/gtest.h>

#include <string>

#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/WebForm.h"

using OrvexEngine::WebForm;
using OrvexEngine::WebTranscoder;
using zembla::Array;
using zembla::Encoding;
using zembla::Ref;
using zembla::String;

namespace
{
Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

Ref<Array<uint8_t>> Bytes(const std::string& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

std::string ToString(Ref<Array<uint8_t>> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

const std::string kPngSignature("\x89PNG\r\n\x1A\n", 8);
} // namespace

// The schemes differ in more than the escape sign: URL encoding writes lower-case hex and turns a
// space into +, quoted-printable writes upper-case hex and turns it into _. A literal underscore
// is therefore escaped as =5F in the second but left alone in the first, and the slash is the
// other way round.
TEST(WebTranscoder, UrlAndQuotedPrintableEncodingOfEveryByteClass)
{
    struct Case
    {
        std::string input;
        std::string url;
        std::string quotedPrintable;
    };
    const Case cases[] = {
        {" ", "+", "_"},
        {"A", "A", "A"},
        {"\n", "%0a", "=0A"},
        {"a&b=c?d", "a%26b%3dc%3fd", "a=26b=3Dc=3Fd"},
        {"x_y/z", "x_y%2fz", "x=5Fy/z"},
        {"\x7F\xC3\xA9", "%7f%c3%a9", "=7F=C3=A9"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToString(WebTranscoder::UrlEncode(Bytes(c.input))), c.url) << c.input;
        // Quoted-printable encoding takes text, not bytes, so the input is decoded first. The
        // inputs are valid UTF-8 and come back as the same bytes.
        Ref<String> text = Encoding::get_UTF8()->GetString(Bytes(c.input));
        EXPECT_EQ(WebTranscoder::QuotedPrintableEncode(text, Encoding::get_UTF8())->ToUtf8(),
                  c.quotedPrintable)
            << c.input;
    }
    // Space (0x20) and tilde (0x7E) are the outermost printable characters and pass; their
    // neighbours 0x1F and 0x7F fail.
    EXPECT_TRUE(WebTranscoder::IsSevenBitClean(Bytes(" ~")));
    EXPECT_FALSE(WebTranscoder::IsSevenBitClean(Bytes("\x1F")));
    EXPECT_FALSE(WebTranscoder::IsSevenBitClean(Text("\x7F"), Encoding::get_UTF8()));
}

// The order of the checks shows in the results: a null text gives null, an empty text gives an
// empty string even without an encoding, and only then does a missing encoding turn "x" into null.
TEST(WebTranscoder, EscapeUrlHandlesNullAndEmptyBeforeTheEncoding)
{
    EXPECT_TRUE(OrvexEngine::WWW::EscapeUrl(nullptr).IsNull());
    Ref<String> empty = OrvexEngine::WWW::EscapeUrl(Text(""), nullptr);
    ASSERT_FALSE(empty.IsNull());
    EXPECT_EQ(empty->Length(), 0);
    EXPECT_TRUE(OrvexEngine::WWW::EscapeUrl(Text("x"), nullptr).IsNull());
    EXPECT_EQ(OrvexEngine::WWW::EscapeUrl(Text("a b/caf\xC3\xA9"))->ToUtf8(), "a+b%2fcaf%c3%a9");
    // The default encoding is ASCII, yet the one-argument EscapeUrl above escaped the last letter
    // as two UTF-8 bytes, so it does not use this one.
    EXPECT_EQ(OrvexEngine::WWW::get_defaultEncoding()->get_CodePage(), Encoding::kAsciiCodePage);
}

TEST(WebForm, TheBoundaryIsFortyLettersAndDigits)
{
    Ref<WebForm> form = zembla::New<WebForm>();
    const std::string boundary = ToString(form->boundary);
    ASSERT_EQ(boundary.size(), 40u);
    for (char c : boundary)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << boundary;
}

// Detection needs more than the eight signature bytes: with one byte added the field becomes
// sky.png of type image/png, while the bare signature falls back to sig.dat and a generic type. A
// name and type given by the caller are kept.
TEST(WebForm, APngSignatureWithDataIsAnImageTheBareSignatureIsNot)
{
    Ref<WebForm> form = zembla::New<WebForm>();
    form->AddBinaryData(Text("sky"), Bytes(kPngSignature + "x"));
    form->AddBinaryData(Text("sig"), Bytes(kPngSignature));
    form->AddBinaryData(Text("own"), Bytes("data"), Text("given.bin"), Text("text/csv"));
    EXPECT_EQ(form->fileNames->get_Item(0)->ToUtf8(), "sky.png");
    EXPECT_EQ(form->types->get_Item(0)->ToUtf8(), "image/png");
    EXPECT_EQ(form->fileNames->get_Item(1)->ToUtf8(), "sig.dat");
    EXPECT_EQ(form->types->get_Item(1)->ToUtf8(), "application/octet-stream");
    EXPECT_EQ(form->fileNames->get_Item(2)->ToUtf8(), "given.bin");
    EXPECT_EQ(form->types->get_Item(2)->ToUtf8(), "text/csv");
}

TEST(WebForm, TextFieldsRenderUrlEncodedUntilAnAttachmentMakesItMultipart)
{
    Ref<WebForm> form = zembla::New<WebForm>();
    form->AddField(Text("na&me"), Text("v 1"));
    form->AddField(Text("two"), Text("2"));
    // Names and values are escaped separately, so the & inside the name becomes %26 and can't be
    // taken for the one that joins fields.
    EXPECT_EQ(ToString(form->get_data()), "na%26me=v+1&two=2");

    // One attachment changes the layout of the whole body, including the text fields added before
    // it.
    form->AddBinaryData(Text("caf\xC3\xA9"), Bytes("raw"));
    const std::string boundary = ToString(form->boundary);
    // Names that are plain ASCII stand as they are, even with an &. The accented name is written
    // as an encoded word, and so is the file name made from it by adding .dat. The closing
    // boundary carries two extra dashes.
    const std::string expected = "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"" +
                                 "\r\nContent-disposition: form-data; name=\"na&me\"\r\n\r\nv 1" + "\r\n--" +
                                 boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"" +
                                 "\r\nContent-disposition: form-data; name=\"two\"\r\n\r\n2" + "\r\n--" +
                                 boundary + "\r\nContent-Type: application/octet-stream" +
                                 "\r\nContent-disposition: form-data; name=\"=?utf-8?Q?caf=C3=A9?=\"" +
                                 "; filename=\"=?utf-8?Q?caf=C3=A9.dat?=\"\r\n\r\nraw" + "\r\n--" + boundary +
                                 "--\r\n";
    EXPECT_EQ(ToString(form->get_data()), expected);
}
