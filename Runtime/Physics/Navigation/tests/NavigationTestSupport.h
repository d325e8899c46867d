/*
 * Captures what a callback writes to a StreamWrite as a plain byte vector, and feeds such a vector
 * to an object through StreamRead, both by way of an in-memory block cache.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

inline std::vector<uint8_t> StreamBytes(BlockMemoryCacheWriter& memory)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // Blocks are 256 bytes long, so byte 300 is found in block 1 at offset 44.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// The bytes that write (called with a StreamWrite) produces.
template <class Writer> std::vector<uint8_t> WriteStream(Writer&& write)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite transfer(0);
    transfer.GetCachedWriter().InitWrite(memory);
    write(transfer);
    // Writing is completed before StreamBytes asks for the length and the blocks.
    transfer.GetCachedWriter().CompleteWriting();
    return StreamBytes(memory);
}

// Reads stream bytes into an object, as the loader does for data of its own layout.
inline void ReadStream(Object& object, const std::vector<uint8_t>& bytes)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    // The block size given here must match the one StreamBytes uses. The blocks are those of
    // memory, which has to outlive the reading.
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    StreamRead transfer;
    transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
    object.TransferRead(transfer);
    transfer.GetCachedReader().EndRead();
}
