/*
 * Reads and writes the tables that describe an archive: header, block list and directory.
 * ReadArchiveSignature comes first and decides the path: FS archives go on to ReadArchiveFSHeader,
 * then the blocks info and directory readers, while the older kinds use ReadLegacyArchiveHeader or
 * ReadOldArchiveTables, which fill the same structures. The parsers continue from the accessor's
 * current position, so calls must follow the order of the data. The integers they decode are
 * big-endian and strings end with a zero byte. The write functions produce the FS layout, and the
 * size and offset functions compute positions from filled structures without touching a file.
 */
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"

#include <cstring>

const char* const kArchiveSignatureFS = "OrvexFS";
const char* const kArchiveSignatureWeb = "OrvexWeb";
const char* const kArchiveSignatureRaw = "OrvexRaw";
const char* const kArchiveSignatureArchive = "OrvexArchive";

namespace
{
// Newest FS version accepted when reading, and the one MakeDefaultArchiveHeader puts into new
// headers.
const uint32_t kMaxFSFormatVersion = 6;
// The one version accepted behind kArchiveSignatureArchive; lower and higher ones are both
// refused.
const uint32_t kOldArchiveFormatVersion = 5;
// Exclusive limit, so just the low eight bits may be set: 0xFF passes and 0x100 is refused.
const uint32_t kMaxArchiveFlags = 256;

// Gives 0 when the position is at or past the end, so the unsigned subtraction cannot wrap to a
// huge number.
uint64_t RemainingBytes(FileAccessor& file)
{
    uint64_t size = file.Size();
    uint64_t position = file.Position();
    return size > position ? size - position : 0;
}

// A count is only believed when the rest of the input can hold that many records
// of at least recordSize bytes each.
bool CountFits(FileAccessor& file, uint64_t count, uint64_t recordSize)
{
    // Dividing avoids the overflow that count * recordSize could have. With 100 bytes left and
    // records of 20, a count of 5 passes and 6 fails. recordSize must not be 0.
    return count <= RemainingBytes(file) / recordSize;
}

// A short read counts as failure, though the buffer may already be partly filled by then.
bool ReadExactly(FileAccessor& file, void* buffer, uint64_t count)
{
    uint64_t got = 0;
    return file.Read(count, buffer, &got) && got == count;
}

bool Is(const ArchiveStorageHeader& header, const char* signature)
{
    return strcmp(header.m_Signature.c_str(), signature) == 0;
}

// The list must already have count elements, since this fills them in place. After a false result
// the entries from the failing one on are not set, so the list must not be used.
bool ReadBlocks(FileAccessor& file, ArchiveBlockList& blocks, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t bytes[kArchiveBlockRecordSize];
        if (!ReadExactly(file, bytes, sizeof(bytes)))
            return false;
        ArchiveStorageBlock& block = blocks[i];
        // The top byte is widened first because a value of 128 or more shifted by 24 would
        // overflow a signed int. The other bytes stay below bit 24 and need no cast.
        block.m_UncompressedSize = (uint32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
        block.m_CompressedSize = (uint32_t(bytes[4]) << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7];
        block.m_Flags = static_cast<uint16_t>((bytes[8] << 8) | bytes[9]);
    }
    return true;
}

// Reads the directory form shared by FS archives and the old Archive kind. The count is checked
// before the resize, so a damaged count cannot cause a huge allocation. On failure the directory
// may hold a mix of read and empty nodes.
int ReadNodes(FileAccessor& file, ArchiveDirectory& directory)
{
    uint32_t count;
    if (!ReadBigEndianUInt32(file, count) || !CountFits(file, count, kArchiveNodeRecordFixedSize))
        return kArchiveReadTruncated;
    directory.clear();
    // Nodes hold a string, so they must be constructed before ReadArchiveString writes into them.
    directory.resize_initialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveStorageNode& node = directory[i];
        uint64_t offset, size;
        if (!ReadBigEndianUInt64(file, offset) || !ReadBigEndianUInt64(file, size) ||
            !ReadBigEndianUInt32(file, node.m_Flags) || !ReadArchiveString(file, node.m_Path))
            return kArchiveReadTruncated;
        node.m_Offset = static_cast<int64_t>(offset);
        node.m_Size = static_cast<int64_t>(size);
    }
    return kArchiveReadOk;
}

