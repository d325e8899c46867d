#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/Transfer/StreamReaderBase.h"

// Reads a stream in native byte order: every value is a copy at the cursor,
// arrays of plain values one block copy.
class StreamRead : public StreamReaderBase<StreamRead>
{
public:
    explicit StreamRead(uint32_t flags = 0, MemoryLabel label = kMemDynamicArray)
        : StreamReaderBase(flags, label)
    {
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte but 0 reads as true.
            uint8_t value = 0;
            m_Cache.ReadValue(value);
            data = value != 0;
        }
        else
            m_Cache.ReadValue(data);
    }

    void ReadDirect(void* destination, size_t size) { m_Cache.ReadLarge(destination, size); }
    void ReadBytes(char* destination, size_t size) { ReadDirect(destination, size); }
    template <class T> void ReadBasicDataArray(T* data, size_t count) { ReadDirect(data, count * sizeof(T)); }

    // 12 bytes: (file ID, path ID) with file-relative references, otherwise
    // the instance ID followed by 8 bytes that are dropped.
    void TransferPPtrInstanceID(int32_t& instanceID);
};
