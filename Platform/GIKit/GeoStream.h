#pragma once

#include <cstddef>
#include <cstdint>

namespace gikit
{
namespace Geo
{
// The kit's byte stream; the engine implements it over its own files. Reads
// and writes take an item size and count and answer the whole items moved.
// A stream whose status is not ok stays so.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Write(const void* source, size_t itemSize, size_t itemCount) = 0;
    virtual size_t Read(void* destination, size_t itemSize, size_t itemCount) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t offset) = 0;
    // True when the stream's owner abandoned it; the kit then stops early.
    virtual bool IsAborted() const = 0;
    virtual bool IsOk() const = 0;
};
} // namespace Geo
} // namespace gikit
