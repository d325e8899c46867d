#pragma once

// Reads an object from data stored in an older layout, as a file of that
// layout is read: the layout is a struct with a Transfer template naming the
// old fields; its type tree and stream bytes are made here, then the object
// reads them through a converting read.

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

#include <cstdint>

// False when the stored root does not match the type name.
template <class Layout> bool ReadOldLayout(Layout& layout, const char* typeName, Object& object)
{
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        build.BeginTransfer("Base", typeName, nullptr, 0);
        layout.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    layout.Transfer(write);
    write.GetCachedWriter().CompleteWriting();

    const uint64_t size = memory.GetFileLength();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(size),
                                  BlockMemoryCacheWriter::kBlockSize);
    ConvertingRead transfer(stored.Root(), 0, size, 0, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, size);
    if (transfer.BeginTransfer("Base", typeName, nullptr, true) == 0)
    {
        transfer.GetCachedReader().EndRead();
        return false;
    }
    object.TransferConvertingRead(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();
    return true;
}
