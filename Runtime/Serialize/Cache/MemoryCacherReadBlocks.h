#pragma once

#include <cstdint>

#include "Runtime/Serialize/Cache/CacheReaderBase.h"

// Reads data that lies in an array of equally sized memory blocks, such as
// the blocks a BlockMemoryCacheWriter filled. Neither the array nor the
// blocks are owned.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t fileLength, uint64_t blockSize);

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return EngineString("none"); }
    uint64_t GetFileLength() const override { return m_FileLength; }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    uint64_t m_FileLength;
    uint64_t m_BlockSize;
};
