#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/DeferredStatic.h"

namespace
{
int gLive = 0;
struct Registry
{
    Registry() { ++gLive; }
    ~Registry() { --gLive; }
    int value = 42;
};
} // namespace

// The table and the holder are the test's own, so that every run of the test
// registers afresh.
TEST(DeferredStatic, CreatedByTheTableAndDestroyedByItsCleanup)
{
    InitCleanupTable table;
    DeferredStatic<Registry> holder("LogMessages", "Logging", kMemUtility, 16, kDeferredStaticCreateAtInit, 0,
                                    table);
    EXPECT_EQ(nullptr, holder.Get());
    table.ExecuteInitializations();
    ASSERT_NE(nullptr, holder.Get());
    EXPECT_EQ(42, holder->value);
    EXPECT_EQ(holder.Get(), holder.Create()); // never made twice
    EXPECT_EQ(1, gLive);
    table.ExecuteCleanup();
    EXPECT_EQ(nullptr, holder.Get());
    EXPECT_EQ(0, gLive);
}

TEST(DeferredStatic, ImmediateModeCreatesAtOnceAndNamesAreCut)
{
    InitCleanupTable table;
    DeferredStatic<Registry> holder("a name that is far longer than thirty-one characters", "Area",
                                    kMemMessageLoop, 16, kDeferredStaticCreateNow, 0, table);
    EXPECT_NE(nullptr, holder.Get());
    EXPECT_EQ(31u, std::strlen(holder.GetName()));
    EXPECT_STREQ("Area", holder.GetAreaName());
    table.ExecuteCleanup();
    EXPECT_EQ(nullptr, holder.Get());
    EXPECT_EQ(0, gLive);
}
