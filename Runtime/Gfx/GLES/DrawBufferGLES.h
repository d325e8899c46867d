#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GfxDevice/VertexDeclarationCache.h"

class DataBufferGLES;

// Usage of the data buffer behind a device buffer, by the engine's buffer
// mode (0 static, 1 dynamic, 2 streamed, 3 written by the GPU).
struct VertexBufferUsageMapperGLES
{
    static int Usage(int mode) { return mode >= 0 && mode <= 3 ? mode : 1; }
};
struct IndexBufferUsageMapperGLES
{
    static int Usage(int mode) { return mode >= 0 && mode <= 2 ? mode + 4 : 5; }
};

// A vertex or index buffer of the OpenGL ES device: its contents live in a
// pooled data buffer, null until first needed, with a CPU shadow where the
// device cannot map buffers. A data buffer the GPU may still read is never
// written in place but replaced by a fresh pooled one. Device thread only.
template <class Base, class UsageMapper> class DrawBufferGLES : public Base
{
public:
    DrawBufferGLES() { this->target = kIsIndex ? kGfxBufferTargetIndex : kGfxBufferTargetVertex; }
    DrawBufferGLES(const DrawBufferGLES&) = delete;
    DrawBufferGLES& operator=(const DrawBufferGLES&) = delete;

    DataBufferGLES* dataBuffer() const { return m_DataBuffer; }
    void setDataBuffer(DataBufferGLES* buffer) { m_DataBuffer = buffer; }
    int dataUsage() const { return UsageMapper::Usage(this->usageMode); }
    bool isMapped() const { return m_Mapped; }
    const dynamic_array<uint8_t>& shadow() const { return m_Shadow; }

    // GfxDevice::UpdateBuffer: a changed mode releases the data buffer; the
    // data (null: storage only) is uploaded at offset 0.
    void Update(int mode, int value, size_t size, const void* data);
    // GfxDevice::BeginBufferWrite; size 0 means the whole buffer.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t bytesWritten);
    // Gives the data buffer back to the pool; the device's DeleteBuffer calls
    // it before freeing the object (destruction alone leaves it to the owner).
    void ReleaseDataBuffer();
    void EnsureStorage(size_t size);

private:
    static constexpr bool kIsIndex = std::is_same_v<UsageMapper, IndexBufferUsageMapperGLES>;
    DataBufferGLES* m_DataBuffer = nullptr;
    dynamic_array<uint8_t> m_Shadow;
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
};

typedef DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES> VertexBufferGLES;
typedef DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES> IndexBufferGLES;

// The OpenGL ES declaration: a copy of the channel layout it was made for;
// the attribute pointers are set up from it at draw time.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsLayout& layout) : m_Layout(layout) {}
    const VertexChannelsLayout& layout() const { return m_Layout; }

private:
    VertexChannelsLayout m_Layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};
