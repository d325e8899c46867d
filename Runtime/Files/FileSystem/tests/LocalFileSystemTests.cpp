/*
 * Checks the handler for files on disk against a real temporary folder, together with the accessor
 * and the whole-file helpers built on it. The tests prepare state with system calls such as mkdir,
 * symlink, flock and truncate, then compare what the engine reports with what is on the disk. Much
 * of it concerns borders: the end of a file, links that lead back to a parent, locks held
 * elsewhere, and paths without a parent. Tests that change folder permissions or the environment
 * put them back themselves.
 */
#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"

#include "Runtime/Files/FileSystem/CachedOpenFile.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/LocalFileSystemPosix.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using LocalFileSystemTest = FilesTest;

namespace
{
// Sorted because a folder is listed in no defined order, so that lists can be compared element by
// element.
std::vector<std::string> ListedPaths(const dynamic_array<FileEntryInfo>& list)
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < list.size(); ++i)
        paths.push_back(list[i].m_Path);
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace

TEST(LocalFileSystemErrors, ErrnoMapsToFileSystemErrors)
{
    // Only a few errors have a value of their own. The last two rows show that others, such as a
    // full disk, end in the general failure.
    const struct
    {
        int error;
        int32_t expected;
    } cases[] = {
        {0, kFileSystemErrorNone},
        {ENOENT, kFileSystemErrorNotFound},
        {EPERM, kFileSystemErrorAccessDenied},
        {EACCES, kFileSystemErrorAccessDenied},
        {EXDEV, kFileSystemErrorCrossDevice},
        {ENOSPC, kFileSystemErrorFailure},
        {EISDIR, kFileSystemErrorFailure},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalFileSystemPosix::ErrorFromErrno(c.error), c.expected) << "errno " << c.error;
}

TEST_F(LocalFileSystemTest, FailedOpenRecordsTheMappedError)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(PathOf("missing").c_str(), kFileOpenRead));
    EXPECT_EQ(missing.GetEntry().m_ErrorCode, kFileSystemErrorNotFound);

    // A folder with mode 0 cannot be searched, so opening a file in it is denied.
    ASSERT_EQ(mkdir(PathOf("locked").c_str(), 0), 0);
    FileAccessor denied;
    // The superuser passes permission checks, so the denied open can only be tested for other
    // users.
    if (geteuid() != 0)
    {
        EXPECT_FALSE(denied.Open(PathOf("locked/file").c_str(), kFileOpenWrite));
        EXPECT_EQ(denied.GetEntry().m_ErrorCode, kFileSystemErrorAccessDenied);
    }
    // The fixture's cleanup walks the tree and needs to be able to open this folder again.
    chmod(PathOf("locked").c_str(), 0755);
}

