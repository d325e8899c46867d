#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// A sink of fixed-size blocks that a CacheCursorWriter fills in order.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // The writer is done and size bytes were written; true on success.
    virtual bool CompleteWriting(uint64_t size) = 0;
    // Whether the written bytes end up in a file; memory sinks answer false.
    virtual bool IsFileBacked() const = 0;
    // Makes the block writable, creating it when needed, and gives its range.
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    // The byte count given to CompleteWriting.
    virtual uint64_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};