// Treats a short write as failure; bytes already written stay in the file.
bool WriteExactly(FileAccessor& file, const void* bytes, uint64_t count)
{
    uint64_t written = 0;
    return file.Write(count, bytes, &written) && written == count;
}

bool WriteBigEndianUInt32(FileAccessor& file, uint32_t value)
{
    uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return WriteExactly(file, bytes, 4);
}

bool WriteBigEndianUInt64(FileAccessor& file, uint64_t value)
{
    return WriteBigEndianUInt32(file, uint32_t(value >> 32)) && WriteBigEndianUInt32(file, uint32_t(value));
}
} // namespace

bool IsArchiveSignatureFS(const ArchiveStorageHeader& header)
{
    return Is(header, kArchiveSignatureFS);
}

// Covers Web and Raw but not kArchiveSignatureArchive, which has different tables and is tested
// separately where it matters.
bool IsArchiveSignatureLegacy(const ArchiveStorageHeader& header)
{
    return Is(header, kArchiveSignatureWeb) || Is(header, kArchiveSignatureRaw);
}

// Goes byte by byte so that the position ends exactly behind the zero byte, where the next field
// starts. If the input ends first, the result is false and text keeps the part read so far.
bool ReadArchiveString(FileAccessor& file, EngineString& text)
{
    text.clear();
    for (;;)
    {
        char c;
        uint64_t got = 0;
        if (!file.Read(1, &c, &got) || got != 1)
            return false;
        if (c == 0)
            return true;
        text.push_back(c);
    }
}

// Moves the position and does not restore it, so go back to the start before calling
// ReadArchiveSignature. Here the end of input closes the text just as a zero byte does, while
// ReadArchiveString fails in that case.
bool IsArchiveSignature(FileAccessor& file)
{
    EngineString text;
    text.reserve(64);
    for (;;)
    {
        char c;
        uint64_t got = 0;
        if (!file.Read(1, &c, &got) || got != 1 || c == 0)
            break;
        text.push_back(c);
    }
    return text == kArchiveSignatureFS || text == kArchiveSignatureWeb || text == kArchiveSignatureRaw ||
           text == kArchiveSignatureArchive;
}

bool ReadBigEndianUInt32(FileAccessor& file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadExactly(file, bytes, 4))
        return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

