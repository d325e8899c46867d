#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Foundation/Runtime/UserSettings.h"
#include "Testing/LogCapture.h"

namespace
{
// Points the data folder into a fresh temporary folder for each test.
class UserDefaultsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-defaults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_HadPrevious = previous != nullptr;
        m_Previous = previous != nullptr ? previous : "";
        setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
    }

    void TearDown() override
    {
        if (m_HadPrevious)
            setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    std::string m_Root;
    std::string m_Previous;
    bool m_HadPrevious = false;
};
} // namespace

TEST_F(UserDefaultsTest, MissingKeyGivesTheDefault)
{
    EXPECT_EQ(PlatformReadUserDefaultString("absent", "fallback"), "fallback");
    EXPECT_EQ(ReadUserSetting("absent", ""), "");
}

TEST_F(UserDefaultsTest, ValuesRoundTripIncludingSeparatorsAndLineBreaks)
{
    const struct
    {
        std::string key;
        std::string value;
    } entries[] = {
        {"plain", "value"},
        {"key=with=equals", "a=b"},
        {"multi\nline", "first\nsecond\r\n"},
        {"back\\slash", "C:\\dir\\"},
        {"empty", ""},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
    };
    for (const auto& entry : entries)
        WriteUserSetting(entry.key, entry.value);
    for (const auto& entry : entries)
    {
        EngineString read = ReadUserSetting(entry.key, "<missing>");
        EXPECT_EQ(std::string(read.data(), read.size()), entry.value) << entry.key;
    }
    EXPECT_TRUE(std::filesystem::exists(GetUserDefaultsFilePath().c_str()));
}

TEST_F(UserDefaultsTest, WritingAgainReplacesTheValueAndKeepsOthers)
{
    WriteUserSetting("a", "1");
    WriteUserSetting("b", "2");
    WriteUserSetting("a", "3");
    EXPECT_EQ(ReadUserSetting("a", ""), "3");
    EXPECT_EQ(ReadUserSetting("b", ""), "2");

    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(m_Root + "/orvex3d"))
    {
        (void)item;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(UserDefaultsTest, BoolSettingsAreExactlyYesOrNo)
{
    WriteUserSettingBool("StatsDone", true);
    EXPECT_EQ(ReadUserSetting("StatsDone", ""), "yes");
    EXPECT_TRUE(ReadUserSettingBool("StatsDone", false));
    WriteUserSettingBool("StatsDone", false);
    EXPECT_EQ(ReadUserSetting("StatsDone", ""), "no");
    EXPECT_FALSE(ReadUserSettingBool("StatsDone", true));

    const char* others[] = {"YES", "No", "1", "true", ""};
    for (const char* text : others)
    {
        WriteUserSetting("Flag", text);
        EXPECT_TRUE(ReadUserSettingBool("Flag", true)) << text;
        EXPECT_FALSE(ReadUserSettingBool("Flag", false)) << text;
    }
    EXPECT_TRUE(ReadUserSettingBool("Unset", true));
}

TEST_F(UserDefaultsTest, UnwritableStoreLogsAndKeepsTheDefault)
{
    std::string blocked = m_Root + "/blocked";
    FILE* file = std::fopen(blocked.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);

    LogCapture capture;
    capture.Expect("Failed to write user defaults");
    WriteUserSetting("key", "value");
    EXPECT_EQ(ReadUserSetting("key", "default"), "default");
}
