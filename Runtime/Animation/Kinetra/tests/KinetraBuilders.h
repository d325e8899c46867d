#pragma once

// In-memory builders of animation runtime data for tests: value constants
// from a list of (ID, type) pairs, and blobs written and read back through
// every transfer kind with a blob allocator in the transfer's user data.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace kinetra_testing
{
struct ValueSpec
{
    uint32_t id;
    uint32_t type;
};

// A constant whose entries take the next index of their type in list order,
// so that it is consistent by construction.
inline kinetra::ValueArrayConstant* BuildValueConstant(const std::vector<ValueSpec>& specs,
                                                       kinetra::memory::Allocator& allocator)
{
    kinetra::ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(
        kinetra::kNoValueType, static_cast<uint32_t>(specs.size()), allocator);
    uint32_t next[16] = {};
    uint32_t i = 0;
    for (const ValueSpec& spec : specs)
    {
        kinetra::ValueConstant& entry = constant->m_ValueArray[i++];
        entry.m_ID = spec.id;
        entry.m_Type = spec.type;
        const uint32_t slot = (spec.type == kinetra::kTriggerType) ? uint32_t(kinetra::kBoolType) : spec.type;
        entry.m_Index = slot < 16 ? next[slot]++ : 0;
    }
    return constant;
}

inline kinetra::ValueArrayConstant* BuildValueConstant(std::initializer_list<ValueSpec> specs,
                                                       kinetra::memory::Allocator& allocator)
{
    return BuildValueConstant(std::vector<ValueSpec>(specs), allocator);
}

// Bytes of a blob written by the engine's writer.
template <class T> std::vector<uint8_t> WriteBlob(T& blob, kinetra::memory::Allocator* allocator)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWrite transfer;
    transfer.m_UserData = allocator;
    transfer.GetCachedWriter().InitWrite(writer);
    transfer.Transfer(blob, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// The blob's type tree.
template <class T> void DescribeBlob(T& blob, TypeTree& tree)
{
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(blob, "Base");
}

// Reads bytes into a blob with a stream reader (StreamRead or SwappedStreamRead);
// answers whether the reader stayed sound.
template <class Reader, class T>
bool ReadBlob(const std::vector<uint8_t>& bytes, T& blob, kinetra::memory::Allocator* allocator)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(writer);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
    }
    MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    Reader transfer;
    transfer.m_UserData = allocator;
    transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
    transfer.Transfer(blob, "Base");
    const bool sound = !transfer.GetCachedReader().HasFailed();
    transfer.GetCachedReader().EndRead();
    return sound;
}

// Reads bytes against a stored type tree; otherByteOrder for swapped files.
template <class T>
bool ConvertingReadBlob(const std::vector<uint8_t>& bytes, const TypeTree& tree, T& blob,
                        kinetra::memory::Allocator* allocator, bool otherByteOrder = false)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(writer);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
    }
    MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    ConvertingRead transfer(tree.Root(), 0, bytes.size(),
                            otherByteOrder ? uint32_t(kTransferOtherByteOrder) : 0u, kMemTempAlloc);
    transfer.m_UserData = allocator;
    transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
    transfer.Transfer(blob, "Base");
    const bool sound = !transfer.GetCachedReader().HasFailed();
    transfer.GetCachedReader().EndRead();
    return sound;
}

// An allocator that refuses every request after a number of successes and
// counts what it was asked for.
class RefusingAllocator final : public kinetra::memory::Allocator
{
public:
    RefusingAllocator(kinetra::memory::Allocator& inner, int successes) : m_Inner(inner), m_Left(successes) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        ++requests;
        if (size > largest)
            largest = size;
        if (m_Left <= 0)
            return nullptr;
        --m_Left;
        return m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    int requests = 0;
    size_t largest = 0;

private:
    kinetra::memory::Allocator& m_Inner;
    int m_Left;
};
} // namespace kinetra_testing
