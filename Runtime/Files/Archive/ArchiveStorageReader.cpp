/*
 * Presents an archive as one run of uncompressed bytes. Open parses the header and block table and
 * turns block sizes into running offsets; Read finds the block holding an offset and walks forward
 * from it. Uncompressed blocks are read straight from the file, compressed ones are decoded into
 * cache slots: whole blocks are shared between readers, streamed ones are decoded chunk by chunk
 * for one reader at a time. m_CacheMutex guards the slot list, while a slot's m_Users and m_Busy
 * protect it when that lock is released. The web container's directory is parsed from bytes
 * passing through Read.
 */
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Files/FileSystem/MemoryFileData.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"

#include <algorithm>
#include <cstring>

namespace
{
// While the cache is below kMaxCacheSlots, a slot used more recently than this is left alone and a
// new slot is created instead. A full cache ignores the limit.
const double kSlotIdleTime = 0.5;
// Pause between two looks at m_Busy while FindCachedBlock waits for another reader to finish
// decoding.
const double kBusyWaitSeconds = 0.01;

// Gives a buffer's memory back (resizing to 0 keeps the capacity).
void ReleaseBuffer(dynamic_array<uint8_t>& buffer)
{
    // The old memory moves into this local and is freed with it at the end of the function.
    dynamic_array<uint8_t> empty(buffer.label());
    buffer.swap(empty);
}

// Claims a flag by changing it from 0 to 1 without waiting; false means another reader holds it.
// The holder gives it back by storing 0.
bool TryTake(std::atomic<int32_t>& flag)
{
    int32_t expected = 0;
    return flag.compare_exchange_strong(expected, 1, std::memory_order_seq_cst);
}

// Parses the legacy directory from an IFile; the directory is replaced only on success.
bool ParseLegacyDirectory(IFile* file, ArchiveDirectory& directory)
{
    FileSystemEntry entry = CreateIFileAdapterEntry(kMemFile, file, true);
    FileAccessor accessor;
    ArchiveDirectory parsed(kMemFile);
    // A directory that is still incomplete fails here just like a bad one, so FeedLegacyDirectory
    // can call this again with more bytes.
    bool ok =
        accessor.Open(entry, kFileOpenRead) && ReadLegacyArchiveDirectory(accessor, parsed) == kArchiveReadOk;
    accessor.Close();
    if (ok)
        directory.swap(parsed);
    return ok;
}
} // namespace

ArchiveStorageReader::ArchiveStorageReader()
{
    MakeDefaultArchiveHeader(m_Header);
}

// The order matters: stream states are released through the decompressors that made them, so all
// slots have to go before the decompressors are deleted.
ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_LegacyDirectoryBuffer != nullptr)
        m_LegacyDirectoryBuffer->Release(kMemFile);
    for (ArchiveBlockCacheSlot* slot : m_Cache)
    {
        if (slot->m_DecoderState != nullptr)
        {
            IDecompressor* decompressor = GetDecompressor(slot->m_DecoderStateType);
            if (decompressor != nullptr)
                decompressor->ReleaseStreamState(slot->m_DecoderState);
        }
        ORVEX_DELETE(slot, kMemFile);
    }
    for (IDecompressor*& decompressor : m_Decompressors)
        ORVEX_DELETE(decompressor, kMemFile);
    m_ArchiveEntry.Lock(kFileLockUnlock);
    if (m_FileOpen)
        m_ArchiveFile.Close();
}

int ArchiveStorageReader::Open(const char* path)
{
    FileSystemEntry entry(path);
    return Open(entry);
}

