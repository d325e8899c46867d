#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Strings/EngineString.h"

class FileAccessor;

// The four archive containers, told apart by the NUL-terminated signature at
// offset 0. Every integer is big-endian, strings are NUL-terminated, nothing is
// aligned or padded.
extern const char* const kArchiveSignatureFS;
extern const char* const kArchiveSignatureWeb;
extern const char* const kArchiveSignatureRaw;
extern const char* const kArchiveSignatureArchive;

// Header flags.
constexpr uint32_t kArchiveCompressionTypeMask = 0x3F;
constexpr uint32_t kArchiveDirectoryInBlocksInfo = 0x40;
constexpr uint32_t kArchiveBlocksInfoAtEnd = 0x80;
// Block flags (the low 6 bits are the compression type as well).
constexpr uint32_t kArchiveBlockStreamed = 0x40;
// Node flags; other bits are carried unchanged.
constexpr uint32_t kArchiveNodeDirectory = 1;
constexpr uint32_t kArchiveNodeSerializedFile = 4;

// Results of the readers below.
enum ArchiveReadResult : int
{
    kArchiveReadOk = 0,
    kArchiveReadTruncated = 1,
    kArchiveReadUnusable = -1,
};

struct ArchiveStorageHeader
{
    EngineString m_Signature;
    uint32_t m_FormatVersion = 0;
    EngineString m_EngineVersion;
    EngineString m_EngineRevision;
    int64_t m_TotalSize = 0;
    // The legacy containers keep their data offset in both sizes.
    uint32_t m_CompressedBlocksInfoSize = 0;
    uint32_t m_UncompressedBlocksInfoSize = 0;
    uint32_t m_Flags = 0;
};

struct ArchiveStorageBlock
{
    uint32_t m_UncompressedSize;
    uint32_t m_CompressedSize;
    uint16_t m_Flags;
};

struct ArchiveStorageNode
{
    int64_t m_Offset = 0;
    int64_t m_Size = 0;
    uint32_t m_Flags = 0;
    EngineString m_Path;
};

typedef dynamic_array<ArchiveStorageBlock> ArchiveBlockList;
typedef dynamic_array<ArchiveStorageNode> ArchiveDirectory;

struct ArchiveBlocksInfo
{
    Hash128 m_Hash;
    ArchiveBlockList m_Blocks = ArchiveBlockList(kMemFile);
};

// Serialised sizes; fixed here so a change of the records cannot slip into the format.
const uint32_t kArchiveBlockRecordSize = 10;
const uint32_t kArchiveNodeRecordFixedSize = 21;
const uint32_t kArchiveLegacyNodeRecordFixedSize = 9;

bool IsArchiveSignatureFS(const ArchiveStorageHeader& header);
bool IsArchiveSignatureLegacy(const ArchiveStorageHeader& header);

// Readers over an accessor positioned at the field to read: 0 success, 1 short
// read or truncated data, -1 unusable content. They log nothing. Counts read
// from the file are refused (1) when the bytes left after them cannot hold that
// many entries, before anything is sized from them.
bool IsArchiveSignature(FileAccessor& file);
int ReadArchiveSignature(FileAccessor& file, ArchiveStorageHeader& header);
int ReadArchiveFSHeader(FileAccessor& file, ArchiveStorageHeader& header);
// sizeFieldInBlock (optional): set when the "OrvexWeb" stream's 8-byte size field
// lies inside the stored bytes, in which case the block's size excludes it.
int ReadLegacyArchiveHeader(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                            bool* sizeFieldInBlock = nullptr);
int ReadOldArchiveTables(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                         ArchiveDirectory& directory);
int ReadArchiveBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo);
int ReadArchiveDirectory(FileAccessor& file, const ArchiveStorageHeader& header, ArchiveDirectory& directory);
int ReadLegacyArchiveDirectory(FileAccessor& file, ArchiveDirectory& directory);

bool ReadArchiveString(FileAccessor& file, EngineString& text);
bool ReadBigEndianUInt32(FileAccessor& file, uint32_t& value);
bool ReadBigEndianUInt64(FileAccessor& file, uint64_t& value);

// Writers of the "OrvexFS" records; true only when every write wrote all its bytes.
bool WriteArchiveHeader(FileAccessor& file, const ArchiveStorageHeader& header);
bool WriteArchiveString(FileAccessor& file, const char* text);
bool WriteArchiveBlocksInfo(FileAccessor& file, const ArchiveBlocksInfo& blocksInfo);
bool WriteArchiveDirectory(FileAccessor& file, const ArchiveDirectory& directory);

// "OrvexFS", version 6, "5.x.x", "5.3.0p0", zero sizes and flags.
void MakeDefaultArchiveHeader(ArchiveStorageHeader& header);

uint64_t GetArchiveHeaderSize(const ArchiveStorageHeader& header);
uint64_t GetArchiveBlocksInfoSize(const ArchiveBlocksInfo& blocksInfo);
uint64_t GetArchiveDirectorySize(const ArchiveDirectory& directory);
// -1 for blocks info at the end of an archive whose total size is unknown (0).
int64_t GetArchiveBlocksInfoOffset(const ArchiveStorageHeader& header);
uint64_t GetArchiveDataOffset(const ArchiveStorageHeader& header);
// Leading bytes that must be present before a reader can open a partial file.
uint64_t GetArchiveMetadataEnd(const ArchiveStorageHeader& header);

// True for a path without extension, or with the extension "assets" or "sharedAssets".
bool IsSerializedFileName(const char* path);
