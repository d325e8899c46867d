#include "Runtime/Files/Archive/ArchiveStorageWriter.h"

#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <algorithm>

ArchiveStorageWriter::ArchiveStorageWriter()
{
    MakeDefaultArchiveHeader(m_Header);
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    if (m_Compressor != nullptr)
    {
        if (m_StreamState != nullptr)
            m_Compressor->ReleaseStreamState(m_StreamState);
        ORVEX_DELETE(m_Compressor, kMemFile);
    }
    m_Output.Close();
}

void ArchiveStorageWriter::Fail(const char* format, const char* path) const
{
    ErrorString(FormatString(format, path).c_str());
}

bool ArchiveStorageWriter::ReserveHeader()
{
    return m_Output.Truncate(GetArchiveHeaderSize(m_Header)) && m_Output.Seek(0, kFileSeekEnd);
}

bool ArchiveStorageWriter::WriteBytes(const void* bytes, uint64_t count)
{
    uint64_t written = 0;
    return count == 0 || (m_Output.Write(count, bytes, &written) && written == count);
}

bool ArchiveStorageWriter::Open(const char* path, bool useTemporaryFile)
{
    m_Path = path;
    m_UseTemporaryFile = useTemporaryFile;
    m_NodeNames.clear();
    m_Header.m_Flags = useTemporaryFile ? 0 : kArchiveBlocksInfoAtEnd;
    m_BlocksInfo.m_Blocks.clear();
    m_BlocksInfo.m_Hash = Hash128();
    m_Directory.clear();
    m_UncompressedTotal = 0;
    m_DataTotal = 0;
    m_Crc = CRC32Begin();

    std::string target = useTemporaryFile ? TemporaryPath() : m_Path;
    if (!m_Output.Open(target.c_str(), kFileOpenWrite))
    {
        Fail("Unable to open archive file for writing: '%s'", target.c_str());
        return false;
    }
    if (!useTemporaryFile && !ReserveHeader())
    {
        Fail("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, uint32_t compressionType, uint32_t compressionLevel,
                                      uint32_t chunkSize)
{
    if (m_BlockBegun && !EndBlock(true))
        return false;
    // A chunk of no bytes could never be filled.
    if (!streamed && chunkSize == 0)
        return false;
    if (m_Compressor != nullptr)
    {
        bool keep = m_Compressor->GetCompressionType() == compressionType &&
                    (!streamed || m_Compressor->CreateStreamState(&m_StreamState, compressionLevel));
        if (!keep)
        {
            if (m_StreamState != nullptr)
                m_Compressor->ReleaseStreamState(m_StreamState);
            m_StreamState = nullptr;
            if (m_Compressor->GetCompressionType() != compressionType)
                ORVEX_DELETE(m_Compressor, kMemFile);
        }
    }
    m_ChunkSize = chunkSize;
    m_CompressionLevel = compressionLevel;
    if (compressionType != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateArchiveCompressor(compressionType, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && m_StreamState == nullptr &&
        !m_Compressor->CreateStreamState(&m_StreamState, compressionLevel))
        return false;
    m_CurrentBlock.m_UncompressedSize = 0;
    m_CurrentBlock.m_CompressedSize = 0;
    m_CurrentBlock.m_Flags = static_cast<uint16_t>((streamed ? kArchiveBlockStreamed : 0) |
                                                   (compressionType & kArchiveCompressionTypeMask));
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageWriter::AddData(const void* bytes, uint64_t count)
{
    if (!m_BlockBegun)
    {
        Fail("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    if ((m_CurrentBlock.m_Flags & kArchiveBlockStreamed) != 0)
    {
        if (!m_InputBuffer.empty())
        {
            Fail("Compression buffer must not be used for the streamed block!", m_Path.c_str());
            return false;
        }
        m_InputBuffer.set_borrowed(const_cast<uint8_t*>(source), static_cast<size_t>(count));
        bool ok = WriteStreamPiece(false);
        m_InputBuffer = dynamic_array<uint8_t>(kMemDynamicArray);
        return ok;
    }

    while (count > 0)
    {
        uint64_t room = m_ChunkSize - m_InputBuffer.size();
        uint64_t take = std::min<uint64_t>(room, count);
        if (m_InputBuffer.empty() && take == m_ChunkSize)
            m_InputBuffer.set_borrowed(const_cast<uint8_t*>(source), static_cast<size_t>(take));
        else
            m_InputBuffer.insert(m_InputBuffer.end(), source, source + take);
        source += take;
        count -= take;
        if (m_InputBuffer.size() == m_ChunkSize)
        {
            bool borrowed = m_InputBuffer.data() == source - take && take == m_ChunkSize;
            bool ok = FlushChunk();
            if (borrowed)
                m_InputBuffer = dynamic_array<uint8_t>(kMemDynamicArray);
            if (!ok)
                return false;
        }
    }
    return true;
}

bool ArchiveStorageWriter::FlushChunk()
{
    uint32_t length = static_cast<uint32_t>(m_InputBuffer.size());
    if (length == 0)
        return true;
    const uint8_t* chunk = m_InputBuffer.data();
    m_Crc = CRC32Update(m_Crc, chunk, length);

    const uint8_t* stored = chunk;
    uint32_t storedLength = length;
    if (m_Compressor != nullptr)
    {
        // The output must come out strictly smaller: a block whose two sizes are
        // equal is read back as stored bytes.
        m_OutputBuffer.resize_uninitialized(length);
        uint32_t capacity = length - 1;
        if (capacity > 0 &&
            m_Compressor->Compress(chunk, length, m_OutputBuffer.data(), &capacity, m_CompressionLevel))
        {
            stored = m_OutputBuffer.data();
            storedLength = capacity;
        }
    }
    if (!WriteBytes(stored, storedLength))
    {
        Fail("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
        return false;
    }
    m_InputBuffer.resize_uninitialized(0);
    m_UncompressedTotal += length;
    m_DataTotal += storedLength;
    m_CurrentBlock.m_UncompressedSize = length;
    m_CurrentBlock.m_CompressedSize = storedLength;
    m_BlocksInfo.m_Blocks.push_back(m_CurrentBlock);
    m_CurrentBlock.m_UncompressedSize = 0;
    m_CurrentBlock.m_CompressedSize = 0;
    return true;
}

bool ArchiveStorageWriter::WriteStreamPiece(bool final)
{
    uint64_t length = m_InputBuffer.size();
    uint64_t written = 0;
    if (length > 0 || final)
    {
        m_Crc = CRC32Update(m_Crc, m_InputBuffer.data(), static_cast<size_t>(length));
        if (m_StreamState != nullptr)
        {
            m_OutputBuffer.resize_uninitialized(kStreamPieceSize);
            uint64_t consumed = 0;
            for (;;)
            {
                uint32_t sourceSize =
                    static_cast<uint32_t>(std::min<uint64_t>(length - consumed, 0x7FFFFFFF));
                uint32_t produced = kStreamPieceSize;
                if (!m_Compressor->CompressStream(m_StreamState, m_InputBuffer.data() + consumed, &sourceSize,
                                                  m_OutputBuffer.data(), &produced, final))
                {
                    Fail("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                    return false;
                }
                consumed += sourceSize;
                if (!WriteBytes(m_OutputBuffer.data(), produced))
                {
                    Fail("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                    return false;
                }
                written += produced;
                if (consumed >= length && (!final || produced == 0))
                    break;
            }
        }
        else
        {
            if (!WriteBytes(m_InputBuffer.data(), length))
            {
                Fail("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            written = length;
        }
    }
    m_InputBuffer.resize_uninitialized(0);
    m_UncompressedTotal += length;
    m_DataTotal += written;
    m_CurrentBlock.m_UncompressedSize += static_cast<uint32_t>(length);
    m_CurrentBlock.m_CompressedSize += static_cast<uint32_t>(written);
    if (final && m_CurrentBlock.m_UncompressedSize > 0)
    {
        m_BlocksInfo.m_Blocks.push_back(m_CurrentBlock);
        m_CurrentBlock.m_UncompressedSize = 0;
        m_CurrentBlock.m_CompressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::EndBlock(bool final)
{
    if (!m_BlockBegun)
    {
        Fail("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if ((m_CurrentBlock.m_Flags & kArchiveBlockStreamed) != 0)
        return WriteStreamPiece(final);
    return FlushChunk();
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size)
{
    if (!m_NodeNames.emplace(path, m_Directory.size()).second)
    {
        Fail("Node '%s' already exists in the archive", path);
        return false;
    }
    for (const ArchiveStorageNode& node : m_Directory)
    {
        // Ends are compared in 128 bits: ranges copied from a damaged archive
        // may end past the signed 64-bit range.
        bool apart = static_cast<__int128>(offset) + size <= node.m_Offset ||
                     static_cast<__int128>(node.m_Offset) + node.m_Size <= offset;
        if (!apart)
        {
            ErrorString(FormatString("Node '%s' overlaps with existing node '%s' in the archive", path,
                                     node.m_Path.c_str())
                            .c_str());
            return false;
        }
    }
    ArchiveStorageNode node;
    node.m_Offset = offset;
    node.m_Size = size;
    node.m_Flags = flags;
    node.m_Path = path;
    m_Directory.push_back(node);
    return true;
}

bool ArchiveStorageWriter::WriteBlocksInfoSection()
{
    uint64_t size = GetArchiveBlocksInfoSize(m_BlocksInfo) + GetArchiveDirectorySize(m_Directory);
    uint8_t* section = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, size));
    bool ok;
    {
        FileSystemEntry entry =
            CreateMemoryFileEntry(kMemTempAlloc, kFileOpenReadWrite, section, size, false);
        FileAccessor memory;
        ok = memory.Open(entry, kFileOpenReadWrite) && memory.Truncate(0) &&
             WriteArchiveBlocksInfo(memory, m_BlocksInfo) && WriteArchiveDirectory(memory, m_Directory);
        memory.Close();
    }

    const uint8_t* stored = section;
    uint64_t storedSize = size;
    uint8_t* compressed = nullptr;
    bool sectionCompressed = false;
    ICompressor* compressor = CreateArchiveCompressor(kCompressionLz4HC, kMemTempAlloc);
    if (ok && compressor != nullptr)
    {
        compressed = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, size));
        uint32_t produced = static_cast<uint32_t>(size);
        if (compressor->Compress(section, static_cast<uint32_t>(size), compressed, &produced, 5) &&
            produced < size)
        {
            stored = compressed;
            storedSize = produced;
            sectionCompressed = true;
        }
    }
    ORVEX_DELETE(compressor, kMemTempAlloc);

    ok = ok && WriteBytes(stored, storedSize);
    if (ok)
    {
        m_Header.m_Flags = (m_Header.m_Flags & kArchiveBlocksInfoAtEnd) |
                           (sectionCompressed ? kArchiveDirectoryInBlocksInfo | kCompressionLz4HC
                                              : kArchiveDirectoryInBlocksInfo);
        m_Header.m_CompressedBlocksInfoSize = static_cast<uint32_t>(storedSize);
        m_Header.m_UncompressedBlocksInfoSize = static_cast<uint32_t>(size);
        m_Header.m_TotalSize =
            static_cast<int64_t>(GetArchiveHeaderSize(m_Header) + storedSize + m_DataTotal);
    }
    if (compressed != nullptr)
        ORVEX_FREE(kMemTempAlloc, compressed);
    ORVEX_FREE(kMemTempAlloc, section);
    return ok;
}

bool ArchiveStorageWriter::Finish(uint32_t* crc)
{
    const char* path = m_Path.c_str();
    if (!EndBlock(true))
    {
        Fail("Unable to process final block of to archive file: '%s'", path);
        return false;
    }
    if (m_UseTemporaryFile)
    {
        if (!m_Output.Close())
        {
            Fail("Failed to close temporary archive file: '%s'", path);
            return false;
        }
        if (!m_Output.Open(path, kFileOpenWrite))
        {
            Fail("Unable to open final archive file for writing: %s", path);
            return false;
        }
        if (!ReserveHeader())
        {
            Fail("Unable to reserve header in the archive file: '%s'", path);
            return false;
        }
    }
    m_Crc = CRC32End(m_Crc);
    if (!WriteBlocksInfoSection())
    {
        Fail("Unable to write directory to archive file: '%s'", path);
        return false;
    }
    if (m_UseTemporaryFile)
    {
        std::string temporary = TemporaryPath();
        FileAccessor input;
        if (!input.Open(temporary.c_str(), kFileOpenRead))
        {
            input.Close();
            Fail("Unable to open temporary archive file for reading: '%s'", temporary.c_str());
            return false;
        }
        uint8_t* piece = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, kCopyPieceSize));
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t got = 0;
            if (!input.Read(kCopyPieceSize, piece, &got) || got == 0)
                break;
            uint64_t written = 0;
            if (!m_Output.Write(got, piece, &written) || written != got)
                break;
            copied += written;
        }
        ORVEX_FREE(kMemTempAlloc, piece);
        input.Close();
        if (copied != m_DataTotal)
        {
            Fail("Copying data failed when creating archive file: '%s'", path);
            return false;
        }
        DeletePath(temporary.c_str(), false);
    }
    if (!m_Output.Seek(0, kFileSeekBegin))
    {
        Fail("Unable to seek archive file: '%s'", path);
        return false;
    }
    if (!WriteArchiveHeader(m_Output, m_Header))
    {
        Fail("Unable to write header to archive file: '%s'", path);
        return false;
    }
    uint64_t expected = GetArchiveHeaderSize(m_Header) + m_DataTotal + m_Header.m_CompressedBlocksInfoSize;
    uint64_t actual = m_Output.Size();
    if (actual != expected)
    {
        ErrorString(FormatString("Mismatching archive size: '%s'. Expected %llu, got %llu", path,
                                 static_cast<unsigned long long>(expected),
                                 static_cast<unsigned long long>(actual))
                        .c_str());
        return false;
    }
    if (!m_Output.Close())
    {
        Fail("Failed to close archive file: '%s'", path);
        return false;
    }
    if (crc != nullptr)
        *crc = m_Crc;
    return true;
}