// Returns an ArchiveReadResult. Unusable content is logged, a truncated file is reported through
// the result alone, and in both cases the file is closed again. The offset tables are built only
// after the header was read successfully.
int ArchiveStorageReader::Open(const FileSystemEntry& entry)
{
    m_ArchiveEntry = entry;
    if (!m_ArchiveFile.Open(m_ArchiveEntry, kFileOpenRead))
    {
        m_ArchiveFile.Close();
        ErrorString(FormatString("Unable to open archive file: %s", m_ArchiveEntry.Path()).c_str());
        return kArchiveReadUnusable;
    }
    m_FileOpen = true;

    int result = ReadHeader();
    if (result != kArchiveReadOk)
    {
        if (result == kArchiveReadUnusable)
            ErrorString(
                FormatString("Unable to read header from archive file: %s", m_ArchiveEntry.Path()).c_str());
        m_ArchiveFile.Close();
        m_FileOpen = false;
        return result;
    }

    // A second reader of the same file does not get the lock; that is not an error.
    m_ArchiveEntry.Lock(kFileLockExclusive);

    // Entry i is where block i starts and the extra last entry is the total size. Uncompressed
    // sizes 100 and 50 give 0, 100, 150. Read and ReadFromBlock depend on both tables matching
    // m_Blocks index for index.
    size_t count = m_BlocksInfo.m_Blocks.size();
    m_UncompressedOffsets.resize_uninitialized(count + 1);
    m_CompressedOffsets.resize_uninitialized(count + 1);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_BlocksInfo.m_Blocks[i].m_UncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_BlocksInfo.m_Blocks[i].m_CompressedSize;
    }
    return kArchiveReadOk;
}

// Works on the archive file itself or on a decoded copy of the section in memory; the file must be
// positioned at the blocks info, and the directory is read directly after it.
int ArchiveStorageReader::ReadSectionsFromFile(FileAccessor& file)
{
    int result = ReadArchiveBlocksInfo(file, m_BlocksInfo);
    if (result == kArchiveReadOk && (m_Header.m_Flags & kArchiveDirectoryInBlocksInfo) != 0)
        result = ReadArchiveDirectory(file, m_Header, m_Directory);
    // This is set even when the flag says that no directory follows the blocks info. m_Directory
    // is then left as it was, and Read does not go looking for a legacy directory in the data.
    m_DirectoryLoaded = result == kArchiveReadOk;
    return result;
}

