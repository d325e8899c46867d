#pragma once

// ComputeBuffer: a plain managed object owning one native GPU data buffer
// (its address in m_Ptr, zero once released). Release or Dispose frees it at
// once and takes the object off the finalizer queue; an object never released
// is freed by its finalizer.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
enum ComputeBufferType : int32_t
{
    kComputeBufferDefault = 0,
    kComputeBufferRaw = 1,
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
    kComputeBufferDrawIndirect = 256,
};
ZEMBLA_ENUM(ComputeBufferType);

class ComputeBuffer;
ORVEX_NATIVE_BINDING(ComputeBuffer_InitBuffer, void (*)(ComputeBuffer*, int32_t, int32_t, int32_t));
ORVEX_NATIVE_BINDING(ComputeBuffer_DestroyBuffer, void (*)(ComputeBuffer*));
ORVEX_NATIVE_BINDING(ComputeBuffer_InternalSetData, void (*)(ComputeBuffer*, zembla::ArrayBase*, int32_t));
ORVEX_NATIVE_BINDING(ComputeBuffer_CopyCount, void (*)(ComputeBuffer*, ComputeBuffer*, int32_t));

class ComputeBuffer final : public zembla::Object
{
    ZEMBLA_CLASS(ComputeBuffer, zembla::Object)
public:
    void Ctor(int32_t count, int32_t stride) { Ctor(count, stride, kComputeBufferDefault); }
    void Ctor(int32_t count, int32_t stride, ComputeBufferType type);
    void Finalize() { Dispose(false); }

    void Dispose();
    void Release() { Dispose(); }
    // Uploads the array's elements (of an element type with an unmanaged
    // size), at most the buffer's size, rounded down to whole elements.
    template <class E> void SetData(zembla::Ref<zembla::Array<E>> data)
    {
        if (data.IsNull())
            zembla::RaiseNullReferenceException();
        InternalSetData(data.Get(), static_cast<int32_t>(sizeof(E)));
    }
    // Copies the source's counter into the destination at the byte offset.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, int32_t destinationOffset);

    // The native buffer, zero when released.
    void* m_Ptr;

private:
    void Dispose(bool disposing);
    void InternalSetData(zembla::ArrayBase* data, int32_t elementSize);
};
static_assert(ZEMBLA_FIELD_OFFSET(ComputeBuffer, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
