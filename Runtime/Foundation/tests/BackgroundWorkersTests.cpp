#include "Runtime/Foundation/Jobs/BackgroundWorkers.h"

#include "Runtime/Foundation/Jobs/GlobalInstanceRecord.h"
#include "Runtime/Foundation/Jobs/GlobalRandom.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
std::vector<int> gCalls;

void RecordCall(void* userData)
{
    gCalls.push_back(*static_cast<int*>(userData));
}

int gLateValue = 99;
BackgroundWorkers* gWorkersForLateAdd = nullptr;
void AddAnotherCallback(void* userData)
{
    RecordCall(userData);
    gWorkersForLateAdd->AddMainThreadCallback(&RecordCall, &gLateValue);
}

void Increment(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}
} // namespace

TEST(BackgroundWorkers, MainThreadCallbacksRunOnceInOrderAndLateOnesWaitForTheNextFrame)
{
    BackgroundWorkers workers;
    gCalls.clear();
    workers.ExecuteMainThreadCallbacks(); // empty: nothing to call
    EXPECT_TRUE(gCalls.empty());

    int values[3] = {1, 2, 3};
    gWorkersForLateAdd = &workers;
    workers.AddMainThreadCallback(&RecordCall, &values[0]);
    workers.AddMainThreadCallback(&AddAnotherCallback, &values[1]);
    workers.AddMainThreadCallback(&RecordCall, &values[2]);
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), gCalls);

    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ((std::vector<int>{1, 2, 3, 99}), gCalls);
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ(4u, gCalls.size());
}

TEST(BackgroundWorkers, StoppedWorkersRunNoCallbacksAndStartAgain)
{
    BackgroundWorkers workers;
    ASSERT_TRUE(workers.IsStarted());
    int value = 5;
    gCalls.clear();
    workers.AddMainThreadCallback(&RecordCall, &value);
    workers.Stop();
    EXPECT_FALSE(workers.IsStarted());
    EXPECT_EQ(nullptr, workers.GetQueue());
    workers.ExecuteMainThreadCallbacks();
    EXPECT_TRUE(gCalls.empty());
    workers.Stop();

    workers.Start();
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ(std::vector<int>{5}, gCalls);
}

TEST(BackgroundWorkers, GlobalInstanceRunsAQueueWithOneWorkerPerProcessor)
{
    BackgroundWorkers& workers = GetBackgroundWorkers();
    EXPECT_EQ(&workers, &GetBackgroundWorkers());
    ASSERT_TRUE(workers.IsStarted());
    JobQueue* queue = workers.GetQueue();
    ASSERT_NE(nullptr, queue);
    EXPECT_EQ(GetProcessorCount(), queue->GetThreadCount());
    EXPECT_STREQ("Background Workers", queue->GetQueueName());
    EXPECT_STREQ("BackgroundWorker", queue->GetThreadName());

    std::atomic<int> counter{0};
    std::vector<JobWaitHandle> fences;
    for (int i = 0; i < 64; ++i)
        fences.push_back(
            queue->ScheduleJob(&Increment, &counter, queue->GetDefaultFence(), kScheduleJobQueued));
    for (JobWaitHandle& fence : fences)
        queue->WaitForJobGroup(fence.group, fence.version);
    EXPECT_EQ(64, counter.load());
}

namespace
{
struct Tracked
{
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;
} // namespace

TEST(GlobalInstanceRecord, CreationModesAndCleanup)
{
    struct Case
    {
        int32_t mode;
        bool afterConstruction;
        bool afterInit;
    };
    const Case cases[] = {{kGlobalInstanceCreateNow, true, true},
                          {kGlobalInstanceCreateAtInit, false, true},
                          {kGlobalInstanceCreateOnFirstUse, false, false},
                          {7, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        InitCleanupTable table;
        Tracked::alive = 0;
        GlobalInstanceRecord<Tracked> record("Area", "Object", kMemUtility, 16, c.mode, 0, table);
        EXPECT_EQ(c.afterConstruction, record.Peek() != nullptr);
        table.ExecuteInitializations();
        EXPECT_EQ(c.afterInit, record.Peek() != nullptr);
        Tracked& object = record.Get();
        EXPECT_EQ(&object, record.Peek());
        EXPECT_EQ(1, Tracked::alive);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&object) % 16);

        table.ExecuteCleanup();
        EXPECT_EQ(nullptr, record.Peek());
        EXPECT_EQ(0, Tracked::alive);
        table.ExecuteCleanup(); // nothing left to destroy
        EXPECT_EQ(0, Tracked::alive);
    }
}

TEST(GlobalInstanceRecord, NamesAreCutTo31CharactersAndNullIsEmpty)
{
    InitCleanupTable table;
    const char* longName = "0123456789012345678901234567890123456789"; // 40 characters
    GlobalInstanceRecord<Tracked> record(longName, nullptr, kMemUtility, 16, kGlobalInstanceCreateOnFirstUse,
                                         0, table);
    EXPECT_EQ(std::string(longName, 31), record.GetAreaName());
    EXPECT_STREQ("", record.GetObjectName());
}

TEST(GlobalRandom, SeededFromTheClockInWholeSeconds)
{
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    SeedGlobalRandomFromTime();
    uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    RandomGenerator& random = GetGlobalRandom();
    EXPECT_EQ(&random, &GetGlobalRandom());
    EXPECT_GE(random.x, before);
    EXPECT_LE(random.x, after);
    EXPECT_EQ(random.x * 1812433253u + 1u, random.y);
    EXPECT_EQ(random.y * 1812433253u + 1u, random.z);
    EXPECT_EQ(random.z * 1812433253u + 1u, random.w);
}
