/*
 * Checks that memory files can be used through the same accessor as files on disk. An entry made
 * around a buffer or an existing file carries its handler with it, so opening it needs no path and
 * no mounted file system. The last argument of the entry makers decides ownership: with true the
 * file goes away with the accessor, with false it outlives it.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <string>

TEST(IFileAdapter, ReadsAMemoryBufferToItsEndThroughAnAccessor)
{
    char bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    FileSystemEntry entry = CreateMemoryFileEntry(kMemFile, kFileOpenRead, bytes, sizeof(bytes), false);
    EXPECT_EQ(entry.m_FileSystem, nullptr);
    EXPECT_STREQ(entry.Path(), "");
    FileAccessor accessor;
    // The mode given here differs from the one the entry was made with, and the entry's own mode
    // wins: the reads below succeed and the write fails.
    ASSERT_TRUE(accessor.Open(entry, kFileOpenWrite));
    char buffer[16];
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Read(16, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "0123456789");
    // At the end of the data a read still succeeds and reports zero bytes, unlike a stream read of
    // a local file.
    EXPECT_TRUE(accessor.Read(16, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(accessor.Write(1, "x", &count));
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(accessor.GetEntry().m_Handler, nullptr);
}

TEST(IFileAdapter, ClosingLeavesAFileItDoesNotOwnOpenAndWritesLandAtTheOffset)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    {
        FileSystemEntry entry = CreateIFileAdapterEntry(kMemFile, &file, false);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
        uint64_t count = 0;
        // Writing two bytes at offset 4 of an empty file makes it 6 bytes long, and the gap reads
        // back as four zero bytes.
        EXPECT_TRUE(accessor.WriteAt(4, 2, "ab", &count));
        EXPECT_EQ(accessor.Size(), 6u);
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_TRUE(file.IsOpen());
    char buffer[6];
    uint64_t count = 0;
    EXPECT_TRUE(file.ReadAt(0, 6, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), std::string(4, '\0') + "ab");
}

TEST(IFileAdapter, DestroyingAnOpenAccessorFreesTheOwnedFile)
{
    // Taken from the engine's allocator under the same label as the entry, because ownership of
    // the buffer is passed on with the true below.
    void* owned = ORVEX_MALLOC(kMemFile, 32);
    FileSystemEntry entry = CreateMemoryFileEntry(kMemFile, kFileOpenReadWrite, owned, 32, true);
    FileAccessor* accessor = new FileAccessor();
    ASSERT_TRUE(accessor->Open(entry, kFileOpenReadWrite));
    EXPECT_EQ(accessor->Size(), 32u);
    // The leak checker reports the adapter, the file or the buffer if any survives.
    delete accessor;
}
