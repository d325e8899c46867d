/*
 * Tests the user defaults store through two layers, the UserSetting functions and the Platform
 * functions beneath them. Values are set in memory first and reach the file only in
 * PlatformSynchronizeUserDefaults. PlatformReloadUserDefaults drops the memory state, so a read
 * after it shows what the file holds, as after a restart. Most tests therefore set, synchronise,
 * reload and read, in that order. The failure tests stop a save by a blocked folder, by a hook
 * before the rename or by killing the saving process, then check which values survive.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <string>

#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Foundation/Runtime/UserSettings.h"
#include "Testing/KillDuringSaves.h"
#include "Testing/LogCapture.h"
#include "Testing/TemporaryUserDefaults.h"

namespace
{
// Points the data folder into a fresh temporary folder for each test.
class UserDefaultsTest : public testing::Test
{
protected:
    TemporaryUserDefaults m_Defaults;
    // Must stay below m_Defaults: members are initialised in the order they are declared, and this
    // one calls Root() on it.
    const std::string& m_Root = m_Defaults.Root();
};

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string. Binary mode and the stream buffer
    // iterators keep every byte, white space included.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string StorePath()
{
    // Asked for on each call rather than kept, since tests move the data folder while they run.
    return GetUserDefaultsFilePath().c_str();
}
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
        // A std::string with a given length, because a plain literal would end at the zero byte:
        // "nul\0key" is 7 bytes and "nul\0value" is 9.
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
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());
    EXPECT_TRUE(std::filesystem::exists(StorePath()));
    // Read back from memory, then from the file as a new process would.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& entry : entries)
        {
            EngineString read = ReadUserSetting(entry.key, "<missing>");
            // Built from pointer and size, since going through c_str() would cut the value at its
            // zero byte.
            EXPECT_EQ(std::string(read.data(), read.size()), entry.value) << entry.key << " pass " << pass;
        }
        // After the first pass this drops the values in memory, so the second pass has to parse
        // the file and undo its escapes.
        PlatformReloadUserDefaults();
    }
}

TEST_F(UserDefaultsTest, WritingAgainReplacesTheValueAndKeepsOthers)
{
    WriteUserSetting("a", "1");
    WriteUserSetting("b", "2");
    WriteUserSetting("a", "3");
    EXPECT_EQ(ReadUserSetting("a", ""), "3");
    EXPECT_EQ(ReadUserSetting("b", ""), "2");
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());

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

    // None of these is exactly "yes" or "no", so each must give back the caller's default. Asking
    // with both defaults tells that apart from a fixed answer.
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
    // A plain file stands where the data folder should be, so no folder or store can be created
    // beneath it.
    FILE* file = std::fopen(blocked.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);

    WriteUserSetting("key", "value");
    {
        LogCapture capture;
        // Two messages, one for each of the two synchronisations below: a failed save leaves the
        // changes pending, so the second call tries and fails again.
        capture.Expect("Failed to write user defaults", 2);
        EXPECT_FALSE(PlatformSynchronizeUserDefaults());
        EXPECT_EQ(ReadUserSetting("key", "default"), "value") << "the value stays in memory";
        EXPECT_FALSE(PlatformSynchronizeUserDefaults()) << "and the next synchronisation tries again";
    }
    // The value was only ever in memory, so once that is dropped the default comes back.
    PlatformReloadUserDefaults();
    EXPECT_EQ(ReadUserSetting("key", "default"), "default");
}

TEST_F(UserDefaultsTest, WritesWaitForSynchronisationAndTheFileIsPrivate)
{
    PlatformSetUserDefaultString("name", "value");
    EXPECT_FALSE(std::filesystem::exists(StorePath())) << "nothing is written per change";
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());
    struct stat info = {};
    ASSERT_EQ(stat(StorePath().c_str(), &info), 0);
    // The mask drops the file type bits; 0600 lets the owner read and write and gives others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, TypedValuesSurviveARestart)
{
    // The literal is split before the e because e is a hex digit and would otherwise be read as
    // part of the escape \x9F.
    PlatformSetUserDefaultString("text", "Gr\xC3\xBC\xC3\x9F"
                                         "e \xF0\x9F\x8C\x8C");
    PlatformSetUserDefaultInteger("flag", 1, 'c');
    PlatformSetUserDefaultInteger("wide", INT64_MIN, 'q');
    // The largest unsigned value travels as the int64_t -1. Only the encoding 'Q' marks it as
    // unsigned, so the encoding has to survive the file too.
    PlatformSetUserDefaultInteger("unsigned", static_cast<int64_t>(UINT64_MAX), 'Q');
    PlatformSetUserDefaultReal("real", 0.1);
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());
    PlatformReloadUserDefaults();

    const struct
    {
        const char* key;
        UserDefaultValue::Kind kind;
        char encoding;
        int64_t integer;
    } cases[] = {
        {"flag", UserDefaultValue::kNumber, 'c', 1},
        {"wide", UserDefaultValue::kNumber, 'q', INT64_MIN},
        {"unsigned", UserDefaultValue::kNumber, 'Q', -1},
    };
    for (const auto& c : cases)
    {
        UserDefaultValue value;
        ASSERT_TRUE(PlatformGetUserDefault(c.key, value)) << c.key;
        EXPECT_EQ(value.kind, c.kind) << c.key;
        EXPECT_EQ(value.typeEncoding, c.encoding) << c.key;
        EXPECT_EQ(value.integer, c.integer) << c.key;
    }
    UserDefaultValue real;
    ASSERT_TRUE(PlatformGetUserDefault("real", real));
    EXPECT_EQ(real.typeEncoding, 'd');
    // Compared exactly, so the file must keep enough digits of 0.1 to give the same double again.
    EXPECT_EQ(real.real, 0.1);
    EXPECT_EQ(PlatformReadUserDefaultString("text", ""), "Gr\xC3\xBC\xC3\x9F"
                                                         "e \xF0\x9F\x8C\x8C");
    EXPECT_EQ(PlatformReadUserDefaultString("flag", "default"), "default") << "a number is not a string";
}

TEST_F(UserDefaultsTest, TextThatIsNotUtf8RemovesTheKey)
{
    // In order: a byte UTF-8 never uses, a cut-off sequence, an overlong form, an encoded
    // surrogate and a value above U+10FFFF.
    const char* invalid[] = {"\xFF", "ab\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    for (const char* text : invalid)
    {
        // A valid value comes first, to show that the bad text removes it rather than leaving it
        // in place.
        PlatformSetUserDefaultString("key", "old");
        PlatformSetUserDefaultString("key", text);
        EXPECT_FALSE(PlatformHasUserDefault("key")) << text;
    }
}

TEST_F(UserDefaultsTest, RemovalAndRemoveAllReachTheFile)
{
    PlatformSetUserDefaultString("a", "1");
    PlatformSetUserDefaultInteger("b", 2);
    PlatformSetUserDefaultString("c", "3");
    PlatformRemoveUserDefault("b");
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());
    PlatformReloadUserDefaults();
    dynamic_array<EngineString> keys = PlatformUserDefaultKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], "a");
    EXPECT_EQ(keys[1], "c");

    PlatformRemoveAllUserDefaults();
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());
    PlatformReloadUserDefaults();
    EXPECT_EQ(PlatformUserDefaultKeys().size(), 0u);
}

TEST_F(UserDefaultsTest, AWriteInterruptedBeforeTheRenameLeavesTheOldFile)
{
    PlatformSetUserDefaultString("key", "old");
    ASSERT_TRUE(PlatformSynchronizeUserDefaults());
    const std::string before = ReadFile(StorePath());

    PlatformSetUserDefaultString("key", "new");
    PlatformSetUserDefaultString("other", "value");
    // Returning false from the hook ends the save after the new content is prepared but before it
    // replaces the store.
    SetUserDefaultsBeforeRenameHook([](const char*) { return false; });
    EXPECT_FALSE(PlatformSynchronizeUserDefaults());
    // The hook outlives the test unless cleared and would make later saves fail. The check above
    // is an EXPECT so that this line is still reached.
    SetUserDefaultsBeforeRenameHook(nullptr);
    EXPECT_EQ(ReadFile(StorePath()), before);

    PlatformReloadUserDefaults();
    EXPECT_EQ(PlatformReadUserDefaultString("key", ""), "old");
    EXPECT_FALSE(PlatformHasUserDefault("other"));
}

TEST_F(UserDefaultsTest, AFileOfStringLinesWithoutAHeaderReadsAsStrings)
{
    // Nothing has been saved yet, so the folder may not exist, and opening an output file does not
    // create it.
    std::filesystem::create_directories(std::filesystem::path(StorePath()).parent_path());
    {
        std::ofstream file(StorePath(), std::ios::binary);
        // The backslash before the first = makes it part of the key, so the next = separates: key
        // "with=equals", value a, line break, b.
        file << "plain=value\nwith\\=equals=a\\nb\n";
    }
    EXPECT_EQ(PlatformReadUserDefaultString("plain", ""), "value");
    EXPECT_EQ(PlatformReadUserDefaultString("with=equals", ""), "a\nb");
}

namespace
{
// A document of a few hundred kilobytes that names its number throughout, so
// that a file mixing two saves reads back as neither.
std::string NumberedDocument(long number)
{
    const std::string unit = "save " + std::to_string(number) + ";";
    std::string document;
    // Stops at the first whole unit past the limit: "save 7;" has 7 characters, so 42858 copies
    // give 300006 bytes.
    while (document.size() < 300000)
        document += unit;
    return document;
}

// The store's folder for the kill rounds; the test's own is put back after.
void PointUserDefaultsAt(const std::string& folder)
{
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // Without this, values loaded from the previous folder would still answer reads for the new
    // one.
    PlatformReloadUserDefaults();
}
} // namespace

TEST(UserDefaultsKillTest, AKillDuringSavesLeavesTheLastFinishedOrTheNextWholeFile)
{
    const char* previous = std::getenv("XDG_DATA_HOME");
    // A copy, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string kept = previous != nullptr ? previous : "";
    KillDuringSaves(
        20,
        [](const std::string& folder, long number)
        {
            // Points the store only when the folder differs, so repeated saves into one folder do
            // not reload it each time.
            if (std::getenv("XDG_DATA_HOME") == nullptr || folder != std::getenv("XDG_DATA_HOME"))
                PointUserDefaultsAt(folder);
            PlatformSetUserDefaultString("document", NumberedDocument(number));
            PlatformSetUserDefaultInteger("number", number);
            // A failed save ends the process, so returning from here means that the save with this
            // number has finished.
            if (!PlatformSynchronizeUserDefaults())
                std::abort();
        },
        [](const std::string& folder) -> long
        {
            PointUserDefaultsAt(folder);
            if (!std::filesystem::exists(StorePath()))
                return kSavedFileMissing;
            UserDefaultValue number;
            UserDefaultValue document;
            if (!PlatformGetUserDefault("number", number) || !PlatformGetUserDefault("document", document))
                return kSavedFileTorn;
            // The number and the document are written by the same save. Rebuilding the document
            // from the number read detects a file that holds parts of two saves.
            return document.text.c_str() == NumberedDocument(number.integer) ? number.integer
                                                                             : kSavedFileTorn;
        });
    // Tests the pointer, not the copy, since an unset variable and an empty one both leave the
    // copy empty.
    if (previous != nullptr)
        ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    PlatformReloadUserDefaults();
}
