#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/KitStreams.h"

// Cooked bytes in memory, written by the cooking and read by the kit. Built
// over a buffer it is a read-only view of those bytes; built over null it
// owns a buffer (label File) that grows as bytes are written. A read answers
// only bytes that were written (or viewed).
class MemoryStream : public physicskit::OutputStream, public physicskit::InputStream
{
public:
    MemoryStream(const uint8_t* buffer, uint32_t length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition;
    uint32_t m_Size;
    uint32_t m_Capacity;
    uint8_t* m_Data;
};
