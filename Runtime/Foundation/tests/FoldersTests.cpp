/*
 * Tests folder creation, the application's folder paths and the no-backup file attribute, mostly
 * against real files in a temporary folder. The FoldersTest fixture saves the environment,
 * redirects it into that folder and puts it back afterwards, so a test may change the variables
 * freely. Where a case needs a file system that cannot be arranged on disk, it installs
 * kFakeOperations, whose functions only record calls and return preset answers. The fixture
 * removes that table again, but the static fields behind it keep their values, so a test sets the
 * ones it relies on before use.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "Runtime/Foundation/Paths/Folders.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Testing/LogCapture.h"

namespace
{
bool IsDirectory(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void WriteFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

// An unset variable and one set to empty text differ for getenv, so the flag decides between them
// and not the value.
void SetOrClearEnvironment(const char* name, const std::string& value, bool set)
{
    if (set)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

// A fresh folder per test, with HOME and the XDG folders pointed into it so
// that nothing touches the user's real folders.
class FoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-folders-XXXXXX";
        // mkdtemp replaces the X characters in the array itself, so the buffer must be writable
        // and is read only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        // The old values are saved before the first setenv below; afterwards they would be lost.
        for (Saved& saved : m_Saved)
        {
            const char* value = std::getenv(saved.name);
            saved.wasSet = value != nullptr;
            saved.value = value != nullptr ? value : "";
        }
        setenv("HOME", (m_Root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_Root + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_Root + "/cache").c_str(), 1);
        unsetenv("ORVEX_BUNDLE_PATH");
    }

    void TearDown() override
    {
        // The operations table and the bundle path are process-wide, so they are reset here to
        // keep one test's settings from the next.
        SetFolderFileOperations(nullptr);
        SetBundlePath("");
        for (const Saved& saved : m_Saved)
            SetOrClearEnvironment(saved.name, saved.value, saved.wasSet);
        std::error_code ignored;
        // The error_code overload does not throw when something cannot be removed.
        std::filesystem::remove_all(m_Root, ignored);
    }

    struct Saved
    {
        const char* name;
        bool wasSet;
        std::string value;
    };
    Saved m_Saved[4] = {{"HOME", false, ""},
                        {"XDG_DATA_HOME", false, ""},
                        {"XDG_CACHE_HOME", false, ""},
                        {"ORVEX_BUNDLE_PATH", false, ""}};
    std::string m_Root;
};

// File operations that record what the folder code asks for.
struct FakeFileSystem
{
    static inline bool everythingExists = false;
    static inline int createCalls = 0;
    static inline std::string lastCreated;

    static bool DirectoryExists(const char*) { return everythingExists; }
    static bool FileExists(const char*) { return false; }
    static bool CreateDirectory(const char* path)
    {
        ++createCalls;
        lastCreated = path;
        // Reports success without making anything on disk.
        return true;
    }
};
const FolderFileOperations kFakeOperations = {FakeFileSystem::DirectoryExists, FakeFileSystem::FileExists,
                                              FakeFileSystem::CreateDirectory};
} // namespace

TEST_F(FoldersTest, CreateDirectoryRecursiveMakesMissingParents)
{
    std::string path = m_Root + "/a/b/c";
    EXPECT_TRUE(CreateDirectoryRecursive(path));
    EXPECT_TRUE(IsDirectory(path));
    // A folder that already exists counts as success, as do a trailing slash and an empty path
    // below.
    EXPECT_TRUE(CreateDirectoryRecursive(path));
    EXPECT_TRUE(CreateDirectoryRecursive(m_Root + "/a/b/d/"));
    EXPECT_TRUE(IsDirectory(m_Root + "/a/b/d"));
    EXPECT_TRUE(CreateDirectoryRecursive(""));
}

TEST_F(FoldersTest, CreateDirectoryRecursiveFailsWhenAFileIsInTheWay)
{
    WriteFile(m_Root + "/file");
    // The file is met first as the last part of the path, then as a parent of it.
    EXPECT_FALSE(CreateDirectoryRecursive(m_Root + "/file"));
    EXPECT_FALSE(CreateDirectoryRecursive(m_Root + "/file/below/deeper"));
}

TEST_F(FoldersTest, CreateDirectoryRecursiveCreatesAParentlessRelativePath)
{
    FakeFileSystem::everythingExists = false;
    FakeFileSystem::createCalls = 0;
    SetFolderFileOperations(&kFakeOperations);
    // With nothing reported as existing and no slash in the path, there is no parent to make
    // first, so exactly one create call is expected.
    EXPECT_TRUE(CreateDirectoryRecursive("relative"));
    EXPECT_EQ(FakeFileSystem::createCalls, 1);
    EXPECT_EQ(FakeFileSystem::lastCreated, "relative");
}

TEST_F(FoldersTest, OverlongPathsAreRefusedNotCut)
{
    // Cut to 1039 bytes this path would name the existing folder m_Root/x...
    std::string path = m_Root + "/";
    // Fills the path to exactly kMaxPathNameLength, so the 7 bytes of /victim push it over the
    // limit. The path alone still fits, but not with the GUID that the temporary directory adds.
    path.append(kMaxPathNameLength - path.size(), 'x');
    std::string overlong = path + "/victim";
    ASSERT_GT(overlong.size(), kMaxPathNameLength);

    LogCapture capture;
    // One message per call: the second call may make 3 attempts, yet it reports the length only
    // once.
    capture.Expect("longer than 1039 bytes", 2);
    EXPECT_FALSE(CreateDirectoryRecursive(overlong));
    EXPECT_EQ(CreateTemporaryCacheDirectory(path, 3), "");
    EXPECT_FALSE(IsDirectory(path));
}

TEST_F(FoldersTest, TemporaryCacheDirectoryIsBaseFollowedByAGuid)
{
    // The base is a plain prefix and not a folder: the 32 hexadecimal digits follow tmp- directly,
    // with no slash between.
    std::string base = m_Root + "/tmp-";
    EngineString created = CreateTemporaryCacheDirectory(base, 100);
    ASSERT_EQ(created.size(), base.size() + 32);
    EXPECT_EQ(std::string(created.c_str()).substr(0, base.size()), base);
    EXPECT_EQ(std::string(created.c_str() + base.size()).find_first_not_of("0123456789abcdef"),
              std::string::npos);
    EXPECT_TRUE(IsDirectory(created.c_str()));
    // A second call with the same base must draw another name.
    EXPECT_NE(CreateTemporaryCacheDirectory(base, 100), created);
}

TEST_F(FoldersTest, TemporaryCacheDirectoryGivesUpAfterTheGivenAttempts)
{
    WriteFile(m_Root + "/file");
    {
        LogCapture capture;
        // With a file as the parent each attempt fails, and each logs both messages, so 3 attempts
        // give 3 of each.
        capture.Expect("CreateDirectory '", 3);
        capture.Expect("Failed to create temporary cache directory '", 3);
        EXPECT_EQ(CreateTemporaryCacheDirectory(m_Root + "/file/cache-", 3), "");
    }

    // Now each candidate name is reported as taken, so the 4 attempts end before a create call is
    // made.
    FakeFileSystem::everythingExists = true;
    FakeFileSystem::createCalls = 0;
    SetFolderFileOperations(&kFakeOperations);
    LogCapture capture;
    capture.Expect("Temporary cache directory '", 4);
    EXPECT_EQ(CreateTemporaryCacheDirectory("/base-", 4), "");
    EXPECT_EQ(FakeFileSystem::createCalls, 0);
}

TEST_F(FoldersTest, ApplicationFoldersFollowTheSettings)
{
    SetBundlePath("/app/Bundle.app");
    EXPECT_EQ(GetBundlePath(), "/app/Bundle.app");
    EXPECT_EQ(GetAppDataFolder(), "/app/Bundle.app/Data");
    EXPECT_STREQ(GetSharedFolderName(), "Shared");

    // An empty path withdraws the explicit setting, which lets the environment variable count.
    // Without either, some non-empty path must still come back.
    SetBundlePath("");
    setenv("ORVEX_BUNDLE_PATH", "/from/environment", 1);
    EXPECT_EQ(GetBundlePath(), "/from/environment");
    unsetenv("ORVEX_BUNDLE_PATH");
    EXPECT_FALSE(GetBundlePath().empty());

    EXPECT_EQ(GetUserCachesFolder(), (m_Root + "/cache/orvex3d").c_str());
    // Without the XDG variable the path falls back to the usual place below HOME.
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(GetUserCachesFolder(), (m_Root + "/home/.cache/orvex3d").c_str());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetDocumentsFolderPath(), (m_Root + "/home/.local/share/orvex3d/Documents").c_str());
}

TEST_F(FoldersTest, PersistentDataFolderIsCreatedOnDemand)
{
    std::string documents = m_Root + "/data/orvex3d/Documents";
    EXPECT_FALSE(IsDirectory(documents));
    EXPECT_EQ(GetPersistentDataFolder(), documents.c_str());
    EXPECT_TRUE(IsDirectory(documents));
}

TEST_F(FoldersTest, PersistentDataFolderIsEmptyWhenItCannotBeCreated)
{
    WriteFile(m_Root + "/blocked");
    // The data folder is now a regular file, so nothing can be created beneath it; the result is
    // empty text and not an unusable path.
    setenv("XDG_DATA_HOME", (m_Root + "/blocked").c_str(), 1);
    EXPECT_EQ(GetPersistentDataFolder(), "");
}

TEST_F(FoldersTest, NoBackupFlagSetsAndClearsTheAttribute)
{
    std::string file = m_Root + "/saved";
    WriteFile(file);
    EXPECT_TRUE(SetNoBackupFlag(file.c_str(), true));
    char value[4] = {};
    ssize_t size = getxattr(file.c_str(), "user.orvex.no-backup", value, sizeof(value));
    // Only the two not-supported errors excuse a failed read. With another error, supported stays
    // true and the size check below fails.
    bool supported = !(size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP));
    if (supported)
    {
        ASSERT_EQ(size, 1);
        EXPECT_EQ(value[0], 1);
    }
    EXPECT_TRUE(SetNoBackupFlag(file.c_str(), false));
    // Clearing an attribute that is already gone returns false where attributes are supported, and
    // true where they are not.
    EXPECT_EQ(SetNoBackupFlag(file.c_str(), false), !supported);
    EXPECT_FALSE(SetNoBackupFlag((m_Root + "/missing").c_str(), true) && supported);
}

// Either backup bit of the mask decides; either bit of the flags sets the
// exclusion. A mask without them leaves the file as it is, even a missing one.
TEST_F(FoldersTest, BackupFlagsSetOrClearTheExclusionOnlyWhenTheMaskAsksForIt)
{
    const std::string file = m_Root + "/saved";
    WriteFile(file);
    auto excluded = [&]
    {
        char value[4] = {};
        return getxattr(file.c_str(), "user.orvex.no-backup", value, sizeof(value)) == 1 && value[0] == 1;
    };
    // The setter also returns true on a file system without attributes, so the probe must read the
    // value back.
    if (!SetNoBackupFlag(file.c_str(), true) || !excluded())
        GTEST_SKIP() << "no extended attributes on this file system";
    // Undoes the probe, so that the first case starts without the attribute.
    SetNoBackupFlag(file.c_str(), false);
    struct Case
    {
        uint32_t mask;
        uint32_t flags;
        bool excludedAfter;
    };
    // Bits 1 and 8 are the backup bits. The cases share one file, so their order matters: {2, 0}
    // has neither bit in its mask and keeps the true left by {1, 1}, while {6, 0} keeps the false
    // left by {9, 2}. In {1, 8} one bit selects and the other sets.
    const Case cases[] = {
        {1, 1, true}, {2, 0, true}, {8, 0, false}, {8, 8, true}, {9, 2, false}, {6, 0, false}, {1, 8, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SetFileBackupFlags(file.c_str(), c.mask, c.flags)) << c.mask << " " << c.flags;
        EXPECT_EQ(excluded(), c.excludedAfter) << c.mask << " " << c.flags;
    }
    EXPECT_TRUE(SetFileBackupFlags((m_Root + "/missing").c_str(), 2, 1));
    EXPECT_FALSE(SetFileBackupFlags((m_Root + "/missing").c_str(), 1, 1));
}
