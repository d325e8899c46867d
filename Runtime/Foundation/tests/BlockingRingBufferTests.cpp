#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
uint32_t ReadWord(const BlockingRingBuffer& ring, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, ring.GetBuffer() + offset, sizeof(value));
    return value;
}

std::vector<uint8_t> MakePattern(size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return data;
}
} // namespace

TEST(BlockingRingBuffer, EntryCrossingTheEndWrapsToOffsetZeroOnBothSides)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 100);
    for (uint32_t i = 0; i < 24; ++i)
        ring.WriteValue<uint32_t>(i);
    ring.WriteSubmitData();
    for (uint32_t i = 0; i < 24; ++i)
        ASSERT_EQ(i, ring.ReadValue<uint32_t>());
    ring.ReadReleaseData();

    // Position 96 of 100: an 8-byte entry does not fit in the 4 bytes left.
    void* written = ring.ReserveWrite(8, 8);
    EXPECT_EQ(ring.GetBuffer(), written);
    uint64_t value = 0x1122334455667788ull;
    std::memcpy(written, &value, sizeof(value));
    ring.WriteSubmitData();

    const void* read = ring.ReserveRead(8, 8);
    EXPECT_EQ(ring.GetBuffer(), read);
    uint64_t got;
    std::memcpy(&got, read, sizeof(got));
    EXPECT_EQ(value, got);
    ring.ReadReleaseData();
}

TEST(BlockingRingBuffer, EntryPlacementRoundsStartToAlignmentAndEndToFour)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Growable, 0);
    uint8_t* base = static_cast<uint8_t*>(ring.ReserveWrite(1, 1)); // 0..1, end rounded to 4
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(4u, ring.GetCurrentSize());
    uint8_t* second = static_cast<uint8_t*>(ring.ReserveWrite(8, 8)); // starts at 8
    EXPECT_EQ(ring.GetBuffer() + 8, second);
    EXPECT_EQ(16u, ring.GetCurrentSize());
    ring.ReserveWrite(6, 4); // 16..22, end rounded to 24
    EXPECT_EQ(24u, ring.GetCurrentSize());
}

TEST(BlockingRingBuffer, GrowableBufferGrowsByEntryOrGrowStep)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Growable, 0);
    EXPECT_EQ(0u, ring.GetSize());
    ring.WriteValue<uint32_t>(1);
    EXPECT_EQ(8192u, ring.GetSize());
    ring.WriteValue<uint32_t>(2);
    ring.WriteValue<uint32_t>(3);
    EXPECT_EQ(12u, ring.GetCurrentSize());

    ring.ReserveWrite(10000, 4);
    EXPECT_EQ(8192u + 10000u, ring.GetSize());
    EXPECT_EQ(12u + 10000u, ring.GetCurrentSize());
    // Earlier entries survive the reallocation.
    EXPECT_EQ(1u, ReadWord(ring, 0));
    EXPECT_EQ(3u, ReadWord(ring, 8));
}

TEST(BlockingRingBuffer, GrowableBufferCoversEntryWhoseAlignmentPaddingPassesTheEnd)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Growable, 0);
    ring.SetGrowStep(4);
    ring.WriteValue<uint32_t>(7); // size 4, full
    ASSERT_EQ(4u, ring.GetSize());

    // Starts at 8, past the end: growing by the entry size alone would leave
    // its last 4 bytes outside the storage.
    uint8_t* entry = static_cast<uint8_t*>(ring.ReserveWrite(20, 8));
    EXPECT_EQ(ring.GetBuffer() + 8, entry);
    EXPECT_GE(ring.GetSize(), 28u);
    std::memset(entry, 0xAB, 20);
    EXPECT_EQ(28u, ring.GetCurrentSize());
}

TEST(BlockingRingBuffer, ResetPositionsRestartsARecording)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Growable, 0);
    ring.WriteValue<uint32_t>(1);
    ring.WriteValue<uint32_t>(2);
    ring.ResetPositions();
    EXPECT_EQ(0u, ring.GetCurrentSize());
    ring.WriteValue<uint32_t>(9);
    EXPECT_EQ(9u, ReadWord(ring, 0));
    EXPECT_EQ(4u, ring.GetCurrentSize());
}

