/*
 * Checks the order in which an InitCleanupTable runs its registered callbacks. Init and Cleanup
 * append a sign and their name argument to gCalls, so one string comparison verifies both which
 * callbacks ran and in what order.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/InitCleanup.h"

#include <string>

namespace
{
std::string gCalls;

void Init(void* name)
{
    gCalls += "+";
    gCalls += static_cast<const char*>(name);
}
void Cleanup(void* name)
{
    gCalls += "-";
    gCalls += static_cast<const char*>(name);
}

// The callback reaches its table through this pointer, so a test must set it before running the
// initializations.
InitCleanupTable* gTableForLateEntry;
void InitRegisteringAnother(void*)
{
    // Order -100 sorts ahead of the entry now running, so a walk that only moved forward by
    // position could miss it.
    gTableForLateEntry->Register(&Init, nullptr, -100, const_cast<char*>("late"));
}
} // namespace

TEST(InitCleanup, InitRunsByAscendingOrderAndCleanupInReverse)
{
    static InitCleanupTable table; // large: kept off the stack
    // The static table outlives the test, so it is reset here in case the test is repeated in one
    // process.
    table = InitCleanupTable();
    gCalls.clear();
    table.Register(&Init, &Cleanup, 5, const_cast<char*>("five"));
    table.Register(&Init, &Cleanup, -3, const_cast<char*>("minus3"));
    // An entry without an init function is passed over on the way up, yet its cleanup still takes
    // its place in the reverse order.
    table.Register(nullptr, &Cleanup, 0, const_cast<char*>("zero"));
    table.ExecuteInitializations();
    EXPECT_EQ("+minus3+five", gCalls);

    gCalls.clear();
    table.ExecuteInitializations(); // entries already done are skipped
    EXPECT_EQ("", gCalls);

    table.ExecuteCleanup();
    EXPECT_EQ("-five-zero-minus3", gCalls);
}

TEST(InitCleanup, EntriesAddedByARunningInitAreRunInTheSameWalk)
{
    static InitCleanupTable table;
    table = InitCleanupTable();
    gCalls.clear();
    gTableForLateEntry = &table;
    table.Register(&InitRegisteringAnother, nullptr, 1, nullptr);
    table.ExecuteInitializations();
    EXPECT_EQ("+late", gCalls);
    EXPECT_EQ(2, table.GetCount());
}

TEST(InitCleanupDeathTest, RegistrationPastTheLimitStopsTheProgram)
{
    static InitCleanupTable table;
    table = InitCleanupTable();
    // Fills the table exactly to its limit, which must succeed; only the one registration after
    // that may stop the process.
    for (int i = 0; i < InitCleanupTable::kMaxEntries; ++i)
        table.Register(&Init, nullptr, i, nullptr);
    EXPECT_DEATH(table.Register(&Init, nullptr, 0, nullptr), "at most 350");
}