TEST_F(LocalFileSystemTest, ReadAtEndOfFileFailsWithoutErrorButReadAtSucceedsWithZeroBytes)
{
    WriteFile("file", "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(PathOf("file").c_str(), kFileOpenRead));
    char buffer[8];
    uint64_t countRead = 0;
    // Asking for 8 bytes of a 3-byte file succeeds with a short count. Only the next read, which
    // starts at the end, returns false.
    EXPECT_TRUE(accessor.Read(8, buffer, &countRead));
    EXPECT_EQ(countRead, 3u);

    EXPECT_FALSE(accessor.Read(8, buffer, &countRead));
    EXPECT_EQ(countRead, 0u);
    // The code is how a caller tells the end of the file from a real failure, as both make Read
    // return false.
    EXPECT_EQ(accessor.GetEntry().m_ErrorCode, kFileSystemErrorNone);

    // Set to a value no read here can give, to show that ReadAt writes the count even when it
    // reads nothing.
    countRead = 99;
    EXPECT_TRUE(accessor.ReadAt(3, 8, buffer, &countRead));
    EXPECT_EQ(countRead, 0u);
}

// Positioned reads leave the stream where they ended, so that reads, writes
// and positions that follow go on from there; bytes still buffered by a
// write are read back.
TEST_F(LocalFileSystemTest, StreamContinuesWhereAPositionedReadEnded)
{
    WriteFile("file", "0123456789");
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(PathOf("file").c_str(), kFileOpenRead));
    char buffer[8] = {};
    uint64_t countRead = 0;
    EXPECT_TRUE(reader.ReadAt(6, 2, buffer, &countRead));
    EXPECT_EQ(std::string(buffer, 2), "67");
    EXPECT_EQ(reader.Position(), 8u);
    // Starts at 2 and takes 3 bytes, so the stream is left at 5 and the plain read that follows
    // gets "56".
    EXPECT_TRUE(reader.ReadAt(2, 3, buffer, &countRead));
    EXPECT_TRUE(reader.Read(2, buffer, &countRead));
    EXPECT_EQ(std::string(buffer, countRead), "56") << "after seeking backwards";
    // Asks for 8 bytes from offset 8 of a 10-byte file and gets the 2 that exist. The stream is
    // then at the end, so the next Read fails.
    EXPECT_TRUE(reader.ReadAt(8, 8, buffer, &countRead));
    EXPECT_EQ(std::string(buffer, countRead), "89") << "the last partial range";
    EXPECT_FALSE(reader.Read(1, buffer, &countRead));
    EXPECT_EQ(countRead, 0u);

    FileAccessor both;
    ASSERT_TRUE(both.Open(PathOf("file").c_str(), kFileOpenReadWrite));
    uint64_t written = 0;
    // After this the file reads "abc3456789" with the position at 3. ReadAt from 1 takes "bc34"
    // and ends at 5, so "XY" replaces the digits 5 and 6.
    EXPECT_TRUE(both.Write(3, "abc", &written));
    EXPECT_TRUE(both.ReadAt(1, 4, buffer, &countRead));
    EXPECT_EQ(std::string(buffer, countRead), "bc34") << "the buffered write is read back";
    EXPECT_TRUE(both.Write(2, "XY", &written));
    EXPECT_TRUE(both.Close());
    EXPECT_EQ(ReadFile(PathOf("file")), "abc34XY789");
}

TEST_F(LocalFileSystemTest, PositionedReadOfAFileCutWhileOpenGivesWhatIsLeft)
{
    WriteFile("file", "0123456789");
    FileAccessor reader;
    ASSERT_TRUE(reader.Open(PathOf("file").c_str(), kFileOpenRead));
    char buffer[8] = {};
    uint64_t countRead = 0;
    // Reads once before the file is cut, so a length remembered from this point would be out of
    // date for the reads that follow.
    EXPECT_TRUE(reader.ReadAt(0, 4, buffer, &countRead));
    ASSERT_EQ(truncate(PathOf("file").c_str(), 6), 0);
    // Offset 4 plus 4 bytes passes the new end at 6, so two bytes are left to read.
    EXPECT_TRUE(reader.ReadAt(4, 4, buffer, &countRead));
    EXPECT_EQ(std::string(buffer, countRead), "45");
    // Starting beyond the end is not an error either: the call succeeds with zero bytes and leaves
    // no error code.
    EXPECT_TRUE(reader.ReadAt(7, 4, buffer, &countRead));
    EXPECT_EQ(countRead, 0u);
    EXPECT_EQ(reader.GetEntry().m_ErrorCode, kFileSystemErrorNone);
}

TEST_F(LocalFileSystemTest, ReadWriteModeCreatesAndAppendModeWritesAtTheEnd)
{
    FileAccessor created;
    // The file does not exist yet, so this mode has to create it.
    ASSERT_TRUE(created.Open(PathOf("created").c_str(), kFileOpenReadWrite));
    uint64_t written = 0;
    EXPECT_TRUE(created.Write(2, "hi", &written));
    EXPECT_TRUE(created.Close());
    EXPECT_EQ(ReadFile(PathOf("created")), "hi");

    FileAccessor appender;
    ASSERT_TRUE(appender.Open(PathOf("created").c_str(), kFileOpenAppend));
    // In append mode the position is already at the end after opening, before anything is written.
    EXPECT_EQ(appender.Position(), 2u);
    EXPECT_TRUE(appender.Write(3, "!!!", &written));
    EXPECT_TRUE(appender.Close());
    EXPECT_EQ(ReadFile(PathOf("created")), "hi!!!");
}

