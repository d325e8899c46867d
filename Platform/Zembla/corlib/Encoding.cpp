/*
 * Converts between managed UTF-16 strings and byte arrays in UTF-8 or 7-bit ASCII. An Encoding
 * holds nothing but its code page: the factories and the name lookup set it, and the conversions
 * and the web name branch on it. Anything other than the ASCII code page is handled as UTF-8.
 */
#include "Platform/Zembla/corlib/Encoding.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/StringConversion.h"

namespace zembla
{
namespace
{
// Each call makes a new object, so two results for the same encoding are told to be alike by
// m_CodePage, not by reference.
Ref<Encoding> NewEncoding(int32_t codePage)
{
    Ref<Encoding> encoding = New<Encoding>();
    encoding->m_CodePage = codePage;
    return encoding;
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
} // namespace

Ref<Encoding> Encoding::get_UTF8()
{
    return NewEncoding(kUtf8CodePage);
}

Ref<Encoding> Encoding::get_ASCII()
{
    return NewEncoding(kAsciiCodePage);
}

Ref<Encoding> Encoding::GetEncoding(Ref<String> name)
{
    if (name.IsNull())
        RaiseArgumentException("name");
    const std::string key = Lower(name->ToUtf8());
    if (key == "utf-8" || key == "utf8")
        return get_UTF8();
    if (key == "us-ascii" || key == "ascii")
        return get_ASCII();
    const std::string message = "'" + name->ToUtf8() + "' is not a supported encoding name.";
    // No return follows, so this call must not come back.
    RaiseArgumentException(message.c_str());
}

Ref<Array<uint8_t>> Encoding::GetBytes(Ref<String> text)
{
    const std::u16string_view units = text->View();
    if (m_CodePage == kAsciiCodePage)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(units.size()));
        // One byte per UTF-16 unit: "aé" gives 61 3F, and a surrogate pair gives two question
        // marks.
        for (size_t i = 0; i < units.size(); ++i)
            bytes->Data()[i] = units[i] < 0x80 ? static_cast<uint8_t>(units[i]) : static_cast<uint8_t>('?');
        return bytes;
    }
    // A UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair takes four for its two
    // units. "é€" reserves 6 and writes 2 + 3 = 5, and only those 5 are copied out.
    std::vector<char> buffer(units.size() * 3);
    const size_t written = Utf16ToUtf8(units.data(), units.size(), buffer.data(), buffer.size());
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(written));
    std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written), bytes->Data());
    return bytes;
}

Ref<String> Encoding::GetString(Ref<Array<uint8_t>> bytes)
{
    const size_t count = static_cast<size_t>(bytes->Length());
    const char* data = reinterpret_cast<const char*>(bytes->Data());
    if (m_CodePage == kAsciiCodePage)
    {
        // Prefilled with '?', so the loop stores only bytes below 0x80: 41 E9 becomes "A?".
        std::u16string units(count, u'?');
        for (size_t i = 0; i < count; ++i)
        {
            if (static_cast<uint8_t>(data[i]) < 0x80)
                units[i] = static_cast<char16_t>(data[i]);
        }
        return String::FromUtf16(units);
    }
    return String::FromUtf8(std::string_view(data, count));
}

Ref<String> Encoding::get_WebName()
{
    // Both names are accepted by GetEncoding, so the result can be turned back into an encoding.
    return String::FromUtf8(m_CodePage == kAsciiCodePage ? "us-ascii" : "utf-8");
}

void ZemblaDescribe(ClassBuilder<Encoding>& c)
{
    c.Name("System.Text", "Encoding")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Encoding, m_CodePage, kFieldAttrPrivate);
    c.Method<&Encoding::get_UTF8>("get_UTF8", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&Encoding::get_ASCII>("get_ASCII", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&Encoding::GetEncoding>("GetEncoding", kMethodAttrPublic);
    c.Method<&Encoding::GetBytes>("GetBytes", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Encoding::GetString>("GetString", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Encoding::get_WebName>("get_WebName",
                                     kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Encoding);
} // namespace zembla
