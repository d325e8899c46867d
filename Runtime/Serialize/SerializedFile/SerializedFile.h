#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class CacheReaderBase;
struct SerializedMetadataCursor;
class Object;
struct ResourceImage;

// The newest format version this reader understands, and the engine version
// and target platform that files without type trees must declare.
constexpr uint32_t kSerializedFileNewestVersion = 15;
constexpr int32_t kSerializedFileTargetPlatform = 9;
extern const char* const kSerializedFileEngineVersion;

struct SerializedObjectInfo
{
    int64_t pathID;
    // Absolute within the file's range: stored start + data offset.
    uint32_t byteStart;
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t scriptTypeIndex;
    uint8_t stripped;
};

struct SerializedTypeInfo
{
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t oldTypeHash[4] = {0, 0, 0, 0};
    // Owned; null when the file stores no tree for the type.
    TypeTree* typeTree = nullptr;
    // -1 not compared yet, 0 equal to the class's current layout, 1 different.
    int32_t layoutState = -1;
};

struct ScriptTypeReference
{
    // 0 this file, n the external reference n - 1.
    int32_t fileIndex;
    int64_t localID;
};

struct ExternalFileReference
{
    EngineString pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// One serialized file (or a range of a larger file): header, metadata with
// the type and object tables, and reading one object's bytes into a live
// object through a transfer kind.
//
// Threading: one thread at a time uses a file (the persistent manager's load
// lock serialises them); only the reference count is atomic.
class SerializedFile
{
public:
    enum InitResult
    {
        kInitRead = 0,
        kInitInvalid = -1,
        kInitVersionTooNew = 1,
    };

    // Files are created with new under label Serialization and destroyed by Release.
    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the path through a block cacher; size -1 takes the whole file.
    // The resource images (three, entries may be null) become the file's.
    int Init(const char* path, ResourceImage* const resourceImages[3], uint64_t cacheSize, uint32_t flags,
             uint64_t baseOffset = 0, int64_t size = -1);
    // The same over a block source the file takes over (allocated with new
    // under the given label).
    int InitWithReader(CacheReaderBase* reader, MemoryLabel readerLabel,
                       ResourceImage* const resourceImages[3], uint32_t flags, uint64_t baseOffset = 0,
                       int64_t size = -1);

    bool HasObject(int64_t pathID) const;
    int GetClassID(int64_t pathID) const;
    bool GetProduceData(int64_t pathID, int& classID, ScriptTypeReference& script, MemoryLabel& label) const;
    void ReadObject(int64_t pathID, int loadMode, bool persistent, const TypeTree** storedTree,
                    bool* didConvert, Object& object);
    void ListProducibleObjects(dynamic_array<int64_t>& pathIDs) const;
    int64_t GetHighestPathID() const;
    void AddExternalReference(const ExternalFileReference& reference);
    void Release();

    const dynamic_array<SerializedObjectInfo>& GetObjects() const { return m_Objects; }
    const SerializedObjectInfo* FindObject(int64_t pathID) const;
    // Null when the type ID is absent.
    const SerializedTypeInfo* FindType(int32_t typeID) const;
    // Appends the IDs of the file's types in ascending order.
    void GetTypeIDs(dynamic_array<int32_t>& typeIDs) const;
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_ExternalCount; }
    const ExternalFileReference& GetExternal(size_t index) const;
    bool IsSwapped() const { return m_Swap != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetVersion() const { return m_Version; }
    const EngineString& GetEngineVersion() const { return m_EngineVersion; }
    CacheReaderBase* GetReader() const { return m_Reader; }

    static void ReportSizeMismatch(int classID, uint32_t expected, uint64_t read, Object& object);

private:
    typedef SerializedMetadataCursor MetadataCursor;
    typedef std::map<int32_t, SerializedTypeInfo, std::less<int32_t>,
                     LabelledAllocator<std::pair<const int32_t, SerializedTypeInfo>, kMemSerialization>>
        TypeMap;
    static constexpr size_t kExternalsPerBlock = 1024;

    ~SerializedFile();

    int ReadHeader();
    bool ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t dataOffset, uint64_t objectLimit);
    bool ReadTypes(MetadataCursor& cursor);
    bool ReadObjectTable(MetadataCursor& cursor, uint32_t dataOffset, uint64_t objectLimit);
    bool CheckEngineVersion() const;
    bool ExtractScriptTypes();
    bool PatchClassIDs();
    bool ReadRange(void* destination, uint64_t position, uint64_t size);
    ExternalFileReference& AppendExternal();

    TypeMap m_Types;
    uint64_t m_BaseOffset;
    uint64_t m_Size;
    dynamic_array<SerializedObjectInfo> m_Objects;
    uint8_t m_Swap;
    uint32_t m_Flags;
    uint8_t m_HasTypeTrees;
    int32_t m_TargetPlatform;
    uint32_t m_Version;
    MemoryLabel m_ObjectLabel;
    EngineString m_EngineVersion;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    dynamic_array<ExternalFileReference*> m_ExternalBlocks;
    size_t m_ExternalCount;
    CacheReaderBase* m_Reader;
    MemoryLabel m_ReaderLabel;
    ResourceImage* m_ResourceImages[3];
    std::atomic<int32_t> m_ReferenceCount;
};
