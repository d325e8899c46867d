#include "Runtime/Foundation/Hashing/CRC32.h"

#include <atomic>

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

namespace
{
std::atomic<bool> s_Crc32TableReady{false};
static_assert(sizeof(z_crc_t) == sizeof(uint32_t), "the table holds 32-bit entries");
} // namespace

const uint32_t* BuildCrc32Table()
{
    const uint32_t* table = reinterpret_cast<const uint32_t*>(get_crc_table());
    s_Crc32TableReady.store(true, std::memory_order_release);
    return table;
}

bool IsCrc32TableReady()
{
    return s_Crc32TableReady.load(std::memory_order_acquire);
}