TEST(BlockingRingBuffer, ViewOverRecordedBytesReadsWithoutWaiting)
{
    BlockingRingBuffer recording(BlockingRingBuffer::Growable, 0);
    for (uint32_t i = 0; i < 16; ++i)
        recording.WriteValue<uint32_t>(i * 3);
    ASSERT_EQ(64u, recording.GetCurrentSize());

    BlockingRingBuffer view(recording.GetBuffer(), 64);
    view.SetSpinCount(0);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(i * 3, view.ReadValue<uint32_t>());
    view.ReadReleaseData();
    EXPECT_EQ(BlockingRingBuffer::Fixed, view.GetMode());
    EXPECT_EQ(64u, view.GetCurrentSize());
    // Destroying the view leaves the recording's storage alone (a free here
    // would be a double free when `recording` goes).
}

TEST(BlockingRingBuffer, DestroyRestoresDefaults)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 256);
    ring.SetSpinCount(5);
    ring.Destroy();
    EXPECT_EQ(nullptr, ring.GetBuffer());
    EXPECT_EQ(0u, ring.GetSize());
    EXPECT_EQ(BlockingRingBuffer::Fixed, ring.GetMode());
    // Created Fixed storage is owned and released like any other.
    ring.Create(BlockingRingBuffer::Fixed, 128);
    ring.WriteValue<uint32_t>(5);
    ring.WriteSubmitData();
    EXPECT_EQ(5u, ring.ReadValue<uint32_t>());
}

TEST(BlockingRingBuffer, StreamingWritesSizeThenChunksEachFollowedByMarker)
{
    const uint32_t kSize = 10000;
    std::vector<uint8_t> source = MakePattern(kSize);
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 1 << 16);
    ring.WriteStreamingData(source.data(), kSize, 4, 4096);

    // size entry, then 4096 + marker, 4096 + marker, 1808 + marker.
    EXPECT_EQ(kSize, ReadWord(ring, 0));
    const uint32_t chunkStarts[] = {4, 4104, 8204};
    const uint32_t chunkSizes[] = {4096, 4096, 1808};
    uint32_t offset = 0;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0, std::memcmp(source.data() + offset, ring.GetBuffer() + chunkStarts[i], chunkSizes[i]));
        EXPECT_EQ(BlockingRingBuffer::kStreamingChunkMarker, ReadWord(ring, chunkStarts[i] + chunkSizes[i]));
        offset += chunkSizes[i];
    }

    std::vector<uint8_t> dest(kSize);
    ring.ReadStreamingData(dest.data(), kSize, 4, 4096);
    EXPECT_EQ(source, dest);
    // The next entry follows the last marker on both sides.
    ring.WriteValue<uint32_t>(77);
    ring.WriteSubmitData();
    EXPECT_EQ(77u, ring.ReadValue<uint32_t>());
}

TEST(BlockingRingBuffer, StreamingLargerThanTheRingFlowsChunkByChunk)
{
    // 10000 bytes cannot sit in an 8192-byte ring at once: the writer can only
    // go on because every chunk is submitted before the next is written.
    const uint32_t kSize = 10000;
    std::vector<uint8_t> source = MakePattern(kSize);
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 8192);
    ring.SetSpinCount(100);

    std::vector<uint8_t> dest(kSize);
    std::thread reader(
        [&]
        {
            for (int round = 0; round < 3; ++round)
            {
                ring.ReadStreamingData(round == 1 ? nullptr : dest.data(), kSize, 4, 4096);
                ring.ReadValue<uint32_t>();
                ring.ReadReleaseData();
            }
        });
    for (int round = 0; round < 3; ++round)
    {
        ring.WriteStreamingData(source.data(), kSize, 4, 4096);
        ring.WriteValue<uint32_t>(round);
        ring.WriteSubmitData();
    }
    reader.join();
    EXPECT_EQ(source, dest);
}

