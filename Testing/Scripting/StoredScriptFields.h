#pragma once

// The stored form of a script object, as scene and asset data hold it: the
// bytes its fields write through the runtime's script-field transfer, and
// such bytes (a file's, or any others) read into an object of the class the
// way a loaded object's fields are read.

#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace stored_fields
{
inline std::vector<uint8_t> StoredFieldBytes(zembla::Object* object, zembla::Class* klass)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    {
        StreamWrite transfer;
        transfer.GetCachedWriter().InitWrite(writer);
        TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(object), klass, nullptr);
        transfer.GetCachedWriter().CompleteWriting();
    }
    const size_t length = static_cast<size_t>(writer.GetFileLength());
    std::vector<uint8_t> bytes(length);
    for (size_t at = 0; at < length; at += BlockMemoryCacheWriter::kBlockSize)
    {
        const size_t block = at / BlockMemoryCacheWriter::kBlockSize;
        const size_t count = std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, length - at);
        std::memcpy(bytes.data() + at, writer.GetCacheBlocks()[block], count);
    }
    return bytes;
}

// The bytes are read in blocks, as from a file; what they lack reads as the
// reader's end of data.
inline void ReadStoredFields(const uint8_t* data, size_t size, zembla::Object* object, zembla::Class* klass)
{
    constexpr size_t kBlock = BlockMemoryCacheWriter::kBlockSize;
    const size_t blockCount = std::max<size_t>(1, (size + kBlock - 1) / kBlock);
    std::vector<uint8_t> storage(blockCount * kBlock, 0);
    if (size > 0)
        std::memcpy(storage.data(), data, size);
    std::vector<uint8_t*> blocks(blockCount);
    for (size_t i = 0; i < blockCount; ++i)
        blocks[i] = storage.data() + i * kBlock;
    MemoryCacherReadBlocks reader(blocks.data(), static_cast<int32_t>(size), kBlock);
    StreamRead transfer;
    transfer.GetCachedReader().InitRead(reader, 0, size);
    TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(object), klass, nullptr);
    transfer.GetCachedReader().EndRead();
}
} // namespace stored_fields
