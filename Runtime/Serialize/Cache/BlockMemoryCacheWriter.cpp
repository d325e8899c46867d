#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_FileLength(0), m_LockCount(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        MemoryManagerFree(m_Blocks[i], m_Label);
    if (m_Blocks.capacity() < count)
        m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, count));
    size_t oldCount = m_Blocks.size();
    m_Blocks.resize_uninitialized(count);
    for (size_t i = oldCount; i < count; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(
            MemoryManagerAllocate(kBlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    const size_t wanted = static_cast<size_t>(block) + 1;
    if (wanted > m_Blocks.size())
        ResizeBlocks(wanted);
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_FileLength = size;
    ResizeBlocks(static_cast<size_t>(size / kBlockSize) + 1);
    return true;
}
