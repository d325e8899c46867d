/*
 * Exercises the in-memory file system along two routes: through the general path functions and
 * accessors, which find it by the mem:/ prefix, and through the mounted object itself. The tests
 * write small files, then check how paths are matched, listed, opened, deleted and moved. Locking
 * is checked by keeping several accessors open on one path at the same time.
 */
#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class MemoryFileSystemTest : public FilesTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the mount below already needs what GetFileSystem()
        // returns.
        FilesTest::SetUp();
        m_Memory = GetFileSystem()->MountMemoryFileSystem();
    }

    // A failed Enumerate is recorded without ending the test, and the paths keep the order of the
    // enumeration, so comparing with a vector checks order as well as content.
    std::vector<std::string> List(const char* path, bool recursive)
    {
        dynamic_array<FileEntryInfo> list;
        EXPECT_TRUE(GetFileSystem()->Enumerate(path, list, recursive, 0));
        std::vector<std::string> paths;
        for (size_t i = 0; i < list.size(); ++i)
            paths.push_back(list[i].m_Path);
        return paths;
    }

    MemoryFileSystem* m_Memory = nullptr;
};
} // namespace

TEST_F(MemoryFileSystemTest, PathsAreCaseInsensitiveAndListingsLowerCase)
{
    // Folder, write and read use three spellings (DATA, Data, data), so the test passes only if
    // they all meet in one entry.
    FileSystemEntry folder("mem:/DATA");
    ASSERT_TRUE(folder.CreateAsDirectory());
    ASSERT_TRUE(WriteBytesToFile("payload", 7, "mem:/Data/A.bin"));
    // The eighth byte stays zero and ends the string after the 7 bytes read.
    char buffer[8] = {};
    EXPECT_TRUE(ReadFromFile("mem:/data/a.bin", buffer, 0, 7));
    EXPECT_STREQ(buffer, "payload");

    std::vector<std::string> expected = {"mem:/data/a.bin"};
    EXPECT_EQ(List("mem:/data", false), expected);
    // Asked directly, the mounted object takes a path without the prefix and answers without it
    // too: "Data" gives "data/a.bin".
    FileSystemEntry relative("Data");
    dynamic_array<FileEntryInfo> list;
    EXPECT_TRUE(m_Memory->Enumerate(relative, list, false, 0));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].m_Path, "data/a.bin");
}

TEST_F(MemoryFileSystemTest, MissingPathFailsForReadingWithoutErrorAndIsCreatedForWriting)
{
    FileAccessor reader;
    EXPECT_FALSE(reader.Open("mem:/x/missing.bin", kFileOpenRead));
    // A missing file shows only in the false result; the entry's error code stays at none.
    EXPECT_EQ(reader.GetEntry().m_ErrorCode, kFileSystemErrorNone);

    FileAccessor writer;
    EXPECT_TRUE(writer.Open("mem:/x/missing.bin", kFileOpenWrite));
    EXPECT_TRUE(FileExists("mem:/x/missing.bin"));
    // Writing the file creates no folder entry for its parent, so mem:/x is not a directory
    // although a file lies below it.
    EXPECT_FALSE(DirectoryExists("mem:/x"));
}

TEST_F(MemoryFileSystemTest, ListingIsFlatOrRecursiveAndNeverShowsTheRoot)
{
    FileSystemEntry folder("mem:/a");
    ASSERT_TRUE(m_Memory->CreateAsDirectory(folder));
    ASSERT_TRUE(WriteBytesToFile("1", 1, "mem:/a/one"));
    ASSERT_TRUE(WriteBytesToFile("2", 1, "mem:/a/sub/two"));
    ASSERT_TRUE(WriteBytesToFile("3", 1, "mem:/ab"));
    // The flat listing leaves out sub/two, and mem:/ab must not appear in either listing of
    // mem:/a: sharing the leading letters does not make it a child.
    EXPECT_EQ(List("mem:/a", false), (std::vector<std::string>{"mem:/a/one"}));
    EXPECT_EQ(List("mem:/a", true), (std::vector<std::string>{"mem:/a/one", "mem:/a/sub/two"}));
    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/a", "mem:/ab"}));
}

