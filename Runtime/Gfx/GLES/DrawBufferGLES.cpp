/*
 * Moves vertex and index data into pooled data buffers, either at once with Update or through a
 * BeginWrite and EndWrite pair. BeginWrite returns mapped memory where ranges can be mapped and a
 * pointer into the CPU shadow elsewhere; m_Mapped tells EndWrite which of the two to finish. The
 * end of the file creates and deletes the declarations of the vertex declaration cache.
 */
#include "Runtime/Gfx/GLES/DrawBufferGLES.h"

#include <GLES3/gl32.h>
#include <cstring>

#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

template <class Base, class UsageMapper> void DrawBufferGLES<Base, UsageMapper>::ReleaseDataBuffer()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->Release();
    m_DataBuffer = nullptr;
}

template <class Base, class UsageMapper> void DrawBufferGLES<Base, UsageMapper>::EnsureStorage(size_t size)
{
    // A larger idle buffer is kept: 4096 bytes serve a request for 1024. One that is too small or
    // still in flight goes back to the pool.
    if (m_DataBuffer != nullptr && (m_DataBuffer->size() < size || m_DataBuffer->IsInFlight()))
        ReleaseDataBuffer();
    if (m_DataBuffer == nullptr)
        m_DataBuffer = DataBufferPoolGLES::GetPool().Acquire(size, dataUsage(), false);
    // Buffers written by the GPU need their storage before anything reads it.
    if (dataUsage() == 3)
        m_DataBuffer->AllocateStorage(m_DataBuffer->size(), nullptr);
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::Update(int mode, int value, size_t size, const void* data)
{
    this->updateValue = value;
    if (mode != this->usageMode)
    {
        // Set before EnsureStorage runs, because dataUsage() is derived from it and picks the kind
        // of buffer to acquire.
        this->usageMode = mode;
        ReleaseDataBuffer();
    }
    this->size = size;
    EnsureStorage(size);
    m_DataBuffer->Update(0, size, data);
}

template <class Base, class UsageMapper>
void* DrawBufferGLES<Base, UsageMapper>::BeginWrite(size_t offset, size_t size)
{
    if (size == 0)
        size = this->size;
    if (GetGraphicsCaps().gles.hasMapBufferRange)
    {
        uint32_t access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT;
        if (this->usageMode == 2)
        {
            // A streamed buffer maps the data buffer it has; without one it
            // gets storage first, as the other modes do.
            if (m_DataBuffer == nullptr)
                EnsureStorage(offset + size);
            // GL does not wait for the GPU with this flag, so a write at a nonzero offset must
            // cover bytes that no pending draw reads.
            if (offset != 0)
                access |= GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else
            EnsureStorage(offset + size > this->size ? offset + size : this->size);
        m_Mapped = true;
        m_WriteOffset = offset;
        return m_DataBuffer->Map(offset, size, access);
    }
    if (m_Shadow.size() < this->size)
        m_Shadow.resize_uninitialized(this->size, true);
    m_WriteOffset = offset;
    return m_Shadow.data() + offset;
}

template <class Base, class UsageMapper> void DrawBufferGLES<Base, UsageMapper>::EndWrite(size_t bytesWritten)
{
    if (m_Mapped)
    {
        // The offset counts from the start of the mapped range, so m_WriteOffset is not added.
        // With explicit flushing, only the bytes flushed here are sure to reach the buffer.
        m_DataBuffer->FlushMapped(0, bytesWritten);
        m_DataBuffer->Unmap();
        m_Mapped = false;
        return;
    }
    EnsureStorage(m_WriteOffset + bytesWritten);
    m_DataBuffer->Update(m_WriteOffset, bytesWritten, m_Shadow.data() + m_WriteOffset);
    if (this->usageMode == 0)
    {
        // Static contents are not written again: the copy is not kept.
        dynamic_array<uint8_t> empty;
        m_Shadow.swap(empty);
    }
}

// The member templates are defined in this file alone, so both buffer types must be instantiated
// here for other files to link.
template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

VertexDeclaration* VertexDeclarationCacheGLES::CreateDeclaration(const VertexChannelsLayout& layout)
{
    // The cache owns the result and gives it back through DestroyDeclaration.
    return new VertexDeclarationGLES(layout);
}

void VertexDeclarationCacheGLES::DestroyDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}
