// The streaming copy copies like memcpy, whatever the size and alignment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Textures/Image/FreshMemoryParts.h"
#include "Runtime/Textures/Image/StreamingCopy.h"

namespace
{
// Sizes and offsets are in bytes. The offsets count from the start of each buffer and set the
// alignment of the two pointers.
struct CopyCase
{
    size_t size;
    size_t destinationOffset;
    size_t sourceOffset;
};

// Copies into a guarded buffer and checks the copy and the guard bytes.
void ExpectCopiesLikeMemcpy(const CopyCase& c)
{
    SCOPED_TRACE(testing::Message() << c.size << " bytes at +" << c.destinationOffset << " from +"
                                    << c.sourceOffset);
    // The extra byte keeps the vector from being empty when both the size and the offset are zero.
    std::vector<uint8_t> source(c.size + c.sourceOffset + 1);
    // i * 13 alone repeats every 256 bytes. The second term shifts the pattern every 512 bytes, so
    // a block copied from the wrong place does not match by chance.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    std::vector<uint8_t> destination(c.size + c.destinationOffset + 64, 0xA5);
    StreamingCopy(destination.data() + c.destinationOffset, source.data() + c.sourceOffset, c.size);
    EXPECT_EQ(0,
              std::memcmp(destination.data() + c.destinationOffset, source.data() + c.sourceOffset, c.size));
    // A failed ASSERT leaves only this function, so one bad guard byte ends this case without a
    // flood of messages and the caller goes on to the next.
    for (size_t i = 0; i < c.destinationOffset; ++i)
        ASSERT_EQ(0xA5, destination[i]) << "before, at " << i;
    for (size_t i = c.destinationOffset + c.size; i < destination.size(); ++i)
        ASSERT_EQ(0xA5, destination[i]) << "after, at " << i;
}

// A job system of its own for one test.
class JobSystemScope
{
public:
    // The queue lives as long as the scope object, so it is destroyed even when an ASSERT leaves
    // the test early.
    explicit JobSystemScope(int workers) { CreateJobQueue("Streaming Copy Test", "Copy Worker", workers); }
    ~JobSystemScope() { DestroyJobQueue(); }
};
} // namespace

TEST(StreamingCopy, CopiesLikeMemcpyAndTouchesNothingElse)
{
    // The sizes lie just below, at and above the streaming minimum, with aligned and unaligned
    // pointers on both sides.
    const CopyCase cases[] = {
        {0, 0, 0},
        {100, 3, 0},
        {kStreamingCopyMinBytes - 1, 0, 0},
        {kStreamingCopyMinBytes, 0, 0},
        {kStreamingCopyMinBytes, 1, 5},
        {kStreamingCopyMinBytes + 63, 63, 1},
        {(1u << 20) + 17, 32, 16},
    };
    for (const CopyCase& c : cases)
        ExpectCopiesLikeMemcpy(c);
}

TEST(StreamingCopy, PartCountFollowsSizeAndWorkers)
{
    constexpr size_t kPart = kFreshMemoryPartBytes;
    // This has to run before a scope creates a queue.
    EXPECT_EQ(1, CountFreshMemoryParts(16 * kPart)) << "no job system";
    {
        // The inner block ends this queue before the next one is created below.
        JobSystemScope jobs(0);
        EXPECT_EQ(1, CountFreshMemoryParts(16 * kPart)) << "no workers";
    }
    JobSystemScope jobs(2);
    // The count is the size divided by the part size, rounded down, at least 1 and at most
    // kFreshMemoryMaxParts. One byte short of three parts therefore gives 2.
    const struct
    {
        size_t size;
        int parts;
    } cases[] = {{0, 1},           {2 * kPart - 1, 1},
                 {2 * kPart, 2},   {3 * kPart - 1, 2},
                 {16 * kPart, 16}, {kFreshMemoryMaxParts * kPart + kPart, kFreshMemoryMaxParts}};
    for (const auto& c : cases)
        EXPECT_EQ(c.parts, CountFreshMemoryParts(c.size)) << c.size << " bytes";
}

TEST(StreamingCopy, SplitCopiesLikeMemcpyAndTouchesNothingElse)
{
    // Parts end on the destination's cache lines wherever it starts.
    JobSystemScope jobs(3);
    constexpr size_t kPart = kFreshMemoryPartBytes;
    const CopyCase cases[] = {
        {kStreamingCopyMinBytes, 0, 0},
        {kStreamingCopyMinBytes + 1, 1, 3},
        {5 * kPart + 100, 33, 2},
        {16 * kPart - 64, 64, 64},
        {16 * kPart + 63, 63, 1},
        {(1u << 20) * 3 + 5, 17, 9},
        {2 * kFreshMemoryMaxParts * kPart + 7, 5, 0},
    };
    for (const CopyCase& c : cases)
        ExpectCopiesLikeMemcpy(c);
}

TEST(StreamingCopy, SplitCopyFromAJobWorker)
{
    // A copy started by a job: its parts go to the same workers, and the
    // worker waiting for them runs those still queued itself.
    JobSystemScope jobs(2);
    struct Copies
    {
        std::vector<uint8_t> source, destination;
    } copies;
    // The odd byte keeps the size from being a whole number of parts.
    copies.source.resize(16 * kFreshMemoryPartBytes + 1);
    for (size_t i = 0; i < copies.source.size(); ++i)
        copies.source[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    // One guard byte lies on each side of the copy, which starts at index 1.
    copies.destination.assign(copies.source.size() + 2, 0xA5);
    JobWaitHandle fence;
    ScheduleJob(
        fence,
        [](void* userData)
        {
            Copies& c = *static_cast<Copies*>(userData);
            StreamingCopy(c.destination.data() + 1, c.source.data(), c.source.size());
        },
        &copies, kScheduleJobImmediate);
    // Left to the workers (the test thread does not run it), for ten seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsFenceDone(fence) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The job uses copies, which lives on this stack frame. The wait is needed even after the
    // deadline, so that the job has ended before the results are read or the frame is left.
    SyncFence(fence);
    EXPECT_EQ(0, std::memcmp(copies.destination.data() + 1, copies.source.data(), copies.source.size()));
    EXPECT_EQ(0xA5, copies.destination.front());
    EXPECT_EQ(0xA5, copies.destination.back());
}

TEST(StreamingCopy, FillInPartsRunsEachPartOnce)
{
    JobSystemScope jobs(3);
    struct Record
    {
        // Parts run on several threads at once, so the counters are atomic.
        std::atomic<int> calls[kFreshMemoryMaxParts + 1] = {};
        std::atomic<int> wrongCount{0};
    } record;
    FillFreshMemoryInParts(
        16 * kFreshMemoryPartBytes,
        [](void* userData, int part, int parts)
        {
            Record& r = *static_cast<Record*>(userData);
            // The part number is checked before it is used as an index, so a wrong one is counted
            // and does not write outside calls.
            if (parts != 16 || part < 0 || part >= parts)
                r.wrongCount.fetch_add(1);
            else
                r.calls[part].fetch_add(1);
        },
        &record);
    // The counters are read straight after the call, which therefore must not return before its
    // parts have finished.
    EXPECT_EQ(0, record.wrongCount.load());
    for (int part = 0; part < 16; ++part)
        EXPECT_EQ(1, record.calls[part].load()) << "part " << part;
}
