#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// What the two stream readers (native and other byte order) share: the
// record layout (flags, user data, the label of memory made during the read,
// the cursor) and the string and container reads. The derived reader
// supplies how a plain value, a count and a run of raw bytes are read.
//
// The stream readers keep no per-field bookkeeping: values follow each other
// in the stream, element counts come before the elements as signed 32-bit.
// A count is checked against the bytes left before anything is sized from it;
// an implausible one reports the file as corrupted and reads as 0.
template <class Derived> class StreamReaderBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    StreamReaderBase(uint32_t flags, MemoryLabel label)
        : m_Flags(flags), m_UserData(nullptr), m_MemLabel(label)
    {
    }
    StreamReaderBase(const StreamReaderBase&) = delete;
    StreamReaderBase& operator=(const StreamReaderBase&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferFileRelativeReferences) != 0; }
    MemoryLabel GetMemoryLabel() const { return m_MemLabel; }
    CacheCursorReader& GetCachedReader() { return m_Cache; }

    template <class T> void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, Self());
    }

    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* /*typeName*/, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    void SetVersion(int) {}
    void Align() { m_Cache.Align(); }

    // A byte blob: its count (bounded by the bytes left), then, once the
    // owner has made room, its bytes in stream order followed by alignment.
    void TransferTypeless(int32_t* count, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        *count = ReadBoundedCount<uint8_t>();
    }
    void TransferTypelessData(int32_t count, void* destination)
    {
        if (count <= 0)
            return;
        if (destination == nullptr)
            m_Cache.Skip(static_cast<uint64_t>(count));
        else
            m_Cache.ReadLarge(destination, static_cast<uint64_t>(count));
        Align();
    }

    template <class String> void TransferString(String& data)
    {
        int32_t length = ReadBoundedCount<char>();
        data.resize(static_cast<size_t>(length));
        if (length != 0)
            Self().ReadBytes(data.data(), static_cast<size_t>(length));
        Align();
    }

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        using Element = typename Container::value_type;
        int32_t count = ReadBoundedCount<Element>();
        ResizeArrayForRead(data, static_cast<size_t>(count), m_MemLabel);
        if constexpr (kIsBasicData<Element>)
        {
            if (count != 0)
                Self().ReadBasicDataArray(data.data(), static_cast<size_t>(count));
        }
        else
        {
            for (Element& element : data)
            {
                Transfer(element, "data");
                if constexpr (kIsSerializedString<Element>)
                    Align();
            }
        }
    }

    // The set is emptied first; repeated elements collapse.
    template <class Set> void TransferSTLStyleSet(Set& data)
    {
        using Element = typename Set::value_type;
        int32_t count = ReadBoundedCount<Element>();
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            if constexpr (kIsSerializedString<Element>)
                Align();
            data.insert(std::move(element));
        }
    }

    template <class Map> void TransferSTLStyleMap(Map& data)
    {
        using Pair = std::pair<typename Map::key_type, typename Map::mapped_type>;
        int32_t count = ReadBoundedCount<Pair>();
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Pair element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
    }

    uint32_t m_Flags;
    void* m_UserData;
    MemoryLabel m_MemLabel;
    CacheCursorReader m_Cache;

protected:
    Derived& Self() { return static_cast<Derived&>(*this); }

    template <class Element> int32_t ReadBoundedCount()
    {
        int32_t count = 0;
        Self().TransferBasicData(count);
        if (!m_Cache.IsCountPlausible(count, SerializedSizeLowerBound<Element>::value))
            return 0;
        return count;
    }
};
