// The streaming copy copies like memcpy, whatever the size and alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Textures/Image/StreamingCopy.h"

TEST(StreamingCopy, CopiesLikeMemcpyAndTouchesNothingElse)
{
    struct Case
    {
        size_t size;
        size_t destinationOffset;
        size_t sourceOffset;
    };
    const Case cases[] = {
        {0, 0, 0},
        {100, 3, 0},
        {kStreamingCopyMinBytes - 1, 0, 0},
        {kStreamingCopyMinBytes, 0, 0},
        {kStreamingCopyMinBytes, 1, 5},
        {kStreamingCopyMinBytes + 63, 63, 1},
        {(1u << 20) + 17, 32, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " bytes at +" << c.destinationOffset << " from +"
                                        << c.sourceOffset);
        std::vector<uint8_t> source(c.size + c.sourceOffset + 1);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
        std::vector<uint8_t> destination(c.size + c.destinationOffset + 64, 0xA5);
        StreamingCopy(destination.data() + c.destinationOffset, source.data() + c.sourceOffset, c.size);
        EXPECT_EQ(0, std::memcmp(destination.data() + c.destinationOffset, source.data() + c.sourceOffset, c.size));
        for (size_t i = 0; i < c.destinationOffset; ++i)
            ASSERT_EQ(0xA5, destination[i]) << "before, at " << i;
        for (size_t i = c.destinationOffset + c.size; i < destination.size(); ++i)
            ASSERT_EQ(0xA5, destination[i]) << "after, at " << i;
    }
}