// The high half comes first: halves 1 and 2 give 0x100000002. The value is left alone unless both
// halves were read.
bool ReadBigEndianUInt64(FileAccessor& file, uint64_t& value)
{
    uint32_t high, low;
    if (!ReadBigEndianUInt32(file, high) || !ReadBigEndianUInt32(file, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

// Must run before the header parsers, which check m_Signature and expect the position right behind
// it. Input that ends inside the signature gives kArchiveReadUnusable, not kArchiveReadTruncated.
int ReadArchiveSignature(FileAccessor& file, ArchiveStorageHeader& header)
{
    if (!ReadArchiveString(file, header.m_Signature))
        return kArchiveReadUnusable;
    if (Is(header, kArchiveSignatureFS))
        return kArchiveReadOk;
    if (Is(header, kArchiveSignatureWeb))
    {
        // Old flags are modified here, not replaced, so m_Flags must have a value before the call:
        // 0xC3 becomes 0x80. ReadLegacyArchiveHeader later sets them to 0.
        header.m_Flags &= ~0x7Fu;
        return kArchiveReadOk;
    }
    if (Is(header, kArchiveSignatureRaw) || Is(header, kArchiveSignatureArchive))
    {
        // Clears the same seven bits, then marks the directory as stored with the block tables.
        header.m_Flags = (header.m_Flags & ~0x7Fu) | kArchiveDirectoryInBlocksInfo;
        return kArchiveReadOk;
    }
    return kArchiveReadUnusable;
}

int ReadArchiveFSHeader(FileAccessor& file, ArchiveStorageHeader& header)
{
    if (!Is(header, kArchiveSignatureFS))
        return kArchiveReadUnusable;
    uint64_t totalSize;
    if (!ReadBigEndianUInt32(file, header.m_FormatVersion))
        return kArchiveReadTruncated;
    // Checked before the remaining fields are parsed, so a version of 7 or more stops here with
    // the later header fields not yet read.
    if (header.m_FormatVersion > kMaxFSFormatVersion)
        return kArchiveReadUnusable;
    if (!ReadArchiveString(file, header.m_EngineVersion) ||
        !ReadArchiveString(file, header.m_EngineRevision) || !ReadBigEndianUInt64(file, totalSize) ||
        !ReadBigEndianUInt32(file, header.m_CompressedBlocksInfoSize) ||
        !ReadBigEndianUInt32(file, header.m_UncompressedBlocksInfoSize) ||
        !ReadBigEndianUInt32(file, header.m_Flags))
        return kArchiveReadTruncated;
    // A file size of 2^63 or more cannot be; kept signed, it would turn negative.
    if (totalSize > uint64_t(INT64_MAX))
        return kArchiveReadUnusable;
    header.m_TotalSize = static_cast<int64_t>(totalSize);
    // Blocks info may not be larger compressed than uncompressed: 120 against 100 is refused,
    // while equal sizes pass.
    if (header.m_UncompressedBlocksInfoSize < header.m_CompressedBlocksInfoSize ||
        header.m_Flags >= kMaxArchiveFlags)
        return kArchiveReadUnusable;
    return kArchiveReadOk;
}

// Turns a Web or Raw header into the structures used for FS archives, describing all the data as a
// single block. The signature must have been read already. Which fields are present depends on the
// version, so each test below has to match exactly or every later field is read from the wrong
// place. sizeFieldInBlock may be null.
int ReadLegacyArchiveHeader(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                            bool* sizeFieldInBlock)
{
    bool web = Is(header, kArchiveSignatureWeb);
    if (!web && !Is(header, kArchiveSignatureRaw))
        return kArchiveReadUnusable;
    if (sizeFieldInBlock != nullptr)
        *sizeFieldInBlock = false;
    uint32_t ignored, headerSize, levelLimit, levelCount;
    if (!ReadBigEndianUInt32(file, header.m_FormatVersion) ||
        !ReadArchiveString(file, header.m_EngineVersion) || !ReadArchiveString(file, header.m_EngineRevision))
        return kArchiveReadTruncated;
    // From version 4 on, 20 bytes come before the sizes; they are skipped without being checked.
    if (header.m_FormatVersion >= 4)
    {
        uint8_t hashAndCrc[20];
        if (!ReadExactly(file, hashAndCrc, sizeof(hashAndCrc)))
            return kArchiveReadTruncated;
    }
    if (!ReadBigEndianUInt32(file, ignored) || !ReadBigEndianUInt32(file, headerSize) ||
        !ReadBigEndianUInt32(file, levelLimit) || !ReadBigEndianUInt32(file, levelCount))
        return kArchiveReadTruncated;
    // Each level takes two 4-byte values, hence 8 bytes per record.
    if (levelLimit > levelCount || !CountFits(file, levelCount, 8))
        return kArchiveReadTruncated;
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    // The values are running ends, so each pair replaces the one before and the last gives the
    // totals. Levels (100, 300) and (250, 900) leave 250 compressed and 900 uncompressed bytes.
    // With no levels both stay 0.
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!ReadBigEndianUInt32(file, compressedEnd) || !ReadBigEndianUInt32(file, uncompressedEnd))
            return kArchiveReadTruncated;
    uint32_t completeSize = 0;
    if (header.m_FormatVersion >= 2 && !ReadBigEndianUInt32(file, completeSize))
        return kArchiveReadTruncated;
    if (header.m_FormatVersion >= 3 && !ReadBigEndianUInt32(file, ignored))
        return kArchiveReadTruncated;

    // Stays 0 for versions below 2, which have no such field.
    header.m_TotalSize = completeSize;
    // The header size goes into the blocks info fields because GetArchiveDataOffset returns this
    // field as the start of the data for these kinds.
    header.m_CompressedBlocksInfoSize = headerSize;
    header.m_UncompressedBlocksInfoSize = headerSize;
    header.m_Flags = 0;

    ArchiveStorageBlock block;
    block.m_UncompressedSize = uncompressedEnd;
    block.m_CompressedSize = compressedEnd;
    block.m_Flags = uint16_t(kArchiveBlockStreamed | (web ? kCompressionLzma : kCompressionNone));
    // The 8 size bytes of the classic stream are stored but never read.
    if (web && block.m_CompressedSize > 8)
    {
        // A stored size of 1000 gives a block of 992, and the flag tells the caller about the
        // extra 8 bytes. Sizes up to 8 are left as they are, so the result cannot wrap or become
        // 0.
        block.m_CompressedSize -= 8;
        if (sizeFieldInBlock != nullptr)
            *sizeFieldInBlock = true;
    }
    blocksInfo.m_Hash = Hash128();
    blocksInfo.m_Blocks.clear();
    blocksInfo.m_Blocks.push_back(block);
    return kArchiveReadOk;
}

// The position must be at the start of the directory. Unlike ReadNodes, the path comes first and
// offset and size are 32 bits wide.
int ReadLegacyArchiveDirectory(FileAccessor& file, ArchiveDirectory& directory)
{
    uint32_t count;
    if (!ReadBigEndianUInt32(file, count) || !CountFits(file, count, kArchiveLegacyNodeRecordFixedSize))
        return kArchiveReadTruncated;
    directory.clear();
    directory.resize_initialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveStorageNode& node = directory[i];
        uint32_t offset, size;
        if (!ReadArchiveString(file, node.m_Path) || !ReadBigEndianUInt32(file, offset) ||
            !ReadBigEndianUInt32(file, size))
            return kArchiveReadTruncated;
        node.m_Offset = offset;
        node.m_Size = size;
        // These records carry no flags, so the flag is derived from the file name.
        node.m_Flags = IsSerializedFileName(node.m_Path.c_str()) ? kArchiveNodeSerializedFile : 0;
    }
    return kArchiveReadOk;
}

// Fills header, blocks and directory in one call for Raw and kArchiveSignatureArchive; other
// kinds, Web included, are refused. Call it right after ReadArchiveSignature. Its seeks count from
// the start of the file.
int ReadOldArchiveTables(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                         ArchiveDirectory& directory)
{
    if (Is(header, kArchiveSignatureRaw))
    {
        int result = ReadLegacyArchiveHeader(file, header, blocksInfo);
        if (result != kArchiveReadOk)
            return result;
        // The directory lies at the start of the data, which need not be where the header parser
        // stopped.
        if (!file.Seek(static_cast<int64_t>(GetArchiveDataOffset(header)), kFileSeekBegin))
            return kArchiveReadTruncated;
        return ReadLegacyArchiveDirectory(file, directory);
    }
    if (!Is(header, kArchiveSignatureArchive))
        return kArchiveReadUnusable;

    // The signature is followed by the position of the real header. Seek takes a signed offset, so
    // larger values are rejected before the cast.
    uint64_t headerOffset;
    if (!ReadBigEndianUInt64(file, headerOffset) || headerOffset > static_cast<uint64_t>(INT64_MAX) ||
        !file.Seek(static_cast<int64_t>(headerOffset), kFileSeekBegin))
        return kArchiveReadTruncated;
    if (!ReadBigEndianUInt32(file, header.m_FormatVersion))
        return kArchiveReadTruncated;
    if (header.m_FormatVersion != kOldArchiveFormatVersion)
        return kArchiveReadUnusable;
    uint8_t unused[16];
    uint32_t ignored, tablesOffset, dataOffset, blockCount;
    if (!ReadArchiveString(file, header.m_EngineVersion) ||
        !ReadArchiveString(file, header.m_EngineRevision) || !ReadExactly(file, unused, sizeof(unused)) ||
        !ReadBigEndianUInt32(file, ignored) || !ReadBigEndianUInt32(file, ignored) ||
        !ReadBigEndianUInt32(file, tablesOffset))
        return kArchiveReadTruncated;
    // The tables are found relative to the header: with a header at 1000 and tablesOffset 80,
    // reading goes on at 1080. There come the data offset, the nodes and then the blocks.
    if (!file.Seek(static_cast<int64_t>(headerOffset + tablesOffset), kFileSeekBegin) ||
        !ReadBigEndianUInt32(file, dataOffset))
        return kArchiveReadTruncated;
    int result = ReadNodes(file, directory);
    if (result != kArchiveReadOk)
        return result;
    if (!ReadBigEndianUInt32(file, blockCount))
        return kArchiveReadTruncated;

    blocksInfo.m_Hash = Hash128();
    blocksInfo.m_Blocks.clear();
    if (blockCount > 0)
    {
        // One start value, the ends, then one more offset entry than blocks.
        if (RemainingBytes(file) < 8 + 8 * uint64_t(blockCount) + 16 * (uint64_t(blockCount) + 1))
            return kArchiveReadTruncated;
        // Needs no initial values, since the first loop sets the uncompressed sizes and the second
        // the compressed sizes and flags.
        blocksInfo.m_Blocks.resize_uninitialized(blockCount);
        uint64_t previous;
        if (!ReadBigEndianUInt64(file, previous))
            return kArchiveReadTruncated;
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            uint64_t end;
            if (!ReadBigEndianUInt64(file, end))
                return kArchiveReadTruncated;
            // Sizes are differences of neighbouring bounds: 0, 131072 and 200000 give blocks of
            // 131072 and 68928 bytes.
            blocksInfo.m_Blocks[i].m_UncompressedSize = static_cast<uint32_t>(end - previous);
            previous = end;
        }
        uint64_t offset = 0;
        // Runs one step past the last block because a block's compressed size is known once the
        // next offset is read. Offsets 64, 1064 and 1564 give sizes 1000 and 500.
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t nextOffset;
            uint32_t type, flags;
            if (!ReadBigEndianUInt64(file, nextOffset) || !ReadBigEndianUInt32(file, type) ||
                !ReadBigEndianUInt32(file, flags))
                return kArchiveReadTruncated;
            if (i > 0)
                blocksInfo.m_Blocks[i - 1].m_CompressedSize = static_cast<uint32_t>(nextOffset - offset);
            // Type and flags belong to the block that starts at this entry, so those of the
            // closing entry are dropped. The lowest flag bit becomes kArchiveBlockStreamed.
            if (i < blockCount)
                blocksInfo.m_Blocks[i].m_Flags = static_cast<uint16_t>(
                    (type & kArchiveCompressionTypeMask) | ((flags & 1) ? kArchiveBlockStreamed : 0));
            offset = nextOffset;
        }
    }
    // Holds the data offset, not a size, because GetArchiveDataOffset reads it from here for this
    // kind.
    header.m_CompressedBlocksInfoSize = dataOffset;
    header.m_UncompressedBlocksInfoSize = dataOffset;
    header.m_Flags = kArchiveDirectoryInBlocksInfo;
    return kArchiveReadOk;
}

