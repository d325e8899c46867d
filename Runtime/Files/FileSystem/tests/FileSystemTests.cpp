/*
 * Checks how paths are routed to mounted handlers and how copy, move, delete and open behave on
 * top of that routing. Each test gets a fresh file system and a temporary folder from the fixture,
 * and paths starting with "mem:/" go to the memory handler once it is mounted. Handlers are
 * mounted by raw pointer, so tests that own one unmount it before it goes out of scope. Refusals
 * are checked twice: by the returned value, and by reading the files back to see that nothing
 * changed.
 */
#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/LogCapture.h"

#include <atomic>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace
{
// Both figures are kept because an equal number of blocks can still hide a change in their sizes.
struct LiveAllocations
{
    long count = 0;
    size_t bytes = 0;
};

// Sums over every allocator of the manager, so a block taken from any of them shows in the
// difference between two snapshots.
LiveAllocations TakeLiveAllocations()
{
    LiveAllocations live;
    MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        live.count += manager.GetAllocator(i)->GetAllocationCount();
        live.bytes += manager.GetAllocator(i)->GetUsedBytes();
    }
    return live;
}

// Nested folders of 200-byte names, well past the 1039-byte limit.
std::string LongPath(const std::string& folder)
{
    std::string path = folder;
    // Each round adds 201 bytes. From the fixture's 23-byte folder the length goes 224, 425 and so
    // on to 1028, and ends at 1229. Every single name stays at 200 bytes, so it is the whole path
    // that is too long and not one of its parts.
    while (path.size() < 1200)
        path += "/" + std::string(200, 'y');
    return path;
}
} // namespace

using FileSystemTest = FilesTest;

TEST_F(FileSystemTest, PathClaimedByTwoHandlersGoesToTheOneMountedLastAndUnclaimedToRoot)
{
    MemoryFileSystem first("a:/");
    MemoryFileSystem second("b:/");
    FileSystem& fileSystem = *GetFileSystem();
    fileSystem.Mount(&first);
    fileSystem.Mount(&second);

    // Both handlers claim this path, the second one although its prefix is not at the start, so
    // the order of mounting decides. The next two lookups show the other outcomes: one claimant,
    // and none.
    EXPECT_EQ(fileSystem.FindHandler("a:/b:/x"), &second);
    EXPECT_EQ(fileSystem.FindHandler("a:/x"), &first);
    EXPECT_EQ(fileSystem.FindHandler("/plain/path"), fileSystem.GetRootHandler());
    FileSystemEntry entry("a:/b:/x");
    EXPECT_EQ(entry.m_FileSystem, &second);

    // The handlers live on the stack and the fixture destroys the file system only after the test
    // body, so they have to leave the list here.
    fileSystem.Unmount(&first);
    fileSystem.Unmount(&second);
}

TEST_F(FileSystemTest, UnmountRemovesEveryOccurrenceAndNullMountChangesNothing)
{
    MemoryFileSystem handler("a:/");
    FileSystem& fileSystem = *GetFileSystem();
    fileSystem.Mount(nullptr);
    fileSystem.Mount(&handler);
    fileSystem.Mount(&handler);
    EXPECT_EQ(fileSystem.FindHandler("a:/x"), &handler);

    // The handler was mounted twice, and this one call has to drop both places, or the lookup
    // below would still return it.
    fileSystem.Unmount(&handler);
    EXPECT_FALSE(fileSystem.IsMounted(&handler));
    EXPECT_EQ(fileSystem.FindHandler("a:/x"), fileSystem.GetRootHandler());
}

TEST_F(FileSystemTest, MemoryHandlerIsUnmountedAfterItsLastItemIsDeleted)
{
    FileSystem& fileSystem = *GetFileSystem();
    EXPECT_EQ(fileSystem.FindHandler("mem:/file"), fileSystem.GetRootHandler());
    MemoryFileSystem* memory = fileSystem.MountMemoryFileSystem();
    // Mounting again hands back the handler that is already there instead of making a second one.
    EXPECT_EQ(fileSystem.MountMemoryFileSystem(), memory);

    EXPECT_TRUE(WriteBytesToFile("abc", 3, "mem:/file"));
    EXPECT_EQ(fileSystem.FindHandler("mem:/file"), memory);
    // The file is the only item in the handler, so deleting it also takes the handler off the list
    // and "mem:/" paths fall back to the root handler.
    EXPECT_TRUE(DeletePath("mem:/file", false));

    EXPECT_FALSE(fileSystem.IsMounted(memory));
    EXPECT_EQ(fileSystem.FindHandler("mem:/file"), fileSystem.GetRootHandler());
}

