#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Jobs/JobSystem.h"

// The combine step of a culling job split into blocks: each block left its
// surviving indices at the start of its own range of `data`; they are moved
// down, in block order, behind those of the first block. Returns the total.
inline int32_t JoinCulledBlocks(int32_t* data, const BlockRange* ranges, const int32_t* blockCounts,
                                int32_t blockCount)
{
    int32_t total = blockCount > 0 ? blockCounts[0] : 0;
    for (int32_t block = 1; block < blockCount; ++block)
    {
        const int32_t count = blockCounts[block];
        const int32_t* from = data + ranges[block].startIndex;
        if (count > 0 && from != data + total)
            std::memmove(data + total, from, sizeof(int32_t) * static_cast<size_t>(count));
        total += count;
    }
    return total;
}
