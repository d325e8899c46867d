#pragma once

// WebForm collects named fields and attachments and renders them as a
// request body: URL-encoded while it holds only text fields, as a multipart
// form once it holds an attachment. WebTranscoder turns bytes into
// URL-escaped or quoted-printable text.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Encoding.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"

namespace OrvexEngine
{
struct WebTranscoder
{
    static zembla::Ref<zembla::Array<uint8_t>> ByteToHex(uint8_t value,
                                                         zembla::Ref<zembla::Array<uint8_t>> digits);
    // Space as '+', other bytes outside 33..126 and the forbidden ones as '%'
    // with two lower-case hex digits.
    static zembla::Ref<zembla::Array<uint8_t>> UrlEncode(zembla::Ref<zembla::Array<uint8_t>> bytes);
    static zembla::Ref<zembla::String> UrlEncode(zembla::Ref<zembla::String> text,
                                                 zembla::Ref<zembla::Encoding> encoding);
    // Space as '_', other bytes outside 33..126 and the forbidden ones as '='
    // with two upper-case hex digits.
    static zembla::Ref<zembla::String> QuotedPrintableEncode(zembla::Ref<zembla::String> text,
                                                             zembla::Ref<zembla::Encoding> encoding);
    static zembla::Ref<zembla::Array<uint8_t>> Encode(zembla::Ref<zembla::Array<uint8_t>> input,
                                                      uint8_t escape, uint8_t space,
                                                      zembla::Ref<zembla::Array<uint8_t>> forbidden,
                                                      bool useQpDigits);
    static bool Contains(zembla::Ref<zembla::Array<uint8_t>> bytes, uint8_t value);
    static bool IsSevenBitClean(zembla::Ref<zembla::String> text, zembla::Ref<zembla::Encoding> encoding);
    // Every byte in 32..126.
    static bool IsSevenBitClean(zembla::Ref<zembla::Array<uint8_t>> bytes);
};

class WebForm final : public zembla::Object
{
    ZEMBLA_CLASS(WebForm, zembla::Object)
public:
    // Empty lists and a new random 40-character boundary of [0-9A-Za-z].
    void Ctor();
    void AddField(zembla::Ref<zembla::String> fieldName, zembla::Ref<zembla::String> value);
    void AddField(zembla::Ref<zembla::String> fieldName, zembla::Ref<zembla::String> value,
                  zembla::Ref<zembla::Encoding> encoding);
    void AddBinaryData(zembla::Ref<zembla::String> fieldName, zembla::Ref<zembla::Array<uint8_t>> contents);
    // A null file name becomes the field name with ".png" for a PNG image,
    // else ".dat"; a null type becomes "image/png" or
    // "application/octet-stream".
    void AddBinaryData(zembla::Ref<zembla::String> fieldName, zembla::Ref<zembla::Array<uint8_t>> contents,
                       zembla::Ref<zembla::String> fileName, zembla::Ref<zembla::String> mimeType);
    // The bytes of field i.
    zembla::Ref<zembla::Array<uint8_t>> GetFormData(int32_t index);
    // The rendered body.
    zembla::Ref<zembla::Array<uint8_t>> get_data();

    // Byte arrays (the runtime's lists of arrays hold them as arrays).
    zembla::Ref<zembla::List<zembla::Ref<zembla::ArrayBase>>> formData;
    zembla::Ref<zembla::List<zembla::Ref<zembla::String>>> fieldNames;
    zembla::Ref<zembla::List<zembla::Ref<zembla::String>>> fileNames;
    zembla::Ref<zembla::List<zembla::Ref<zembla::String>>> types;
    zembla::Ref<zembla::Array<uint8_t>> boundary;
    bool containsFiles;
};
} // namespace OrvexEngine
