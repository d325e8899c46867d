#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// The file-relative form of references for writers that work without the
// persistent manager (tools and test fixtures writing files of live objects).
class StreamWriteReferenceMapper
{
public:
    virtual void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;

protected:
    ~StreamWriteReferenceMapper() = default;
};

// Writes fields in order, native byte order, through the embedded cursor;
// bind the cursor to a sink with GetCachedWriter().InitWrite before the
// transfer and finish with CompleteWriting.
class StreamWrite
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    // The target platform setting for "the platform this runs on".
    static constexpr int64_t kRunningPlatform = -2;

    explicit StreamWrite(uint32_t flags = 0, int64_t targetPlatform = kRunningPlatform)
        : m_Flags(flags), m_UserData(nullptr), m_TargetPlatform(targetPlatform), m_ReferenceMapper(nullptr)
    {
    }
    StreamWrite(const StreamWrite&) = delete;
    StreamWrite& operator=(const StreamWrite&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferFileRelativeReferences) != 0; }
    int64_t GetTargetPlatform() const { return m_TargetPlatform; }
    CacheCursorWriter& GetCachedWriter() { return m_Cache; }
    // With file-relative references, asked instead of the persistent manager.
    void SetReferenceMapper(StreamWriteReferenceMapper* mapper) { m_ReferenceMapper = mapper; }

    template <class T> void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(const T& data) { m_Cache.WriteValue(data); }

    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* /*typeName*/, uint32_t metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    void SetVersion(int) {}
    void Align() { m_Cache.Align(); }

    void TransferTypeless(int32_t* count, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        TransferBasicData(*count);
    }
    void TransferTypelessData(int32_t count, const void* source)
    {
        if (count > 0)
            m_Cache.WriteLarge(source, static_cast<uint64_t>(count));
        Align();
    }

    template <class String> void TransferString(String& data)
    {
        int32_t length = static_cast<int32_t>(data.size());
        TransferBasicData(length);
        m_Cache.WriteLarge(data.data(), data.size());
        // A string aligns after its characters wherever it stands (a field,
        // an element, a pair's member), as its type tree says.
        Align();
    }

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        using Element = typename Container::value_type;
        int32_t count = static_cast<int32_t>(data.size());
        TransferBasicData(count);
        if constexpr (kIsBasicData<Element>)
            m_Cache.WriteLarge(data.data(), data.size() * sizeof(Element));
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

    // In the set's order (ascending).
    template <class Set> void TransferSTLStyleSet(Set& data)
    {
        using Element = typename Set::value_type;
        int32_t count = static_cast<int32_t>(data.size());
        TransferBasicData(count);
        for (const Element& element : data)
        {
            Element copy(element);
            Transfer(copy, "data");
            if constexpr (kIsSerializedString<Element>)
                Align();
        }
    }

    template <class Map> void TransferSTLStyleMap(Map& data)
    {
        using Pair = std::pair<typename Map::key_type, typename Map::mapped_type>;
        int32_t count = static_cast<int32_t>(data.size());
        TransferBasicData(count);
        for (auto& entry : data)
        {
            Pair copy(entry.first, entry.second);
            Transfer(copy, "data");
        }
    }

    // 12 bytes: (file ID, path ID) with file-relative references, otherwise
    // the instance ID followed by 8 zero bytes.
    void TransferPPtrInstanceID(int32_t& instanceID);

    uint32_t m_Flags;
    void* m_UserData;
    CacheCursorWriter m_Cache;
    int64_t m_TargetPlatform;
    StreamWriteReferenceMapper* m_ReferenceMapper;
};
