#include <gtest/gtest.h>

#include "Runtime/Textures/AsyncUpload/AsyncUploadStagingRing.h"

namespace
{
// One step on a 16-byte ring and the state after it.
struct Step
{
    char op; // 'a' allocate, 'r' release
    uint32_t bytes;
    int at; // allocation offset, -1 for a refused allocation
    uint32_t read;
    uint32_t write;
    uint32_t wrap;
    uint32_t end;
};

TEST(AsyncUploadStagingRing, AllocationAndReleaseFollowTheRing)
{
    const Step steps[] = {
        {'a', 8, 0, 0, 8, 0, 0},
        {'a', 8, 8, 0, 16, 0, 0},  // the tail fits exactly
        {'a', 4, -1, 0, 16, 0, 0}, // full: no tail, no front
        {'r', 8, 0, 8, 16, 0, 0},
        {'a', 4, 0, 8, 4, 1, 16},  // no tail: wraps to the front, end marker at the old write
        {'a', 4, -1, 8, 4, 1, 16}, // wrapped: one byte stays between writer and reader
        {'a', 3, 4, 8, 7, 1, 16},
        {'r', 8, 0, 16, 7, 1, 16}, // up to the end marker
        {'r', 4, 0, 4, 7, 0, 16},  // from the end marker to the front
        {'r', 3, 0, 7, 7, 0, 16},  // read equal to write: empty
        {'a', 12, 0, 7, 12, 1, 7}, // empty: the whole block from the front
        {'r', 12, 0, 12, 12, 0, 7},
        {'r', 4, 0, 12, 12, 0, 7}, // nothing left to release
        {'a', 5, 0, 12, 5, 1, 12}, // empty, tail too small: the front
        {'a', 4, 5, 12, 9, 1, 12},
        {'a', 3, -1, 12, 9, 1, 12}, // wrapped: two bytes short of the reader
    };
    AsyncUploadStagingRing ring(16, kMemGfxDevice);
    ASSERT_NE(nullptr, ring.GetData());
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        if (step.op == 'a')
        {
            uint8_t* at = ring.Allocate(step.bytes);
            EXPECT_EQ(step.at, at != nullptr ? static_cast<int>(at - ring.GetData()) : -1);
        }
        else
            ring.Release(step.bytes);
        EXPECT_EQ(step.read, ring.GetReadPosition());
        EXPECT_EQ(step.write, ring.GetWritePosition());
        EXPECT_EQ(step.wrap, ring.GetWrapCount());
        EXPECT_EQ(step.end, ring.GetEndMarker());
    }
}
} // namespace
