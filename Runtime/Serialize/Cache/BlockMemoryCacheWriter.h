#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/Cache/CacheWriterBase.h"

// Writes into a growing list of 256-byte memory blocks allocated under the
// writer's label; read the result back with a MemoryCacherReadBlocks over
// GetCacheBlocks(), the written length and block size 256.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // A size that is an exact multiple of 256 keeps one empty block at the
    // end, so that a reader can stand at the very end of the data.
    bool CompleteWriting(uint64_t size) override;
    bool IsFileBacked() const override { return false; }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    uint64_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return EngineString("MemoryStream"); }
    uint64_t GetFileLength() const override { return m_FileLength; }

    void ResizeBlocks(size_t count);
    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    uint64_t m_FileLength;
    int32_t m_LockCount;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
