#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

// Writes an "OrvexFS" archive from a stream of node data cut into blocks and a
// list of named nodes, keeping the CRC-32 of the uncompressed data. Without a
// temporary file the blocks-info section goes at the end of the file; with one,
// the data is written aside first and the section follows the header.
// Used by one thread; allocated under kMemFile.
class ArchiveStorageWriter
{
public:
    static constexpr uint32_t kStreamPieceSize = 0x20000;
    static constexpr uint32_t kCopyPieceSize = 0x8000;

    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    bool Open(const char* path, bool useTemporaryFile);
    bool BeginBlock(bool streamed, uint32_t compressionType, uint32_t compressionLevel, uint32_t chunkSize);
    bool AddData(const void* bytes, uint64_t count);
    bool AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size);
    bool Finish(uint32_t* crc = nullptr);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }

private:
    bool EndBlock(bool final);
    bool FlushChunk();
    bool WriteStreamPiece(bool final);
    bool WriteBytes(const void* bytes, uint64_t count);
    bool WriteBlocksInfoSection();
    bool ReserveHeader();
    void Fail(const char* format, const char* path) const;
    std::string TemporaryPath() const { return m_Path + ".tmp"; }

    std::string m_Path;
    FileAccessor m_Output;
    std::map<std::string, size_t> m_NodeNames;
    ArchiveStorageHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveDirectory m_Directory = ArchiveDirectory(kMemFile);
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_DataTotal = 0;
    uint32_t m_Crc = 0;
    uint32_t m_CompressionLevel = 5;
    uint32_t m_ChunkSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_StreamState = nullptr;
    dynamic_array<uint8_t> m_InputBuffer = dynamic_array<uint8_t>(kMemDynamicArray);
    dynamic_array<uint8_t> m_OutputBuffer = dynamic_array<uint8_t>(kMemDynamicArray);
    ArchiveStorageBlock m_CurrentBlock = {0, 0, 0};
    bool m_BlockBegun = false;
    bool m_UseTemporaryFile = false;
};
