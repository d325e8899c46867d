#include "managed/OrvexEngine/WWW.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/OrvexException.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/WebForm.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace OrvexEngine
{
void WWW::InitWWW(zembla::Ref<zembla::String> url, zembla::Ref<zembla::Array<uint8_t>> postData,
                  zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> headers)
{
    static constinit zembla::BindingSlot<WWW_InitWWW::Function> s_Binding{
        "OrvexEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"};
    s_Binding(this, url.Get(), postData.Get(), headers.Get());
}

void WWW::DestroyWWW(bool cancel)
{
    static constinit zembla::BindingSlot<WWW_DestroyWWW::Function> s_Binding{
        "OrvexEngine.WWW::DestroyWWW(System.Boolean)"};
    s_Binding(this, cancel);
}

bool WWW::get_isDone()
{
    static constinit zembla::BindingSlot<WWW_get_isDone::Function> s_Binding{"OrvexEngine.WWW::get_isDone()"};
    return s_Binding(this);
}

float WWW::get_progress()
{
    static constinit zembla::BindingSlot<WWW_get_progress::Function> s_Binding{
        "OrvexEngine.WWW::get_progress()"};
    return s_Binding(this);
}

zembla::Ref<zembla::String> WWW::get_error()
{
    static constinit zembla::BindingSlot<WWW_get_error::Function> s_Binding{"OrvexEngine.WWW::get_error()"};
    return zembla::Ref<zembla::String>(s_Binding(this));
}

zembla::Ref<zembla::String> WWW::get_responseHeadersString()
{
    static constinit zembla::BindingSlot<WWW_get_responseHeadersString::Function> s_Binding{
        "OrvexEngine.WWW::get_responseHeadersString()"};
    return zembla::Ref<zembla::String>(s_Binding(this));
}

zembla::Ref<zembla::Array<uint8_t>> WWW::get_bytes()
{
    static constinit zembla::BindingSlot<WWW_get_bytes::Function> s_Binding{"OrvexEngine.WWW::get_bytes()"};
    return zembla::Ref<zembla::Array<uint8_t>>(s_Binding(this));
}

zembla::Ref<Texture2D> WWW::GetTexture(bool markNonReadable)
{
    static constinit zembla::BindingSlot<WWW_GetTexture::Function> s_Binding{
        "OrvexEngine.WWW::GetTexture(System.Boolean)"};
    return zembla::Ref<Texture2D>(s_Binding(this, markNonReadable));
}

void WWW::Ctor(zembla::Ref<zembla::String> url, zembla::Ref<zembla::Array<uint8_t>> postData,
               zembla::Ref<StringDictionary> headers)
{
    InitWWW(url, postData, FlattenHeaders(headers));
}

zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>>
WWW::FlattenHeaders(zembla::Ref<StringDictionary> headers)
{
    if (headers.IsNull())
        return nullptr;
    const int32_t count = headers->get_Count();
    auto flat = zembla::Array<zembla::Ref<zembla::String>>::New(count * 2);
    for (int32_t n = 0; n < count; ++n)
    {
        flat->Data()[2 * n] = headers->KeyAt(n);
        flat->Data()[2 * n + 1] = headers->ValueAt(n);
    }
    return flat;
}

zembla::Ref<StringDictionary> WWW::ParseResponseHeaders(zembla::Ref<zembla::String> text)
{
    if (text.IsNull())
        zembla::RaiseArgumentException("The response header text is null.");
    zembla::Ref<StringDictionary> headers = zembla::New<StringDictionary>();
    const std::string all = text->ToUtf8();
    size_t start = 0;
    bool first = true;
    while (start < all.size())
    {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = all.size();
        const std::string_view line(all.data() + start, end - start);
        // A line ends at CR, LF or CR LF.
        start = end;
        if (start < all.size())
            start += all.compare(start, 2, "\r\n") == 0 ? 2 : 1;
        if (first)
        {
            first = false;
            if (line.substr(0, 5) == "HTTP/")
            {
                headers->set_Item(zembla::String::FromUtf8("STATUS"), zembla::String::FromUtf8(line));
                continue;
            }
        }
        const size_t separator = line.find(": ");
        if (separator == std::string_view::npos)
            continue;
        std::string key(line.substr(0, separator));
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
        headers->set_Item(zembla::String::FromUtf8(key),
                          zembla::String::FromUtf8(line.substr(separator + 2)));
    }
    return headers;
}

zembla::Ref<StringDictionary> WWW::get_responseHeaders()
{
    if (!get_isDone())
        zembla::Raise(
            zembla::New<OrvexException>(zembla::String::FromUtf8("WWW is not finished downloading yet")));
    return ParseResponseHeaders(get_responseHeadersString());
}

zembla::Ref<zembla::String> WWW::get_text()
{
    if (!get_isDone())
        zembla::Raise(
            zembla::New<OrvexException>(zembla::String::FromUtf8("WWW is not ready downloading yet")));
    zembla::Ref<zembla::Array<uint8_t>> bytes = get_bytes();
    return GetTextEncoding()->GetString(bytes);
}

zembla::Ref<zembla::String> WWW::CharsetOfContentType(zembla::Ref<zembla::String> contentType)
{
    if (contentType.IsNull())
        return nullptr;
    const std::string value = contentType->ToUtf8();
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const size_t word = lower.find("charset");
    if (word == std::string::npos)
        return nullptr;
    const size_t equals = value.find('=', word);
    if (equals == std::string::npos)
        return nullptr;
    std::string_view name(value);
    name.remove_prefix(equals + 1);
    auto trim = [&name](std::string_view characters)
    {
        const size_t from = name.find_first_not_of(characters);
        if (from == std::string_view::npos)
        {
            name = std::string_view();
            return;
        }
        name = name.substr(from, name.find_last_not_of(characters) - from + 1);
    };
    // Cut at the first parameter before trimming, so that a quoted name
    // followed by a parameter loses its closing quote too.
    const size_t semicolon = name.find(';');
    if (semicolon != std::string_view::npos)
        name = name.substr(0, semicolon);
    trim(" \t\r\n");
    trim("'\"");
    trim(" \t\r\n");
    return zembla::String::FromUtf8(name);
}

zembla::Ref<zembla::Encoding> WWW::GetTextEncoding()
{
    zembla::Ref<StringDictionary> headers = get_responseHeaders();
    zembla::Ref<zembla::String> contentType;
    if (!headers->TryGetValue(zembla::String::FromUtf8("CONTENT-TYPE"), &contentType))
        return zembla::Encoding::get_UTF8();
    zembla::Ref<zembla::String> name = CharsetOfContentType(contentType);
    if (name.IsNull())
        return zembla::Encoding::get_UTF8();
    try
    {
        return zembla::Encoding::GetEncoding(name);
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        if (zembla::ClassFullName(thrown.GetException()->GetManagedClass()) != "System.ArgumentException")
            throw;
    }
    Debug::Log(
        zembla::String::FromUtf8("Unsupported encoding: '" + name->ToUtf8() + "', falling back to UTF-8"));
    return zembla::Encoding::get_UTF8();
}

zembla::Ref<zembla::String> WWW::EscapeUrl(zembla::Ref<zembla::String> text)
{
    return EscapeUrl(text, zembla::Encoding::get_UTF8());
}

zembla::Ref<zembla::String> WWW::EscapeUrl(zembla::Ref<zembla::String> text,
                                           zembla::Ref<zembla::Encoding> encoding)
{
    if (text.IsNull())
        return nullptr;
    if (text->Length() == 0)
        return zembla::String::Empty();
    if (encoding.IsNull())
        return nullptr;
    return WebTranscoder::UrlEncode(text, encoding);
}

void ZemblaDescribe(zembla::ClassBuilder<WWW>& c)
{
    c.Name("OrvexEngine", "WWW")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, WWW, m_Ptr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(WWW);
} // namespace OrvexEngine
