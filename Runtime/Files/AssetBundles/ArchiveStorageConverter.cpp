#include "Runtime/Files/AssetBundles/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Files/FileSystem/RingBufferMemoryFileData.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
// The size of the file the stream makes up. Legacy containers before version 2
// announce none; their stored data then ends where the one block ends, and a
// copy must not stop at 0 bytes.
uint64_t ComputeArchiveFileSize(const ArchiveStorageReader& reader)
{
    const ArchiveStorageHeader& header = reader.GetHeader();
    if (header.m_TotalSize > 0 || !IsArchiveSignatureLegacy(header))
        return header.m_TotalSize > 0 ? static_cast<uint64_t>(header.m_TotalSize) : 0;
    uint64_t stored = 0;
    for (size_t i = 0; i < reader.GetBlocks().size(); ++i)
        stored += reader.GetBlocks()[i].m_CompressedSize;
    // "OrvexWeb" keeps 8 size bytes in its stream that the block's size leaves out.
    if (header.m_Signature == kArchiveSignatureWeb && stored > 0)
        stored += 8;
    return GetArchiveDataOffset(header) + stored;
}

uint64_t TotalUncompressedSize(const ArchiveStorageReader& reader)
{
    uint64_t total = 0;
    for (size_t i = 0; i < reader.GetBlocks().size(); ++i)
        total += reader.GetBlocks()[i].m_UncompressedSize;
    return total;
}

bool NeedsReencoding(const ArchiveBlockList& blocks, uint32_t requested)
{
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const uint32_t type = blocks[i].m_Flags & kArchiveCompressionTypeMask;
        if ((blocks[i].m_Flags & kArchiveBlockStreamed) != 0 && type != kCompressionNone)
            return true;
        if (requested == kCompressionLz4)
        {
            if (type > kCompressionLz4HC || type == kCompressionLzma)
                return true;
        }
        else if (type != requested)
            return true;
    }
    return false;
}
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_RingData(nullptr), m_Received(0), m_Consumed(0), m_MemoryFile(nullptr),
      m_Reader(nullptr), m_MetadataEnd(0), m_Position(0), m_End(0), m_ArchiveSize(0), m_HeaderParsed(false),
      m_DirectoryReported(false), m_OutputFile(nullptr), m_Writer(nullptr), m_Buffer(kMemFile),
      m_ChunkSize(0), m_WorkerStarted(false), m_Threaded(threaded), m_Failed(false), m_RingBlocking(false),
      m_ReceivedWhenUnblocked(0)
{
    m_RingData = ORVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, kRingBlockSize);
    m_MemoryFile = ORVEX_NEW(MemoryFile, kMemFile)(kMemFile, m_RingData, kFileOpenRead);
    // The memory file keeps the ring alive from here on.
    m_RingData->Release(kMemFile);
    m_Worker.SetName("ArchiveStorageConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    StopWorker();
    if (m_OutputFile != nullptr)
    {
        m_OutputFile->Close();
        ORVEX_DELETE(m_OutputFile, kMemFile);
    }
    if (m_Writer != nullptr)
        ORVEX_DELETE(m_Writer, kMemFile);
    if (m_Reader != nullptr)
        m_Reader->Release(kMemFile);
    ORVEX_DELETE(m_MemoryFile, kMemFile);
}

void ArchiveStorageConverter::StopWorker()
{
    if (!m_WorkerStarted)
        return;
    m_Worker.SignalQuit();
    // A feeder can no longer be waiting here, but the worker may be.
    m_Semaphore.Signal();
    m_Worker.WaitForExit(true);
    m_WorkerStarted = false;
}

int ArchiveStorageConverter::Feed(const void* bytes, uint64_t count)
{
    const uint64_t received = m_Received.load(std::memory_order_acquire);
    if (count > 0 && m_RingData->Write(received, count, bytes) < count)
        return -1;
    m_Received.store(received + count, std::memory_order_release);
    if (!m_Threaded)
        return Step();
    if (m_Failed.load(std::memory_order_acquire))
        return -1;
    if (!m_WorkerStarted)
    {
        m_WorkerStarted = true;
        m_Worker.Run(&ArchiveStorageConverter::WorkerMain, this);
    }
    m_Semaphore.Signal();
    return 0;
}

