/*
 * Checks the names that reports print for memory labels.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

TEST(MemoryLabelNames, BuiltInAndCustomLabelsHaveReportNames)
{
    EXPECT_STREQ("TempLabels", GetMemoryLabelName(kMemTempLabels));
    EXPECT_STREQ("NewDelete", GetMemoryLabelName(kMemNewDelete));
    // 120 still has a name of its own; 121 gets the shared name for custom labels.
    EXPECT_STREQ("EditorMetric", GetMemoryLabelName(static_cast<MemoryLabel>(120)));
    EXPECT_STREQ("Custom", GetMemoryLabelName(static_cast<MemoryLabel>(121)));
}
