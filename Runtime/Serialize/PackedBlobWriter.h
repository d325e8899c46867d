#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// Whether a target platform identifier names a 64-bit platform (-2 is the
// running one).
bool IsPlatform64Bit(int32_t targetPlatform);

// Lays a tree of plain structures linked by offset pointers out into one
// position-independent byte buffer. Every structure is written into a block
// reserved for it; an offset pointer holds the signed distance from its own
// position to the block it points to (0 for null), with the target's pointer
// width and in the target's byte order.
//
// The structures' transfer code drives it: Push a block for a structure when
// GetPushNext() asks for it, write its values, write each offset pointer with
// WriteOffsetPtr, push, write and Pop the pointed-to data, then ReduceCopy.
//
// Lives on the stack of the thread that transfers; no lock.
class PackedBlobWriter
{
public:
    static constexpr uint32_t kSwapBytesFlag = 0x200;
    // Every field of the record of a null offset pointer.
    static constexpr size_t kNullRecordValue = 0xFFFFF;

    // Kept by the caller between the steps of one offset pointer.
    struct OffsetPtrRecord
    {
        size_t pointerPosition;
        size_t targetPosition;
        size_t bufferLength;
    };

    PackedBlobWriter(dynamic_array<uint8_t>& output, uint32_t transferFlags, int32_t targetPlatform);
    PackedBlobWriter(const PackedBlobWriter&) = delete;
    PackedBlobWriter& operator=(const PackedBlobWriter&) = delete;

    // Reserves a zero-filled block of `size` bytes at the buffer length
    // rounded up to `alignment` (a power of two) and makes it the top block.
    void Push(size_t size, const void* source, size_t alignment);
    // The top block's structure is complete.
    void Pop();
    // Push, one write of `size` bytes and Pop in one step, for a structure
    // whose bytes the caller already has in the target's layout and byte
    // order: the padding before the block is zeroed and the bytes copied
    // once. Returns the block's start in the buffer, for fix-ups of single
    // bytes, valid until the buffer next grows. Inline, so that a constant
    // size is copied without a library call.
    uint8_t* AppendBlock(const void* bytes, size_t size, size_t alignment)
    {
        const size_t previousSize = m_Output.size();
        const size_t offset =
            alignment <= 1 ? previousSize : (previousSize + alignment - 1) & ~(alignment - 1);
        if (offset + size > m_Output.capacity())
            GrowOutput(offset + size);
        else
            m_Output.resize_uninitialized(offset + size);
        uint8_t* block = m_Output.data() + offset;
        if (offset != previousSize)
            std::memset(m_Output.data() + previousSize, 0, offset - previousSize);
        std::memcpy(block, bytes, size);
        m_PushNext = 0;
        return block;
    }

    // Moves the top block's write position to the next multiple of
    // `alignment`, counted from the start of the buffer.
    void Align(size_t alignment);
    template <class T> void WriteValue(const T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "blob values are plain data");
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        WriteValueBytes(bytes, sizeof(T), alignof(T));
    }

    // Writes an offset pointer at the top block's write position to where the
    // pointed-to block will start (the buffer length rounded up to
    // `dataAlignment`), or 0 without data, and fills `outRecord` when given.
    void WriteOffsetPtr(bool hasData, OffsetPtrRecord* outRecord, size_t dataAlignment);
    // Stores a distance at `position` with the target's pointer width and byte order.
    void WriteOffsetValue(size_t position, int64_t value);
    // With reduce-copy on: when the data just written for the record's pointer
    // has an identical earlier copy at a multiple of `alignment`, points the
    // pointer at that copy and drops the new one.
    void ReduceCopy(const OffsetPtrRecord& record, size_t alignment);

    // The size pass before each Push counts every offset pointer with the
    // pointer width.
    static bool GetSizePassOption() { return false; }
    void ValidateLayout() {}

    bool GetPushNext() const { return m_PushNext != 0; }
    bool GetReduceCopy() const { return m_ReduceCopy != 0; }
    void SetReduceCopy(bool reduceCopy) { m_ReduceCopy = reduceCopy ? 1 : 0; }
    size_t GetOffsetPointerSize() const { return m_WideOffsets != 0 ? 8 : 4; }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    size_t GetBlockDepth() const { return m_Blocks.size(); }

private:
    struct Block
    {
        size_t offset;
        size_t position;
        const void* source;
        size_t size;
    };

    void WriteValueBytes(const uint8_t* bytes, size_t size, size_t alignment);
    // The buffer grown to `size` bytes (doubling), out of line.
    void GrowOutput(size_t size);
    // A size pass that undercounts would let a structure overwrite the
    // blocks pushed after its own; such writes are refused.
    bool FitsInTopBlock(size_t size) const;
    // Stores `size` bytes at `position`, reversed with the swap flag; refuses
    // a store that would leave the buffer.
    bool StoreBytes(size_t position, const uint8_t* bytes, size_t size);

    uint32_t m_Flags;
    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetPlatform;
    uint8_t m_PushNext;
    uint8_t m_ReduceCopy;
    uint8_t m_WideOffsets;
    uint8_t m_Swap;
    dynamic_array<Block> m_Blocks;
};
