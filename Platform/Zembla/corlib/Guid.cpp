#include "Platform/Zembla/corlib/Guid.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <cerrno>
#include <sys/random.h>

namespace zembla
{
Guid Guid::NewGuid()
{
    Guid guid{};
    size_t filled = 0;
    while (filled < sizeof(guid._bytes))
    {
        const ssize_t got = ::getrandom(guid._bytes + filled, sizeof(guid._bytes) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            RaiseInvalidOperationException("The random source is not available.");
        }
        filled += static_cast<size_t>(got);
    }
    guid._bytes[6] = static_cast<uint8_t>((guid._bytes[6] & 0x0F) | 0x40);
    guid._bytes[8] = static_cast<uint8_t>((guid._bytes[8] & 0x3F) | 0x80);
    return guid;
}

std::string Guid::Text() const
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[_bytes[i] >> 4];
        text += kDigits[_bytes[i] & 0x0F];
    }
    return text;
}

Ref<String> Guid::ToString() const
{
    return String::FromUtf8(Text());
}

void ZemblaDescribe(ClassBuilder<Guid>& c)
{
    c.Name("System", "Guid")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable | kTypeAttrSealed);
}
ZEMBLA_REGISTER(Guid);
} // namespace zembla