TEST_F(LocalFileSystemTest, SeekFromEndAddsTheOffsetToTheEnd)
{
    WriteFile("file", "0123456789");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(PathOf("file").c_str(), kFileOpenRead));
    EXPECT_TRUE(accessor.Seek(0, kFileSeekEnd));
    EXPECT_EQ(accessor.Position(), 10u);
    // The offset is signed and added to the length, so 10 and -4 give position 6. A positive
    // offset would point past the end.
    EXPECT_TRUE(accessor.Seek(-4, kFileSeekEnd));
    EXPECT_EQ(accessor.Position(), 6u);
}

TEST_F(LocalFileSystemTest, ParentPathStripsTrailingSeparatorsFirst)
{
    // "a/b/" loses its last separator first and so yields "a", not "a/b". Backslashes count as
    // separators and come out as slashes. "/a" has a parent that is empty text, which differs from
    // having none.
    const struct
    {
        const char* path;
        bool found;
        const char* parent;
    } cases[] = {
        {"a/b/", true, "a"},
        {"a\\b\\c", true, "a/b"},
        {"/a", true, ""},
        {"file.txt", false, "unchanged"},
    };
    LocalFileSystemHandler* local = GetFileSystem()->GetLocalHandler();
    for (const auto& c : cases)
    {
        // The starting text shows whether the call touched its output: without any separator it
        // returns false and leaves the string as it was.
        EngineString parent("unchanged");
        EXPECT_EQ(local->ParentPath(c.path, parent), c.found) << c.path;
        EXPECT_STREQ(parent.c_str(), c.parent) << c.path;
    }
}

TEST_F(LocalFileSystemTest, ToAbsoluteUsesHomeForTildeAndTheCurrentFolderForRelativePaths)
{
    LocalFileSystemHandler* local = GetFileSystem()->GetLocalHandler();
    const char* home = getenv("HOME");
    // The expected results are built from the real HOME, so these checks are left out when it is
    // not set.
    if (home != nullptr)
    {
        EXPECT_EQ(std::string(local->ToAbsolute("~/x").c_str()), std::string(home) + "/x");
        // The home folder and the rest are joined with exactly one separator.
        EXPECT_EQ(std::string(local->ToAbsolute("~x").c_str()), std::string(home) + "/x");
        EXPECT_EQ(std::string(local->ToAbsolute("~").c_str()), std::string(home));
    }
    // Without a current folder a relative path is returned as given. Once one is set it goes in
    // front, and absolute paths ignore it.
    EXPECT_STREQ(local->ToAbsolute("x").c_str(), "x");
    GetFileSystem()->SetCurrentDirectory("/data");
    EXPECT_STREQ(local->ToAbsolute("x").c_str(), "/data/x");
    EXPECT_STREQ(local->ToAbsolute("/abs").c_str(), "/abs");
}

TEST_F(LocalFileSystemTest, DeletingALinkToAFolderRemovesOnlyTheLink)
{
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0755), 0);
    WriteFile("folder/item", "x");
    ASSERT_EQ(symlink(PathOf("folder").c_str(), PathOf("link").c_str()), 0);
    // Recursion is asked for on purpose: following the link would empty the real folder, whose
    // item must still be there afterwards.
    EXPECT_TRUE(DeletePath(PathOf("link").c_str(), true));
    EXPECT_FALSE(DirectoryExists(PathOf("link").c_str()));
    EXPECT_EQ(ReadFile(PathOf("folder/item")), "x");
}

