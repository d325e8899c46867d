#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

// Serialization of blob pointers and arrays in every transfer kind.
//
// An array field is stored as a "vector" holding an "Array" of a "size" and
// the elements ("data"): in the streams a 32-bit count and the elements. A
// pointer field is a node "OffsetPtr" whose child "data" is the pointee; in
// the streams the pointee's fields stand inline where the pointer is.
//
// Storage comes from the blob allocator that the owner puts in the transfer's
// user data. A read never sizes an array from a count the remaining bytes
// cannot hold, and when the allocator cannot give storage the array is left
// empty and the read is marked failed: nothing is stored through null.

namespace kinetra
{
template <> struct BlobElementTraits<float4>
{
    static constexpr size_t kAlignment = 16;
    static constexpr bool kRawBytes = true;
    static constexpr size_t kSerializedSize = 16;
    static void Construct(float4* element) { *element = float4{0, 0, 0, 0}; }
};

namespace blob
{
template <class TransferFunction> memory::Allocator* GetBlobAllocator(TransferFunction& transfer)
{
    if constexpr (requires { transfer.m_UserData; })
        return static_cast<memory::Allocator*>(transfer.m_UserData);
    else
        return nullptr;
}

template <class TransferFunction> void MarkReadFailed(TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetCachedReader().m_Failed; })
        transfer.GetCachedReader().m_Failed = true;
}

template <class T> const char* ElementTypeName()
{
    return GetSerializeTypeName<T>();
}

// Reverses the bytes of every 4-byte lane of a raw element.
template <class T> void SwapElement(T& value)
{
    if constexpr (std::is_arithmetic_v<T>)
        SwapEndianBytes(value);
    else
    {
        // Records of 4-byte lanes (float4, Vector2f).
        static_assert(sizeof(T) % 4 == 0, "raw records are made of 4-byte lanes");
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
        for (size_t lane = 0; lane < sizeof(T); lane += 4)
        {
            uint32_t word;
            std::memcpy(&word, bytes + lane, 4);
            SwapEndianBytes(word);
            std::memcpy(bytes + lane, &word, 4);
        }
    }
}

void ReportBlobAllocationFailure(const char* field);

template <class T, class Reader>
void StreamReadArray(Reader& transfer, OffsetPtrArray<T>& view, const char* name)
{
    uint32_t count = 0;
    transfer.TransferBasicData(count);
    CacheCursorReader& cursor = transfer.GetCachedReader();
    if (!cursor.IsCountPlausible(static_cast<int64_t>(count), BlobElementTraits<T>::kSerializedSize))
    {
        view.Resize(0);
        return;
    }
    constexpr bool kBulk = BlobElementTraits<T>::kRawBytes && std::is_same_v<Reader, StreamRead>;
    // A bulk read overwrites every element, so the storage is not pre-filled.
    if (!view.Resize(count, !kBulk))
    {
        // Step over the elements so that the fields after the array stay in
        // place (the count fits the bytes left), then fail the read.
        if constexpr (BlobElementTraits<T>::kRawBytes)
            cursor.Skip(static_cast<uint64_t>(count) * sizeof(T));
        else
            for (uint32_t i = 0; i < count; ++i)
            {
                T element;
                BlobElementTraits<T>::Construct(&element);
                transfer.Transfer(element, "data");
            }
        ReportBlobAllocationFailure(name);
        MarkReadFailed(transfer);
        return;
    }
    if (count == 0)
        return;
    T* elements = view.begin();
    if constexpr (kBulk)
        transfer.ReadDirect(elements, static_cast<size_t>(count) * sizeof(T));
    else if constexpr (std::is_same_v<T, bool>)
    {
        // A stored byte other than 0 and 1 reads as true: a bool holds no
        // other value.
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t stored = 0;
            transfer.TransferBasicData(stored);
            elements[i] = stored != 0;
        }
    }
    else if constexpr (std::is_arithmetic_v<T>)
        transfer.ReadBasicDataArray(elements, count);
    else
        for (uint32_t i = 0; i < count; ++i)
            transfer.Transfer(elements[i], "data");
}

