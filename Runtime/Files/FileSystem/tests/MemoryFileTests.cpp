/*
 * Tests the storage under in-memory files without mounting a file system. MemoryFile is the
 * handle: it enforces the open mode, keeps a position and shares its data object by reference
 * count. The single-block and ring-buffer data objects are called directly with offsets and return
 * the number of bytes moved. They are created with ORVEX_NEW and end with Release under the same
 * memory label. The blocking ring tests run the writer on a second thread while the test thread
 * lets it go on.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Files/FileSystem/RingBufferMemoryFileData.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

TEST(MemoryFile, BlocksWrittenOnlyFarInReadAsZerosBeforeTheWrite)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    uint64_t count = 0;
    EXPECT_TRUE(file.WriteAt(20000, 4, "tail", &count));
    EXPECT_EQ(file.Size(), 20004u);
    // Filled with 'x' so that the zeros checked below must come from the read and not from the
    // buffer's initial state.
    std::vector<char> content(20004, 'x');
    EXPECT_TRUE(file.ReadAt(0, content.size(), content.data(), &count));
    EXPECT_EQ(count, 20004u);
    EXPECT_EQ(std::string(content.begin(), content.begin() + 20000), std::string(20000, '\0'));
    EXPECT_EQ(std::string(content.begin() + 20000, content.end()), "tail");
}

TEST(MemoryFile, ShrinkingKeepsTheHeadAndRegrowingReadsZeros)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    std::string bytes(10000, 'q');
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(bytes.size(), bytes.data(), &count));
    EXPECT_TRUE(file.Truncate(100));
    EXPECT_EQ(file.Size(), 100u);
    // Bytes 100 to 199 held 'q' before the cut; growing again must not bring them back.
    EXPECT_TRUE(file.Truncate(200));
    char buffer[200];
    EXPECT_TRUE(file.ReadAt(0, 200, buffer, &count));
    EXPECT_EQ(std::string(buffer, 100), std::string(100, 'q'));
    EXPECT_EQ(std::string(buffer + 100, 100), std::string(100, '\0'));
}

TEST(MemoryFile, ModesRefuseTheWrongDirectionAndReadsPastTheEndGiveNothing)
{
    MemoryFile writer(kMemFile, nullptr, kFileOpenWrite);
    uint64_t count = 7;
    char buffer[4];
    EXPECT_TRUE(writer.Write(3, "abc", &count));
    EXPECT_FALSE(writer.ReadAt(0, 3, buffer, &count));

    // Built on the writer's data object, so both handles share one content and the count checked
    // below is 2.
    MemoryFile reader(kMemFile, writer.GetData(), kFileOpenRead);
    EXPECT_FALSE(reader.Write(1, "x", &count));
    EXPECT_FALSE(reader.Truncate(0));
    // Offset 3 equals the size: reading there succeeds with a count of 0, so the end of the file
    // is not an error.
    EXPECT_TRUE(reader.ReadAt(3, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    // Read uses the handle's own position, which ReadAt has not moved, so it starts at 0 and gets
    // 3 of the 4 bytes asked for.
    EXPECT_TRUE(reader.Read(4, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "abc");
    EXPECT_EQ(writer.GetData()->GetRefCount(), 2);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(writer.GetData()->GetRefCount(), 1);
}

TEST(SingleBlockMemoryFileData, BorrowedStorageIsCutAndOwnedStorageGrows)
{
    char borrowed[8] = "1234567";
    SingleBlockMemoryFileData* data =
        ORVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, borrowed, 4, false);
    EXPECT_TRUE(data->IsBorrowed());
    // Only 4 bytes are lent, so from offset 2 just "ab" fits and the return value reports the cut.
    EXPECT_EQ(data->Write(2, 5, "abcde"), 2u);
    EXPECT_EQ(std::string(borrowed, 4), "12ab");
    EXPECT_EQ(data->Write(4, 1, "z"), 0u);
    // Growing beyond the lent 4 bytes switches to owned storage and carries "12ab" over.
    data->SetSize(10);
    EXPECT_FALSE(data->IsBorrowed());
    // The write starts 2 past the size of 10 and ends at 14; bytes 4 to 11 have never been written
    // and must read as zeros.
    EXPECT_EQ(data->Write(12, 2, "yz"), 2u);
    EXPECT_EQ(data->GetSize(), 14u);
    char content[14];
    EXPECT_EQ(data->Read(0, 14, content), 14u);
    EXPECT_EQ(std::string(content, 14), std::string("12ab") + std::string(8, '\0') + "yz");
    data->Release(kMemFile);
}

namespace
{
const uint64_t kRingBlock = RingBufferMemoryFileData::kDefaultBlockSize;
// Written as a plain number and compared with the class's own constants in the waiting test, so a
// change to either fails there.
const uint64_t kWaitThreshold = 458752;
} // namespace

TEST(RingBufferMemoryFileData, ReadsGiveWhatIsAvailableAndNothingBeforeStart)
{
    RingBufferMemoryFileData* ring = ORVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    std::vector<char> bytes(kRingBlock * 2 + 10, 'r');
    EXPECT_EQ(ring->Write(0, bytes.size(), bytes.data()), bytes.size());
    std::vector<char> buffer(bytes.size() + 100);
    // Two blocks lie before this offset, so only the last 10 bytes remain of the 100 asked for.
    EXPECT_EQ(ring->Read(kRingBlock * 2, 100, buffer.data()), 10u);
    EXPECT_EQ(ring->Read(bytes.size(), 100, buffer.data()), 0u);

    // Only whole blocks are released: kRingBlock + 1 reaches into the second block, so just the
    // first one goes and the start stops at kRingBlock.
    ring->ReleaseUpTo(kRingBlock + 1);
    EXPECT_EQ(ring->GetStart(), kRingBlock);
    EXPECT_EQ(ring->GetFreeBlockCount(), 1u);
    EXPECT_EQ(ring->Read(0, 10, buffer.data()), 0u);
    EXPECT_EQ(ring->Read(kRingBlock, 10, buffer.data()), 10u);
    // The size still counts from offset 0 and does not shrink with a release.
    EXPECT_EQ(ring->GetSize(), bytes.size());
    ring->Release(kMemFile);
}

TEST(RingBufferMemoryFileData,
     BlockingWriterWaitsPast458752UnreleasedBytesUntilAReleaseAndNonBlockingNeverWaits)
{
    ASSERT_EQ(kWaitThreshold, RingBufferMemoryFileData::kBlocksAheadBeforeWaiting * kRingBlock);
    std::vector<char> bytes(kWaitThreshold + 1, 'w');

    RingBufferMemoryFileData* nonBlocking = ORVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    EXPECT_EQ(nonBlocking->Write(0, bytes.size(), bytes.data()), bytes.size());
    EXPECT_EQ(nonBlocking->Write(bytes.size(), 10, bytes.data()), 10u);
    nonBlocking->Release(kMemFile);

    RingBufferMemoryFileData* ring = ORVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetBlocking(true);
    // This write returns without any release although it ends one byte past the threshold; it is
    // the next write that has to wait.
    ASSERT_EQ(ring->Write(0, bytes.size(), bytes.data()), bytes.size());
    std::atomic<bool> finished(false);
    std::thread producer(
        [&]
        {
            ring->Write(bytes.size(), 10, bytes.data());
            finished = true;
        });
    // Gives the producer time to reach its write; one that did not wait would normally have set
    // the flag by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(finished.load());
    // Releases one whole block, which brings the unreleased bytes below the threshold and lets the
    // producer finish.
    ring->ReleaseUpTo(kRingBlock + 1);
    // The producer uses ring and bytes by reference, so it must end before the size is read and
    // the ring released.
    producer.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(ring->GetSize(), bytes.size() + 10);
    ring->Release(kMemFile);
}

TEST(RingBufferMemoryFileData, TurningBlockingOffWakesAWaitingWriter)
{
    RingBufferMemoryFileData* ring = ORVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetBlocking(true);
    std::vector<char> bytes(kWaitThreshold + 1, 'w');
    ASSERT_EQ(ring->Write(0, bytes.size(), bytes.data()), bytes.size());
    std::thread producer([&] { ring->Write(bytes.size(), 1, bytes.data()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No block is released here, so the mode change alone must wake the writer; otherwise the join
    // would never return.
    ring->SetBlocking(false);
    producer.join();
    EXPECT_EQ(ring->GetSize(), bytes.size() + 1);
    ring->Release(kMemFile);
}
