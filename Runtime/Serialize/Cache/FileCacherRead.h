#pragma once

#include <cstdint>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Serialize/Cache/CacheReaderBase.h"

// Reads a file in blocks of the cache size through the asynchronous read
// service. It starts with two cache slots: while the caller decodes block k,
// block k + 1 is already being read into the other slot. Once the caller
// walks the blocks in order and the file holds more blocks ahead than two
// slots cover, the cacher grows to its full slot count and keeps that many
// blocks minus one in flight ahead of the block being decoded, so one wake of
// the read thread serves several blocks. A jump to a block out of order reads
// only one block ahead again, until the walk is in order once more.
//
// One thread at a time uses the cacher; the block reads run on the read
// service's thread, and a slot is handed out only once its command is no
// longer pending.
class FileCacherRead : public CacheReaderBase
{
public:
    static constexpr int kDefaultSlotCount = 16;
    static constexpr int kMaxSlotCount = 16;

    // slotCount (2 to kMaxSlotCount) bounds the blocks held and in flight.
    FileCacherRead(const char* path, uint64_t cacheSize, int slotCount = kDefaultSlotCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    EngineString GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }
    // A run shorter than the slots cover is copied out of the blocks read
    // ahead: a direct read would wait for the read thread while the blocks
    // it needs are on their way, and leave the in-order walk.
    uint64_t GetDirectReadMinimumBlocks() const override { return static_cast<uint64_t>(m_SlotCount); }

    // The block a slot holds, -1 when empty (or not allocated yet).
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }
    // Slots allocated so far: 2 until an in-order walk grows them.
    int GetActiveSlotCount() const { return m_ActiveSlots; }

private:
    struct CacheSlot
    {
        uint8_t* buffer;
        int32_t block;
        int32_t locked;
    };

    int FindOrLoadBlock(int32_t block, int32_t windowEnd);
    int TakeSlot(int32_t block, int32_t windowEnd);
    int FindSlot(int32_t block) const;
    // Points the slot's command at the block; RequestBlock queues it as well.
    bool PrepareBlock(int32_t block, int slot);
    bool RequestBlock(int32_t block, int slot);
    void ReadAhead(int32_t block, int32_t windowEnd);
    void GrowSlots();
    bool BlockExists(int32_t block) const
    {
        return block >= 0 && m_CacheSize * static_cast<uint64_t>(block) < m_FileSize;
    }
    // The read thread publishes the status with a release store.
    bool IsPending(int slot) const
    {
        return __atomic_load_n(&m_Commands[slot].status, __ATOMIC_ACQUIRE) == kAsyncReadPending;
    }

    uint64_t m_CacheSize;
    uint64_t m_FileSize;
    EngineString m_Path;
    int m_SlotCount;
    int m_ActiveSlots;
    int32_t m_LastLocked;
    CacheSlot m_Slots[kMaxSlotCount];
    AsyncReadCommand m_Commands[kMaxSlotCount];
    AsyncReadCommand m_DirectCommand;
};
