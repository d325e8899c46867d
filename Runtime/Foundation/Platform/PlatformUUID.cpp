#include "Runtime/Foundation/Platform/PlatformUUID.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace
{
// getrandom blocks only until the kernel's pool is first seeded; it is
// retried on interruption. Should it still fail, the C++ random device is
// the fallback, so a UUID is never left uninitialised.
void FillRandomBytes(uint8_t* bytes, size_t count)
{
    size_t filled = 0;
    while (filled < count)
    {
        ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got > 0)
        {
            filled += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    if (filled == count)
        return;

    std::random_device device;
    for (; filled < count; ++filled)
        bytes[filled] = static_cast<uint8_t>(device());
}
} // namespace

void PlatformCreateUUIDBytes(uint8_t bytes[16])
{
    FillRandomBytes(bytes, 16);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
}
