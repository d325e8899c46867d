#include "managed/OrvexEngine/WebForm.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "managed/OrvexEngine/Random.h"

namespace OrvexEngine
{
namespace
{
using zembla::Array;
using zembla::Encoding;
using zembla::Ref;
using zembla::String;

constexpr std::string_view qpHexDigits = "0123456789ABCDEF";
constexpr std::string_view urlHexDigits = "0123456789abcdef";
constexpr std::string_view urlForbidden = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
constexpr std::string_view qpForbidden = "&;=?\"'%+_";
constexpr uint8_t urlEscapeChar = '%';
constexpr uint8_t urlSpace = '+';
constexpr uint8_t qpEscapeChar = '=';
constexpr uint8_t qpSpace = '_';
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int32_t kBoundaryLength = 40;

Ref<Array<uint8_t>> Ascii(std::string_view text)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    if (!text.empty())
        std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

Ref<Array<uint8_t>> ToArray(const std::vector<uint8_t>& stream)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(stream.size()));
    if (!stream.empty())
        std::memcpy(bytes->Data(), stream.data(), stream.size());
    return bytes;
}

void Write(std::vector<uint8_t>& stream, Ref<Array<uint8_t>> bytes)
{
    stream.insert(stream.end(), bytes->Data(), bytes->Data() + bytes->Length());
}

void Write(std::vector<uint8_t>& stream, std::string_view text)
{
    stream.insert(stream.end(), text.begin(), text.end());
}

// The text unchanged when it is 7-bit clean and cannot be mistaken for an
// encoded word; else its encoded-word form with the Q encoding.
Ref<Array<uint8_t>> HeaderSafe(Ref<String> text)
{
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    Ref<Array<uint8_t>> bytes = utf8->GetBytes(text);
    const std::string_view view(reinterpret_cast<const char*>(bytes->Data()),
                                static_cast<size_t>(bytes->Length()));
    if (WebTranscoder::IsSevenBitClean(bytes) && view.find("=?") == std::string_view::npos)
        return bytes;
    Ref<String> encoded = WebTranscoder::QuotedPrintableEncode(text, utf8);
    std::vector<uint8_t> stream;
    Write(stream, "=?");
    Write(stream, utf8->GetBytes(utf8->get_WebName()));
    Write(stream, "?Q?");
    Write(stream, utf8->GetBytes(encoded));
    Write(stream, "?=");
    return ToArray(stream);
}
} // namespace

Ref<Array<uint8_t>> WebTranscoder::ByteToHex(uint8_t value, Ref<Array<uint8_t>> digits)
{
    Ref<Array<uint8_t>> hex = Array<uint8_t>::New(2);
    hex->Data()[0] = (*digits.Get())[value >> 4];
    hex->Data()[1] = (*digits.Get())[value & 0x0F];
    return hex;
}

Ref<Array<uint8_t>> WebTranscoder::UrlEncode(Ref<Array<uint8_t>> bytes)
{
    return Encode(bytes, urlEscapeChar, urlSpace, Ascii(urlForbidden), false);
}

Ref<String> WebTranscoder::UrlEncode(Ref<String> text, Ref<Encoding> encoding)
{
    Ref<Array<uint8_t>> encoded = UrlEncode(encoding->GetBytes(text));
    return Encoding::get_ASCII()->GetString(encoded);
}

Ref<String> WebTranscoder::QuotedPrintableEncode(Ref<String> text, Ref<Encoding> encoding)
{
    Ref<Array<uint8_t>> encoded =
        Encode(encoding->GetBytes(text), qpEscapeChar, qpSpace, Ascii(qpForbidden), true);
    return Encoding::get_ASCII()->GetString(encoded);
}

Ref<Array<uint8_t>> WebTranscoder::Encode(Ref<Array<uint8_t>> input, uint8_t escape, uint8_t space,
                                          Ref<Array<uint8_t>> forbidden, bool useQpDigits)
{
    Ref<Array<uint8_t>> digits = Ascii(useQpDigits ? qpHexDigits : urlHexDigits);
    std::vector<uint8_t> stream;
    stream.reserve(static_cast<size_t>(input->Length()) * 2);
    for (uint8_t b : *input.Get())
    {
        if (b == 32)
            stream.push_back(space);
        else if (b > 32 && b <= 126 && !Contains(forbidden, b))
            stream.push_back(b);
        else
        {
            stream.push_back(escape);
            Write(stream, ByteToHex(b, digits));
        }
    }
    return ToArray(stream);
}

bool WebTranscoder::Contains(Ref<Array<uint8_t>> bytes, uint8_t value)
{
    for (uint8_t b : *bytes.Get())
    {
        if (b == value)
            return true;
    }
    return false;
}

