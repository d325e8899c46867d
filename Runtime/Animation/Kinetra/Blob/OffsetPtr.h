#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Animation/Kinetra/Memory/Allocator.h"

namespace kinetra
{
// A pointer kept as the signed byte distance from its own field to the
// pointee, so that a blob stays valid wherever its bytes are copied. 0 is
// null. Copying one field alone would point elsewhere: only whole blobs are
// copied (byte for byte), so the field itself cannot be copied.
template <class T> class OffsetPtr
{
public:
    using element_type = T;

    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(m_Offset));
    }
    void Set(T* pointer)
    {
        m_Offset = pointer == nullptr ? 0
                                      : static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer) -
                                                             reinterpret_cast<uintptr_t>(this));
    }
    OffsetPtr& operator=(T* pointer)
    {
        Set(pointer);
        return *this;
    }
    bool IsNull() const { return m_Offset == 0; }
    explicit operator bool() const { return m_Offset != 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }
    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset = 0;
};
static_assert(sizeof(OffsetPtr<int>) == 8, "an offset pointer is one 64-bit offset");

// What the blob code needs of an element type: storage alignment, its
// default value, whether its native bytes are its stream bytes (so whole runs
// can be copied) and the fewest bytes one element takes in a stream.
template <class T> struct BlobElementTraits
{
    static constexpr size_t kAlignment = alignof(T);
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 1;
    static void Construct(T* element) { new (element) T(); }
};

#define KINETRA_RAW_BLOB_ELEMENT(Type)                                                                       \
    template <> struct BlobElementTraits<Type>                                                               \
    {                                                                                                        \
        static constexpr size_t kAlignment = alignof(Type);                                                  \
        static constexpr bool kRawBytes = true;                                                              \
        static constexpr size_t kSerializedSize = sizeof(Type);                                              \
        static void Construct(Type* element) { *element = Type(); }                                          \
    }
KINETRA_RAW_BLOB_ELEMENT(float);
KINETRA_RAW_BLOB_ELEMENT(uint32_t);
KINETRA_RAW_BLOB_ELEMENT(int32_t);
KINETRA_RAW_BLOB_ELEMENT(uint8_t);
#undef KINETRA_RAW_BLOB_ELEMENT

// The transient view through which an array of two separate owner fields (a
// 32-bit count and an offset pointer) is sized and serialized.
template <class T> struct OffsetPtrArray
{
    OffsetPtr<T>* data;
    uint32_t* count;
    memory::Allocator* allocator;

    // Fresh storage for count elements (earlier storage stays in the blob).
    // Count 0 stores a null pointer and allocates nothing. When no storage can
    // be had the array ends empty and false is answered.
    bool Resize(uint32_t newCount, bool construct = true)
    {
        if (newCount == 0)
        {
            *count = 0;
            data->Set(nullptr);
            return true;
        }
        T* storage = allocator != nullptr
                         ? memory::AllocateArray<T>(*allocator, newCount, BlobElementTraits<T>::kAlignment)
                         : nullptr;
        if (storage == nullptr)
        {
            *count = 0;
            data->Set(nullptr);
            return false;
        }
        if (construct)
            for (uint32_t i = 0; i < newCount; ++i)
                BlobElementTraits<T>::Construct(storage + i);
        *count = newCount;
        data->Set(storage);
        return true;
    }
    T* begin() const { return data->Get(); }
    T* end() const { return data->Get() + *count; }
};

template <class T>
OffsetPtrArray<T> MakeArrayView(OffsetPtr<T>& data, uint32_t& count, memory::Allocator* allocator)
{
    return OffsetPtrArray<T>{&data, &count, allocator};
}
} // namespace kinetra
