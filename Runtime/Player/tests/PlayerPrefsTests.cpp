/*
 * Checks the integer and string preferences against the platform's user defaults, planting values
 * directly in the platform store when a particular kind of number is wanted and reading them back
 * through the preference getters. Each test gets its own temporary defaults from the fixture,
 * which lets it count the stored keys exactly. Setters change only the live values;
 * SynchronizeUserDefaults must run before a reload for them to last.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"
#include "Testing/TemporaryUserDefaults.h"

namespace
{
class PlayerPrefsTest : public testing::Test
{
protected:
    TemporaryUserDefaults m_Defaults;
};
} // namespace

TEST_F(PlayerPrefsTest, GettersAnswerTheDefaultForAValueOfTheOtherKind)
{
    PlatformSetUserDefaultInteger("number", 42, 'i');
    PlatformSetUserDefaultReal("real", 3.0);
    PlayerPrefsSetString("text", "7");

    // A present value of another kind is not converted: 42 does not become "42", and the text "7"
    // is not parsed to 7.
    EXPECT_EQ(PlayerPrefsGetString("number", "default"), "default");
    EXPECT_TRUE(PlayerPrefsHasKey("number"));
    EXPECT_EQ(PlayerPrefsGetInt("text", -1), -1);
    EXPECT_EQ(PlayerPrefsGetInt("real", -1), -1) << "floating-point numbers are no integers";
    EXPECT_EQ(PlayerPrefsGetInt("number", -1), 42);
    EXPECT_EQ(PlayerPrefsGetInt("missing", -1), -1);
    EXPECT_EQ(PlayerPrefsGetString("missing", ""), "");
    EXPECT_FALSE(PlayerPrefsHasKey("missing"));
}

TEST_F(PlayerPrefsTest, IntegersOfEveryIntegerKindReadTruncatedTo32Bits)
{
    const struct
    {
        char encoding;
        int64_t stored;
        // The low 32 bits are kept and read as signed: 0x100000005 loses bit 32 and gives 5, while
        // 0xFFFFFFFF gives -1.
        int32_t expected;
    } cases[] = {
        {'c', 0, 0},   {'c', 1, 1},
        {'C', 1, 1},   {'s', -5, -5},
        {'q', -3, -3}, {'q', 0x100000005LL, 5},
        {'Q', -1, -1}, {'L', 0xFFFFFFFFLL, -1},
    };
    for (const auto& c : cases)
    {
        PlatformSetUserDefaultInteger("value", c.stored, c.encoding);
        // No case expects 99, so a getter that fell back to its default would fail here.
        EXPECT_EQ(PlayerPrefsGetInt("value", 99), c.expected) << c.encoding << " " << c.stored;
    }
}

TEST_F(PlayerPrefsTest, AnAtSignAndAnUnderscoreNameTheSameEntry)
{
    PlayerPrefsSetString("user@name", "first");
    EXPECT_EQ(PlayerPrefsGetString("user_name", ""), "first");
    PlayerPrefsSetInt("user_name", 5);
    EXPECT_EQ(PlayerPrefsGetInt("user@name", 0), 5);
    // Setting the integer replaced the string, because both spellings map to one stored key.
    EXPECT_EQ(PlatformUserDefaultKeys().size(), 1u);
    EXPECT_EQ(PrefsKeyToNSString("@a@"), "_a_");
}

TEST_F(PlayerPrefsTest, DeleteAllLeavesNoKey)
{
    PlayerPrefsSetString("a", "1");
    PlayerPrefsSetInt("b", 2);
    PlatformSetUserDefaultReal("c", 1.5);
    PlayerPrefsDeleteAll();
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(PlayerPrefsHasKey(key)) << key;
    EXPECT_EQ(PlatformUserDefaultKeys().size(), 0u);
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartOnceSynchronised)
{
    PlayerPrefsSetString("name", "Orion \xE2\x98\x85");
    PlayerPrefsSetInt("level", -12);
    SynchronizeUserDefaults();
    PlatformReloadUserDefaults();
    EXPECT_EQ(PlayerPrefsGetString("name", ""), "Orion \xE2\x98\x85");
    EXPECT_EQ(PlayerPrefsGetInt("level", 0), -12);

    PlayerPrefsSetString("unsaved", "x");
    PlatformReloadUserDefaults();
    EXPECT_FALSE(PlayerPrefsHasKey("unsaved")) << "a crash before synchronisation loses the change";
}

TEST_F(PlayerPrefsTest, PlayerCleanupSynchronisesTheUserDefaults)
{
    EXPECT_EQ(GetPlayerServiceHooks().synchronizeUserDefaults, &SynchronizeUserDefaults);
}