TEST_F(MemoryFileSystemTest, SeekFromEndCountsBackAndPastTheEndIsRefused)
{
    std::string hundred(100, 'z');
    ASSERT_TRUE(WriteBytesToFile(hundred.data(), 100, "mem:/f"));
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("mem:/f", kFileOpenRead));
    // The offset is a distance back from the end: 100 - 10 = 90.
    EXPECT_TRUE(accessor.Seek(10, kFileSeekEnd));
    EXPECT_EQ(accessor.Position(), 90u);
    // 101 is one past the size of 100, and the refused seek must leave the position at 90.
    EXPECT_FALSE(accessor.Seek(101, kFileSeekBegin));
    EXPECT_EQ(accessor.Position(), 90u);
}

TEST_F(MemoryFileSystemTest, ReadersShareANodeUntilAWriterTakesIt)
{
    ASSERT_TRUE(WriteBytesToFile("abc", 3, "mem:/shared"));
    FileAccessor firstReader;
    FileAccessor secondReader;
    ASSERT_TRUE(firstReader.Open("mem:/shared", kFileOpenRead));
    ASSERT_TRUE(secondReader.Open("mem:/shared", kFileOpenRead));
    FileAccessor writer;
    // Readers that are already open do not keep a writer out.
    ASSERT_TRUE(writer.Open("mem:/shared", kFileOpenAppend));
    uint64_t count = 0;
    EXPECT_TRUE(writer.Write(3, "def", &count));

    char buffer[6];
    // The reader was opened when the file held 3 bytes, yet it gets 6, so it sees the shared
    // content and not a snapshot.
    EXPECT_TRUE(firstReader.ReadAt(0, 6, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "abcdef");
    FileAccessor lateReader;
    // While the writer is open, new opens fail in both directions; only the earlier readers carry
    // on.
    EXPECT_FALSE(lateReader.Open("mem:/shared", kFileOpenRead));
    FileAccessor secondWriter;
    EXPECT_FALSE(secondWriter.Open("mem:/shared", kFileOpenWrite));
    EXPECT_TRUE(IsFileLocked("mem:/shared"));

    writer.Close();
    firstReader.Close();
    secondReader.Close();
    // The accessor whose open failed earlier can be used again once the other handles are closed.
    EXPECT_TRUE(lateReader.Open("mem:/shared", kFileOpenRead));
}

TEST_F(MemoryFileSystemTest, DeleteFolderRespectsTheRecursiveFlagAndSiblingsAndTheRoot)
{
    FileSystemEntry folder("mem:/a");
    ASSERT_TRUE(m_Memory->CreateAsDirectory(folder));
    ASSERT_TRUE(WriteBytesToFile("1", 1, "mem:/a/item"));
    ASSERT_TRUE(WriteBytesToFile("2", 1, "mem:/ab"));

    EXPECT_FALSE(DeletePath("mem:/a", false));
    EXPECT_TRUE(FileExists("mem:/a/item"));
    EXPECT_TRUE(DeletePath("mem:/a", true));
    EXPECT_FALSE(FileSystemEntry("mem:/a/item").Exists());
    EXPECT_FALSE(FileSystemEntry("mem:/a").Exists());
    EXPECT_TRUE(FileExists("mem:/ab"));
    // The root is refused even with the recursive flag.
    EXPECT_FALSE(DeletePath("mem:/", true));
}

TEST_F(MemoryFileSystemTest, MoveOntoAFileHeldByAWriterFailsAndChangesNothing)
{
    ASSERT_TRUE(WriteBytesToFile("src", 3, "mem:/source"));
    ASSERT_TRUE(WriteBytesToFile("dst", 3, "mem:/target"));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/target", kFileOpenReadWrite));
    FileSystemEntry source("mem:/source");
    FileSystemEntry target("mem:/target");
    EXPECT_FALSE(m_Memory->Move(source, target));
    writer.Close();

    char buffer[3];
    EXPECT_TRUE(ReadFromFile("mem:/source", buffer, 0, 3));
    EXPECT_EQ(std::string(buffer, 3), "src");
    // With the writer closed, the same move succeeds and replaces the existing target, whose "dst"
    // becomes "src".
    EXPECT_TRUE(m_Memory->Move(source, target));
    EXPECT_FALSE(source.Exists());
    EXPECT_TRUE(ReadFromFile("mem:/target", buffer, 0, 3));
    EXPECT_EQ(std::string(buffer, 3), "src");
}