// Reads the signature first, since it decides which of three layouts follows, then fills m_Header,
// m_BlocksInfo and, where the layout stores it up front, m_Directory. m_DataOffset and
// m_SkipSizeField are set last, once everything before them has succeeded.
int ArchiveStorageReader::ReadHeader()
{
    if (!m_ArchiveFile.Seek(0, kFileSeekBegin))
        return kArchiveReadTruncated;
    // Any failure here counts as unusable, including a file too short to hold a signature.
    if (ReadArchiveSignature(m_ArchiveFile, m_Header) != kArchiveReadOk)
        return kArchiveReadUnusable;

    int result;
    bool sizeFieldInBlock = false;
    bool web = strcmp(m_Header.m_Signature.c_str(), kArchiveSignatureWeb) == 0;
    if (web)
    {
        result = ReadLegacyArchiveHeader(m_ArchiveFile, m_Header, m_BlocksInfo, &sizeFieldInBlock);
        // In this container the directory lies inside the block data, so it stays unloaded until
        // FeedLegacyDirectory has seen enough decoded bytes.
        m_DirectoryLoaded = false;
    }
    else if (!IsArchiveSignatureFS(m_Header))
    {
        result = ReadOldArchiveTables(m_ArchiveFile, m_Header, m_BlocksInfo, m_Directory);
        m_DirectoryLoaded = result == kArchiveReadOk;
    }
    else
    {
        result = ReadArchiveFSHeader(m_ArchiveFile, m_Header);
        if (result != kArchiveReadOk)
            return result;
        int64_t sectionOffset = GetArchiveBlocksInfoOffset(m_Header);
        // The offset is -1 when the blocks info sits at the end and the total size is still
        // unknown, which is treated as a truncated file.
        if (sectionOffset < 0 || !m_ArchiveFile.Seek(sectionOffset, kFileSeekBegin))
            return kArchiveReadTruncated;
        uint32_t type = m_Header.m_Flags & kArchiveCompressionTypeMask;
        if (type == kCompressionNone)
            result = ReadSectionsFromFile(m_ArchiveFile);
        else
        {
            IDecompressor* decompressor = CreateArchiveDecompressor(type, kMemTempAlloc);
            if (decompressor == nullptr)
                return kArchiveReadUnusable;
            // Both sizes come from the file: the stored bytes must be there, and
            // the decoded buffer grows with what they really decode to.
            uint64_t compressedSize = m_Header.m_CompressedBlocksInfoSize;
            uint64_t uncompressedSize = m_Header.m_UncompressedBlocksInfoSize;
            uint64_t fileSize = m_ArchiveFile.Size();
            // Stays the result unless every step below succeeds, so missing bytes and a section
            // that fails to decode are both reported as truncated.
            result = kArchiveReadTruncated;
            // No unit decodes from nothing: an empty stored section is short.
            if (compressedSize > 0 && uint64_t(sectionOffset) + compressedSize <= fileSize)
            {
                dynamic_array<uint8_t> compressed(kMemTempAlloc);
                dynamic_array<uint8_t> decoded(kMemTempAlloc);
                compressed.resize_uninitialized(static_cast<size_t>(compressedSize));
                uint64_t got = 0;
                if (m_ArchiveFile.Read(compressedSize, compressed.data(), &got) && got == compressedSize &&
                    decompressor->DecompressGrowing(compressed.data(), static_cast<uint32_t>(compressedSize),
                                                    static_cast<uint32_t>(uncompressedSize), decoded) &&
                    decoded.size() == uncompressedSize)
                {
                    // The entry is built over the memory of decoded, so that array has to outlive
                    // sectionFile.
                    FileSystemEntry section = CreateMemoryFileEntry(kMemTempAlloc, kFileOpenRead,
                                                                    decoded.data(), decoded.size(), false);
                    FileAccessor sectionFile;
                    if (sectionFile.Open(section, kFileOpenRead))
                        result = ReadSectionsFromFile(sectionFile);
                    sectionFile.Close();
                }
            }
            // Failures above leave through result rather than an early return, so that this line
            // is reached whenever a decompressor was created.
            ORVEX_DELETE(decompressor, kMemTempAlloc);
        }
    }
    if (result != kArchiveReadOk)
        return result;

    m_DataOffset = GetArchiveDataOffset(m_Header);
    // Seek takes a signed offset, so a larger value has to be refused before the cast turns it
    // negative.
    if (m_DataOffset > uint64_t(INT64_MAX) ||
        !m_ArchiveFile.Seek(static_cast<int64_t>(m_DataOffset), kFileSeekBegin))
        return kArchiveReadTruncated;
    m_SkipSizeField = web && sizeFieldInBlock;
    return kArchiveReadOk;
}

// Both flags must be on the same block. An uncompressed block marked as streamed does not count,
// because ReadFromBlock reads it directly without a slot or a decoder state.
bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveStorageBlock& block : m_BlocksInfo.m_Blocks)
        if ((block.m_Flags & kArchiveCompressionTypeMask) != 0 &&
            (block.m_Flags & kArchiveBlockStreamed) != 0)
            return true;
    return false;
}

// Takes the lock because AcquireCacheSlot may be adding a slot on another thread.
size_t ArchiveStorageReader::GetCacheSlotCount()
{
    ScopedMutexLock lock(m_CacheMutex);
    return m_Cache.size();
}

// The index is not checked; callers pass a block that exists.
bool ArchiveStorageReader::IsStreamed(uint32_t block) const
{
    return (m_BlocksInfo.m_Blocks[block].m_Flags & kArchiveBlockStreamed) != 0;
}

// Creates the decompressor for a type on first use and keeps it until the reader is destroyed;
// slots of the same type share it. Returns null for a type out of range. AcquireCacheSlot already
// holds m_CacheMutex when it gets here through BindCacheSlot, so the mutex has to be recursive.
IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t type)
{
    if (type >= kCompressionTypeCount)
        return nullptr;
    ScopedMutexLock lock(m_CacheMutex);
    if (m_Decompressors[type] == nullptr)
        m_Decompressors[type] = CreateArchiveDecompressor(type, kMemFile);
    return m_Decompressors[type];
}