TEST(BlockingRingBuffer, StreamingZeroBytesConsumesOnlyTheSizeEntry)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 64);
    ring.WriteStreamingData(nullptr, 0, 4, 4096);
    ring.WriteValue<uint32_t>(42);
    ring.WriteSubmitData();
    ring.ReadStreamingData(nullptr, 0, 4, 4096);
    EXPECT_EQ(42u, ring.ReadValue<uint32_t>());
    ring.ReadReleaseData();
}

TEST(BlockingRingBuffer, StreamingWithWideAlignmentPlacesChunksOnThatAlignment)
{
    std::vector<uint8_t> source = MakePattern(100);
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 1024);
    ring.WriteStreamingData(source.data(), 100, 16, 40);
    // Size at 0; the chunks start at 16, 80 and 144, each ending on a multiple
    // of 16 where its marker follows.
    EXPECT_EQ(0, std::memcmp(source.data(), ring.GetBuffer() + 16, 40));
    EXPECT_EQ(BlockingRingBuffer::kStreamingChunkMarker, ReadWord(ring, 64));
    EXPECT_EQ(0, std::memcmp(source.data() + 40, ring.GetBuffer() + 80, 40));
    std::vector<uint8_t> dest(100);
    ring.ReadStreamingData(dest.data(), 100, 16, 40);
    EXPECT_EQ(source, dest);
}

namespace
{
std::atomic<int> gWriterSleeps{0};
void CountWriterSleep(bool aboutToSleep)
{
    if (aboutToSleep)
        gWriterSleeps.fetch_add(1);
}
} // namespace

TEST(BlockingRingBuffer, WriterOneBufferAheadWaitsUntilReaderReleases)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 64);
    ring.SetSpinCount(10);
    gWriterSleeps = 0;
    ring.SetWriterWaitCallback(&CountWriterSleep);
    for (uint32_t i = 0; i < 16; ++i)
        ring.WriteValue<uint32_t>(i);
    ring.WriteSubmitData();

    std::atomic<bool> written{false};
    std::thread writer(
        [&]
        {
            ring.WriteValue<uint32_t>(100);
            ring.WriteSubmitData();
            written = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written.load());

    EXPECT_EQ(0u, ring.ReadValue<uint32_t>());
    ring.ReadReleaseData();
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_GE(gWriterSleeps.load(), 1);
    EXPECT_GT(ring.GetWriterWaitedSeconds(), 0.0);

    for (uint32_t i = 1; i < 16; ++i)
        EXPECT_EQ(i, ring.ReadValue<uint32_t>());
    EXPECT_EQ(100u, ring.ReadValue<uint32_t>());
    ring.ReadReleaseData();
}

namespace
{
BlockingRingBuffer* gPolledRing = nullptr;
int gPollCalls = 0;
int gReaderSleeps = 0;

bool PollAndEventuallyWrite()
{
    // The reader's idle work produces the data itself after a while.
    if (++gPollCalls == 500)
    {
        gPolledRing->WriteValue<uint32_t>(31);
        gPolledRing->WriteSubmitData();
    }
    return true;
}

void CountReaderSleep(bool aboutToSleep)
{
    if (aboutToSleep)
        ++gReaderSleeps;
}
} // namespace

TEST(BlockingRingBuffer, ReaderWhosePollCallbackKeepsReturningTrueNeverSleeps)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 64);
    ring.SetSpinCount(0);
    gPolledRing = &ring;
    gPollCalls = 0;
    gReaderSleeps = 0;
    ring.SetReaderPollCallback(&PollAndEventuallyWrite);
    ring.SetReaderWaitCallback(&CountReaderSleep);

    EXPECT_EQ(31u, ring.ReadValue<uint32_t>());
    EXPECT_EQ(500, gPollCalls);
    EXPECT_EQ(0, gReaderSleeps);
    EXPECT_EQ(0.0, ring.GetReaderWaitedSeconds());
}