TEST_F(FileSystemTest, BuildingAnEntryAndFindingItsHandlerAllocatesNothing)
{
    // Mounting and building the path text come before the first snapshot, so that whatever they
    // allocate is not charged to the entries.
    GetFileSystem()->MountMemoryFileSystem();
    std::string path = PathOf("some/deeper/folder/with/a/long/enough/name/file.bin");
    LiveAllocations before = TakeLiveAllocations();
    {
        FileSystemEntry local(path.c_str());
        FileSystemEntry memory("mem:/Folder/File.bin");
        FileSystemEntry copy(local);
        copy.Set("C:\\windows\\style\\path");
        // Taken while all three entries are alive: a block allocated by a constructor and released
        // by the destructor would not show in the snapshot after the scope.
        LiveAllocations during = TakeLiveAllocations();
        EXPECT_EQ(during.count, before.count);
        EXPECT_EQ(during.bytes, before.bytes);
        EXPECT_STREQ(copy.Path(), "C:/windows/style/path");
    }
    LiveAllocations after = TakeLiveAllocations();
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.bytes, before.bytes);
}

TEST_F(FileSystemTest, OverLongPathIsRefusedInsteadOfActingOnTheCutPath)
{
    std::string longPath = LongPath(m_Folder);
    // The first 1039 bytes of the path name a real file, which nothing may touch.
    std::string cutPath = longPath.substr(0, kMaxFilePathLength);
    // Makes every parent folder of the cut path. The search starts behind the separator that
    // follows m_Folder, because mkdir would fail on the folder that already exists. With a 23-byte
    // m_Folder the slashes found are at 224, 425, 626, 827 and 1028, and the file name left over
    // is ten bytes long.
    for (size_t slash = cutPath.find('/', m_Folder.size() + 1); slash != std::string::npos;
         slash = cutPath.find('/', slash + 1))
        ASSERT_EQ(mkdir(cutPath.substr(0, slash).c_str(), 0755), 0);
    FILE* victim = fopen(cutPath.c_str(), "wb");
    ASSERT_NE(victim, nullptr);
    fputs("keep", victim);
    fclose(victim);

    LogCapture capture;
    // The long path is handed over as text four times, to the entry, WriteBytesToFile, DeletePath
    // and the accessor's Open, which accounts for the four messages. Calls on the entry already
    // refused add none.
    capture.Expect("is refused", 4);
    FileSystemEntry entry(longPath.c_str());
    EXPECT_TRUE(entry.IsPathTooLong());
    EXPECT_EQ(entry.m_FileSystem, nullptr);
    EXPECT_EQ(entry.m_ErrorCode, kFileSystemErrorFailure);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.CreateAsDirectory());
    EXPECT_FALSE(WriteBytesToFile("lost", 4, longPath.c_str()));
    EXPECT_FALSE(DeletePath(longPath.c_str(), true));
    FileSystemEntry destination(PathOf("destination").c_str());
    // The source is the refused entry and the destination is valid, so the move must fail without
    // creating the destination, which is checked at the end.
    EXPECT_FALSE(MoveFileOrDirectory(entry, destination, 0));
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(longPath.c_str(), kFileOpenRead));

    EXPECT_EQ(ReadFile(cutPath), "keep");
    EXPECT_EQ(ReadFile(PathOf("destination")), "<missing>");
}

TEST_F(FileSystemTest, OverLongCurrentFolderIsRefusedAndThePreviousOneKept)
{
    FileSystem& fileSystem = *GetFileSystem();
    fileSystem.SetCurrentDirectory("/data");
    LogCapture capture;
    capture.Expect("is refused");
    EngineString previous = fileSystem.SetCurrentDirectory(LongPath(m_Folder).c_str());
    // The previous folder is returned for a refused change too, so the returned value does not
    // tell success from failure. Only the current folder read back afterwards does.
    EXPECT_STREQ(previous.c_str(), "/data");
    EXPECT_STREQ(fileSystem.GetCurrentDirectory().c_str(), "/data");
}