// Returns false for an offset at or past the end and when a block fails. On failure the count
// stays 0 even if earlier blocks were already copied to the destination. Running out of bytes is
// not a failure: it returns true with a smaller count.
bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t* count)
{
    *count = 0;
    size_t blockCount = m_BlocksInfo.m_Blocks.size();
    if (blockCount == 0 || offset >= m_UncompressedOffsets[blockCount])
        return false;
    // Finds the last block starting at or before the offset. With starts 0, 100, 150, offset 120
    // gives upper_bound index 2, so block 1 and position 20. Where an empty block shares its start
    // with the next one, the later block is chosen.
    size_t first = std::upper_bound(m_UncompressedOffsets.begin(), m_UncompressedOffsets.end(), offset) -
                   m_UncompressedOffsets.begin() - 1;

    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    uint64_t position = offset - m_UncompressedOffsets[first];
    for (size_t block = first; block < blockCount && total < size; ++block)
    {
        uint64_t left = m_BlocksInfo.m_Blocks[block].m_UncompressedSize - position;
        uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(size - total, left));
        uint32_t got = 0;
        if (!ReadFromBlock(static_cast<uint32_t>(block), static_cast<uint32_t>(position), wanted, out + total,
                           &got))
            return false;
        total += got;
        // A short block (a partial file) ends the read: the next block's bytes
        // would not follow on from it.
        if (got == 0 || got < wanted)
            break;
        // Only the first block is entered partway; those after it are read from their beginning.
        position = 0;
    }
    if (total > 0 && !m_DirectoryLoaded)
        FeedLegacyDirectory(offset, destination, total);
    *count = total;
    return true;
}

// Copies up to length bytes from one block. True with fewer bytes copied means the stored data ran
// short, false means a read or decode error. The slot obtained here carries a user count, and for
// streamed blocks also m_Busy, until ReleaseCacheSlot.
bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint32_t offset, uint32_t length,
                                         uint8_t* destination, uint32_t* copied)
{
    *copied = 0;
    if (length == 0)
        return true;
    const ArchiveStorageBlock& record = m_BlocksInfo.m_Blocks[block];
    // Stored and uncompressed positions are the same in an uncompressed block, so the offset can
    // be added directly to the block's stored start.
    if ((record.m_Flags & kArchiveCompressionTypeMask) == kCompressionNone)
    {
        uint64_t got = 0;
        bool ok = ReadStoredBytes(m_CompressedOffsets[block] + offset, length, destination, &got);
        *copied = static_cast<uint32_t>(got);
        return ok;
    }

    int code = 0;
    ArchiveBlockCacheSlot* slot = FindCachedBlock(block, offset);
    if (slot == nullptr)
        slot = AcquireCacheSlot(block, &code);
    // A whole block whose stored bytes are not all there gives code 1, which becomes a successful
    // read of 0 bytes; negative codes are errors.
    if (slot == nullptr)
        return code >= 0;

    bool streamed = IsStreamed(block);
    uint32_t position = offset;
    // Copies what the current chunk covers, then moves on. A newly bound streamed slot starts at
    // the block's beginning, so chunks before the wanted position are decoded and passed over
    // until one contains it.
    while (*copied < length)
    {
        uint32_t chunkEnd = slot->m_ChunkStart + static_cast<uint32_t>(slot->m_Chunk.size());
        if (position >= slot->m_ChunkStart && position < chunkEnd)
        {
            uint32_t count = std::min(length - *copied, chunkEnd - position);
            memcpy(destination + *copied, slot->m_Chunk.data() + (position - slot->m_ChunkStart), count);
            *copied += count;
            position += count;
            continue;
        }
        // A shared whole block holds everything there is; only a streamed slot moves on.
        if (!streamed)
            break;
        code = DecodeNextChunk(slot);
        // An empty chunk with code 0 means the block's end was reached; without this test the loop
        // would not finish.
        if (code != 0 || slot->m_Chunk.empty())
            break;
    }
    ReleaseCacheSlot(slot);
    return code >= 0;
}

