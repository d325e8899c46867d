// Native side of the scripts' ComputeBuffer: the managed object keeps the
// address of a native ComputeBuffer in its first field.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "managed/OrvexEngine/ComputeBuffer.h"

namespace OrvexEngine
{
namespace
{
::ComputeBuffer* NativeOf(ComputeBuffer* managed)
{
    return managed != nullptr ? static_cast<::ComputeBuffer*>(managed->m_Ptr) : nullptr;
}

void ComputeBuffer_CUSTOM_InitBuffer(ComputeBuffer* self, int32_t count, int32_t stride, int32_t type)
{
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    // A negative count or stride makes an empty buffer rather than a huge one.
    const size_t elements = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t elementSize = stride > 0 ? static_cast<size_t>(stride) : 0;
    self->m_Ptr = ORVEX_NEW(::ComputeBuffer, kMemDefault)(elements, elementSize, static_cast<uint32_t>(type));
}

void ComputeBuffer_CUSTOM_DestroyBuffer(ComputeBuffer* self)
{
    ::ComputeBuffer* buffer = NativeOf(self);
    if (buffer == nullptr)
        return;
    self->m_Ptr = nullptr;
    buffer->Release();
    ORVEX_DELETE(buffer, kMemDefault);
}

void ComputeBuffer_CUSTOM_InternalSetData(ComputeBuffer* self, zembla::ArrayBase* data, int32_t elementSize)
{
    ::ComputeBuffer* buffer = NativeOf(self);
    if (buffer == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    if (data == nullptr || elementSize <= 0 || data->Length() == 0)
        return;
    buffer->SetData(data->FirstElement(),
                    static_cast<size_t>(elementSize) * static_cast<size_t>(data->Length()));
}

void ComputeBuffer_CUSTOM_CopyCount(ComputeBuffer* source, ComputeBuffer* destination,
                                    int32_t destinationOffset)
{
    ::ComputeBuffer::CopyCount(NativeOf(source), NativeOf(destination),
                               static_cast<uint32_t>(destinationOffset));
}
} // namespace

void RegisterComputeBufferBindings()
{
    RegisterNativeBinding<ComputeBuffer_InitBuffer>(
        "OrvexEngine.ComputeBuffer::InitBuffer(OrvexEngine.ComputeBuffer,System.Int32,System.Int32,"
        "OrvexEngine.ComputeBufferType)",
        &ComputeBuffer_CUSTOM_InitBuffer);
    RegisterNativeBinding<ComputeBuffer_DestroyBuffer>(
        "OrvexEngine.ComputeBuffer::DestroyBuffer(OrvexEngine.ComputeBuffer)",
        &ComputeBuffer_CUSTOM_DestroyBuffer);
    RegisterNativeBinding<ComputeBuffer_InternalSetData>(
        "OrvexEngine.ComputeBuffer::InternalSetData(System.Array,System.Int32)",
        &ComputeBuffer_CUSTOM_InternalSetData);
    RegisterNativeBinding<ComputeBuffer_CopyCount>(
        "OrvexEngine.ComputeBuffer::CopyCount(OrvexEngine.ComputeBuffer,OrvexEngine.ComputeBuffer,System.Int32)",
        &ComputeBuffer_CUSTOM_CopyCount);
}

ORVEX_NATIVE_BINDING_UNIT(ComputeBufferBindings);
} // namespace OrvexEngine
