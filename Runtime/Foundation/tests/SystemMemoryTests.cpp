/*
 * Checks that the memory figure is kept between queries: -1 makes the next query read the machine
 * again, while 449 is returned as set.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Platform/SystemMemory.h"

TEST(SystemMemoryTests, ReadsThePhysicalMemoryOnceAndKeepsIt)
{
    SetSystemMemoryForTesting(-1);
    const int megabytes = QuerySystemMemory();
    EXPECT_GT(megabytes, 16);
    EXPECT_EQ(QuerySystemMemory(), megabytes);
    SetSystemMemoryForTesting(449);
    EXPECT_EQ(QuerySystemMemory(), 449);
    SetSystemMemoryForTesting(-1);
    EXPECT_EQ(QuerySystemMemory(), megabytes);
}