bool WebTranscoder::IsSevenBitClean(Ref<String> text, Ref<Encoding> encoding)
{
    return IsSevenBitClean(encoding->GetBytes(text));
}

bool WebTranscoder::IsSevenBitClean(Ref<Array<uint8_t>> bytes)
{
    for (uint8_t b : *bytes.Get())
    {
        if (b < 32 || b > 126)
            return false;
    }
    return true;
}

void WebForm::Ctor()
{
    formData = zembla::New<zembla::List<Ref<zembla::ArrayBase>>>();
    fieldNames = zembla::New<zembla::List<Ref<String>>>();
    fileNames = zembla::New<zembla::List<Ref<String>>>();
    types = zembla::New<zembla::List<Ref<String>>>();
    boundary = Array<uint8_t>::New(kBoundaryLength);
    for (int32_t i = 0; i < kBoundaryLength; ++i)
    {
        // 62 equally likely draws onto '0'-'9', 'A'-'Z' and 'a'-'z'.
        int32_t r = Random::RandomRangeInt(48, 110);
        if (r >= 58)
            r += 7;
        if (r > 90)
            r += 6;
        boundary->Data()[i] = static_cast<uint8_t>(r);
    }
    containsFiles = false;
}

void WebForm::AddField(Ref<String> fieldName, Ref<String> value)
{
    AddField(fieldName, value, Encoding::get_UTF8());
}

void WebForm::AddField(Ref<String> fieldName, Ref<String> value, Ref<Encoding> encoding)
{
    fieldNames->Add(fieldName);
    fileNames->Add(nullptr);
    formData->Add(Ref<zembla::ArrayBase>(encoding->GetBytes(value)));
    types->Add(String::FromUtf8("text/plain; charset=\"" + encoding->get_WebName()->ToUtf8() + "\""));
}

void WebForm::AddBinaryData(Ref<String> fieldName, Ref<Array<uint8_t>> contents)
{
    AddBinaryData(fieldName, contents, nullptr, nullptr);
}

void WebForm::AddBinaryData(Ref<String> fieldName, Ref<Array<uint8_t>> contents, Ref<String> fileName,
                            Ref<String> mimeType)
{
    containsFiles = true;
    const bool isImage = contents->Length() > 8 && std::memcmp(contents->Data(), kPngSignature, 8) == 0;
    if (fileName.IsNull())
        fileName = String::Concat(fieldName, String::FromUtf8(isImage ? ".png" : ".dat"));
    if (mimeType.IsNull())
        mimeType = String::FromUtf8(isImage ? "image/png" : "application/octet-stream");
    fieldNames->Add(fieldName);
    fileNames->Add(fileName);
    formData->Add(Ref<zembla::ArrayBase>(contents));
    types->Add(mimeType);
}

Ref<Array<uint8_t>> WebForm::GetFormData(int32_t index)
{
    return Ref<Array<uint8_t>>::FromObject(formData->get_Item(index).AsObject());
}

Ref<Array<uint8_t>> WebForm::get_data()
{
    std::vector<uint8_t> stream;
    stream.reserve(1024);
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    const int32_t count = formData->get_Count();
    if (!containsFiles)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                Write(stream, "&");
            Write(stream, WebTranscoder::UrlEncode(utf8->GetBytes(fieldNames->get_Item(i))));
            Write(stream, "=");
            Write(stream, WebTranscoder::UrlEncode(GetFormData(i)));
        }
        return ToArray(stream);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Write(stream, "\r\n--");
        Write(stream, boundary);
        Write(stream, "\r\nContent-Type: ");
        Write(stream, utf8->GetBytes(types->get_Item(i)));
        Write(stream, "\r\nContent-disposition: form-data; name=\"");
        Write(stream, HeaderSafe(fieldNames->get_Item(i)));
        Write(stream, "\"");
        Ref<String> fileName = fileNames->get_Item(i);
        if (!fileName.IsNull())
        {
            Write(stream, "; filename=\"");
            Write(stream, HeaderSafe(fileName));
            Write(stream, "\"");
        }
        Write(stream, "\r\n\r\n");
        Write(stream, GetFormData(i));
    }
    Write(stream, "\r\n--");
    Write(stream, boundary);
    Write(stream, "--\r\n");
    return ToArray(stream);
}

void ZemblaDescribe(zembla::ClassBuilder<WebForm>& c)
{
    c.Name("OrvexEngine", "WebForm")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, WebForm, formData, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, WebForm, fieldNames, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, WebForm, fileNames, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, WebForm, types, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, WebForm, boundary, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, WebForm, containsFiles, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(WebForm);
} // namespace OrvexEngine