// Counts the bytes from this position in the data area to the end of the file, or 0 when the file
// ends before it.
uint64_t ArchiveStorageReader::StoredBytesAvailable(uint64_t offset)
{
    uint64_t fileSize;
    {
        ScopedMutexLock lock(m_FileMutex);
        fileSize = m_ArchiveFile.Size();
    }
    uint64_t start = m_DataOffset + offset;
    return fileSize > start ? fileSize - start : 0;
}

// Offsets are relative to m_DataOffset. A file that ends early gives true with a smaller count, so
// callers must compare the count with what they asked for.
bool ArchiveStorageReader::ReadStoredBytes(uint64_t offset, uint64_t size, void* destination, uint64_t* count)
{
    *count = 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    ScopedMutexLock lock(m_FileMutex);
    // Steps over the 8-byte size field, which occupies stored bytes 5 to 12 and is not part of the
    // block's size. Reading 20 bytes at offset 0 takes bytes 0 to 4, then 15 bytes from 13 on; a
    // read at offset 10 starts at byte 18.
    if (m_SkipSizeField)
    {
        if (offset <= 4)
        {
            uint64_t head = std::min<uint64_t>(size, 5 - offset);
            uint64_t got = 0;
            if (!m_ArchiveFile.ReadAt(m_DataOffset + offset, head, out, &got))
                return false;
            *count += got;
            out += got;
            offset += got;
            size -= got;
            // The file ended inside the leading bytes, so nothing can follow the field.
            if (got < head)
                return true;
        }
        offset += 8;
    }
    if (size == 0)
        return true;
    uint64_t got = 0;
    if (!m_ArchiveFile.ReadAt(m_DataOffset + offset, size, out, &got))
        return false;
    *count += got;
    return true;
}