TEST(BlockingRingBuffer, ConcurrentVariableEntriesArriveIntactAcrossManyLaps)
{
    // Entries of varying size and alignment through a small ring force
    // wraps, waits on both sides and sleeps (low spin count).
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 512);
    ring.SetSpinCount(50);
    const uint32_t kEntries = 20000;

    std::atomic<uint32_t> mismatches{0};
    std::thread reader(
        [&]
        {
            for (uint32_t i = 0; i < kEntries; ++i)
            {
                uint32_t count = i % 13;
                if (ring.ReadValue<uint64_t>() != i)
                    mismatches.fetch_add(1);
                const uint16_t* values = ring.ReadArray<uint16_t>(count);
                for (uint32_t k = 0; k < count; ++k)
                    if (values[k] != static_cast<uint16_t>(i + k))
                        mismatches.fetch_add(1);
                if (i % 3 == 0)
                    ring.ReadReleaseData();
            }
            ring.ReadReleaseData();
        });
    std::vector<uint16_t> values(13);
    for (uint32_t i = 0; i < kEntries; ++i)
    {
        uint32_t count = i % 13;
        for (uint32_t k = 0; k < count; ++k)
            values[k] = static_cast<uint16_t>(i + k);
        ring.WriteValue<uint64_t>(i);
        ring.WriteArray(values.data(), count);
        if (i % 2 == 0)
            ring.WriteSubmitData();
    }
    ring.WriteSubmitData();
    reader.join();
    EXPECT_EQ(0u, mismatches.load());
}

// Batched writes publish what was written before the entry that passes the
// next publish point, and nothing sooner.
TEST(BlockingRingBuffer, BatchedWritesPublishOncePerStep)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 64 * 1024);
    constexpr uint32_t kEntry = 100;
    const uint32_t perStep = BlockingRingBuffer::kPublishStep / kEntry;
    for (uint32_t i = 0; i <= perStep; ++i)
    {
        EXPECT_FALSE(ring.HasUnreadData()) << i;
        uint8_t* buffer;
        uint32_t start;
        ASSERT_TRUE(ring.BeginBatchedWrite(kEntry, buffer, start));
        EXPECT_EQ(i * kEntry, start);
        std::memcpy(buffer + start, &i, sizeof(i));
        ring.EndDirectWrite(start + kEntry);
    }
    ASSERT_TRUE(ring.HasUnreadData());
    for (uint32_t i = 0; i < perStep; ++i)
    {
        uint32_t value;
        std::memcpy(&value, ring.ReserveRead(kEntry, 4), sizeof(value));
        EXPECT_EQ(i, value);
    }
    EXPECT_FALSE(ring.HasUnreadData()) << "the entry that passed the step waits for the next publish";
}

// Both sides batched through a ring far smaller than a publish step: the
// writer publishes only when it must wait for room, the reader releases only
// when it must wait for data. Neither may wait on the other for ever.
TEST(BlockingRingBuffer, BatchedWriterAndReaderKeepEachOtherGoingAcrossManyLaps)
{
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 512);
    ring.SetSpinCount(50);
    const uint32_t kEntries = 20000;
    std::atomic<uint32_t> mismatches{0};
    std::thread reader(
        [&]
        {
            for (uint32_t i = 0; i < kEntries; ++i)
            {
                if (ring.ReadValue<uint32_t>() != i)
                    mismatches.fetch_add(1);
                const uint32_t* values = ring.ReadArray<uint32_t>(i % 7);
                for (uint32_t k = 0; k < i % 7; ++k)
                    if (values[k] != i + k)
                        mismatches.fetch_add(1);
                ring.ReadReleaseBatched(1u << 30);
            }
            ring.ReadReleaseData();
        });
    uint32_t values[7];
    for (uint32_t i = 0; i < kEntries; ++i)
    {
        const uint32_t count = i % 7;
        for (uint32_t k = 0; k < count; ++k)
            values[k] = i + k;
        uint8_t* buffer;
        uint32_t start;
        if (ring.BeginBatchedWrite(4 + 4 * count, buffer, start))
        {
            std::memcpy(buffer + start, &i, 4);
            std::memcpy(buffer + start + 4, values, 4 * count);
            ring.EndDirectWrite(start + 4 + 4 * count);
        }
        else
        {
            ring.WriteValue<uint32_t>(i);
            ring.WriteArray(values, count);
        }
    }
    ring.WriteSubmitData();
    reader.join();
    EXPECT_EQ(0u, mismatches.load());
}