template <class T>
void ConvertingReadArray(ConvertingRead& transfer, OffsetPtrArray<T>& view, const char* name)
{
    ConversionFunction converter = nullptr;
    int found = transfer.BeginTransfer(name, "vector", &converter, false);
    if (found == 0)
        return;
    if (found < 0)
    {
        if (converter != nullptr)
            converter(&view, transfer);
        transfer.EndTransfer();
        return;
    }
    int32_t stored = -1;
    if (!transfer.BeginArrayTransfer("Array", "Array", stored))
    {
        transfer.EndTransfer();
        return;
    }
    if (stored < 0)
    {
        // No "size" node: the array keeps what it holds.
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    // The stored count must fit the bytes that follow it (the smallest
    // element of the stored type, or one byte for elements of variable size).
    const TypeTreeCursor element = transfer.GetCurrentNode().FirstChild().NextSibling();
    const int64_t elementSize = element.IsValid() && element.ByteSize() > 0 ? element.ByteSize() : 1;
    CacheCursorReader& cursor = transfer.GetCachedReader();
    const int64_t dataPosition = static_cast<int64_t>(transfer.GetCurrentPosition()) + 4;
    const int64_t left = static_cast<int64_t>(cursor.m_EndPosition) - dataPosition;
    if (left < 0 || static_cast<int64_t>(stored) > left / elementSize)
    {
        if (stored != 0)
            cursor.ReportCorruptedOnce();
        view.Resize(0);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    const uint32_t count = static_cast<uint32_t>(stored);
    const bool sized = view.Resize(count);
    if (!sized)
    {
        ReportBlobAllocationFailure(name);
        MarkReadFailed(transfer);
    }
    if (!sized || count == 0)
    {
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    T* elements = view.begin();
    const char* typeName = ElementTypeName<T>();
    for (uint32_t i = 0; i < count; ++i)
    {
        int result = transfer.BeginTransfer("data", typeName, &converter, false);
        if (result == 0)
            continue;
        if constexpr (BlobElementTraits<T>::kRawBytes)
        {
            if (i == 0 && result == 2 &&
                transfer.GetCurrentNode().ByteSize() == static_cast<int32_t>(sizeof(T)))
            {
                // Exact fixed-size match: every element from its computed position.
                const uint64_t first = transfer.GetCurrentPosition();
                transfer.EndTransfer();
                cursor.ReadLargeAt(elements, static_cast<uint64_t>(count) * sizeof(T), first);
                if (transfer.ConvertEndianess())
                    for (uint32_t j = 0; j < count; ++j)
                        SwapElement(elements[j]);
                break;
            }
        }
        if (result < 0)
        {
            if (converter != nullptr)
                converter(&elements[i], transfer);
        }
        else
            SerializeTraits<T>::Transfer(elements[i], transfer);
        transfer.EndTransfer();
    }
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}
} // namespace blob

// Serializes an array of two owner fields under the field name `name`.
template <class T, class TransferFunction>
void TransferOffsetPtrArray(TransferFunction& transfer, const char* name, OffsetPtr<T>& data, uint32_t& count)
{
    OffsetPtrArray<T> view = MakeArrayView(data, count, blob::GetBlobAllocator(transfer));
    constexpr bool kAlignAfter = std::is_same_v<T, bool> || std::is_same_v<T, uint8_t>;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        transfer.BeginTransfer(name, "vector", nullptr, 0);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        T element;
        BlobElementTraits<T>::Construct(&element);
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        if constexpr (kAlignAfter)
            transfer.Align();
        transfer.EndTransfer();
        if constexpr (kAlignAfter)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamWrite>)
    {
        transfer.TransferBasicData(count);
        T* elements = view.begin();
        if constexpr (BlobElementTraits<T>::kRawBytes)
        {
            if (count != 0)
                transfer.GetCachedWriter().WriteLarge(elements, static_cast<uint64_t>(count) * sizeof(T));
        }
        else
            for (uint32_t i = 0; i < count; ++i)
                transfer.Transfer(elements[i], "data");
        if constexpr (kAlignAfter)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamRead> ||
                       std::is_same_v<TransferFunction, SwappedStreamRead>)
    {
        blob::StreamReadArray(transfer, view, name);
        if constexpr (kAlignAfter)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        blob::ConvertingReadArray(transfer, view, name);
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        // Blob arrays hold no object references.
    }
    else
    {
        // Writers of other forms (test fixtures, tools): the stream shape.
        if constexpr (TransferFunction::kIsWriting)
        {
            transfer.TransferBasicData(count);
            T* elements = view.begin();
            for (uint32_t i = 0; i < count; ++i)
                transfer.Transfer(elements[i], "data");
            if constexpr (kAlignAfter)
                transfer.Align();
        }
    }
}

// Serializes the pointee of an offset pointer under `name`. A null pointer
// gets a default pointee from the blob allocator first (in every kind), so a
// pointer is never null after a read and a null one is written as a default.
template <class T, class TransferFunction>
void TransferOffsetPtr(TransferFunction& transfer, const char* name, OffsetPtr<T>& pointer)
{
    T fallback{};
    T* pointee = pointer.Get();
    if (pointee == nullptr)
    {
        if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuild> &&
                      !std::is_same_v<TransferFunction, PPtrRemap>)
        {
            memory::Allocator* allocator = blob::GetBlobAllocator(transfer);
            void* storage = allocator != nullptr ? allocator->Allocate(sizeof(T), alignof(T)) : nullptr;
            if (storage != nullptr)
            {
                pointee = new (storage) T();
                pointer.Set(pointee);
            }
            else if constexpr (TransferFunction::kIsReading)
            {
                // Consume the stored fields, keep nothing.
                blob::ReportBlobAllocationFailure(name);
                blob::MarkReadFailed(transfer);
            }
        }
        if (pointee == nullptr)
            pointee = &fallback;
    }
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        transfer.BeginTransfer(name, "OffsetPtr", nullptr, 0);
        transfer.Transfer(*pointee, "data");
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        ConversionFunction converter = nullptr;
        int found = transfer.BeginTransfer(name, "OffsetPtr", &converter, false);
        if (found == 0)
            return;
        if (found < 0)
        {
            if (converter != nullptr)
                converter(pointee, transfer);
        }
        else
            transfer.Transfer(*pointee, "data");
        transfer.EndTransfer();
    }
    else
        SerializeTraits<T>::Transfer(*pointee, transfer);
}