TEST_F(FileSystemTest, CopyWithinAndAcrossHandlersYieldsIdenticalFiles)
{
    GetFileSystem()->MountMemoryFileSystem();
    // Longer than 65535 bytes and filled with a running pattern of 3, 10, 17 and so on, so that
    // lost or shifted bytes change the comparison. The pattern also passes through zero.
    std::string large(70000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + 3);
    // The size travels with the pointer because the large content holds zero bytes and could not
    // be measured as a C string.
    struct Case
    {
        const char* content;
        size_t size;
        std::string destination;
    };
    const Case cases[] = {
        {"", 0, PathOf("empty-copy")},
        {large.data(), large.size(), PathOf("large-copy")},
        {"", 0, "mem:/empty-copy"},
        {large.data(), large.size(), "mem:/large-copy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        WriteFile("source", std::string(c.content, c.size));
        FileSystemEntry source(PathOf("source").c_str());
        FileSystemEntry destination(c.destination.c_str());
        EXPECT_TRUE(CopyFileOrDirectory(source, destination, 0));
        EXPECT_EQ(GetFileSize(c.destination.c_str()), c.size);
        std::string copied(c.size, '\0');
        // For an empty file there is nothing to read, and the size check above together with the
        // comparison of two empty strings covers the case.
        if (c.size != 0)
        {
            EXPECT_TRUE(ReadFromFile(c.destination.c_str(), &copied[0], 0, c.size));
        }
        EXPECT_EQ(copied, std::string(c.content, c.size));
    }
}

TEST_F(FileSystemTest, CopyOfFolderCopiesItsTreeAndStopsAtALinkLoop)
{
    ASSERT_EQ(mkdir(PathOf("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(PathOf("tree/sub").c_str(), 0755), 0);
    WriteFile("tree/sub/leaf", "leaf");
    FileSystemEntry source(PathOf("tree").c_str());
    FileSystemEntry destination(PathOf("copy").c_str());
    EXPECT_TRUE(CopyFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadFile(PathOf("copy/sub/leaf")), "leaf");

    // The link in tree/sub leads to tree itself, so a copy that followed it freely would go
    // through sub/up/sub/up without end.
    ASSERT_EQ(symlink("..", PathOf("tree/sub/up").c_str()), 0);
    FileSystemEntry loopDestination(PathOf("loop-copy").c_str());
    LogCapture capture;
    capture.Expect("leads back into a folder of the same copy");
    // The loop makes the whole copy report failure, unlike the first copy of the same tree without
    // the link.
    EXPECT_FALSE(CopyFileOrDirectory(source, loopDestination, 0));
}

TEST_F(FileSystemTest, CopyOntoItselfIsRefusedAndKeepsTheFile)
{
    WriteFile("self", "content");
    FileSystemEntry source(PathOf("self").c_str());
    FileSystemEntry destination(PathOf("self").c_str());
    LogCapture capture;
    capture.Expect("onto itself");
    // The replace flag rules out a refusal merely because the destination exists. Here source and
    // destination are one file, so clearing the destination first would destroy the content to be
    // copied.
    EXPECT_FALSE(CopyFileOrDirectory(source, destination, kFileCopyReplaceDestination));
    EXPECT_EQ(ReadFile(PathOf("self")), "content");
}

TEST_F(FileSystemTest, MoveBetweenHandlersCopiesThenDeletesTheSource)
{
    GetFileSystem()->MountMemoryFileSystem();
    // A second item keeps the memory handler mounted when the move deletes its source, since the
    // handler is unmounted with its last item.
    ASSERT_TRUE(WriteBytesToFile("moved", 5, "mem:/keep-root-busy"));
    ASSERT_TRUE(WriteBytesToFile("moved", 5, "mem:/source"));
    FileSystemEntry source("mem:/source");
    FileSystemEntry destination(PathOf("moved").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    EXPECT_EQ(ReadFile(PathOf("moved")), "moved");
    EXPECT_FALSE(source.Exists());
}

TEST_F(FileSystemTest, MoveWithBackupReplacesTheDestinationAndLeavesNoBackup)
{
    WriteFile("new", "new content");
    WriteFile("old", "old content");
    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/keep-root-busy"));
    // A memory source forces the move through copy, where the backup matters.
    ASSERT_TRUE(WriteBytesToFile("new content", 11, "mem:/new"));
    FileSystemEntry source("mem:/new");
    FileSystemEntry destination(PathOf("old").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, kFileMoveReplaceWithBackup));
    EXPECT_EQ(ReadFile(PathOf("old")), "new content");
    // The old destination is set aside under the added suffix .bak during the move, and a
    // successful move must clean that up.
    EXPECT_FALSE(FileExists(PathOf("old.bak").c_str()));
}

TEST_F(FileSystemTest, FailedMoveWithBackupRestoresTheOldDestination)
{
    WriteFile("old", "old content");
    GetFileSystem()->MountMemoryFileSystem();
    ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/keep-root-busy"));
    // Nothing is stored under this name, so the move fails after it was asked to replace the
    // destination. The expected message comes from the attempt to remove a copy.
    FileSystemEntry source("mem:/missing");
    FileSystemEntry destination(PathOf("old").c_str());
    LogCapture capture;
    capture.Expect("Unable to cleanup copied data after failed file move operation");
    EXPECT_FALSE(MoveFileOrDirectory(source, destination, kFileMoveReplaceWithBackup));
    // The old content must be back under its own name and the backup name free again, as if the
    // move had never been tried.
    EXPECT_EQ(ReadFile(PathOf("old")), "old content");
    EXPECT_FALSE(FileExists(PathOf("old.bak").c_str()));
}

TEST_F(FileSystemTest, AccessorCloseIsTrueWhenNeverOpenedAndHarmlessTwice)
{
    FileAccessor neverOpened;
    EXPECT_TRUE(neverOpened.Close());

    WriteFile("file", "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(PathOf("file").c_str(), kFileOpenRead));
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close());
    // Starts at a nonzero value and is only handed over: what counts here is that a read on a
    // closed accessor returns false.
    uint64_t countRead = 1;
    char buffer[4];
    EXPECT_FALSE(accessor.Read(3, buffer, &countRead));
}

// The download cache's index thread finds handlers while the main thread
// mounts and unmounts bundles: the list may grow (and move) under it.
TEST_F(FileSystemTest, HandlersAreFoundOnAnotherThreadWhileTheMainThreadMountsAndUnmounts)
{
    // This handler stays mounted for the whole life of the finder thread, so there is one right
    // answer for "a:/x" at every moment.
    MemoryFileSystem kept("a:/");
    std::vector<std::unique_ptr<MemoryFileSystem>> others;
    // The 64 handlers use another prefix and so never claim "a:/x", however many of them are
    // mounted after kept.
    for (int i = 0; i < 64; ++i)
        others.push_back(std::make_unique<MemoryFileSystem>("z:/"));
    FileSystem& fileSystem = *GetFileSystem();
    fileSystem.Mount(&kept);
    std::atomic<bool> stop{false};
    std::atomic<bool> finding{false};
    // Wrong answers are counted in the thread and compared with zero once after the join, instead
    // of raising a test failure on each pass of the loop.
    std::atomic<long> wrong{0};
    std::thread finder(
        [&]
        {
            finding.store(true);
            while (!stop.load())
            {
                if (fileSystem.FindHandler("a:/x") != &kept || !fileSystem.IsAbsolutePath("a:/x"))
                    wrong.fetch_add(1);
                (void)fileSystem.GetRootHandler();
            }
        });
    // Waits until the finder runs, because otherwise the main thread could finish its mounting
    // before the first lookup.
    while (!finding.load())
        std::this_thread::yield();
    for (int round = 0; round < 200; ++round)
    {
        for (auto& other : others)
            fileSystem.Mount(other.get());
        for (auto& other : others)
            fileSystem.Unmount(other.get());
    }
    // The finder is stopped and joined before kept is unmounted. In the other order a late lookup
    // would get the root handler and be counted as wrong.
    stop.store(true);
    finder.join();
    fileSystem.Unmount(&kept);
    EXPECT_EQ(wrong.load(), 0);
}
