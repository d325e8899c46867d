#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Files/FileSystem/MemoryFileData.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

// A bounded window of blocks: one producer writes the file from its start, in
// order; one consumer reads behind it and releases what it has consumed. Released
// blocks are reused, so a stream of any length holds about eight blocks.
//
// Threading: m_Mutex guards every field. With blocking on, a producer that is more
// than seven blocks ahead of start waits once on m_Semaphore; ReleaseUpTo, turning
// blocking off and destruction wake it.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static const uint64_t kDefaultBlockSize = 65536;
    static const uint64_t kBlocksAheadBeforeWaiting = 7;

    RingBufferMemoryFileData(MemoryLabel label, uint64_t blockSize = kDefaultBlockSize);
    ~RingBufferMemoryFileData() override;

    bool Lock(void** content) override;
    void Unlock(void* content) override;
    uint64_t Read(uint64_t offset, uint64_t count, void* buffer) override;
    uint64_t Write(uint64_t offset, uint64_t count, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

    void SetBlocking(bool blocking);
    // The consumer no longer needs the bytes before offset.
    void ReleaseUpTo(uint64_t offset);

    uint64_t GetStart();
    size_t GetHeldBlockCount();
    size_t GetFreeBlockCount();

private:
    // The address to write offset at and the count that fits in its block; null
    // for an offset before start.
    uint8_t* GetWritePointer(uint64_t offset, uint64_t& count);

    uint64_t m_Start;
    dynamic_array<uint8_t*> m_Blocks;
    dynamic_array<uint8_t*> m_FreeBlocks;
    uint64_t m_Available;
    uint64_t m_BlockSize;
    Mutex m_Mutex;
    bool m_Closing;
    // Read without the mutex by a writer deciding to wait.
    std::atomic<bool> m_NonBlocking;
    Semaphore m_Semaphore;
};