// Expects the position at the hash, in data that is already uncompressed. The hash is copied as
// raw bytes with no change of byte order. On failure the block list may contain unset entries and
// must be dropped.
int ReadArchiveBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo)
{
    uint32_t count;
    if (!ReadExactly(file, &blocksInfo.m_Hash, sizeof(blocksInfo.m_Hash)) ||
        !ReadBigEndianUInt32(file, count) || !CountFits(file, count, kArchiveBlockRecordSize))
        return kArchiveReadTruncated;
    blocksInfo.m_Blocks.clear();
    blocksInfo.m_Blocks.resize_uninitialized(count);
    return ReadBlocks(file, blocksInfo.m_Blocks, count) ? kArchiveReadOk : kArchiveReadTruncated;
}

// Picks the record form by signature. kArchiveSignatureArchive is refused because
// ReadOldArchiveTables reads that directory together with its blocks.
int ReadArchiveDirectory(FileAccessor& file, const ArchiveStorageHeader& header, ArchiveDirectory& directory)
{
    if (IsArchiveSignatureLegacy(header))
        return ReadLegacyArchiveDirectory(file, directory);
    if (Is(header, kArchiveSignatureArchive))
        return kArchiveReadUnusable;
    return ReadNodes(file, directory);
}

bool WriteArchiveString(FileAccessor& file, const char* text)
{
    // The extra byte is the closing zero that ReadArchiveString needs to find the end. text must
    // not be null.
    return WriteExactly(file, text, strlen(text) + 1);
}

