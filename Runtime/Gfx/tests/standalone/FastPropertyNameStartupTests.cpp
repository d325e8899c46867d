// Names registered before the start-up callbacks run are queued and get their
// IDs, in queue order, when the table is created.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/Properties/ScriptingStringToPropertyID.h"

namespace
{
FastPropertyName s_Wind;
FastPropertyName s_MainTex;
FastPropertyName s_WindAgain;
FastPropertyName s_LightColor;

struct StaticRegistrations
{
    StaticRegistrations()
    {
        s_Wind.Init("_Wind");
        s_LightColor.Init("orvex_LightColor1");
        s_MainTex.Init("_MainTex");
        s_WindAgain.Init("_Wind");
    }
};
StaticRegistrations s_StaticRegistrations;
} // namespace

TEST(FastPropertyNameStartupTests, QueuedNamesGetIDsInQueueOrderAtStartup)
{
    EXPECT_EQ(-1, s_Wind.index);
    const uint16_t name[] = {'_', 'W', 'i', 'n', 'd'};
    EXPECT_EQ(-1, ScriptingStringToPropertyID(name, 5));

    ExecuteInitializations();
    // Other units queue names at start-up too (the materials' "_EmissionColor",
    // the lights' texture names), before or after this one's.
    const int32_t first = s_Wind.index;
    EXPECT_GE(first, 0);
    EXPECT_EQ(first + 1, s_MainTex.index);
    EXPECT_EQ(first, s_WindAgain.index);
    EXPECT_EQ(0x40000000 + 1, s_LightColor.index);
    EXPECT_EQ(first, ScriptingStringToPropertyID(name, 5));

    // Asked before "_Later" is registered: whether another unit queued it at
    // start-up depends on which units the program links.
    const int32_t emission = FastPropertyName::LookupOrRegister("_EmissionColor");
    FastPropertyName later;
    later.Init("_Later");
    EXPECT_GE(emission, 0);
    EXPECT_NE(first, emission);
    EXPECT_NE(first + 1, emission);
    // A name registered after start-up comes after every queued one.
    EXPECT_GT(later.index, std::max(first + 1, emission));
    EXPECT_EQ(later.index, FastPropertyName::LookupOrRegister("_Later"));
    ExecuteCleanup();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    int result = RUN_ALL_TESTS();
    MemoryManagerThreadCleanup();
    return result;
}
