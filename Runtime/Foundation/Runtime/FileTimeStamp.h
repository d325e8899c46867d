#pragma once

#include <cstddef>
#include <cstdint>

// A file modification time as the file-system handlers report it: a 48-bit
// count of seconds split into a high 16-bit and a low 32-bit part, with a
// 16-bit field between them that is always 0. The empty stamp is all zero.
struct FileTimeStamp
{
    uint16_t high = 0;
    uint16_t zero = 0;
    uint32_t low = 0;

    static FileTimeStamp FromSeconds(uint64_t seconds)
    {
        FileTimeStamp stamp;
        stamp.high = static_cast<uint16_t>(seconds >> 32);
        stamp.low = static_cast<uint32_t>(seconds);
        return stamp;
    }
    uint64_t GetSeconds() const { return (static_cast<uint64_t>(high) << 32) | low; }

    bool operator==(const FileTimeStamp& other) const { return high == other.high && low == other.low; }
    bool operator!=(const FileTimeStamp& other) const { return !(*this == other); }
};
static_assert(sizeof(FileTimeStamp) == 8, "a file time stamp is 8 bytes");
static_assert(offsetof(FileTimeStamp, low) == 4, "the low seconds follow the high part and the zero field");
