/*
 * Fills a callback list to its fixed limit of 64 and checks the refusal after it, then checks
 * which entry a removal takes.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Containers/FixedCallbackList.h"
#include "Testing/LogCapture.h"

namespace
{
using Callback = void (*)();
void First() {}
void Second() {}
void Third() {}
void NeverRegistered() {}
} // namespace

TEST(FixedCallbackList, The65thRegistrationFailsAndIsReported)
{
    FixedCallbackList<Callback> list;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(list.Register(i % 2 ? First : Second)); // duplicates are allowed
    LogCapture capture;
    capture.Expect("Callback registration failed. Increase kMaxCallback.");
    // The refused callback must neither count nor be found afterwards.
    EXPECT_FALSE(list.Register(Third));
    EXPECT_EQ(64u, list.size());
    EXPECT_FALSE(list.Contains(Third));
}

TEST(FixedCallbackList, UnregisterRemovesTheFirstMatchAndKeepsTheOrder)
{
    FixedCallbackList<Callback> list;
    list.Register(First);
    list.Register(Second);
    list.Register(First);
    list.Register(Third);
    // First, Second, First, Third becomes Second, First, Third: one call removes one entry, and
    // the later duplicate stays.
    list.Unregister(First);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(Second, list[0]);
    EXPECT_EQ(First, list[1]);
    EXPECT_EQ(Third, list[2]);
    // Removing an absent callback changes nothing.
    list.Unregister(NeverRegistered);
    EXPECT_EQ(3u, list.size());
}
