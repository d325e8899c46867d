/*
 * Keeps one service root for the process and builds request addresses by putting paths after it.
 * ApplySkyServiceRootSetting reads the preference, has IsSkyServiceRoot test it and stores it
 * through SetSkyServiceRoot; addresses built afterwards use the new root, while strings already
 * handed out keep the old one. EscapeAddressText and JoinTexts prepare the pieces that callers put
 * into such addresses.
 */
#include "scripts/sky/SkyServices.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/PlayerPrefs.h"

#include <string>

namespace app_scripts
{
namespace
{
// A function-local static is built on first use, so a caller running during static initialisation
// still finds the default root.
std::u16string& ServiceRoot()
{
    static std::u16string root(kDefaultSkyServiceRoot);
    return root;
}

bool IsUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}
} // namespace

// Stores the text without testing it: callers with outside text run IsSkyServiceRoot first.
void SetSkyServiceRoot(std::u16string_view root)
{
    ServiceRoot().assign(root);
}

bool IsSkyServiceRoot(std::u16string_view text)
{
    std::u16string_view rest;
    if (text.substr(0, 7) == u"http://")
        rest = text.substr(7);
    else if (text.substr(0, 8) == u"https://")
        rest = text.substr(8);
    else
        return false;
    const size_t colon = rest.find(u':');
    const std::u16string_view host = rest.substr(0, colon);
    if (host.empty() || host.front() == u'.' || host.front() == u'-')
        return false;
    for (char16_t c : host)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
              c == u'.'))
            return false;
    if (colon == std::u16string_view::npos)
        return true;
    const std::u16string_view port = rest.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (char16_t c : port)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool ApplySkyServiceRootSetting()
{
    const zembla::Ref<zembla::String> key = zembla::String::FromUtf16(kSkyServiceRootPrefKey);
    if (!OrvexEngine::PlayerPrefs::HasKey(key))
        return false;
    const zembla::Ref<zembla::String> value = OrvexEngine::PlayerPrefs::GetString(key);
    // The view points into value, which must live until SetSkyServiceRoot has copied the text. A
    // null value becomes an empty view, which is refused like any other non-root.
    const std::u16string_view text = value.IsNull() ? std::u16string_view() : value->View();
    if (!IsSkyServiceRoot(text))
    {
        std::u16string line(kLogServiceRootRefused);
        line += text;
        OrvexEngine::Debug::LogWarning(zembla::String::FromUtf16(line));
        return false;
    }
    SetSkyServiceRoot(text);
    return true;
}

// The view looks into the stored root, so it must not be kept across a later SetSkyServiceRoot.
std::u16string_view GetSkyServiceRoot()
{
    return ServiceRoot();
}

zembla::Ref<zembla::String> SkyServiceAddress(std::u16string_view path)
{
    std::u16string address = ServiceRoot();
    address += path;
    return zembla::String::FromUtf16(address);
}

zembla::Ref<zembla::String> SettingAddress(zembla::Ref<zembla::String> address)
{
    // The null and length tests come first because front() needs at least one character.
    if (address.IsNull() || address->get_Length() == 0 || address->View().front() != u'/')
        return address;
    return SkyServiceAddress(address->View());
}

zembla::Ref<zembla::String> JoinTexts(std::initializer_list<zembla::Ref<zembla::String>> parts)
{
    std::u16string joined;
    for (const zembla::Ref<zembla::String>& part : parts)
        if (!part.IsNull())
            joined += part->View();
    return zembla::String::FromUtf16(joined);
}

zembla::Ref<zembla::String> EscapeAddressText(zembla::Ref<zembla::String> text)
{
    if (text.IsNull())
        return zembla::String::Empty();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text->ToUtf8())
    {
        // Char may be signed: without the cast a byte such as 0xC3 could turn negative and index
        // before kHex. "é" is the bytes C3 A9 and becomes "%C3%A9".
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte))
            escaped += c;
        else
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return zembla::String::FromUtf8(escaped);
}
} // namespace app_scripts
