#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// How one field type is transferred by every transfer kind. A transfer kind
// calls SerializeTraits<T>::Transfer(field, transfer) for each field; the
// default hands the field to its own Transfer member template, plain values
// go to the kind's TransferBasicData, strings and containers to the kind's
// string and container operations. Types that cannot carry a Transfer member
// (the maths types, references) specialise the traits next to their
// transfer code.
template <class T, class Enable = void> struct SerializeTraits
{
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T> struct SerializeTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>>
{
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

template <class T> struct SerializeTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        std::underlying_type_t<T> value = static_cast<std::underlying_type_t<T>>(data);
        transfer.TransferBasicData(value);
        data = static_cast<T>(value);
    }
};

template <MemoryLabel kLabel> struct SerializeTraits<LabelledString<kLabel>>
{
    template <class TransferFunction>
    static void Transfer(LabelledString<kLabel>& data, TransferFunction& transfer)
    {
        transfer.TransferString(data);
    }
};

template <class T> struct SerializeTraits<dynamic_array<T>>
{
    template <class TransferFunction> static void Transfer(dynamic_array<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T, class Allocator> struct SerializeTraits<std::vector<T, Allocator>>
{
    static_assert(!std::is_same_v<T, bool>, "packed bool vectors have no serialized form");
    template <class TransferFunction>
    static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T, class Compare, class Allocator> struct SerializeTraits<std::set<T, Compare, Allocator>>
{
    template <class TransferFunction>
    static void Transfer(std::set<T, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleSet(data);
    }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
{
    template <class TransferFunction>
    static void Transfer(std::map<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

template <class First, class Second> struct SerializeTraits<std::pair<First, Second>>
{
    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// The fewest bytes one element of type T takes in a stream. Counts read from
// a stream are checked against it before a container is sized, so that a
// corrupt count cannot ask for more elements than the data left can hold.
template <class T, class Enable = void> struct SerializedSizeLowerBound
{
    static constexpr uint64_t value = 1;
};
template <class T>
struct SerializedSizeLowerBound<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
{
    static constexpr uint64_t value = sizeof(T);
};
template <MemoryLabel kLabel> struct SerializedSizeLowerBound<LabelledString<kLabel>>
{
    static constexpr uint64_t value = 4;
};
template <class T> struct SerializedSizeLowerBound<dynamic_array<T>>
{
    static constexpr uint64_t value = 4;
};
template <class T, class Allocator> struct SerializedSizeLowerBound<std::vector<T, Allocator>>
{
    static constexpr uint64_t value = 4;
};
template <class T, class Compare, class Allocator>
struct SerializedSizeLowerBound<std::set<T, Compare, Allocator>>
{
    static constexpr uint64_t value = 4;
};
template <class Key, class Value, class Compare, class Allocator>
struct SerializedSizeLowerBound<std::map<Key, Value, Compare, Allocator>>
{
    static constexpr uint64_t value = 4;
};
template <class First, class Second> struct SerializedSizeLowerBound<std::pair<First, Second>>
{
    static constexpr uint64_t value =
        SerializedSizeLowerBound<First>::value + SerializedSizeLowerBound<Second>::value;
};

// Strings are followed by alignment when they are elements of an array.
template <class T> inline constexpr bool kIsSerializedString = false;
template <MemoryLabel kLabel> inline constexpr bool kIsSerializedString<LabelledString<kLabel>> = true;

// Plain values whose arrays are copied as one block of bytes.
template <class T> inline constexpr bool kIsBasicData = std::is_arithmetic_v<T>;

// Resizing a container for a read: an engine array that owns no storage yet
// takes the transfer's label, and new elements are zero-filled; a std::vector
// ends with its capacity equal to its size.
template <class T> void ResizeArrayForRead(dynamic_array<T>& data, size_t count, MemoryLabel label)
{
    if (data.data() == nullptr)
    {
        dynamic_array<T> labelled(label);
        data.swap(labelled);
    }
    if constexpr (kIsBasicData<T>)
    {
        // Plain values are zeroed in one call: an element-by-element loop of
        // byte stores is not turned into one by the compiler (a byte store
        // may alias the array's own fields).
        const size_t old = data.size();
        data.resize_uninitialized(count);
        if (count > old)
            std::memset(static_cast<void*>(data.data() + old), 0, (count - old) * sizeof(T));
    }
    else
    {
        data.resize_initialized(count);
    }
}

template <class T, class Allocator>
void ResizeArrayForRead(std::vector<T, Allocator>& data, size_t count, MemoryLabel)
{
    if (count == data.size() && data.capacity() == count)
        return;
    std::vector<T, Allocator> exact(data.get_allocator());
    exact.reserve(count);
    size_t kept = count < data.size() ? count : data.size();
    exact.insert(exact.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(kept));
    exact.resize(count);
    data.swap(exact);
}
