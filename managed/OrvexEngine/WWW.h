#pragma once

// WWW: the scripts' handle of a web request that runs in the core. The
// managed object owns one reference of the native request through its
// native-handle field; disposal drops it.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/Encoding.h"
#include "managed/OrvexEngine/WebBindingSignatures.h"

namespace OrvexEngine
{
class Texture2D;
using StringDictionary = zembla::Dictionary<zembla::Ref<zembla::String>, zembla::Ref<zembla::String>>;

class WWW : public zembla::Object
{
    ZEMBLA_CLASS(WWW, zembla::Object)
public:
    // A GET request for the address.
    void Ctor(zembla::Ref<zembla::String> url) { InitWWW(url, nullptr, nullptr); }
    // A request with an optional body (null: GET) and header fields.
    void Ctor(zembla::Ref<zembla::String> url, zembla::Ref<zembla::Array<uint8_t>> postData,
              zembla::Ref<StringDictionary> headers);
    // Cancels a running request and drops the script's reference.
    void Dispose() { DestroyWWW(true); }
    // Drops the reference without cancelling.
    void Finalize() { DestroyWWW(false); }

    // URL-escapes the UTF-8 bytes of the text. Null gives null, "" gives ""
    // (even with a null encoding), any other text with a null encoding null.
    static zembla::Ref<zembla::String> EscapeUrl(zembla::Ref<zembla::String> text);
    static zembla::Ref<zembla::String> EscapeUrl(zembla::Ref<zembla::String> text,
                                                 zembla::Ref<zembla::Encoding> encoding);
    // The ASCII encoding the web form and the transcoder write with.
    static zembla::Ref<zembla::Encoding> get_defaultEncoding() { return zembla::Encoding::get_ASCII(); }

    // Name, value, name, value ... in the dictionary's order; null for null.
    static zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>>
    FlattenHeaders(zembla::Ref<StringDictionary> headers);
    // One entry per "Name: value" line, keyed by the upper-cased name (a later
    // line replaces an earlier one); a first line starting "HTTP/" is kept
    // whole under "STATUS"; lines without ": " are skipped. Null raises
    // ArgumentException.
    static zembla::Ref<StringDictionary> ParseResponseHeaders(zembla::Ref<zembla::String> text);
    // The parsed response headers; raises OrvexException before completion.
    zembla::Ref<StringDictionary> get_responseHeaders();
    // The body decoded with the response's charset (UTF-8 without one or for
    // an unknown one); raises OrvexException before completion.
    zembla::Ref<zembla::String> get_text();
    zembla::Ref<zembla::Encoding> GetTextEncoding();
    // The charset name of a content-type value: the text after "charset" (any
    // case) and "=", trimmed of blanks and quotes and cut at ";"; null when
    // there is none.
    static zembla::Ref<zembla::String> CharsetOfContentType(zembla::Ref<zembla::String> contentType);

    // Binding wrappers. Headers come flattened as name, value, name, value;
    // null post data makes a GET request.
    void InitWWW(zembla::Ref<zembla::String> url, zembla::Ref<zembla::Array<uint8_t>> postData,
                 zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> headers);
    // Drops the request, cancelling it first when asked; later getters raise.
    void DestroyWWW(bool cancel);
    bool get_isDone();
    float get_progress();
    zembla::Ref<zembla::String> get_error();
    zembla::Ref<zembla::String> get_responseHeadersString();
    zembla::Ref<zembla::Array<uint8_t>> get_bytes();
    // The downloaded image as a new texture; markNonReadable drops its
    // readable copy after loading.
    zembla::Ref<Texture2D> GetTexture(bool markNonReadable);
    // The downloaded image as a new texture whose pixels stay readable.
    zembla::Ref<Texture2D> get_texture() { return GetTexture(false); }

    // The native request, null once disposed.
    void* m_Ptr;
};
static_assert(ZEMBLA_FIELD_OFFSET(WWW, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
