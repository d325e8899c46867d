#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

// The names below are common ones that other libraries' classes and other
// test programs' helpers use as well: in a namespace of their own, so that no
// program links two different classes of one name.
namespace serialize_test
{
// A memory stream written by one transfer and read back by another.
struct MemoryStream
{
    MemoryStream() : writer(kMemSerialization) {}

    template <class T> void Write(T& data, uint32_t flags = 0)
    {
        StreamWrite transfer(flags);
        transfer.GetCachedWriter().InitWrite(writer);
        transfer.Transfer(data, "Base");
        transfer.GetCachedWriter().CompleteWriting();
    }

    // Replaces the contents with raw bytes.
    void SetBytes(const std::vector<uint8_t>& bytes)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(writer);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
    }

    std::vector<uint8_t> Bytes()
    {
        std::vector<uint8_t> bytes(writer.GetFileLength());
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetCacheBlocks()[i / 256][i % 256];
        return bytes;
    }

    // Reads the whole stream with a reader kind; answers the bytes consumed.
    template <class Reader, class T> uint64_t Read(T& data, Reader& transfer)
    {
        MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), static_cast<int32_t>(writer.GetFileLength()),
                                      256);
        transfer.GetCachedReader().InitRead(reader, 0, writer.GetFileLength());
        transfer.Transfer(data, "Base");
        return transfer.GetCachedReader().EndRead();
    }

    BlockMemoryCacheWriter writer;
};

// Writes what a file of the other byte order holds: the native writer's
// layout with every multi-byte value reversed. Kept apart from the engine's
// reader so that the two cannot share a mistake.
class OtherByteOrderWrite
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;

    explicit OtherByteOrderWrite(CacheWriterBase& sink) { m_Cursor.InitWrite(sink); }
    void Complete() { m_Cursor.CompleteWriting(); }

    template <class T> void Transfer(T& data, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferBasicData(const T& data)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &data, sizeof(T));
        for (size_t i = sizeof(T); i-- > 0;)
            m_Cursor.WriteByte(bytes[i]);
    }
    void Align() { m_Cursor.Align(); }
    void SetVersion(int) {}
    void TransferTypeless(int32_t* count, const char*, uint32_t = 0) { TransferBasicData(*count); }
    void TransferTypelessData(int32_t count, const void* source)
    {
        if (count > 0)
            m_Cursor.WriteLarge(source, static_cast<uint64_t>(count));
        Align();
    }
    template <class String> void TransferString(String& data)
    {
        TransferBasicData(static_cast<int32_t>(data.size()));
        m_Cursor.WriteLarge(data.data(), data.size());
        Align();
    }
    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        TransferBasicData(static_cast<int32_t>(data.size()));
        for (auto& element : data)
        {
            Transfer(element, "data");
            if constexpr (kIsSerializedString<typename Container::value_type>)
                Align();
        }
    }
    template <class Set> void TransferSTLStyleSet(Set& data)
    {
        TransferBasicData(static_cast<int32_t>(data.size()));
        for (auto element : data)
            Transfer(element, "data");
    }
    template <class Map> void TransferSTLStyleMap(Map& data)
    {
        TransferBasicData(static_cast<int32_t>(data.size()));
        for (auto& entry : data)
        {
            std::pair<typename Map::key_type, typename Map::mapped_type> copy(entry.first, entry.second);
            Transfer(copy, "data");
        }
    }
    void TransferPPtrInstanceID(int32_t& instanceID)
    {
        TransferBasicData(instanceID);
        TransferBasicData(int64_t(0));
    }

private:
    CacheCursorWriter m_Cursor;
};

// Maps (file ID, path ID) to file ID * 1000 + path ID and back.
class FakePersistentManager : public IPersistentManager
{
public:
    FakePersistentManager() { SetPersistentManagerInterface(this); }
    ~FakePersistentManager() override { SetPersistentManagerInterface(nullptr); }

    Object* LoadObject(int32_t) override { return nullptr; }
    Object* LoadObjectThreaded(int32_t) override { return nullptr; }
    Object* FindObjectBeingIntegrated(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t) override { return false; }
    void UnbindObjectFromFile(int32_t, int) override {}
    int32_t FileIDAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        return fileID * 1000 + static_cast<int32_t>(pathID);
    }
    void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = instanceID / 1000;
        pathID = instanceID % 1000;
    }
    int32_t InstanceIDFromPathAndLocalID(const char*, int64_t) override { return 0; }
    void LoadObjectListThreaded(const int32_t*, int) override {}
    int LoadFileCompletely(const char*) override { return 1; }
    void ReserveLowInstanceIDs() override {}
};
} // namespace serialize_test

using serialize_test::FakePersistentManager;
using serialize_test::MemoryStream;
using serialize_test::OtherByteOrderWrite;
