#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// A source of fixed-size blocks that a CacheCursorReader walks over. Every
// block but the last holds exactly GetCacheSize() bytes.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies size bytes starting at position straight into destination,
    // bypassing the block cache.
    virtual void DirectRead(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes the block available and gives the range of its valid bytes.
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    // The name used in messages.
    virtual EngineString GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // The whole data when it lies in one place; null (and an error) otherwise.
    virtual void* GetAddressOfMemory();
    // The fewest whole blocks of one run that a cursor reads with DirectRead;
    // shorter runs are copied block by block out of the locked blocks.
    virtual uint64_t GetDirectReadMinimumBlocks() const { return 1; }
};
