#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"

constexpr int kMaxCullingJobBlocks = 16;

// One non-empty node list of a culling job: its blocks each leave their
// surviving indices at the start of their own range of the output, and Join
// moves them down, in block order, behind those of the first block.
struct CullingJobList
{
    const CullingSourceArrays* source;
    dynamic_array<int32_t>* output;
    int32_t listIndex;
    int32_t rangeCount;
    BlockRange ranges[kMaxCullingJobBlocks];
    int32_t blockVisibleCounts[kMaxCullingJobBlocks];

    // Block `range`'s nodes [first, end) and its part of the output, empty.
    IndexList BeginBlock(int32_t range, int32_t& first, int32_t& end) const
    {
        first = static_cast<int32_t>(ranges[range].startIndex);
        end = first + static_cast<int32_t>(ranges[range].rangeSize);
        IndexList visible;
        visible.indices = output->data() + first;
        visible.size = 0;
        return visible;
    }
    // Moves block `range`'s `count` surviving indices down to `to` in the
    // output (nothing when they stand there already).
    void MoveBlock(int32_t range, int32_t to, int32_t count)
    {
        int32_t* data = output->data();
        const int32_t* from = data + ranges[range].startIndex;
        if (count > 0 && from != data + to)
            std::memmove(data + to, from, sizeof(int32_t) * static_cast<size_t>(count));
    }
    void Join();
};

// The non-empty lists of one culling job and, per block of the job's one
// for-each group, the list and range it culls: the blocks of every list run
// as one group whose combine step joins the lists, so one fence stands for
// the whole job and no job sits waiting for the others.
struct CullingJobLists
{
    int32_t listCount;
    CullingJobList lists[kVisibleListCount];
    int32_t blockCount;
    uint8_t blockList[kVisibleListCount * kMaxCullingJobBlocks];
    uint8_t blockRange[kVisibleListCount * kMaxCullingJobBlocks];

    // Sizes the output to the source and cuts it into blocks of at least
    // `minimumPerBlock` nodes (one block when `oneBlock`).
    CullingJobList& Add(const CullingSourceArrays& source, dynamic_array<int32_t>& output, int32_t listIndex,
                        int minimumPerBlock, bool oneBlock);
    CullingJobList& ListOfBlock(unsigned block, int32_t& range)
    {
        range = blockRange[block];
        return lists[blockList[block]];
    }
};
