/*
 * Cuts node lists into blocks that write survivors into their own stretch of a full-size output,
 * then, once the blocks have finished, packs the survivors together and trims the output.
 */
#include "Runtime/Camera/Culling/CullingJobBlocks.h"

#include <cstring>

void CullingJobList::Join()
{
    int32_t total = rangeCount > 0 ? blockVisibleCounts[0] : 0;
    for (int32_t block = 1; block < rangeCount; ++block)
    {
        // Ascending order keeps survivors not yet moved from being overwritten: blocks starting at
        // 0, 100 and 200 with 10, 5 and 7 survivors land at 0, 10 and 15.
        MoveBlock(block, total, blockVisibleCounts[block]);
        total += blockVisibleCounts[block];
    }
    output->resize_uninitialized(static_cast<size_t>(total));
}

CullingJobList& CullingJobLists::Add(const CullingSourceArrays& source, dynamic_array<int32_t>& output,
                                     int32_t listIndex, int minimumPerBlock, bool oneBlock)
{
    const int32_t index = listCount++;
    CullingJobList& list = lists[index];
    list.source = &source;
    list.output = &output;
    list.listIndex = listIndex;
    output.resize_uninitialized(static_cast<size_t>(source.count));
    if (oneBlock)
    {
        list.ranges[0].startIndex = 0;
        list.ranges[0].rangeSize = source.count;
        list.ranges[0].rangesTotal = 1;
        list.rangeCount = 1;
    }
    else
        list.rangeCount = BuildJobBlockRanges(list.ranges, source.count, minimumPerBlock);
    std::memset(list.blockVisibleCounts, 0, sizeof(list.blockVisibleCounts));
    for (int32_t r = 0; r < list.rangeCount; ++r)
    {
        // Block numbers continue across lists: after a 3-range list, the next list's range 0 is
        // block 3.
        blockList[blockCount] = static_cast<uint8_t>(index);
        blockRange[blockCount] = static_cast<uint8_t>(r);
        ++blockCount;
    }
    return list;
}
