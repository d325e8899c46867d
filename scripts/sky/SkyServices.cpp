#include "scripts/sky/SkyServices.h"

#include <string>

namespace app_scripts
{
namespace
{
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

void SetSkyServiceRoot(std::u16string_view root) { ServiceRoot().assign(root); }

std::u16string_view GetSkyServiceRoot() { return ServiceRoot(); }

zembla::Ref<zembla::String> SkyServiceAddress(std::u16string_view path)
{
    std::u16string address = ServiceRoot();
    address += path;
    return zembla::String::FromUtf16(address);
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
