#pragma once

#include <cstdint>

namespace physicskit
{
// Where the kit's cooking writes its bytes.
class OutputStream
{
public:
    virtual uint32_t write(const void* source, uint32_t count) = 0;
    virtual ~OutputStream() = default;
};

// Where the kit reads cooked bytes from; a read answers the bytes it copied.
class InputStream
{
public:
    virtual uint32_t read(void* destination, uint32_t count) = 0;
    virtual ~InputStream() = default;
};
} // namespace physicskit
