#include "Testing/ObjectModel/ObjectTransferBytes.h"

#include <type_traits>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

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

namespace
{
template <class Reader>
size_t ReadTransferWith(Object& object, const std::vector<uint8_t>& bytes, Reader& transfer)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
    if constexpr (std::is_same_v<Reader, StreamRead>)
    {
        object.TransferRead(transfer);
    }
    else if constexpr (std::is_same_v<Reader, SwappedStreamRead>)
    {
        object.TransferSwappedRead(transfer);
    }
    else if (transfer.BeginTransfer("Base", ClassIDToName(object.GetClassID()), nullptr, true) != 0)
    {
        object.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    return static_cast<size_t>(transfer.GetCachedReader().EndRead());
}
} // namespace

size_t ReadObjectTransfer(Object& object, const std::vector<uint8_t>& bytes)
{
    StreamRead transfer(0, object.GetMemoryLabel());
    return ReadTransferWith(object, bytes, transfer);
}

size_t ReadObjectTransferSwapped(Object& object, const std::vector<uint8_t>& bytes)
{
    SwappedStreamRead transfer(kTransferOtherByteOrder, object.GetMemoryLabel());
    return ReadTransferWith(object, bytes, transfer);
}

size_t ReadObjectTransferConverting(Object& object, const TypeTree& stored, const std::vector<uint8_t>& bytes,
                                    bool otherByteOrder)
{
    ConvertingRead transfer(stored.Root(), 0, bytes.size(),
                            otherByteOrder ? uint32_t(kTransferOtherByteOrder) : 0u, object.GetMemoryLabel());
    return ReadTransferWith(object, bytes, transfer);
}
