/*
 * Tests archives seen as files, first through a handler mounted under a prefix and then through
 * the global file system laid over a folder on disk. The fixture writes one small archive, mounts
 * it, and gives the tests helpers that turn a path into an initialised entry or a list of names.
 * Node offsets refer to the archive's whole decoded data, which is why reads at a node's end
 * depend on what follows it. The overlay test swaps the console callback to capture a message and
 * calls the test listener's installer afterwards.
 */
#include "Runtime/Files/tests/ArchiveTestSupport.h"

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/HandlerChain.h"
#include "Testing/LogCapture.h"

#include <cstdarg>
#include <memory>
#include <vector>

namespace
{
class ArchiveFileSystemTest : public ArchiveTest
{
protected:
    // The decoded data is 5000 bytes in one block: "level0" covers 0 to 3000 and "sub/inner.bin"
    // 3000 to 5000. "sub/deeper/x" shares the byte at 3000, and "sub/deeper" has no node of its
    // own, which the listing tests rely on.
    void SetUp() override
    {
        ArchiveTest::SetUp();
        m_A = Sample(3000, 1);
        m_B = Sample(2000, 2);
        m_Path = WriteArchive("data.orvex3d", WriteArchiveFixtureFS({{kCompressionLz4, false, m_A + m_B}},
                                                                    {{"level0", 0, 3000, 4},
                                                                     {"sub", 0, 0, kArchiveNodeDirectory},
                                                                     {"sub/inner.bin", 3000, 2000, 0},
                                                                     {"sub/deeper/x", 3000, 1, 0}}));
        m_Handler = ORVEX_NEW(ArchiveFileSystem, kMemFile)("/mount/");
        ASSERT_TRUE(m_Handler->MountArchive(m_Path.c_str(), nullptr));
    }
    // The handler goes before the base class cleans up, so the archive is no longer mounted at
    // that point.
    void TearDown() override
    {
        ORVEX_DELETE(m_Handler, kMemFile);
        ArchiveTest::TearDown();
    }

    // Returns the paths in the order the handler lists them, so the expectations check the order
    // too.
    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        FileSystemEntry entry;
        filepath::CopyPathText(entry.m_Path, sizeof(entry.m_Path), path);
        dynamic_array<FileEntryInfo> list;
        m_Handler->Enumerate(entry, list, recursive, flags);
        std::vector<std::string> paths;
        for (const FileEntryInfo& info : list)
            paths.push_back(info.m_Path);
        return paths;
    }

    // The path must be in the entry before InitEntry, which receives nothing else to identify the
    // file.
    FileSystemEntry Entry(const char* path)
    {
        FileSystemEntry entry;
        filepath::CopyPathText(entry.m_Path, sizeof(entry.m_Path), path);
        m_Handler->InitEntry(entry);
        return entry;
    }

    std::string m_A, m_B, m_Path;
    ArchiveFileSystem* m_Handler = nullptr;
};
} // namespace

TEST_F(ArchiveFileSystemTest, NodesReadAsFilesUnderThePrefix)
{
    FileSystemEntry entry = Entry("/mount/sub/inner.bin");
    EXPECT_TRUE(m_Handler->Exists(entry));
    EXPECT_EQ(m_Handler->Size(entry), 2000u);
    // Archive files are read-only, so opening for writing is refused and the entry can still be
    // opened for reading.
    EXPECT_FALSE(m_Handler->Open(entry, kFileOpenWrite, 0));
    ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
    // Larger than the 2000-byte node, so the read must stop at the node's end and report the
    // shorter count.
    std::string out(5000, '\0');
    uint64_t got = 0;
    ASSERT_TRUE(m_Handler->Read(entry, 5000, &out[0], &got));
    EXPECT_EQ(out.substr(0, got), m_B);
    // The node ends the data: reading at its size fails; "level0" does not end it.
    EXPECT_FALSE(m_Handler->ReadAt(entry, 2000, 10, &out[0], &got));
    EXPECT_FALSE(m_Handler->ReadAt(entry, 2001, 10, &out[0], &got));
    EXPECT_EQ(got, 0u);
    // The node is 2000 bytes long and valid positions end at 1999. An offset from the end is
    // subtracted: 1 gives 2000 - 1 = 1999, while 0 gives 2000 and is refused.
    const struct
    {
        int64_t offset;
        int32_t origin;
        bool ok;
    } seeks[] = {{2000, kFileSeekBegin, false},
                 {0, kFileSeekEnd, false},
                 {1, kFileSeekEnd, true},
                 // Targets that do not fit a signed 64-bit position are refused.
                 {INT64_MIN, kFileSeekEnd, false},
                 {INT64_MAX, kFileSeekCurrent, false}};
    for (const auto& s : seeks)
        EXPECT_EQ(m_Handler->Seek(entry, s.offset, s.origin), s.ok) << s.offset;
    // The two refused seeks after the successful one must leave the position alone.
    EXPECT_EQ(m_Handler->Position(entry), 1999u);
    EXPECT_TRUE(m_Handler->Close(entry));
    EXPECT_FALSE(m_Handler->Close(entry));

    // The path works without the mount prefix as well.
    FileSystemEntry level = Entry("level0");
    ASSERT_TRUE(m_Handler->Open(level, kFileOpenRead, 0));
    // Offset 3000 is the node's end but still lies inside the 5000 decoded bytes, so the read
    // succeeds with nothing. For "sub/inner.bin" the end is also the end of the data, and there
    // the read fails.
    EXPECT_TRUE(m_Handler->ReadAt(level, 3000, 10, &out[0], &got));
    EXPECT_EQ(got, 0u);
    m_Handler->Close(level);

    FileSystemEntry unknown = Entry("/mount/nothing");
    EXPECT_EQ(m_Handler->Size(unknown), 0u);
    FileSystemEntry folder = Entry("/mount/sub");
    EXPECT_TRUE(m_Handler->IsDirectory(folder));
    // A doubled slash is not collapsed, so this names a different and unknown file.
    FileSystemEntry doubled = Entry("/mount//level0");
    EXPECT_FALSE(m_Handler->Exists(doubled));
}

