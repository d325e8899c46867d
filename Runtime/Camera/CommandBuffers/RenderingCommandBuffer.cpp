#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

RenderingCommandBuffer::RenderingCommandBuffer(const char* name) : m_Name(name != nullptr ? name : "") {}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : ThreadSharedObject(), m_TemporaryTextures(other.m_TemporaryTextures), m_Name(other.m_Name)
{
    AppendStreamBytes(other.m_Stream, other.m_StreamSize);
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    if (m_Stream != nullptr)
        ORVEX_FREE(kLabel, m_Stream);
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(const char* name)
{
    return ORVEX_NEW(RenderingCommandBuffer, kLabel)(name);
}

RenderingCommandBuffer* RenderingCommandBuffer::CreateCopy(const RenderingCommandBuffer& other)
{
    return ORVEX_NEW(RenderingCommandBuffer, kLabel)(other);
}

void RenderingCommandBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_StreamCapacity)
        return;
    size_t grown = m_StreamCapacity < 256 ? 256 : m_StreamCapacity * 2;
    if (grown < capacity)
        grown = capacity;
    uint8_t* stream = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kLabel, grown, 64));
    if (m_StreamSize != 0)
        std::memcpy(stream, m_Stream, m_StreamSize);
    if (m_Stream != nullptr)
        ORVEX_FREE(kLabel, m_Stream);
    m_Stream = stream;
    m_StreamCapacity = grown;
}

void RenderingCommandBuffer::AppendStreamBytes(const void* bytes, size_t size)
{
    if (size == 0)
        return;
    Reserve(m_StreamSize + size);
    std::memcpy(m_Stream + m_StreamSize, bytes, size);
    m_StreamSize += size;
}

RenderTexture* RenderingCommandBuffer::FindTemporaryTexture(int32_t nameID) const
{
    for (const auto& pair : m_TemporaryTextures)
    {
        if (pair.first == nameID)
            return pair.second;
    }
    return nullptr;
}

void RenderingCommandBuffer::Execute(ShaderPassContext&) {}

bool RenderingCommandBuffer::ResolveRenderTarget(int, int32_t, const char*, RenderTexture*&)
{
    return true;
}

void RenderingCommandBuffer::ReleaseTemporaryTextures()
{
    m_TemporaryTextures.clear();
}
