#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

class MemoryFileData;

// One decoded block, or the current chunk of a streamed block, kept for reuse.
struct ArchiveBlockCacheSlot
{
    int32_t m_Block = -1;
    uint32_t m_ChunkStart = 0;
    dynamic_array<uint8_t> m_Chunk = dynamic_array<uint8_t>(kMemFile);
    std::atomic<int32_t> m_Users{0};
    std::atomic<int32_t> m_Busy{0};
    double m_LastUse = 0.0;
    void* m_DecoderState = nullptr;
    // The type whose decompressor made m_DecoderState (it outlives the binding).
    uint32_t m_DecoderStateType = 0;
    dynamic_array<uint8_t> m_Input = dynamic_array<uint8_t>(kMemFile);
    uint32_t m_InputConsumed = 0;
    uint32_t m_InputFetched = 0;
};

// Opens an archive of any of the four containers and serves reads of its
// uncompressed data, decoding blocks on demand into a shared cache.
//
// Threading: Read may be called from any thread at once. m_FileMutex serialises
// every read of the archive file; m_CacheMutex guards the slot array, slot choice
// and binding (and the decompressor table). Decoding runs outside both, owned
// through the slot's busy flag; the two are never held together. The header, blocks
// and offset tables do not change after Open; the "OrvexWeb" directory completes
// during the first reads, which its single user issues from one thread.
// Reference counted; made and released under kMemFile.
class ArchiveStorageReader : public ThreadSharedObject
{
public:
    // Slots are recycled oldest first once the cache holds this many, even when
    // they were used less than the usual idle time ago; only slots that readers
    // hold at that moment can push the count above it.
    static constexpr uint32_t kMaxCacheSlots = 16;
    static constexpr uint32_t kStreamChunkSize = 0x20000;

    ArchiveStorageReader();

    int Open(const char* path);
    int Open(const FileSystemEntry& entry);
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t* count);
    bool HasStreamedCompressedBlocks() const;

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveBlockList& GetBlocks() const { return m_BlocksInfo.m_Blocks; }
    const ArchiveDirectory& GetDirectory() const { return m_Directory; }
    bool IsDirectoryLoaded() const { return m_DirectoryLoaded; }
    const EngineString& GetNodePrefix() const { return m_NodePrefix; }
    void SetNodePrefix(const char* prefix) { m_NodePrefix = prefix != nullptr ? prefix : ""; }
    const dynamic_array<uint64_t>& GetUncompressedOffsets() const { return m_UncompressedOffsets; }
    uint64_t GetDataOffset() const { return m_DataOffset; }
    const char* GetPath() const { return m_ArchiveEntry.Path(); }
    size_t GetCacheSlotCount();

protected:
    ~ArchiveStorageReader() override;

private:
    int ReadHeader();
    int ReadSectionsFromFile(FileAccessor& file);
    bool ReadFromBlock(uint32_t block, uint32_t offset, uint32_t length, uint8_t* destination,
                       uint32_t* copied);
    bool ReadStoredBytes(uint64_t offset, uint64_t size, void* destination, uint64_t* count);
    uint64_t StoredBytesAvailable(uint64_t offset);
    ArchiveBlockCacheSlot* FindCachedBlock(uint32_t block, uint32_t offset);
    ArchiveBlockCacheSlot* AcquireCacheSlot(uint32_t block, int* code);
    void ReleaseCacheSlot(ArchiveBlockCacheSlot* slot);
    void BindCacheSlot(ArchiveBlockCacheSlot* slot, uint32_t block);
    int DecodeWholeBlock(ArchiveBlockCacheSlot* slot);
    int DecodeNextChunk(ArchiveBlockCacheSlot* slot);
    void FeedLegacyDirectory(uint64_t offset, const void* bytes, uint64_t count);
    IDecompressor* GetDecompressor(uint32_t type);
    bool IsStreamed(uint32_t block) const;

    ArchiveStorageHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveDirectory m_Directory = ArchiveDirectory(kMemFile);
    dynamic_array<uint64_t> m_UncompressedOffsets = dynamic_array<uint64_t>(kMemFile);
    dynamic_array<uint64_t> m_CompressedOffsets = dynamic_array<uint64_t>(kMemFile);
    MemoryFileData* m_LegacyDirectoryBuffer = nullptr;
    bool m_DirectoryLoaded = false;
    FileSystemEntry m_ArchiveEntry;
    FileAccessor m_ArchiveFile;
    bool m_FileOpen = false;
    uint64_t m_DataOffset = 0;
    Mutex m_FileMutex;
    EngineString m_NodePrefix;
    bool m_SkipSizeField = false;
    dynamic_array<ArchiveBlockCacheSlot*> m_Cache = dynamic_array<ArchiveBlockCacheSlot*>(kMemFile);
    Mutex m_CacheMutex;
    IDecompressor* m_Decompressors[kCompressionTypeCount] = {};
};
