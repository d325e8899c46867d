/*
 * Hands out pointers straight into a block array that the caller must keep alive; a direct read
 * goes through the same lock call block by block, so both paths cut off at the file length in the
 * same way.
 */
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int32_t fileLength, uint64_t blockSize)
    : m_Blocks(blocks), m_FileLength(static_cast<uint64_t>(std::max(fileLength, 0))), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    *begin = m_Blocks[block];
    // Signed arithmetic lets a block past the end come out negative before the clamp. With length
    // 10 and block size 4, block 2 has 10 - 8 = 2 valid bytes and block 3 gives -2, clamped to 0.
    int64_t valid =
        static_cast<int64_t>(m_FileLength) - static_cast<int64_t>(block) * static_cast<int64_t>(m_BlockSize);
    // A block at or past the end holds no valid bytes.
    valid = std::clamp<int64_t>(valid, 0, static_cast<int64_t>(m_BlockSize));
    *end = *begin + valid;
}

void MemoryCacherReadBlocks::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t first = position / m_BlockSize;
    // Index of the block with the last byte wanted, not the one after it: position 3, size 5 and
    // block size 4 give 7 / 4 = 1. A size of 0 would wrap here when position is 0, hence the early
    // return.
    uint64_t last = (position + size - 1) / m_BlockSize;
    for (uint64_t block = first; block <= last; ++block)
    {
        uint8_t* begin;
        uint8_t* end;
        LockCacheBlock(static_cast<int32_t>(block), &begin, &end);
        uint64_t blockStart = block * m_BlockSize;
        uint64_t from = std::max(position, blockStart);
        // The third bound is the block's valid end, so in a partly filled last block the
        // destination bytes beyond the file length keep their old content. It can fall below from,
        // which the test before the copy catches.
        uint64_t to = std::min(
            {position + size, blockStart + m_BlockSize, blockStart + static_cast<uint64_t>(end - begin)});
        if (to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        UnlockCacheBlock(static_cast<int32_t>(block));
    }
}