// An array of records kept one by one: the array holds offset pointers and
// each element is a node "OffsetPtr" whose child "data" is the record; in the
// streams the records follow the count one after another. Every element is
// given a default record before it is read or written.
template <class T, class TransferFunction>
void TransferRecordArray(TransferFunction& transfer, const char* name, OffsetPtr<OffsetPtr<T>>& data,
                         uint32_t& count)
{
    TransferOffsetPtrArray(transfer, name, data, count);
}
} // namespace kinetra

template <class T> struct SerializeTypeName<kinetra::OffsetPtr<T>>
{
    static const char* Get() { return "OffsetPtr"; }
};

// An offset pointer as an element of a record array (its pointee is "data").
template <class T> struct SerializeTraits<kinetra::OffsetPtr<T>>
{
    template <class TransferFunction>
    static void Transfer(kinetra::OffsetPtr<T>& pointer, TransferFunction& transfer)
    {
        T fallback{};
        T* pointee = pointer.Get();
        if (pointee == nullptr)
        {
            if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuild> &&
                          !std::is_same_v<TransferFunction, PPtrRemap>)
            {
                kinetra::memory::Allocator* allocator = kinetra::blob::GetBlobAllocator(transfer);
                void* storage = allocator != nullptr ? allocator->Allocate(sizeof(T), alignof(T)) : nullptr;
                if (storage != nullptr)
                {
                    pointee = new (storage) T();
                    pointer.Set(pointee);
                }
                else if constexpr (TransferFunction::kIsReading)
                {
                    kinetra::blob::ReportBlobAllocationFailure(GetSerializeTypeName<T>());
                    kinetra::blob::MarkReadFailed(transfer);
                }
            }
            if (pointee == nullptr)
                pointee = &fallback;
        }
        transfer.Transfer(*pointee, "data");
    }
};

#pragma GCC diagnostic pop