// Writes the fields in the order that ReadArchiveSignature and ReadArchiveFSHeader read them,
// whatever signature the header holds. Writing stops at the first failure, and the output so far
// remains.
bool WriteArchiveHeader(FileAccessor& file, const ArchiveStorageHeader& header)
{
    return WriteArchiveString(file, header.m_Signature.c_str()) &&
           WriteBigEndianUInt32(file, header.m_FormatVersion) &&
           WriteArchiveString(file, header.m_EngineVersion.c_str()) &&
           WriteArchiveString(file, header.m_EngineRevision.c_str()) &&
           WriteBigEndianUInt64(file, static_cast<uint64_t>(header.m_TotalSize)) &&
           WriteBigEndianUInt32(file, header.m_CompressedBlocksInfoSize) &&
           WriteBigEndianUInt32(file, header.m_UncompressedBlocksInfoSize) &&
           WriteBigEndianUInt32(file, header.m_Flags);
}

// Mirrors ReadArchiveBlocksInfo, so a change to one needs the same change in the other and in
// GetArchiveBlocksInfoSize. A record is 4 + 4 + 2 bytes.
bool WriteArchiveBlocksInfo(FileAccessor& file, const ArchiveBlocksInfo& blocksInfo)
{
    if (!WriteExactly(file, &blocksInfo.m_Hash, sizeof(blocksInfo.m_Hash)) ||
        !WriteBigEndianUInt32(file, static_cast<uint32_t>(blocksInfo.m_Blocks.size())))
        return false;
    for (const ArchiveStorageBlock& block : blocksInfo.m_Blocks)
    {
        uint8_t flags[2] = {uint8_t(block.m_Flags >> 8), uint8_t(block.m_Flags)};
        if (!WriteBigEndianUInt32(file, block.m_UncompressedSize) ||
            !WriteBigEndianUInt32(file, block.m_CompressedSize) || !WriteExactly(file, flags, 2))
            return false;
    }
    return true;
}