TEST_F(LocalFileSystemTest, FileLockedByAnotherHolderReadsAsLockedAndSoDoesItsFolder)
{
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0755), 0);
    WriteFile("folder/file", "x");
    EXPECT_FALSE(IsFileLocked(PathOf("folder/file").c_str()));

    // A flock belongs to the open file and not to the process, so a separate open plays the part
    // of another holder within the same program.
    int holder = open(PathOf("folder/file").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(IsFileLocked(PathOf("folder/file").c_str()));
    // A folder counts as locked as soon as a file in it is.
    EXPECT_TRUE(IsFileLocked(PathOf("folder").c_str()));
    // Closing the only descriptor releases the lock, without a separate unlock.
    close(holder);
    EXPECT_FALSE(IsFileLocked(PathOf("folder").c_str()));
}

TEST_F(LocalFileSystemTest, EntryLockIsExclusiveUntilUnlocked)
{
    // Two entries for one path stand for two holders. The file was not created beforehand, so the
    // first Lock also has to work on a missing file.
    FileSystemEntry first(PathOf("lockfile").c_str());
    FileSystemEntry second(PathOf("lockfile").c_str());
    ASSERT_TRUE(first.Lock(kFileLockExclusive));
    EXPECT_FALSE(second.Lock(kFileLockExclusive));
    // The unlock must go through the entry that holds the lock, and only after it can the second
    // entry succeed.
    EXPECT_TRUE(first.Lock(kFileLockUnlock));
    EXPECT_TRUE(second.Lock(kFileLockExclusive));
    EXPECT_TRUE(second.Lock(kFileLockUnlock));
}