void* ArchiveStorageConverter::WorkerMain(void* user)
{
    ArchiveStorageConverter& converter = *static_cast<ArchiveStorageConverter*>(user);
    while (!converter.m_Worker.IsQuitSignaled())
    {
        const uint64_t before = converter.m_Consumed;
        const int result = converter.Step();
        if (result < 0)
        {
            converter.m_Failed.store(true, std::memory_order_release);
            break;
        }
        if (converter.m_HeaderParsed.load(std::memory_order_acquire))
        {
            // A piece that needs more bytes than the window holds: let the
            // feeder past the hold, or both would wait for each other. The hold
            // returns once the feeder has moved on and the worker progresses.
            const bool stuck = result == kStepNeedsMoreBytes && converter.m_Consumed == before;
            if (stuck && converter.m_RingBlocking)
            {
                converter.m_RingBlocking = false;
                converter.m_ReceivedWhenUnblocked = converter.m_Received.load(std::memory_order_acquire);
                converter.m_RingData->SetBlocking(false);
            }
            else if (!stuck && !converter.m_RingBlocking &&
                     converter.m_Received.load(std::memory_order_acquire) > converter.m_ReceivedWhenUnblocked)
            {
                converter.m_RingBlocking = true;
                converter.m_RingData->SetBlocking(true);
            }
        }
        converter.m_Semaphore.WaitForSignal();
    }
    if (converter.m_RingBlocking)
    {
        converter.m_RingBlocking = false;
        converter.m_RingData->SetBlocking(false);
    }
    return nullptr;
}

void ArchiveStorageConverter::Release(uint64_t consumed)
{
    m_Consumed = consumed;
    m_RingData->ReleaseUpTo(consumed);
}

int ArchiveStorageConverter::ParseHeader()
{
    const uint64_t received = m_Received.load(std::memory_order_acquire);
    if (m_MetadataEnd == 0 && received > 12)
    {
        m_MemoryFile->Seek(0, kFileSeekBegin);
        FileAccessor file;
        if (!file.Open(CreateIFileAdapterEntry(kMemTempAlloc, m_MemoryFile, false), kFileOpenRead))
            return -1;
        ArchiveStorageHeader header;
        ArchiveBlocksInfo blocksInfo;
        int result = ReadArchiveSignature(file, header);
        if (result == 0)
        {
            if (IsArchiveSignatureLegacy(header))
                result = ReadLegacyArchiveHeader(file, header, blocksInfo);
            else
                result = ReadArchiveFSHeader(file, header);
        }
        file.Close();
        if (result != 0)
            return result;
        m_MetadataEnd = GetArchiveMetadataEnd(header);
    }
    if (m_MetadataEnd == 0 || received < m_MetadataEnd)
        return kStepNeedsMoreBytes;

    m_MemoryFile->Seek(0, kFileSeekBegin);
    ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    const int opened = reader->Open(CreateIFileAdapterEntry(kMemFile, m_MemoryFile, false));
    if (opened != 0)
    {
        reader->Release(kMemFile);
        return opened;
    }
    m_Reader = reader;
    m_Consumed = m_MemoryFile->Position();
    m_Position.store(0, std::memory_order_release);
    m_End.store(TotalUncompressedSize(*reader), std::memory_order_release);
    m_ArchiveSize.store(ComputeArchiveFileSize(*reader), std::memory_order_release);
    m_HeaderParsed.store(true, std::memory_order_release);
    // Unthreaded, the feeder is the consumer: holding it back would never end.
    if (m_Threaded)
    {
        m_RingBlocking = true;
        m_RingData->SetBlocking(true);
    }
    return kStepDone;
}

int ArchiveStorageConverter::Step()
{
    if (!m_HeaderParsed.load(std::memory_order_acquire))
    {
        const int parsed = ParseHeader();
        if (parsed != kStepDone)
            return parsed;
        if (m_Listener != nullptr && !m_Listener->HeaderReady(*this, *m_Reader))
            return kStepFailed;
    }
    if (!m_DirectoryReported && m_Reader->IsDirectoryLoaded())
    {
        m_DirectoryReported = true;
        if (m_Listener != nullptr && !m_Listener->DirectoryReady(*this))
            return kStepFailed;
    }
    if (m_OutputFile != nullptr)
        return CopyStep();
    if (m_Writer != nullptr)
        return WriteStep();
    return kStepFailed;
}

int ArchiveStorageConverter::CopyStep()
{
    m_Buffer.resize_uninitialized(kCopyPieceSize);
    uint64_t position = m_Position.load(std::memory_order_relaxed);
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    while (position < end)
    {
        const uint64_t wanted = std::min<uint64_t>(end - position, kCopyPieceSize);
        uint64_t got = 0;
        if (!m_MemoryFile->ReadAt(position, wanted, m_Buffer.data(), &got))
            return kStepFailed;
        if (got == 0)
            return kStepNeedsMoreBytes;
        uint64_t written = 0;
        if (!m_OutputFile->Write(got, m_Buffer.data(), &written) || written != got)
            return kStepFailed;
        position += got;
        m_Position.store(position, std::memory_order_release);
        Release(position);
    }
    return kStepDone;
}