TEST_F(ArchiveFileSystemTest, EnumeratesDirectChildrenOrEverything)
{
    // Results take the form of the query: without the prefix here, with it on the next line.
    EXPECT_EQ(List("", false), (std::vector<std::string>{"level0", "sub"}));
    EXPECT_EQ(List("/mount", false), (std::vector<std::string>{"/mount/level0", "/mount/sub"}));
    // "sub/deeper" is absent because only nodes are listed, and none exists for that folder.
    EXPECT_EQ(List("/mount/sub/", false), (std::vector<std::string>{"/mount/sub/inner.bin"}));
    // The order is by path and not by node, since the archive stores "sub/inner.bin" first.
    EXPECT_EQ(List("sub", true), (std::vector<std::string>{"sub/deeper/x", "sub/inner.bin"}));
    // Four nodes minus the one directory node.
    EXPECT_EQ(List("", true, kFileEnumerateSkipDirectories).size(), 3u);
    EXPECT_TRUE(List("nothing", false).empty());
}

TEST_F(ArchiveFileSystemTest, SecondMountOfAPathFailsAndTheLaterArchiveWinsAKey)
{
    EXPECT_FALSE(m_Handler->MountArchive(m_Path.c_str(), nullptr));
    std::string other =
        WriteArchive("other.orvex", WriteArchiveFixtureFS({{0, false, "override"}}, {{"level0", 0, 8, 0}}));
    ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Open(other.c_str()), 0);
    ASSERT_TRUE(m_Handler->AddReader(reader));
    FileSystemEntry entry = Entry("/mount/level0");
    // The 8-byte "level0" of the archive added last hides the 3000-byte one.
    EXPECT_EQ(m_Handler->Size(entry), 8u);
    // A file opened before removal keeps its reader.
    ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
    ASSERT_TRUE(m_Handler->RemoveReader(reader));
    // Gives up the test's own reference. The open file must hold another, or the read below would
    // use a destroyed reader.
    reader->Release(kMemFile);
    // Removal does not bring back the first archive's "level0" for this entry.
    EXPECT_FALSE(m_Handler->Exists(entry));
    char out[8];
    uint64_t got = 0;
    EXPECT_TRUE(m_Handler->Read(entry, 8, out, &got));
    EXPECT_EQ(std::string(out, got), "override");
    m_Handler->Close(entry);
}

namespace
{
// Filled by the callback below, which has no context argument; clear it before each capture.
std::vector<std::string> gConsole;
int RecordConsole(int, const char* format, va_list args)
{
    // Messages longer than 511 characters are cut.
    char text[512];
    vsnprintf(text, sizeof(text), format, args);
    gConsole.push_back(text);
    return 0;
}
} // namespace

TEST_F(ArchiveTest, PlayerDataArchiveOverlaysTheLocalDisk)
{
    WriteFile("loose.txt", "from disk");
    WriteFile("shared.txt", "disk version");
    std::string archive = WriteArchive(
        "data.orvex3d", WriteArchiveFixtureFS({{kCompressionLz4, false, "archive version"}},
                                              {{"shared.txt", 0, 15, 0}, {"only.txt", 0, 7, 0}}));
    FileSystem* fileSystem = GetFileSystem();
    // A missing archive must leave the local handler as the root, with no chain built.
    fileSystem->MountPlayerDataArchive(m_Folder.c_str(), PathOf("absent.orvex3d").c_str());
    EXPECT_EQ(fileSystem->GetRootHandler(), fileSystem->GetLocalHandler());

    fileSystem->MountPlayerDataArchive(m_Folder.c_str(), archive.c_str());
    ASSERT_NE(fileSystem->GetDataArchive(), nullptr);
    EXPECT_STREQ(fileSystem->GetRootHandler()->Name(), "Chain");

    // Zero-filled and longer than the reads, so the text stays terminated for the string
    // comparisons.
    char buffer[32] = {};
    EXPECT_TRUE(ReadFromFile(PathOf("shared.txt").c_str(), buffer, 0, 15));
    EXPECT_STREQ(buffer, "archive version");
    // The next text has 9 characters against 15; without clearing, "ersion" would remain behind
    // it.
    memset(buffer, 0, sizeof(buffer));
    EXPECT_TRUE(ReadFromFile(PathOf("loose.txt").c_str(), buffer, 0, 9));
    EXPECT_STREQ(buffer, "from disk");
    // Exists only in the archive, where its node covers the first 7 bytes of the shared block.
    EXPECT_EQ(GetFileSize(PathOf("only.txt").c_str()), 7u);
    EXPECT_EQ(GetFileSize(PathOf("neither.txt").c_str()), 0u);

    gConsole.clear();
    SetConsoleCallback(&RecordConsole);
    fileSystem->MountPlayerDataArchive(m_Folder.c_str(), archive.c_str());
    // Called before the assertions, because a failing ASSERT leaves the test at once and would
    // skip it.
    InstallTestLogListener();
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0], "Player data archive is already mounted!\n");
}