TEST_F(LocalFileSystemTest, RecursiveListingAndLockTestEndDespiteALinkLoop)
{
    ASSERT_EQ(mkdir(PathOf("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(PathOf("a/b").c_str(), 0755), 0);
    WriteFile("a/b/file", "x");
    WriteFile("a/.hidden", "x");
    // The link in a/b points back to a, so following it would list the same files again and again.
    ASSERT_EQ(symlink("..", PathOf("a/b/up").c_str()), 0);

    dynamic_array<FileEntryInfo> list;
    EXPECT_TRUE(GetFileSystem()->Enumerate(PathOf("a").c_str(), list, true, 0));
    // The link itself is listed but nothing below it. The hidden file comes first because a dot
    // sorts before letters.
    std::vector<std::string> expected = {PathOf("a/.hidden"), PathOf("a/b"), PathOf("a/b/file"),
                                         PathOf("a/b/up")};
    EXPECT_EQ(ListedPaths(list), expected);
    // Exactly one item is a link, and the flag must be false for the ordinary file and folder.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].m_IsSymbolicLink, std::string(list[i].m_Path) == PathOf("a/b/up"));

    dynamic_array<FileEntryInfo> visible;
    EXPECT_TRUE(GetFileSystem()->Enumerate(PathOf("a").c_str(), visible, true, kFileEnumerateSkipDotNames));
    // The four items above without .hidden, whose name starts with a dot.
    EXPECT_EQ(visible.size(), 3u);

    // The lock test walks the same loop and has to come to an end as well, here finding no lock.
    EXPECT_FALSE(IsFileLocked(PathOf("a").c_str()));
}

TEST_F(LocalFileSystemTest, ResolveLinkJoinsARelativeTargetToTheLinkFolder)
{
    ASSERT_EQ(mkdir(PathOf("dir").c_str(), 0755), 0);
    WriteFile("dir/target", "x");
    ASSERT_EQ(symlink("target", PathOf("dir/relative").c_str()), 0);
    // The target does not exist: resolving works on the text stored in the link, not on the file
    // behind it.
    ASSERT_EQ(symlink("/absolute/target", PathOf("dir/absolute").c_str()), 0);
    LocalFileSystemHandler* local = GetFileSystem()->GetLocalHandler();
    const struct
    {
        std::string link;
        std::string target;
    } cases[] = {
        {PathOf("dir/relative"), PathOf("dir/target")},
        {PathOf("dir/absolute"), "/absolute/target"},
        {PathOf("dir/target"), PathOf("dir/target")},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry link(c.link.c_str());
        FileSystemEntry target;
        EXPECT_TRUE(local->ResolveLink(link, target));
        EXPECT_EQ(std::string(target.Path()), c.target);
    }
}

TEST_F(LocalFileSystemTest, CachedOpenFileRetriesOnlyWithTheRetryFlag)
{
    CachedOpenFile once;
    // Without the retry flag a missing file is a failure at once, and the object stays closed.
    EXPECT_FALSE(once.Open(PathOf("late").c_str(), kFileOpenRead, 0));
    EXPECT_FALSE(once.IsOpen());

    std::string late = PathOf("late");
    std::thread creator(
        [&]
        {
            // The pause lets the open below start while the file is still missing, so that it
            // needs its retries to succeed.
            usleep(500000);
            FILE* file = fopen(late.c_str(), "wb");
            fputs("late", file);
            fclose(file);
        });
    CachedOpenFile retried;
    EXPECT_TRUE(retried.Open(late.c_str(), kFileOpenRead, CachedOpenFile::kRetryOpen));
    // The thread uses the local string by reference and has to end before that string is
    // destroyed.
    creator.join();
    char buffer[4];
    // This ReadAt returns the number of bytes instead of a success flag, and it moves the position
    // to the end of what it read.
    EXPECT_EQ(retried.ReadAt(0, buffer, 4), 4u);
    EXPECT_EQ(retried.GetPosition(), 4u);
    EXPECT_TRUE(retried.Close());
}

TEST_F(LocalFileSystemTest, WholeFileUtilities)
{
    EXPECT_TRUE(WriteBytesToFile("hello", 5, PathOf("file").c_str()));
    EXPECT_TRUE(FileExists(PathOf("file").c_str()));
    EXPECT_FALSE(DirectoryExists(PathOf("file").c_str()));
    EXPECT_EQ(GetFileSize(PathOf("file").c_str()), 5u);
    EngineString text;
    EXPECT_TRUE(ReadTextFile(text, PathOf("file").c_str()));
    EXPECT_STREQ(text.c_str(), "hello");

    WriteFile("empty", "");
    // Old text in the output must be replaced even if the file has nothing to put there.
    EngineString empty("stale");
    EXPECT_TRUE(ReadTextFile(empty, PathOf("empty").c_str()));
    EXPECT_TRUE(empty.empty());

    EXPECT_TRUE(CreateDirectory(PathOf("made").c_str()));
    // Creating a folder that is already there counts as success, but a file under the same name
    // makes the call fail.
    EXPECT_TRUE(CreateDirectory(PathOf("made").c_str()));
    EXPECT_FALSE(CreateDirectory(PathOf("file").c_str()));
    std::set<EngineString> listed;
    EXPECT_TRUE(ListDirectory(m_Folder.c_str(), listed));
    // The three are file, empty and made: neither the repeated nor the failed creation added
    // anything.
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_TRUE(DeleteFileOrDirectory(PathOf("made").c_str()));
    EXPECT_FALSE(DirectoryExists(PathOf("made").c_str()));
}

TEST_F(LocalFileSystemTest, UserConfigFolderIsMadeUnderHome)
{
    const char* previous = getenv("HOME");
    // Copied because setenv may invalidate the text that getenv returned.
    std::string saved = previous != nullptr ? previous : "";
    // HOME is shared by the whole process, so it has to be put back before other tests read it.
    setenv("HOME", m_Folder.c_str(), 1);
    LocalFileSystemHandler* local = GetFileSystem()->GetLocalHandler();
    EngineString config = local->GetUserConfigPath();
    EXPECT_EQ(std::string(config.c_str()), PathOf(".config/orvex3d"));
    // Asking for the path also creates the folders, as the temporary home starts out empty.
    EXPECT_TRUE(DirectoryExists(config.c_str()));
    // An unset variable is removed again rather than set to empty text, because the two are
    // different to getenv.
    if (previous != nullptr)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}
