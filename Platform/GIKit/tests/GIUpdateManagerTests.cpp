#include "Platform/GIKit/GIUpdateManager.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace gikit::Enlighten;

namespace
{
// Holds the worker inside a command until opened, so tests can queue behind it.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

void HoldAtGate(CpuWorker&, Gate* const& gate)
{
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [gate] { return gate->open; });
}

struct Trace
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};
struct TraceStep
{
    Trace* trace;
    int step;
};
void RecordStep(CpuWorker&, const TraceStep& step)
{
    step.trace->order.push_back(step.step);
    step.trace->threads.push_back(std::this_thread::get_id());
}

void EnqueueStep(MultithreadCpuUpdateManager& manager, Trace& trace, int step)
{
    manager.EnqueueCommand(
        std::make_unique<WorkerFunctionParameterCommand<TraceStep>>(&RecordStep, TraceStep{&trace, step}));
}

void EnqueueGate(MultithreadCpuUpdateManager& manager, Gate& gate)
{
    manager.EnqueueCommand(std::make_unique<WorkerFunctionParameterCommand<Gate*>>(&HoldAtGate, &gate));
    gate.WaitEntered();
}

UpdateManagerWorkerProperties PropertiesAllowing(int32_t maxQueuedUpdates)
{
    UpdateManagerWorkerProperties properties;
    properties.m_MaxQueuedUpdates = maxQueuedUpdates;
    properties.m_ConvergenceThreshold = 0.2f;
    return properties;
}

TEST(GIUpdateManager, RunsQueuedCommandsInOrderOnItsWorkerAndFlushWaitsForThem)
{
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    ASSERT_TRUE(manager.IsThreaded());
    Trace trace;
    for (int step = 0; step < 50; ++step)
        EnqueueStep(manager, trace, step);
    manager.FlushCommands();
    ASSERT_EQ(50u, trace.order.size());
    for (int step = 0; step < 50; ++step)
    {
        EXPECT_EQ(step, trace.order[static_cast<size_t>(step)]);
        EXPECT_NE(std::this_thread::get_id(), trace.threads[static_cast<size_t>(step)]);
    }
}

TEST(GIUpdateManager, IsBusyOnceTheQueuedUpdatesReachTheWorkersLimitAndFurtherUpdatesAreDropped)
{
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    manager.EnqueueSetWorkerProperties(PropertiesAllowing(2));
    manager.FlushCommands();
    ASSERT_EQ(2, manager.GetWorker().GetMaxQueuedUpdates());

    Gate gate;
    EnqueueGate(manager, gate);
    EXPECT_FALSE(manager.IsBusy());
    manager.EnqueueUpdate();
    EXPECT_FALSE(manager.IsBusy());
    manager.EnqueueUpdate();
    EXPECT_TRUE(manager.IsBusy());
    manager.EnqueueUpdate();
    EXPECT_EQ(2, manager.GetQueuedUpdateCount());
    gate.Open();
    manager.FlushCommands();
    EXPECT_FALSE(manager.IsBusy());
    EXPECT_EQ(2u, manager.GetWorker().GetUpdatesRun());
}

TEST(GIUpdateManager, WorkerPropertiesTakeEffectOnlyWhenValidAndChanged)
{
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    UpdateManagerWorkerProperties ignored = PropertiesAllowing(5);
    ignored.m_UpdateWeight = 0.0f;
    manager.EnqueueSetWorkerProperties(ignored);
    manager.FlushCommands();
    EXPECT_EQ(1, manager.GetWorker().GetWorkerProperties().m_MaxQueuedUpdates);
    EXPECT_EQ(0u, manager.GetWorker().GetMarkAllDirtyCount());

    manager.EnqueueSetWorkerProperties(PropertiesAllowing(2));
    manager.EnqueueSetWorkerProperties(PropertiesAllowing(2));
    manager.EnqueueSetUpdateCount(-1);
    manager.FlushCommands();
    EXPECT_EQ(2, manager.GetWorker().GetWorkerProperties().m_MaxQueuedUpdates);
    EXPECT_EQ(1u, manager.GetWorker().GetMarkAllDirtyCount());
    EXPECT_EQ(-1, manager.GetWorker().GetRequestedUpdateCount());

    manager.EnqueueMarkAllDirty();
    manager.FlushCommands();
    EXPECT_EQ(2u, manager.GetWorker().GetMarkAllDirtyCount());
}

TEST(GIUpdateManager, ShutdownRunsWhatIsQueuedAndLaterCommandsRunAtOnce)
{
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    Trace trace;
    Gate gate;
    EnqueueGate(manager, gate);
    EnqueueStep(manager, trace, 1);
    manager.EnqueueUpdate();
    gate.Open();
    manager.ShutdownWorker();
    EXPECT_FALSE(manager.IsThreaded());
    ASSERT_EQ(1u, trace.order.size());
    EXPECT_EQ(1u, manager.GetWorker().GetUpdatesRun());

    EnqueueStep(manager, trace, 2);
    ASSERT_EQ(2u, trace.order.size());
    EXPECT_EQ(std::this_thread::get_id(), trace.threads[1]);
    manager.EnqueueUpdate();
    EXPECT_EQ(2u, manager.GetWorker().GetUpdatesRun());
    EXPECT_FALSE(manager.IsBusy());
    manager.FlushCommands();
    manager.ShutdownWorker();
}

struct ItemRecord
{
    std::vector<int> runs;
    std::vector<uint64_t> threadIndices;
};
void CountItem(void* userData, size_t item, uint64_t threadIndex)
{
    ItemRecord* record = static_cast<ItemRecord*>(userData);
    record->runs[item]++;
    record->threadIndices[item] = threadIndex;
}
void RunTenItems(CpuWorker& worker, ItemRecord* const& record)
{
    ParallelJob job{&CountItem, record, record->runs.size(), {0}};
    worker.RunParallel(job);
}

TEST(GIUpdateManager, ParallelWorkWithoutAThreadGroupRunsEveryItemOnceOnTheWorker)
{
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    ItemRecord record;
    record.runs.assign(10, 0);
    record.threadIndices.assign(10, 99);
    manager.EnqueueCommand(
        std::make_unique<WorkerFunctionParameterCommand<ItemRecord*>>(&RunTenItems, &record));
    manager.FlushCommands();
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(1, record.runs[i]);
        EXPECT_EQ(0u, record.threadIndices[i]);
    }
    EXPECT_FALSE(ExecuteNextTask(nullptr, 0));
}
} // namespace

TEST(GILightCommands, MalformedCommandsAreRefused)
{
    MultithreadCpuUpdateManager manager{UpdateManagerProperties()};
    UpdateLightCommandGeneric<PointLight> command;
    command.m_Header.m_CommandId = kUpdateLightCommandId;
    command.m_Header.m_Size = 100;
    EXPECT_FALSE(manager.EnqueueLightCommand(&command, 100));
    EXPECT_FALSE(manager.EnqueueLightCommand(nullptr, 108));
    command.m_Header.m_Size = 108;
    command.m_Header.m_CommandId = 7;
    EXPECT_FALSE(manager.EnqueueLightCommand(&command, 108));
    command.m_Header.m_CommandId = kUpdateLightCommandId;
    command.m_Light.m_Type = kPointLightType;
    EXPECT_TRUE(manager.EnqueueLightCommand(&command, 108));
    manager.FlushCommands();
    EXPECT_EQ(1u, manager.GetWorker().GetLightCount());
}
