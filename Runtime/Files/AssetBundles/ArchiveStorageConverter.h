#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

// What the converter tells its owner. Either answer false to stop it with an
// error.
class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() {}
    // The header and blocks info are known; the listener opens the output here.
    virtual bool HeaderReady(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // The directory is known.
    virtual bool DirectoryReady(ArchiveStorageConverter& converter) = 0;
};

// Turns an archive ("OrvexFS", "OrvexWeb" or "OrvexRaw") that arrives as a
// stream of pieces into a local archive file while the bytes still arrive.
// Archives whose blocks already suit the requested compression are copied
// byte for byte; others are decoded and re-encoded into a new "OrvexFS" file.
// The output does not depend on how the stream is cut into pieces.
//
// Threading: Feed, Finish and the destructor are called by one feeding
// thread. In threaded mode a worker converts while bytes arrive; the ring of
// 64 KiB blocks between them has its own lock and holds the feeder back when
// it runs far ahead. Position, end and the outputs belong to the worker until
// Finish has joined it. The getters are advisory and read without a lock.
// Allocated under kMemFile.
class ArchiveStorageConverter
{
public:
    static const uint32_t kRingBlockSize = 0x10000;
    static const uint32_t kCopyPieceSize = 0x8000;

    enum StepResult
    {
        kStepDone = 0,
        kStepNeedsMoreBytes = 1,
        kStepFailed = -1,
    };

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // 0 accepted (unthreaded: all converted so far), 1 (unthreaded) more bytes
    // needed, -1 failure.
    int Feed(const void* bytes, uint64_t count);
    // Copy or re-encode into path; called from HeaderReady.
    bool OpenOutput(const char* path, uint32_t compressionType, uint32_t chunkSize);
    // Once, after the last piece: true when the output is complete. The CRC is
    // the writer's CRC-32 of the data when it re-encoded, 0 when it copied.
    bool Finish(uint32_t* crc);

    // Null until the reader has parsed the directory.
    const ArchiveDirectory* GetDirectory() const;
    // The archive's total file size, 0 before its header is parsed.
    uint64_t GetArchiveSize() const { return m_ArchiveSize.load(std::memory_order_acquire); }
    // Data plus header, blocks info and directory; 0 before the header.
    uint64_t GetRequiredSpace() const;
    float GetProgress() const;
    void SetThreadPriority(int32_t priority);

    bool IsCopying() const { return m_OutputFile != nullptr; }
    bool IsReencoding() const { return m_Writer != nullptr; }
    uint64_t GetReceived() const { return m_Received.load(std::memory_order_acquire); }

private:
    int Step();
    int ParseHeader();
    int CopyStep();
    int WriteStep();
    void Release(uint64_t consumed);
    void StopWorker();
    static void* WorkerMain(void* converter);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_RingData;
    std::atomic<uint64_t> m_Received;
    uint64_t m_Consumed;
    MemoryFile* m_MemoryFile;
    ArchiveStorageReader* m_Reader;
    uint64_t m_MetadataEnd;
    std::atomic<uint64_t> m_Position;
    std::atomic<uint64_t> m_End;
    std::atomic<uint64_t> m_ArchiveSize;
    std::atomic<bool> m_HeaderParsed;
    bool m_DirectoryReported;
    FileAccessor* m_OutputFile;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_ChunkSize;
    Thread m_Worker;
    bool m_WorkerStarted;
    Semaphore m_Semaphore;
    bool m_Threaded;
    std::atomic<bool> m_Failed;
    // The ring holds the feeder back only while the worker can make progress
    // with the window it has; a block larger than the window lifts the hold.
    bool m_RingBlocking;
    uint64_t m_ReceivedWhenUnblocked;
};
