#include "managed/OrvexEngine/ComputeBuffer.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Heap.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

void ComputeBuffer::Ctor(int32_t count, int32_t stride, ComputeBufferType type)
{
    m_Ptr = nullptr;
    static constinit BindingSlot<ComputeBuffer_InitBuffer::Function> s_Binding{
        "OrvexEngine.ComputeBuffer::InitBuffer(OrvexEngine.ComputeBuffer,System.Int32,System.Int32,"
        "OrvexEngine.ComputeBufferType)"};
    s_Binding(this, count, stride, type);
}

void ComputeBuffer::Dispose(bool)
{
    static constinit BindingSlot<ComputeBuffer_DestroyBuffer::Function> s_Binding{
        "OrvexEngine.ComputeBuffer::DestroyBuffer(OrvexEngine.ComputeBuffer)"};
    s_Binding(this);
    m_Ptr = nullptr;
}

void ComputeBuffer::Dispose()
{
    Dispose(true);
    zembla::SuppressFinalize(this);
}

void ComputeBuffer::InternalSetData(zembla::ArrayBase* data, int32_t elementSize)
{
    static constinit BindingSlot<ComputeBuffer_InternalSetData::Function> s_Binding{
        "OrvexEngine.ComputeBuffer::InternalSetData(System.Array,System.Int32)"};
    s_Binding(this, data, elementSize);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, int32_t destinationOffset)
{
    static constinit BindingSlot<ComputeBuffer_CopyCount::Function> s_Binding{
        "OrvexEngine.ComputeBuffer::CopyCount(OrvexEngine.ComputeBuffer,OrvexEngine.ComputeBuffer,System.Int32)"};
    s_Binding(source, destination, destinationOffset);
}

ZEMBLA_ENUM(ComputeBufferType)
{
    c.Name("OrvexEngine", "ComputeBufferType").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<ComputeBuffer>& c)
{
    c.Name("OrvexEngine", "ComputeBuffer")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, ComputeBuffer, m_Ptr, zembla::kFieldAttrPrivate);
    c.Method<static_cast<void (ComputeBuffer::*)()>(&ComputeBuffer::Dispose)>("Dispose",
                                                                              zembla::kMethodAttrPublic);
    c.Method<&ComputeBuffer::Release>("Release", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ComputeBuffer);
} // namespace OrvexEngine
