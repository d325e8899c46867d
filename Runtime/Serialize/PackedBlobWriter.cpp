/*
 * Builds the blob in one growing buffer, with a stack of open blocks that says where the next
 * value goes. An offset pointer is written before its target exists, by predicting where the next
 * push will land. That holds only if the next block is pushed with the same alignment and nothing
 * else grows the buffer in between. ReduceCopy treats everything from the target to the buffer's
 * end as the new data, so it has to run once that data is complete and before anything else is
 * appended.
 */
#include "Runtime/Serialize/PackedBlobWriter.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
size_t RoundUp(size_t value, size_t alignment)
{
    if (alignment <= 1)
        return value;
    // The mask works only for powers of two: 13 rounded to 8 is 20 & ~7 = 16. An alignment of 0
    // would turn the mask into 0 and lose the value, which the test above prevents.
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

bool IsPlatform64Bit(int32_t targetPlatform)
{
    // An identifier not listed here counts as 32-bit and gets 4-byte offsets.
    return targetPlatform == -2 || targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25;
}

PackedBlobWriter::PackedBlobWriter(dynamic_array<uint8_t>& output, uint32_t transferFlags,
                                   int32_t targetPlatform)
    : m_Flags(transferFlags), m_Output(output), m_TargetPlatform(targetPlatform), m_PushNext(1),
      m_ReduceCopy(0), m_WideOffsets(IsPlatform64Bit(targetPlatform) ? 1 : 0),
      m_Swap((transferFlags & kSwapBytesFlag) != 0 ? 1 : 0), m_Blocks(kMemSerialization)
{
}

void PackedBlobWriter::Push(size_t size, const void* source, size_t alignment)
{
    size_t offset = RoundUp(m_Output.size(), alignment);
    // Blocks keep offsets, not addresses, because the buffer may move when it grows. The position
    // starts at 0 and is relative to the block.
    m_Blocks.push_back(Block{offset, 0, source, size});
    // The padding and the block start zeroed, in one fill.
    const size_t previousSize = m_Output.size();
    m_Output.resize_uninitialized(offset + size, true);
    // Zeroed padding also matters to ReduceCopy, which compares raw bytes: stray values in the
    // gaps would make equal structures differ.
    std::memset(m_Output.data() + previousSize, 0, offset + size - previousSize);
    // The requested block now exists; the flag stays clear until an offset pointer with data asks
    // for another one.
    m_PushNext = 0;
}

void PackedBlobWriter::GrowOutput(size_t size)
{
    m_Output.resize_uninitialized(size, true);
}

void PackedBlobWriter::Pop()
{
    if (m_Blocks.empty())
    {
        ErrorString("PackedBlobWriter: Pop without an open block");
        return;
    }
    // Only the stack entry goes. The bytes stay in the buffer, and the enclosing block resumes at
    // its own saved position.
    m_Blocks.pop_back();
}

void PackedBlobWriter::Align(size_t alignment)
{
    if (m_Blocks.empty())
        return;
    Block& top = m_Blocks.back();
    // Rounds the absolute position, then makes it relative again: offset 12, position 5 and
    // alignment 8 give 17, rounded to 24, so position 12.
    top.position = RoundUp(top.offset + top.position, alignment) - top.offset;
}

void PackedBlobWriter::WriteValueBytes(const uint8_t* bytes, size_t size, size_t alignment)
{
    if (m_Blocks.empty())
    {
        ErrorString("PackedBlobWriter: value written without an open block");
        return;
    }
    Align(alignment);
    ValidateLayout();
    Block& top = m_Blocks.back();
    if (!FitsInTopBlock(size))
        return;
    StoreBytes(top.offset + top.position, bytes, size);
    top.position += size;
}

bool PackedBlobWriter::FitsInTopBlock(size_t size) const
{
    const Block& top = m_Blocks.back();
    // Align can move the position past the block's size; the first test keeps the unsigned
    // subtraction from wrapping to a huge remainder.
    if (top.position <= top.size && size <= top.size - top.position)
        return true;
    ErrorString("PackedBlobWriter: write past the end of its block; the structure's size pass is wrong");
    return false;
}

bool PackedBlobWriter::StoreBytes(size_t position, const uint8_t* bytes, size_t size)
{
    if (position > m_Output.size() || size > m_Output.size() - position)
    {
        ErrorString("PackedBlobWriter: write past the end of the blob");
        return false;
    }
    uint8_t* target = m_Output.data() + position;
    if (m_Swap != 0)
    {
        // The whole run is reversed, so with swapping on a call must carry a single scalar: 01 02
        // 03 04 is stored as 04 03 02 01.
        for (size_t i = 0; i < size; ++i)
            target[i] = bytes[size - 1 - i];
    }
    else
    {
        std::memcpy(target, bytes, size);
    }
    return true;
}

void PackedBlobWriter::WriteOffsetPtr(bool hasData, OffsetPtrRecord* outRecord, size_t dataAlignment)
{
    m_PushNext = hasData ? 1 : 0;
    // The record starts as null, so ReduceCopy ignores it if there is no data or the write is
    // refused.
    if (outRecord != nullptr)
        *outRecord = OffsetPtrRecord{kNullRecordValue, kNullRecordValue, kNullRecordValue};
    if (m_Blocks.empty())
    {
        ErrorString("PackedBlobWriter: offset pointer written without an open block");
        return;
    }
    Block& top = m_Blocks.back();
    if (!FitsInTopBlock(GetOffsetPointerSize()))
        return;
    size_t bufferLength = m_Output.size();
    // Must match the rounding in Push. With 20 bytes in the buffer, the pointer at 8 and alignment
    // 16, the target is 32 and the distance 24.
    size_t target = RoundUp(bufferLength, dataAlignment);
    size_t pointerPosition = top.offset + top.position;
    int64_t distance = hasData ? static_cast<int64_t>(target) - static_cast<int64_t>(pointerPosition) : 0;
    WriteOffsetValue(pointerPosition, distance);

    if (outRecord != nullptr && hasData)
        *outRecord = OffsetPtrRecord{pointerPosition, target, bufferLength};
    top.position += GetOffsetPointerSize();
}

void PackedBlobWriter::WriteOffsetValue(size_t position, int64_t value)
{
    uint8_t bytes[8];
    if (m_WideOffsets != 0)
    {
        std::memcpy(bytes, &value, 8);
        StoreBytes(position, bytes, 8);
    }
    else
    {
        int32_t narrow = static_cast<int32_t>(value);
        std::memcpy(bytes, &narrow, 4);
        StoreBytes(position, bytes, 4);
    }
}

void PackedBlobWriter::ReduceCopy(const OffsetPtrRecord& record, size_t alignment)
{
    if (m_ReduceCopy == 0 || record.targetPosition == kNullRecordValue || record.targetPosition == 0)
        return;
    size_t end = m_Output.size();
    if (record.targetPosition >= end || record.bufferLength > record.targetPosition)
        return;
    // Runs to the end of the buffer, so blocks pushed beneath the target are compared and dropped
    // along with it.
    size_t length = end - record.targetPosition;
    size_t step = alignment != 0 ? alignment : 1;
    const uint8_t* data = m_Output.data();
    // The copy must lie wholly in the part of the buffer that is kept.
    for (size_t candidate = 0; candidate + length <= record.bufferLength; candidate += step)
    {
        if (std::memcmp(data + candidate, data + record.targetPosition, length) == 0)
        {
            // The copy lies earlier in the buffer, so the distance can be negative: a copy at 16
            // for a pointer at 40 gives -24.
            WriteOffsetValue(record.pointerPosition,
                             static_cast<int64_t>(candidate) - static_cast<int64_t>(record.pointerPosition));
            m_Output.resize_uninitialized(record.bufferLength);
            return;
        }
    }
}