// Looks for a slot that can serve the offset and returns it with a user added, or null if the
// caller must acquire one. Several slots may hold the same streamed block at different positions.
ArchiveBlockCacheSlot* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t offset)
{
    bool streamed = IsStreamed(block);
    m_CacheMutex.Lock();
    for (size_t i = 0; i < m_Cache.size(); ++i)
    {
        ArchiveBlockCacheSlot* slot = m_Cache[i];
        if (slot->m_Block != static_cast<int32_t>(block))
            continue;
        if (!streamed)
        {
            // Holding a user keeps the slot from being recycled while we wait.
            slot->m_Users.fetch_add(1, std::memory_order_seq_cst);
            while (slot->m_Busy.load(std::memory_order_seq_cst) != 0)
            {
                m_CacheMutex.Unlock();
                Thread::Sleep(kBusyWaitSeconds);
                m_CacheMutex.Lock();
            }
            // A failed decode sets m_Block to -1 before it clears m_Busy. The waiter then drops
            // its user and returns null, and its caller tries the block in a slot of its own.
            if (slot->m_Block == static_cast<int32_t>(block))
            {
                m_CacheMutex.Unlock();
                return slot;
            }
            slot->m_Users.fetch_sub(1, std::memory_order_seq_cst);
            m_CacheMutex.Unlock();
            return nullptr;
        }
        // A streamed slot changes as it is read, so it is taken exclusively, and a busy one is
        // passed over rather than waited for.
        if (TryTake(slot->m_Busy))
        {
            uint64_t chunkEnd = uint64_t(slot->m_ChunkStart) + slot->m_Chunk.size();
            // Streams only run forward, so an offset before the chunk cannot be served. One equal
            // to chunkEnd can, because it is the first byte the next chunk will produce.
            if (slot->m_ChunkStart <= offset && offset <= chunkEnd)
            {
                slot->m_Users.fetch_add(1, std::memory_order_seq_cst);
                m_CacheMutex.Unlock();
                return slot;
            }
            slot->m_Busy.store(0, std::memory_order_seq_cst);
        }
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

// Binds a slot to the block and decodes the whole block or its first chunk. The least recently
// used eligible slot is reused; if there is none, a new one is added even when the cache already
// holds kMaxCacheSlots. Null is returned when nothing usable was decoded, with the reason in code.
ArchiveBlockCacheSlot* ArchiveStorageReader::AcquireCacheSlot(uint32_t block, int* code)
{
    ArchiveBlockCacheSlot* candidate = nullptr;
    {
        ScopedMutexLock lock(m_CacheMutex);
        double now = GetTimeSinceStartup();
        bool full = m_Cache.size() >= kMaxCacheSlots;
        for (size_t i = 0; i < m_Cache.size(); ++i)
        {
            ArchiveBlockCacheSlot* slot = m_Cache[i];
            if (!TryTake(slot->m_Busy))
                continue;
            bool eligible = slot->m_Users.load(std::memory_order_seq_cst) == 0 &&
                            (full || now - slot->m_LastUse >= kSlotIdleTime);
            if (eligible && (candidate == nullptr || slot->m_LastUse < candidate->m_LastUse))
            {
                // Only the best candidate so far stays claimed; the one it replaces is given back.
                if (candidate != nullptr)
                    candidate->m_Busy.store(0, std::memory_order_seq_cst);
                candidate = slot;
            }
            else
                slot->m_Busy.store(0, std::memory_order_seq_cst);
        }
        if (candidate == nullptr)
        {
            candidate = ORVEX_NEW(ArchiveBlockCacheSlot, kMemFile)();
            candidate->m_Busy.store(1, std::memory_order_seq_cst);
            m_Cache.push_back(candidate);
        }
        // Binding happens under the lock with m_Busy set, so another reader of the same whole
        // block finds this slot and waits for it.
        BindCacheSlot(candidate, block);
        candidate->m_Users.store(1, std::memory_order_seq_cst);
    }

    // Decoding runs without m_CacheMutex, so readers of other blocks can go on; m_Busy and the
    // user count keep the slot from being recycled meanwhile.
    bool streamed = IsStreamed(block);
    int result = streamed ? DecodeNextChunk(candidate) : DecodeWholeBlock(candidate);
    *code = result;
    // A streamed slot that ran short is still handed out, since its partial chunk can be read and
    // its stream continued later. A whole block that ran short is dropped.
    if (result == 0 || (result == 1 && streamed))
    {
        // Opens a whole block to waiting readers. A streamed slot stays busy until
        // ReleaseCacheSlot.
        if (!streamed)
            candidate->m_Busy.store(0, std::memory_order_seq_cst);
        return candidate;
    }
    ScopedMutexLock lock(m_CacheMutex);
    candidate->m_Block = -1;
    candidate->m_Users.fetch_sub(1, std::memory_order_seq_cst);
    candidate->m_Busy.store(0, std::memory_order_seq_cst);
    return nullptr;
}

void ArchiveStorageReader::ReleaseCacheSlot(ArchiveBlockCacheSlot* slot)
{
    ScopedMutexLock lock(m_CacheMutex);
    slot->m_LastUse = GetTimeSinceStartup();
    // Must be evaluated while the user is still counted and the lock held, as the slot's binding
    // cannot change until then.
    bool streamed = slot->m_Block >= 0 && IsStreamed(static_cast<uint32_t>(slot->m_Block));
    slot->m_Users.fetch_sub(1, std::memory_order_seq_cst);
    if (streamed)
        slot->m_Busy.store(0, std::memory_order_seq_cst);
}

void ArchiveStorageReader::BindCacheSlot(ArchiveBlockCacheSlot* slot, uint32_t block)
{
    bool streamed = IsStreamed(block);
    uint32_t type = m_BlocksInfo.m_Blocks[block].m_Flags & kArchiveCompressionTypeMask;
    // A decoder state is kept only for another streamed block of the same type; CreateStreamState
    // is then given the existing pointer.
    if (slot->m_DecoderState != nullptr && !(streamed && type == slot->m_DecoderStateType))
    {
        IDecompressor* previous = GetDecompressor(slot->m_DecoderStateType);
        if (previous != nullptr)
            previous->ReleaseStreamState(slot->m_DecoderState);
        slot->m_DecoderState = nullptr;
    }
    slot->m_Block = static_cast<int32_t>(block);
    // An empty chunk at 0 makes the first DecodeNextChunk begin at the start of the block.
    slot->m_ChunkStart = 0;
    slot->m_Chunk.resize_uninitialized(0);
    if (streamed && type != kCompressionNone)
    {
        IDecompressor* decompressor = GetDecompressor(type);
        if (decompressor != nullptr && decompressor->CreateStreamState(&slot->m_DecoderState))
            slot->m_DecoderStateType = type;
    }
    slot->m_Input.resize_uninitialized(0);
    slot->m_InputConsumed = 0;
    slot->m_InputFetched = 0;
}

// Returns 0 when the block is complete in m_Chunk, 1 when stored bytes are missing, -1 for an
// unknown type or bad data and -2 when reading the file fails.
int ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheSlot* slot)
{
    uint32_t block = static_cast<uint32_t>(slot->m_Block);
    const ArchiveStorageBlock& record = m_BlocksInfo.m_Blocks[block];
    uint32_t type = record.m_Flags & kArchiveCompressionTypeMask;
    IDecompressor* decompressor = GetDecompressor(type);
    if (decompressor == nullptr)
        return -1;
    uint32_t uncompressedSize = record.m_UncompressedSize;
    uint32_t compressedSize = record.m_CompressedSize;
    uint64_t storedOffset = m_CompressedOffsets[block];
    // Nothing is sized from the record before the file shows the stored bytes exist.
    if (StoredBytesAvailable(storedOffset) < compressedSize)
        return 1;

    uint64_t got = 0;
    // Equal sizes mean the bytes were stored as they are, whatever type the flags give, so they go
    // into the chunk without decoding.
    if (uncompressedSize == compressedSize)
    {
        slot->m_Chunk.resize_uninitialized(uncompressedSize);
        if (!ReadStoredBytes(storedOffset, compressedSize, slot->m_Chunk.data(), &got))
            return -2;
        if (got < compressedSize)
            return 1;
        slot->m_ChunkStart = 0;
        return 0;
    }
    slot->m_Input.resize_uninitialized(compressedSize);
    if (!ReadStoredBytes(storedOffset, compressedSize, slot->m_Input.data(), &got))
        return -2;
    if (got < compressedSize)
        return 1;
    bool ok = decompressor->DecompressGrowing(slot->m_Input.data(), compressedSize, uncompressedSize,
                                              slot->m_Chunk);
    // The stored input is not kept once decoded (its room, bounded by the
    // stored bytes, is reused by the slot's next block).
    slot->m_Input.resize_uninitialized(0);
    if (!ok || slot->m_Chunk.size() != uncompressedSize)
    {
        // Bad data, or fewer bytes than the block record states.
        ReleaseBuffer(slot->m_Chunk);
        ReportFileCorrupted(m_ArchiveEntry.Path());
        return -1;
    }
    slot->m_ChunkStart = 0;
    return 0;
}

// Replaces the slot's chunk with the next one and uses the same codes as DecodeWholeBlock. The
// caller must hold m_Busy. Decoder state and input position stay in the slot between calls, which
// lets each call carry on where the last one stopped.
int ArchiveStorageReader::DecodeNextChunk(ArchiveBlockCacheSlot* slot)
{
    uint32_t block = static_cast<uint32_t>(slot->m_Block);
    const ArchiveStorageBlock& record = m_BlocksInfo.m_Blocks[block];
    IDecompressor* decompressor = GetDecompressor(record.m_Flags & kArchiveCompressionTypeMask);
    if (decompressor == nullptr)
        return -1;
    uint32_t uncompressedSize = record.m_UncompressedSize;
    uint32_t compressedSize = record.m_CompressedSize;
    // Advances by what the last chunk really held, so a short chunk leaves no gap. If
    // kStreamChunkSize were 100, a 250-byte block would give chunks at 0, 100 and 200, the last 50
    // long, and then an empty one at 250.
    slot->m_ChunkStart += static_cast<uint32_t>(slot->m_Chunk.size());
    uint32_t chunkLength = std::min(uncompressedSize - slot->m_ChunkStart, kStreamChunkSize);
    slot->m_Chunk.resize_uninitialized(chunkLength);

    uint32_t filled = 0;
    int code = 0;
    while (filled < chunkLength)
    {
        uint32_t buffered = static_cast<uint32_t>(slot->m_Input.size());
        // Refills only when the buffered input is used up, because the refill overwrites the
        // buffer.
        if (slot->m_InputConsumed >= buffered && slot->m_InputFetched < compressedSize)
        {
            slot->m_InputConsumed = 0;
            uint32_t wanted = std::min(compressedSize - slot->m_InputFetched, kStreamChunkSize);
            slot->m_Input.resize_uninitialized(wanted);
            uint64_t got = 0;
            if (!ReadStoredBytes(m_CompressedOffsets[block] + slot->m_InputFetched, wanted,
                                 slot->m_Input.data(), &got))
            {
                slot->m_Input.resize_uninitialized(0);
                code = -2;
                break;
            }
            // Just the bytes that arrived are kept and counted, so a later call asks the file for
            // the rest.
            slot->m_Input.resize_uninitialized(static_cast<size_t>(got));
            slot->m_InputFetched += static_cast<uint32_t>(got);
            buffered = static_cast<uint32_t>(got);
        }
        uint32_t available = buffered - slot->m_InputConsumed;
        bool finish = available + slot->m_InputFetched == compressedSize &&
                      slot->m_ChunkStart + chunkLength == uncompressedSize;
        if (available == 0 && !finish)
        {
            code = 1;
            break;
        }
        // Both sizes go in as limits and come back as the bytes consumed and written.
        uint32_t sourceSize = available;
        uint32_t produced = chunkLength - filled;
        if (!decompressor->DecompressStream(slot->m_DecoderState,
                                            slot->m_Input.data() + slot->m_InputConsumed, &sourceSize,
                                            slot->m_Chunk.data() + filled, &produced, finish))
        {
            code = -1;
            break;
        }
        // No progress in either direction would repeat forever, so it is reported as short data.
        if (sourceSize == 0 && produced == 0)
        {
            code = 1;
            break;
        }
        slot->m_InputConsumed += sourceSize;
        filled += produced;
    }
    slot->m_Chunk.resize_uninitialized(filled);
    return code;
}

// Tries to parse the directory from the bytes just read. A first read at offset 0 is parsed in
// place; if that fails, its bytes are collected in m_LegacyDirectoryBuffer and parsing is repeated
// after each read that extends them.
void ArchiveStorageReader::FeedLegacyDirectory(uint64_t offset, const void* bytes, uint64_t count)
{
    if (offset == 0 && m_LegacyDirectoryBuffer == nullptr)
    {
        SingleBlockMemoryFileData* view =
            ORVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, const_cast<void*>(bytes), count, false);
        MemoryFile* file = ORVEX_NEW(MemoryFile, kMemFile)(kMemFile, view, kFileOpenRead);
        // Drops the local reference; the file still reads through the view in the next line.
        view->Release(kMemFile);
        m_DirectoryLoaded = ParseLegacyDirectory(file, m_Directory);
    }
    if (m_DirectoryLoaded)
        return;
    if (m_LegacyDirectoryBuffer == nullptr)
        m_LegacyDirectoryBuffer = ORVEX_NEW(MultiBlocksMemoryFileData,
                                            kMemFile)(kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
    // Only bytes that continue what was collected are taken: a gap would be parsed
    // as zeros, and bytes already held add nothing.
    if (offset != m_LegacyDirectoryBuffer->GetSize())
        return;
    m_LegacyDirectoryBuffer->Write(offset, count, bytes);
    MemoryFile* file = ORVEX_NEW(MemoryFile, kMemFile)(kMemFile, m_LegacyDirectoryBuffer, kFileOpenRead);
    m_DirectoryLoaded = ParseLegacyDirectory(file, m_Directory);
    if (m_DirectoryLoaded)
    {
        // The directory is complete, so the collected bytes are no longer needed; the null pointer
        // keeps the destructor from releasing them twice.
        m_LegacyDirectoryBuffer->Release(kMemFile);
        m_LegacyDirectoryBuffer = nullptr;
    }
}
