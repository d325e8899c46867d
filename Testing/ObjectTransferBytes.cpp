/*
 * Runs a single object's write or read transfer against plain bytes in memory, with no file,
 * header or reference mapper around it, so that a test can look at the bytes or feed them back.
 */
#include "Testing/ObjectTransferBytes.h"

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"

std::vector<uint8_t> WriteObjectTransfer(Object& object)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// Copies the bytes into cache blocks first, because the reader works on blocks; `memory` owns them
// and must outlive the transfer. The result is the position EndRead reports, which a caller can
// compare with the input size.
size_t ReadObjectTransfer(Object& object, const std::vector<uint8_t>& bytes)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    StreamRead transfer(0, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
    object.TransferRead(transfer);
    return static_cast<size_t>(transfer.GetCachedReader().EndRead());
}
