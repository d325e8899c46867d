#pragma once

#include <cstdint>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Serialize/Cache/CacheReaderBase.h"

// Reads a file in blocks of the cache size through the asynchronous read
// service, with two cache slots: while the caller decodes block k, block
// k + 1 is already being read into the other slot.
//
// One thread at a time uses the cacher; the block reads run on the read
// service's thread, and a slot is handed out only once its command is no
// longer pending.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, uint64_t cacheSize);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    EngineString GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }

    // The block a slot holds, -1 when empty.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }

private:
    static constexpr int kSlotCount = 2;

    struct CacheSlot
    {
        uint8_t* buffer;
        int32_t block;
        int32_t locked;
    };

    int FindOrLoadBlock(int32_t block);
    bool RequestBlock(int32_t block, int slot);
    // The read thread publishes the status with a release store.
    bool IsPending(int slot) const
    {
        return __atomic_load_n(&m_Commands[slot].status, __ATOMIC_ACQUIRE) == kAsyncReadPending;
    }

    uint64_t m_CacheSize;
    uint64_t m_FileSize;
    EngineString m_Path;
    CacheSlot m_Slots[kSlotCount];
    AsyncReadCommand m_Commands[kSlotCount];
    AsyncReadCommand m_DirectCommand;
};