// Keeps the field order of ReadNodes. The path goes last, and its zero byte marks where the next
// record begins.
bool WriteArchiveDirectory(FileAccessor& file, const ArchiveDirectory& directory)
{
    if (!WriteBigEndianUInt32(file, static_cast<uint32_t>(directory.size())))
        return false;
    for (const ArchiveStorageNode& node : directory)
        if (!WriteBigEndianUInt64(file, static_cast<uint64_t>(node.m_Offset)) ||
            !WriteBigEndianUInt64(file, static_cast<uint64_t>(node.m_Size)) ||
            !WriteBigEndianUInt32(file, node.m_Flags) || !WriteArchiveString(file, node.m_Path.c_str()))
            return false;
    return true;
}

// Sizes start at 0 and can be filled in later without moving anything, because those fields have a
// fixed width; changing one of the strings can change the header's length.
void MakeDefaultArchiveHeader(ArchiveStorageHeader& header)
{
    header.m_Signature = kArchiveSignatureFS;
    header.m_FormatVersion = kMaxFSFormatVersion;
    header.m_EngineVersion = "5.x.x";
    header.m_EngineRevision = "5.3.0p0";
    header.m_TotalSize = 0;
    header.m_CompressedBlocksInfoSize = 0;
    header.m_UncompressedBlocksInfoSize = 0;
    header.m_Flags = 0;
}

