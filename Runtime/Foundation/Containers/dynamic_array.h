#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Containers/TriviallyRelocatable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace dynamic_array_detail
{
// An element made from emplace arguments: by a constructor when the type has
// one for them, else as an aggregate from the arguments in order (not every
// compiler makes aggregates from parentheses).
template <class T, class... Args> inline T MakeElement(Args&&... args)
{
    if constexpr (std::is_constructible_v<T, Args&&...>)
        return T(std::forward<Args>(args)...);
    else
        return T{std::forward<Args>(args)...};
}

template <class T, class... Args> inline T* ConstructElement(void* where, Args&&... args)
{
    if constexpr (std::is_constructible_v<T, Args&&...>)
        return ::new (where) T(std::forward<Args>(args)...);
    else
        return ::new (where) T{std::forward<Args>(args)...};
}

// Elements that may begin life as raw storage, with no constructor run.
template <class T>
concept RawStorable = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
} // namespace dynamic_array_detail

// Reports a growth the memory manager could not serve and stops: an array
// that cannot hold the element it was asked to add has no neutral result.
[[noreturn]] void DynamicArrayOutOfMemory(size_t elementCount, size_t elementSize, MemoryLabel label);

// Growable array whose storage comes from the memory manager under the label
// given at construction. Storage can be borrowed (set_borrowed): such memory
// is never freed by the array and is copied into owned storage on the first
// growth; the top bit of the capacity marks it. Growth doubles from 1.
//
// Elements may be of any type: trivially relocatable ones (TriviallyRelocatable.h)
// are moved with reallocation and memmove, others are move-constructed and
// destroyed one by one.
// Not thread-safe.
template <class T, size_t kAlignment = alignof(T)> class dynamic_array
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    explicit dynamic_array(MemoryLabel label = kMemDynamicArray) noexcept
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
    }
    dynamic_array(size_t count, MemoryLabel label) : dynamic_array(label) { resize_initialized(count); }
    dynamic_array(size_t count, const T& value, MemoryLabel label) : dynamic_array(label)
    {
        resize_fill(count, value);
    }
    dynamic_array(std::initializer_list<T> items, MemoryLabel label = kMemDynamicArray) : dynamic_array(label)
    {
        assign(items.begin(), items.end());
    }
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { ReleaseStorage(); }

    // The label stays the destination's own.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            ReleaseStorage();
            m_Data = other.m_Data;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            // The storage keeps the label it was allocated under.
            m_Label = other.m_Label;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    size_t size() const noexcept { return m_Size; }
    size_t capacity() const noexcept { return m_Capacity & ~kBorrowedFlag; }
    bool empty() const noexcept { return m_Size == 0; }
    bool owns_data() const noexcept { return (m_Capacity & kBorrowedFlag) == 0; }
    MemoryLabel label() const noexcept { return m_Label; }
    T* data() noexcept { return m_Data; }
    const T* data() const noexcept { return m_Data; }
    T* begin() noexcept { return m_Data; }
    T* end() noexcept { return m_Data + m_Size; }
    const T* begin() const noexcept { return m_Data; }
    const T* end() const noexcept { return m_Data + m_Size; }
    T& operator[](size_t i) noexcept { return m_Data[i]; }
    const T& operator[](size_t i) const noexcept { return m_Data[i]; }
    T& front() noexcept { return m_Data[0]; }
    const T& front() const noexcept { return m_Data[0]; }
    T& back() noexcept { return m_Data[m_Size - 1]; }
    const T& back() const noexcept { return m_Data[m_Size - 1]; }

    // Nothing when the capacity already holds n; borrowed storage is copied
    // into a new owned buffer of n elements.
    void reserve(size_t n)
    {
        if (n > capacity())
            Reallocate(n);
    }

    template <class... Args> T& emplace_back(Args&&... args)
    {
        size_t count = m_Size;
        if (count < (m_Capacity & ~kBorrowedFlag)) [[likely]]
        {
            T* slot = dynamic_array_detail::ConstructElement<T>(static_cast<void*>(m_Data + count),
                                                                std::forward<Args>(args)...);
            m_Size = count + 1;
            return *slot;
        }
        return EmplaceBackGrowing(std::forward<Args>(args)...);
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back() noexcept
    {
        --m_Size;
        std::destroy_at(m_Data + m_Size);
    }

    // New elements are left uninitialised when T is trivial (default-constructed
    // otherwise). With doubleOnGrowth, growth goes to 2 x capacity when that holds n.
    void resize_uninitialized(size_t n, bool doubleOnGrowth = false)
    {
        ResizeWith(n, doubleOnGrowth, [](T* p) { ::new (static_cast<void*>(p)) T; });
    }
    // New elements are raw storage, not constructed even when T has a default
    // constructor: the caller writes every one before it is read. Only for
    // elements that can start life in raw memory (trivially copyable and
    // destructible); growth keeps the old elements as resize does.
    void resize_for_overwrite(size_t n,
                              bool doubleOnGrowth = false) requires dynamic_array_detail::RawStorable<T>
    {
        if (n > capacity())
        {
            size_t doubled = 2 * capacity();
            Reallocate(doubleOnGrowth && n < doubled ? doubled : n);
        }
        m_Size = n;
    }
    // New elements are value-initialised (zero for plain data).
    void resize_initialized(size_t n, bool doubleOnGrowth = false)
    {
        ResizeWith(n, doubleOnGrowth, [](T* p) { ::new (static_cast<void*>(p)) T(); });
    }
    void resize_fill(size_t n, const T& value, bool doubleOnGrowth = false)
    {
        if (n > capacity() && IsOwnElement(&value))
        {
            T copy(value);
            ResizeWith(n, doubleOnGrowth, [&copy](T* p) { ::new (static_cast<void*>(p)) T(copy); });
            return;
        }
        ResizeWith(n, doubleOnGrowth, [&value](T* p) { ::new (static_cast<void*>(p)) T(value); });
    }

    // size = count; the storage grows to exactly count when needed.
    template <class InputIt> void assign(InputIt first, InputIt last)
    {
        size_t count = static_cast<size_t>(std::distance(first, last));
        if (count > capacity())
        {
            // A range larger than the capacity cannot lie inside the live
            // elements, so the old storage can go first.
            DestroyRange(m_Data, m_Data + m_Size);
            m_Size = 0;
            Reallocate(count);
            std::uninitialized_copy(first, last, m_Data);
            m_Size = count;
            return;
        }
        size_t common = count < m_Size ? count : m_Size;
        T* out = m_Data;
        for (size_t i = 0; i < common; ++i, ++first, ++out)
            *out = *first;
        if (count > m_Size)
            std::uninitialized_copy(first, last, out);
        else
            DestroyRange(m_Data + count, m_Data + m_Size);
        m_Size = count;
    }
    void assign(std::initializer_list<T> items) { assign(items.begin(), items.end()); }

    void clear() noexcept
    {
        DestroyRange(m_Data, m_Data + m_Size);
        m_Size = 0;
    }

    T* erase(const T* where) { return erase(where, where + 1); }
    T* erase(const T* first, const T* last)
    {
        T* from = m_Data + (first - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return from;
        T* newEnd = std::move(from + count, end(), from);
        DestroyRange(newEnd, end());
        m_Size -= count;
        return from;
    }
    // Removes one element by moving the last one into its place (order not kept).
    T* erase_swap_back(const T* where)
    {
        T* slot = m_Data + (where - m_Data);
        if (slot != m_Data + m_Size - 1)
            *slot = std::move(back());
        pop_back();
        return slot;
    }

    T* insert(const T* where, const T& value) { return insert(where, size_t(1), value); }
    T* insert(const T* where, T&& value)
    {
        size_t index = static_cast<size_t>(where - m_Data);
        T moved(std::move(value));
        T* slot = OpenGap(index, 1);
        ::new (static_cast<void*>(slot)) T(std::move(moved));
        return slot;
    }
    T* insert(const T* where, size_t count, const T& value)
    {
        size_t index = static_cast<size_t>(where - m_Data);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): value may be an element that moves
        T copy(value);
        T* slot = OpenGap(index, count);
        std::uninitialized_fill_n(slot, count, copy);
        return slot;
    }
    template <class InputIt, class = std::enable_if_t<!std::is_integral_v<InputIt>>>
    T* insert(const T* where, InputIt first, InputIt last)
    {
        size_t index = static_cast<size_t>(where - m_Data);
        size_t count = static_cast<size_t>(std::distance(first, last));
        if constexpr (std::is_pointer_v<InputIt>)
        {
            if (count != 0 && IsOwnElement(&*first))
            {
                dynamic_array copy(first, last, m_Label);
                T* slot = OpenGap(index, count);
                std::uninitialized_move(copy.begin(), copy.end(), slot);
                return slot;
            }
        }
        T* slot = OpenGap(index, count);
        std::uninitialized_copy(first, last, slot);
        return slot;
    }

    // Points the array at memory it does not own: never freed by the array,
    // copied into owned storage on the first growth.
    // Only for trivially destructible elements: borrowed ones belong to the
    // lender and are never destroyed by the array.
    void set_borrowed(T* items, size_t count) requires std::is_trivially_destructible_v<T>
    {
        ReleaseStorage();
        m_Data = items;
        m_Size = count;
        m_Capacity = count | kBorrowedFlag;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    static constexpr size_t kBorrowedFlag = size_t(1) << 63;
    static constexpr bool kRelocatesByCopy = IsTriviallyRelocatable<T>::value;

    T* m_Data;
    MemoryLabel m_Label;
    size_t m_Size;
    size_t m_Capacity; // bit 63: storage is borrowed

    template <class InputIt>
    dynamic_array(InputIt first, InputIt last, MemoryLabel label) : dynamic_array(label)
    {
        assign(first, last);
    }

    bool IsOwnElement(const T* p) const noexcept
    {
        auto address = reinterpret_cast<uintptr_t>(p);
        return address >= reinterpret_cast<uintptr_t>(m_Data) &&
               address < reinterpret_cast<uintptr_t>(m_Data + m_Size);
    }

    static void DestroyRange(T* first, T* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            std::destroy(first, last);
    }

    void ReleaseStorage() noexcept
    {
        if (owns_data())
        {
            DestroyRange(m_Data, m_Data + m_Size);
            if (m_Data != nullptr)
                MemoryManagerFree(m_Data, m_Label);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    T* AllocateElements(size_t n)
    {
        if (n > (~size_t(0) >> 1) / sizeof(T))
            DynamicArrayOutOfMemory(n, sizeof(T), m_Label);
        void* p = MemoryManagerAllocate(n * sizeof(T), kAlignment, m_Label, kAllocateOptionNone, __FILE__,
                                        __LINE__);
        if (p == nullptr)
            DynamicArrayOutOfMemory(n, sizeof(T), m_Label);
        return static_cast<T*>(p);
    }

    static void Relocate(T* from, size_t count, T* to) noexcept
    {
        if constexpr (kRelocatesByCopy)
        {
            if (count != 0)
                std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
                std::destroy_at(from + i);
            }
        }
    }

    // Capacity becomes exactly n (n >= size).
    void Reallocate(size_t n)
    {
        if (!owns_data())
        {
            // Borrowed elements are copied, not moved: they stay the lender's.
            T* fresh = AllocateElements(n);
            std::uninitialized_copy(m_Data, m_Data + m_Size, fresh);
            m_Data = fresh;
            m_Capacity = n;
            return;
        }
        if (m_Data == nullptr)
        {
            m_Data = AllocateElements(n);
        }
        else if constexpr (kRelocatesByCopy)
        {
            if (n > (~size_t(0) >> 1) / sizeof(T))
                DynamicArrayOutOfMemory(n, sizeof(T), m_Label);
            void* p = MemoryManagerReallocate(m_Data, n * sizeof(T), kAlignment, m_Label, kAllocateOptionNone,
                                              __FILE__, __LINE__);
            if (p == nullptr)
                DynamicArrayOutOfMemory(n, sizeof(T), m_Label);
            m_Data = static_cast<T*>(p);
        }
        else
        {
            T* fresh = AllocateElements(n);
            Relocate(m_Data, m_Size, fresh);
            if (m_Data != nullptr)
                MemoryManagerFree(m_Data, m_Label);
            m_Data = fresh;
        }
        m_Capacity = n;
    }

    size_t GrownCapacity() const noexcept
    {
        size_t current = capacity();
        return current == 0 ? 1 : 2 * current;
    }

    template <class... Args> [[gnu::noinline]] T& EmplaceBackGrowing(Args&&... args)
    {
        // The arguments may refer to elements of this array: build the new
        // element before the old storage goes away.
        T value = dynamic_array_detail::MakeElement<T>(std::forward<Args>(args)...);
        Reallocate(GrownCapacity());
        T* slot = ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(value));
        ++m_Size;
        return *slot;
    }

    template <class Construct> void ResizeWith(size_t n, bool doubleOnGrowth, Construct construct)
    {
        if (n > capacity())
        {
            size_t doubled = 2 * capacity();
            Reallocate(doubleOnGrowth && n < doubled ? doubled : n);
        }
        if (n > m_Size)
        {
            for (size_t i = m_Size; i < n; ++i)
                construct(m_Data + i);
        }
        else
        {
            DestroyRange(m_Data + n, m_Data + m_Size);
        }
        m_Size = n;
    }

    // Moves the elements from index up by count, leaving [index, index + count)
    // as raw storage to construct into; grows to max(size + count, 2 x capacity).
    T* OpenGap(size_t index, size_t count)
    {
        size_t needed = m_Size + count;
        if (needed > capacity())
        {
            size_t doubled = 2 * capacity();
            Reallocate(needed > doubled ? needed : doubled);
        }
        if constexpr (kRelocatesByCopy)
        {
            // An empty array may have no storage yet: nothing to move then.
            if (m_Size > index)
                std::memmove(static_cast<void*>(m_Data + index + count),
                             static_cast<const void*>(m_Data + index), (m_Size - index) * sizeof(T));
        }
        else
        {
            for (size_t i = m_Size; i > index; --i)
            {
                ::new (static_cast<void*>(m_Data + i - 1 + count)) T(std::move(m_Data[i - 1]));
                std::destroy_at(m_Data + i - 1);
            }
        }
        m_Size = needed;
        return m_Data + index;
    }
};