int ArchiveStorageConverter::WriteStep()
{
    m_Buffer.resize_uninitialized(m_ChunkSize);
    uint64_t position = m_Position.load(std::memory_order_relaxed);
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    while (position < end)
    {
        const uint64_t wanted = std::min<uint64_t>(end - position, m_ChunkSize);
        uint64_t got = 0;
        if (!m_Reader->Read(position, wanted, m_Buffer.data(), &got))
            return kStepFailed;
        if (got == 0)
            return kStepNeedsMoreBytes;
        if (!m_Writer->AddData(m_Buffer.data(), got))
            return kStepFailed;
        position += got;
        m_Position.store(position, std::memory_order_release);
        Release(m_MemoryFile->Position());
    }
    return kStepDone;
}

bool ArchiveStorageConverter::OpenOutput(const char* path, uint32_t compressionType, uint32_t chunkSize)
{
    if (m_OutputFile != nullptr || m_Writer != nullptr || m_Reader == nullptr)
        return false;
    if (NeedsReencoding(m_Reader->GetBlocks(), compressionType))
    {
        m_ChunkSize = chunkSize > 0 ? chunkSize : ArchiveStorageWriter::kStreamPieceSize;
        ArchiveStorageWriter* writer = ORVEX_NEW(ArchiveStorageWriter, kMemFile)();
        bool ok = writer->Open(path, false);
        if (ok)
        {
            if (compressionType != kCompressionNone)
                ok = writer->BeginBlock(false, compressionType, 1, m_ChunkSize);
            else
                ok = writer->BeginBlock(true, kCompressionNone, 1, m_ChunkSize);
        }
        if (!ok)
        {
            ORVEX_DELETE(writer, kMemFile);
            return false;
        }
        m_Writer = writer;
        return true;
    }
    FileAccessor* file = ORVEX_NEW(FileAccessor, kMemFile)();
    if (!file->Open(path, kFileOpenWrite))
    {
        ORVEX_DELETE(file, kMemFile);
        ErrorString(FormatString("Unable to open archive file for writing: '%s'", path).c_str());
        return false;
    }
    m_OutputFile = file;
    m_End.store(ComputeArchiveFileSize(*m_Reader), std::memory_order_release);
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    if (crc != nullptr)
        *crc = 0;
    StopWorker();
    if (m_Failed.load(std::memory_order_acquire))
        return false;
    if (Step() != kStepDone)
        return false;
    if (m_OutputFile != nullptr)
    {
        const bool closed = m_OutputFile->Close();
        ORVEX_DELETE(m_OutputFile, kMemFile);
        m_OutputFile = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        return true;
    }
    if (m_Writer == nullptr || !m_Reader->IsDirectoryLoaded())
        return false;
    const ArchiveDirectory& directory = m_Reader->GetDirectory();
    for (size_t i = 0; i < directory.size(); ++i)
        m_Writer->AddNode(directory[i].m_Path.c_str(), directory[i].m_Flags, directory[i].m_Offset,
                          directory[i].m_Size);
    return m_Writer->Finish(crc);
}

const ArchiveDirectory* ArchiveStorageConverter::GetDirectory() const
{
    if (!m_HeaderParsed.load(std::memory_order_acquire) || m_Reader == nullptr ||
        !m_Reader->IsDirectoryLoaded())
        return nullptr;
    return &m_Reader->GetDirectory();
}

uint64_t ArchiveStorageConverter::GetRequiredSpace() const
{
    if (!m_HeaderParsed.load(std::memory_order_acquire) || m_Reader == nullptr)
        return 0;
    return m_End.load(std::memory_order_acquire) + GetArchiveHeaderSize(m_Reader->GetHeader()) +
           GetArchiveBlocksInfoSize(m_Reader->GetBlocksInfo()) +
           GetArchiveDirectorySize(m_Reader->GetDirectory());
}

float ArchiveStorageConverter::GetProgress() const
{
    const uint64_t end = m_End.load(std::memory_order_acquire);
    if (!m_HeaderParsed.load(std::memory_order_acquire) || end == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_Position.load(std::memory_order_acquire)) /
                              static_cast<double>(end));
}

void ArchiveStorageConverter::SetThreadPriority(int32_t priority)
{
    m_Worker.SetPriority(static_cast<ThreadPriority>(priority));
}
