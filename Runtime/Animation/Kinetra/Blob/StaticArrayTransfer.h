#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"

// Serialization of a fixed-capacity array of a record ("staticvector"): stored
// like a vector (a 32-bit count, then the elements). A reader keeps at most
// the capacity, steps over any further stored elements and leaves the slots
// after a shorter stored count as they were. The stream kinds move arrays of
// 4-byte values as one block.

namespace kinetra
{
template <class T, class TransferFunction>
void TransferStaticArray(TransferFunction& transfer, const char* name, T* data, uint32_t capacity)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        transfer.BeginTransfer(name, "staticvector", nullptr, 0);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        transfer.Transfer(data[0], "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamRead> ||
                       std::is_same_v<TransferFunction, SwappedStreamRead>)
    {
        uint32_t count = 0;
        transfer.TransferBasicData(count);
        CacheCursorReader& cursor = transfer.GetCachedReader();
        if (!cursor.IsCountPlausible(static_cast<int64_t>(count), BlobElementTraits<T>::kSerializedSize))
        {
            blob::MarkReadFailed(transfer);
            return;
        }
        if constexpr (std::is_arithmetic_v<T> && sizeof(T) == 4)
        {
            // Arrays of 4-byte values move as one block; the surplus past the
            // capacity is stepped over.
            const uint32_t kept = count < capacity ? count : capacity;
            if constexpr (std::is_same_v<TransferFunction, StreamRead>)
                transfer.ReadDirect(data, static_cast<size_t>(kept) * 4);
            else
                transfer.ReadBasicDataArray(data, kept);
            if (count > kept)
                cursor.Skip(static_cast<uint64_t>(count - kept) * 4);
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            if (i < capacity)
                transfer.Transfer(data[i], "data");
            else
            {
                T ignored = data[0];
                transfer.Transfer(ignored, "data");
            }
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        ConversionFunction converter = nullptr;
        const int found = transfer.BeginTransfer(name, "staticvector", &converter, false);
        if (found == 0)
            return;
        if (found < 0)
        {
            // Another stored form of the field: the record keeps its values.
            transfer.EndTransfer();
            return;
        }
        int32_t stored = -1;
        if (!transfer.BeginArrayTransfer("Array", "Array", stored))
        {
            transfer.EndTransfer();
            return;
        }
        // The stored tree places every field, so the elements past the
        // capacity need no reading to be stepped over.
        const uint32_t count = stored < 0 ? 0u : static_cast<uint32_t>(stored);
        for (uint32_t i = 0; i < count && i < capacity; ++i)
            transfer.Transfer(data[i], "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        // Records of the animation runtime hold no object references.
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamWrite> && std::is_arithmetic_v<T> &&
                       sizeof(T) == 4)
    {
        transfer.TransferBasicData(capacity);
        transfer.GetCachedWriter().WriteLarge(data, static_cast<uint64_t>(capacity) * 4);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        transfer.TransferBasicData(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            transfer.Transfer(data[i], "data");
    }
}
} // namespace kinetra
