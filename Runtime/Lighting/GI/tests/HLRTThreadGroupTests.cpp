/*
 * Checks the worker thread group of the GI update: how many workers it picks, how it starts,
 * names, restarts and stops them, and how a parallel job is shared out. The jobs go through a
 * MultithreadCpuUpdateManager that is given the group, and every item records its run, thread name
 * and thread index in NamedItems. Live threads are counted from outside through their names under
 * /proc, and the start messages are read from a ConsoleCapture.
 */
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Testing/ConsoleCapture.h"

using namespace gikit::Enlighten;

namespace
{
// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t CountOccurrences(const std::string& text, const char* what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The threads of this process whose OS name is `name`.
int CountThreadsNamed(const char* name)
{
    // The kernel keeps at most 15 characters of a thread name; "EnlightenWorker" has exactly 15,
    // so the full comparison works. The result is -1 when the task folder can't be opened.
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return -1;
    while (dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        // A thread may end between the listing and this open; it is then left out of the count.
        if (FILE* file = std::fopen(path.c_str(), "r"))
        {
            char comm[64] = {};
            if (std::fgets(comm, sizeof(comm), file) != nullptr)
            {
                // The comm file ends its name with a newline, which would make the comparison
                // fail.
                comm[std::strcspn(comm, "\n")] = '\0';
                count += std::strcmp(comm, name) == 0 ? 1 : 0;
            }
            std::fclose(file);
        }
    }
    closedir(dir);
    return count;
}

// Threads name themselves as they start and leave the list shortly after
// they are joined: polls (bounded) until the count is `expected`.
int WaitForThreadsNamed(const char* name, int expected)
{
    int count = CountThreadsNamed(name);
    // At most 400 waits of 5 ms, about 2 seconds; the last count is returned even when it is not
    // the expected one, so the caller's check shows it.
    for (int i = 0; i < 400 && count != expected; ++i)
    {
        Thread::Sleep(0.005);
        count = CountThreadsNamed(name);
    }
    return count;
}

TEST(HLRTThreadGroup, WorkerCountIsTheCPUShareOfTheProcessorsAndAtLeastOne)
{
    struct Case
    {
        unsigned processors;
        float usage;
        int workers;
    };
    // 25 percent of 8 processors is 2 workers, and of 2 processors half a worker, raised to 1. 150
    // percent of 8 is held at 8, and a negative share still gives 1.
    const Case cases[] = {{8, 25, 2},  {2, 25, 1},  {8, 150, 8}, {8, 0, 1},
                          {6, 100, 6}, {2, 250, 2}, {4, -10, 1}, {1, 100, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.workers, ComputeGIWorkerThreadCount(c.processors, c.usage))
            << c.processors << " at " << c.usage;
}

// What the items of one job leave behind. `runs` must have its final size before the job starts,
// since its size is the job's item count and items index it; the mutex guards all the containers
// while workers write.
struct NamedItems
{
    std::mutex mutex;
    std::vector<int> runs;
    std::set<std::string> threadNames;
    std::set<uint64_t> threadIndices;
};
void RecordNamedItem(void* userData, size_t item, uint64_t threadIndex)
{
    NamedItems* items = static_cast<NamedItems*>(userData);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(items->mutex);
    items->runs[item]++;
    items->threadNames.insert(name);
    items->threadIndices.insert(threadIndex);
}
void RunNamedItems(CpuWorker& worker, NamedItems* const& items)
{
    ParallelJob job{&RecordNamedItem, items, items->runs.size(), {0}};
    worker.RunParallel(job);
}

TEST(HLRTThreadGroup, StartingPrintsTheCountAndNamesEveryWorkerEnlightenWorker)
{
    ConsoleCapture console;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    EXPECT_EQ(3, group->GetThreadCount());
    EXPECT_EQ(0u, group->GetLiveThreadCount());
    group->StartThreads();
    // An assertion rather than an expectation: the loop below dereferences threads 0 to 2.
    ASSERT_EQ(3u, group->GetLiveThreadCount());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ("EnlightenWorker", group->GetThread(i)->GetName());
    group->Release();
    EXPECT_NE(std::string::npos, console.text().find("Setting up 3 worker threads for Enlighten.\n"));
    EXPECT_EQ(3u, CountOccurrences(console.text(), "  Thread -> id: "));
    EXPECT_EQ(3u, CountOccurrences(console.text(), " -> priority: 1 \n"));
}

// One parallel job of `count` items on a kit worker over the group; the
// worker is then shut down, which stops the group's idle workers.
void RunItemsThroughGroup(HLRTThreadGroup* group, ITaskLimiter* limiter, NamedItems& items, size_t count)
{
    // The manager only receives pointers to the group, the limiter and the items, so the caller
    // keeps them alive through this call and releases the group itself.
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    properties.m_Limiter = limiter;
    items.runs.assign(count, 0);
    MultithreadCpuUpdateManager manager(properties);
    manager.EnqueueCommand(
        std::make_unique<WorkerFunctionParameterCommand<NamedItems*>>(&RunNamedItems, &items));
    manager.FlushCommands();
    // Counted while the manager still runs, because the shutdown below ends these threads.
    EXPECT_EQ(group->GetThreadCount(), WaitForThreadsNamed("EnlightenWorker", group->GetThreadCount()));
    manager.ShutdownWorker();
}

// A worker woken by the stop must not run the descriptor of the last round:
// that array is gone by then (the sanitizers would see the stale read).
TEST(HLRTThreadGroup, UpdatesRunTheirParallelWorkOnTheWorkersAndStoppedIdleWorkersRunNoTask)
{
    ConsoleCapture console;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    NamedItems items;
    RunItemsThroughGroup(group, nullptr, items, 200);
    EXPECT_EQ(0u, group->GetLiveThreadCount());
    EXPECT_EQ(0, WaitForThreadsNamed("EnlightenWorker", 0));
    for (int runs : items.runs)
        EXPECT_EQ(1, runs);
    // Without a limiter the group's workers take all 200 items; no other thread name may appear.
    EXPECT_EQ(std::set<std::string>{"EnlightenWorker"}, items.threadNames);
    for (uint64_t index : items.threadIndices)
        EXPECT_LT(index, 3u);
    // Stopped already: stopping again finds nothing to stop.
    group->StopThreads();
    group->Release();
}

struct StopAfterFirst : ITaskLimiter
{
    bool ShouldStop() override { return true; }
};

TEST(HLRTThreadGroup, ALimiterStopsEachWorkerAfterOneItemAndTheRestIsStillDone)
{
    ConsoleCapture console;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(2);
    StopAfterFirst limiter;
    NamedItems items;
    RunItemsThroughGroup(group, &limiter, items, 40);
    group->Release();
    for (int runs : items.runs)
        EXPECT_EQ(1, runs);
    // With a limiter that always says stop, two workers cannot finish 40 items. The rest is done
    // on the thread named GIUpdateWorker.
    EXPECT_EQ(1u, items.threadNames.count("GIUpdateWorker"));
}

TEST(HLRTThreadGroup, StartingAStartedGroupJoinsTheOldWorkersFirst)
{
    ConsoleCapture console;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(2);
    group->StartThreads();
    EXPECT_EQ(2, WaitForThreadsNamed("EnlightenWorker", 2));
    group->StartThreads();
    EXPECT_EQ(2u, group->GetLiveThreadCount());
    // Two and not four: the first pair is gone once the second start has returned.
    EXPECT_EQ(2, WaitForThreadsNamed("EnlightenWorker", 2));
    group->Release();
    EXPECT_EQ(0, WaitForThreadsNamed("EnlightenWorker", 0));
    EXPECT_EQ(2u, CountOccurrences(console.text(), "Setting up 2 worker threads for Enlighten.\n"));
    // Two starts of two threads each print four lines.
    EXPECT_EQ(4u, CountOccurrences(console.text(), "  Thread -> id: "));
}

} // namespace
