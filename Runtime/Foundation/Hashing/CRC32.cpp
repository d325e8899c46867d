#include "Runtime/Foundation/Hashing/CRC32.h"

#include <zlib.h>

// The running value here is the register itself (begun at all ones, inverted
// at the end); zlib takes and returns the finished form, so the register is
// inverted on the way in and out.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    // zlib answers a null buffer with its initial value: nothing to add is no change.
    if (length == 0)
        return crc;
    const Bytef* data = static_cast<const Bytef*>(bytes);
    uLong finished = static_cast<uLong>(crc ^ 0xFFFFFFFFu);
    finished = crc32_z(finished, data, static_cast<z_size_t>(length));
    return static_cast<uint32_t>(finished) ^ 0xFFFFFFFFu;
}
