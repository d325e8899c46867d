#pragma once

#include <cstddef>
#include <cstdint>

// The native side of a script's compute buffer: owns one buffer on the
// graphics device and forwards creation, release, uploads and counter copies
// to it. Used on the main thread.
class ComputeBuffer
{
public:
    // Type bits that give a buffer a counter.
    enum
    {
        kTypeAppend = 0x2,
        kTypeCounter = 0x4,
    };

    ComputeBuffer(size_t count, size_t stride, uint32_t type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void Release();
    // Uploads whole elements only, never more than the buffer holds.
    void SetData(const void* data, size_t byteCount);
    // Copies the source's counter into the destination at the byte offset;
    // nothing unless both buffers exist and the source has a counter.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    size_t GetCount() const { return m_Count; }
    size_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    uint32_t GetBufferID() const { return m_BufferID; }

private:
    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_Type;
    // 0 when the buffer has no device buffer.
    uint32_t m_BufferID;
};
