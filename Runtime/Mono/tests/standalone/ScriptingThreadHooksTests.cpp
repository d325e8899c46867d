// Job workers and the runtime's collector, from a fresh process: with the
// scripting thread hooks installed, a worker is attached to the domain (and
// so registered with the collector) for its whole life.
#include <gtest/gtest.h>

#include <gc/gc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingThreadHooks.h"
#include "Testing/PollUntil.h"

namespace
{
struct JobReport
{
    std::atomic<int> attached{0};
    std::atomic<int> allocated{0};
};

void TouchManagedObjects(void* userData)
{
    JobReport* report = static_cast<JobReport*>(userData);
    if (zembla_thread_current() != nullptr)
        report->attached.fetch_add(1);
    if (zembla_string_new("from a job") != nullptr)
        report->allocated.fetch_add(1);
}

void RunJobs(JobReport& report)
{
    JobQueue queue(2, -1, 0, "Test Queue", "Test Worker");
    for (int i = 0; i < 16; ++i)
        queue.ScheduleJob(&TouchManagedObjects, &report, queue.GetDefaultFence(), kScheduleJobQueued);
    queue.Shutdown(JobQueue::kQuitWhenIdle);
}

void IgnoreRuntimeError(const char*) {}
} // namespace

TEST(ScriptingThreadHooks, WorkersAreAttachedOnlyWhileTheHooksAreInstalled)
{
    const struct
    {
        bool installed;
        int expected;
    } cases[] = {{false, 0}, {true, 16}};
    for (const auto& c : cases)
    {
        if (c.installed)
            InstallScriptingThreadHooks();
        JobReport report;
        RunJobs(report);
        RemoveScriptingThreadHooks();
        EXPECT_EQ(report.attached.load(), c.expected) << c.installed;
        EXPECT_EQ(report.allocated.load(), c.expected) << c.installed;
    }
    // Collecting after the workers detached stops no thread that is gone.
    zembla_gc_collect();
}

