/*
 * Pairs a buffer ID taken from the real device with create, upload, copy and destroy calls sent
 * through the current device. ID 0 marks a buffer without a device side, and uploads, counter
 * copies and releases then return early.
 */
#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

ComputeBuffer::ComputeBuffer(size_t count, size_t stride, uint32_t type)
    : m_Count(count), m_Stride(stride), m_Type(type), m_BufferID(0)
{
    if (!IsGfxDevice())
        return;
    // IDs come from the real device: a threaded client would hand them out
    // only after its worker ran.
    m_BufferID = static_cast<uint32_t>(GetRealGfxDevice().CreateComputeBufferID());
    GetGfxDevice().CreateComputeBuffer(static_cast<int>(m_BufferID), count, stride, type);
}

ComputeBuffer::~ComputeBuffer()
{
    Release();
}

void ComputeBuffer::Release()
{
    // Lets the destructor run after an explicit Release without destroying the buffer twice.
    if (m_BufferID == 0)
        return;
    if (IsGfxDevice())
    {
        // The buffer is destroyed before its ID is given back, so the ID is not free while still
        // in use.
        GetGfxDevice().DestroyComputeBuffer(static_cast<int>(m_BufferID));
        GetRealGfxDevice().FreeComputeBufferID(static_cast<int>(m_BufferID));
    }
    m_BufferID = 0;
}

void ComputeBuffer::SetData(const void* data, size_t byteCount)
{
    if (data == nullptr || byteCount == 0 || m_BufferID == 0)
        return;
    uint64_t capacity = m_Count * m_Stride;
    uint64_t size = byteCount < capacity ? byteCount : capacity;
    // Rounds down to whole elements: 40 bytes at stride 16 become 40 / 16 * 16 = 32. A zero stride
    // would divide by zero, so it gives 0.
    size = m_Stride != 0 ? size / m_Stride * m_Stride : 0;
    GetGfxDevice().SetComputeBufferData(static_cast<int>(m_BufferID), data, static_cast<size_t>(size));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr)
        return;
    if (source->m_BufferID == 0 || destination->m_BufferID == 0)
        return;
    if ((source->m_Type & (kTypeAppend | kTypeCounter)) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(static_cast<int>(source->m_BufferID),
                                          static_cast<int>(destination->m_BufferID),
                                          static_cast<int>(destinationOffset));
}
