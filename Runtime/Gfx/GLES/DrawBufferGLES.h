#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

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
// pooled data buffer, null until first needed.
template <class Base, class UsageMapper>
class DrawBufferGLES : public Base
{
public:
    DrawBufferGLES() { this->target = kIsIndex ? kGfxBufferTargetIndex : kGfxBufferTargetVertex; }

    DataBufferGLES* dataBuffer() const { return m_DataBuffer; }
    void setDataBuffer(DataBufferGLES* buffer) { m_DataBuffer = buffer; }
    int dataUsage() const { return UsageMapper::Usage(this->usageMode); }

private:
    static constexpr bool kIsIndex = std::is_same_v<UsageMapper, IndexBufferUsageMapperGLES>;
    DataBufferGLES* m_DataBuffer = nullptr;
};

typedef DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES> VertexBufferGLES;
typedef DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES> IndexBufferGLES;