uint64_t GetArchiveHeaderSize(const ArchiveStorageHeader& header)
{
    // The 27 bytes are three closing zeros, the 4-byte version, the 8-byte total size and three
    // 4-byte fields. The default header takes 7 + 5 + 7 + 27 = 46 bytes.
    return header.m_Signature.size() + header.m_EngineVersion.size() + header.m_EngineRevision.size() + 27;
}

uint64_t GetArchiveBlocksInfoSize(const ArchiveBlocksInfo& blocksInfo)
{
    // The 20 bytes are the 16-byte hash and the 4-byte count.
    return 20 + uint64_t(kArchiveBlockRecordSize) * blocksInfo.m_Blocks.size();
}

uint64_t GetArchiveDirectorySize(const ArchiveDirectory& directory)
{
    // Starts with the 4-byte count. Per node, the fixed part has to cover offset, size, flags and
    // the path's closing zero for the sum to match WriteArchiveDirectory.
    uint64_t size = 4;
    for (const ArchiveStorageNode& node : directory)
        size += kArchiveNodeRecordFixedSize + node.m_Path.size();
    return size;
}

int64_t GetArchiveBlocksInfoOffset(const ArchiveStorageHeader& header)
{
    // Counted back from the end of the archive: a total of 1000 with 120 compressed bytes gives
    // 880. A total of 0 means the size is not known yet, and callers must handle the -1.
    if ((header.m_Flags & kArchiveBlocksInfoAtEnd) != 0)
        return header.m_TotalSize == 0 ? -1 : header.m_TotalSize - int64_t(header.m_CompressedBlocksInfoSize);
    return static_cast<int64_t>(GetArchiveHeaderSize(header));
}

// For the older kinds the readers above stored the offset in the size field. In FS archives data
// follows the header directly when the blocks info is at the end, otherwise it follows the blocks
// info: 46 + 120 = 166.
uint64_t GetArchiveDataOffset(const ArchiveStorageHeader& header)
{
    if (Is(header, kArchiveSignatureArchive) || IsArchiveSignatureLegacy(header))
        return header.m_CompressedBlocksInfoSize;
    if ((header.m_Flags & kArchiveBlocksInfoAtEnd) != 0)
        return GetArchiveHeaderSize(header);
    return GetArchiveHeaderSize(header) + header.m_CompressedBlocksInfoSize;
}

// Tells how far the file must reach before its metadata can be read. With the blocks info at the
// end that is the whole archive, and 0 means the total is unknown.
uint64_t GetArchiveMetadataEnd(const ArchiveStorageHeader& header)
{
    if (IsArchiveSignatureLegacy(header))
        return header.m_CompressedBlocksInfoSize;
    if ((header.m_Flags & kArchiveBlocksInfoAtEnd) != 0)
        return header.m_TotalSize == 0 ? 0 : static_cast<uint64_t>(header.m_TotalSize);
    // The at-end case has returned by now, so the offset cannot be -1 and the cast is sound.
    return static_cast<uint64_t>(GetArchiveBlocksInfoOffset(header)) + header.m_CompressedBlocksInfoSize;
}

// A name without extension counts as serialized, so "level0" and "a.assets" give true while
// "a.txt" gives false.
bool IsSerializedFileName(const char* path)
{
    EngineString extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}