namespace
{
constexpr int kWorkers = 15;

bool AllAsleep(const JobQueue& queue)
{
    if (!BecomesTrue([&] { return queue.GetSleepingWorkerCount() == kWorkers; }))
        return false;
    // Counted as asleep a moment before they are.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

void Nothing(void*) {}
} // namespace

// Sleeping workers are out of the collector's way: a collection sends none of
// them a stop signal. The busy attached thread beside them shows the count
// works: it is stopped, once.
TEST(ScriptingThreadHooks, CollectionSendsSleepingWorkersNoStopSignal)
{
    InstallScriptingThreadHooks();
    {
        JobQueue queue(kWorkers, -1, 0, "Test Queue", "Test Worker");
        std::atomic<bool> busyAttached{false}, stopBusy{false};
        std::thread busy(
            [&]
            {
                zembla::ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
                busyAttached.store(true);
                while (!stopBusy.load())
                    std::this_thread::yield();
                zembla_thread_detach(thread);
            });
        ASSERT_TRUE(BecomesTrue([&] { return busyAttached.load(); }));
        ASSERT_TRUE(AllAsleep(queue));
        const size_t before = zembla::GetThreadStopCount();
        zembla_gc_collect();
        // Under the thread sanitizer the sleeping workers are stopped too.
        const size_t sleepersStopped = zembla::kBlockingCallsLeaveCollections ? 0u : size_t(kWorkers);
        EXPECT_EQ(zembla::GetThreadStopCount() - before, 1u + sleepersStopped);
        stopBusy.store(true);
        busy.join();
        queue.Shutdown(JobQueue::kQuitWhenIdle);
    }
    RemoveScriptingThreadHooks();
}

namespace
{
// The collection under test and the thread that schedules while it runs.
struct CollectionRendezvous
{
    std::atomic<bool> inCollection{false};
    std::atomic<bool> worldStopped{false};
    std::atomic<bool> scheduleNow{false};
    std::atomic<bool> scheduled{false};
    std::atomic<bool> jobRan{false};
    std::atomic<bool> jobRanDuringCollection{false};
    std::atomic<bool> jobRanWhileTheWorldWasStopped{false};
    std::atomic<bool> jobRanBeforeCollectionEnded{false};
    std::atomic<bool> jobAllocated{false};
};
CollectionRendezvous* s_Rendezvous = nullptr;

// Runs on the collecting thread, with the collector's lock held.
void GC_CALLBACK OnCollectionEvent(GC_EventType event)
{
    CollectionRendezvous* rendezvous = s_Rendezvous;
    if (rendezvous == nullptr)
        return;
    if (event == GC_EVENT_POST_STOP_WORLD)
    {
        rendezvous->inCollection.store(true);
        rendezvous->worldStopped.store(true);
        rendezvous->scheduleNow.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!rendezvous->scheduled.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // Time for a woken worker to reach the job, were it let through.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    else if (event == GC_EVENT_PRE_START_WORLD)
    {
        rendezvous->worldStopped.store(false);
    }
    else if (event == GC_EVENT_END)
    {
        rendezvous->jobRanBeforeCollectionEnded.store(rendezvous->jobRan.load());
        rendezvous->inCollection.store(false);
    }
}

void RecordJobAgainstCollection(void* userData)
{
    auto* rendezvous = static_cast<CollectionRendezvous*>(userData);
    rendezvous->jobRanDuringCollection.store(rendezvous->inCollection.load());
    rendezvous->jobRanWhileTheWorldWasStopped.store(rendezvous->worldStopped.load());
    if (zembla_string_new("after the collection") != nullptr)
        rendezvous->jobAllocated.store(true);
    rendezvous->jobRan.store(true);
}
} // namespace

// Work scheduled while a collection runs (by a thread the collector does not
// know, which it does not stop) wakes a worker, which waits for the end of
// the collection before it runs the job. Under the thread sanitizer, where a
// blocking call is a plain call, the sleeping worker is stopped with the
// world instead: it runs the job once the world restarts, perhaps before the
// collection has ended.
TEST(ScriptingThreadHooks, WorkScheduledDuringACollectionRunsAfterIt)
{
    InstallScriptingThreadHooks();
    {
        JobQueue queue(kWorkers, -1, 0, "Test Queue", "Test Worker");
        // Fills the pools, so that the schedule during the collection allocates nothing.
        JobWaitHandle warmUp =
            queue.ScheduleJob(&Nothing, nullptr, queue.GetDefaultFence(), kScheduleJobQueued);
        queue.WaitForJobGroup(warmUp.group, warmUp.version);
        ASSERT_TRUE(AllAsleep(queue));

        CollectionRendezvous rendezvous;
        JobWaitHandle fence;
        std::thread scheduler(
            [&]
            {
                while (!rendezvous.scheduleNow.load())
                    std::this_thread::yield();
                fence = queue.ScheduleJob(&RecordJobAgainstCollection, &rendezvous, queue.GetDefaultFence(),
                                          kScheduleJobQueued);
                rendezvous.scheduled.store(true);
            });
        s_Rendezvous = &rendezvous;
        GC_on_collection_event_proc previous = GC_get_on_collection_event();
        GC_set_on_collection_event(&OnCollectionEvent);
        zembla_gc_collect();
        GC_set_on_collection_event(previous);
        s_Rendezvous = nullptr;
        scheduler.join();

        ASSERT_TRUE(rendezvous.scheduled.load());
        EXPECT_TRUE(BecomesTrue([&] { return JobQueue::IsGroupComplete(fence.group, fence.version); }));
        EXPECT_TRUE(rendezvous.jobRan.load());
        EXPECT_FALSE(rendezvous.jobRanWhileTheWorldWasStopped.load());
        if (zembla::kBlockingCallsLeaveCollections)
        {
            EXPECT_FALSE(rendezvous.jobRanBeforeCollectionEnded.load());
            EXPECT_FALSE(rendezvous.jobRanDuringCollection.load());
        }
        EXPECT_TRUE(rendezvous.jobAllocated.load());
        queue.Shutdown(JobQueue::kQuitWhenIdle);
    }
    RemoveScriptingThreadHooks();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    char pattern[] = "/tmp/orvex-scripting-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string folder = pattern;
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll"};
    if (!zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest))
        return 1;
    zembla_set_error_handler(&IgnoreRuntimeError);
    zembla_set_data_dir(folder.c_str());
    if (zembla_init("ZEMBLA Root Domain", "v2.0.50727") == nullptr)
        return 1;
    const int result = RUN_ALL_TESTS();
    zembla_cleanup();
    std::filesystem::remove_all(folder);
    MemoryManagerThreadCleanup();
    return result;
}
