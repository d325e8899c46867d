#pragma once

// System.Array: the header, the array class, the length, then the elements,
// contiguous from kArrayFirstElementOffset (element i at first + i * size).

#include "Platform/Zembla/Object.h"

namespace zembla
{
constexpr int32_t kArrayClassOffset = 16;
constexpr int32_t kArrayLengthOffset = 24;
constexpr int32_t kArrayFirstElementOffset = 32;

[[noreturn]] void RaiseIndexOutOfRangeException();
// A zeroed one-dimensional array; null when the length is negative or the heap is exhausted.
Object* AllocateArray(Class* elementClass, int64_t length);
// Elements of a pointer-free type not cleared: the caller writes every one.
Object* AllocateArrayUninitialized(Class* elementClass, int64_t length);

class ArrayBase : public Object
{
public:
    using ZemblaSelf = ArrayBase;
    using ZemblaParent = Object;
    // Arrays share one C++ class per element type, so the class word alone
    // does not name the array class; the array carries it.
    Class* GetManagedClass() const override { return m_ArrayClass; }
    friend void ZemblaDescribe(ClassBuilder<ArrayBase>& c);

    int32_t Length() const { return static_cast<int32_t>(m_Length); }
    char* FirstElement() { return reinterpret_cast<char*>(this) + kArrayFirstElementOffset; }

    Class* m_ArrayClass;
    uintptr_t m_Length;
};

template <class E> class Array final : public ArrayBase
{
public:
    static Ref<Array> New(int32_t length);
    // For a caller that overwrites every element before the array is seen:
    // elements of a pointer-free type start undefined.
    static Ref<Array> NewUninitialized(int32_t length);

    E* Data() { return reinterpret_cast<E*>(FirstElement()); }
    E* begin() { return Data(); }
    E* end() { return Data() + m_Length; }
    E& operator[](int32_t index)
    {
        if (static_cast<uintptr_t>(static_cast<uint32_t>(index)) >= m_Length || index < 0)
            RaiseIndexOutOfRangeException();
        return Data()[index];
    }
};
} // namespace zembla

#include "Platform/Zembla/ClassBuilder.h"

namespace zembla
{
template <class E> Ref<Array<E>> Array<E>::New(int32_t length)
{
    Object* array = AllocateArray(TypeClassOf<E>(), length);
    if (array == nullptr)
        RaiseOutOfMemoryException();
    return Ref<Array<E>>::FromObjectUnchecked(array);
}

template <class E> Ref<Array<E>> Array<E>::NewUninitialized(int32_t length)
{
    Object* array = AllocateArrayUninitialized(TypeClassOf<E>(), length);
    if (array == nullptr)
        RaiseOutOfMemoryException();
    return Ref<Array<E>>::FromObjectUnchecked(array);
}
} // namespace zembla
