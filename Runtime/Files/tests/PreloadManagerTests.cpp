/*
 * Tests how the preload manager schedules operations between its loading thread and the frame
 * step. Perform runs on the loading thread in order of priority, and the performed operations are
 * then integrated from UpdateStep within a time budget, or without such limits from WaitForAll. A
 * recording operation logs the order, can be held at a gate and spends time on a fake clock, so
 * neither order nor budget depends on the machine's speed. The fixture keeps a reference to each
 * operation and stops the manager before it releases them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

namespace
{
// Counts nanoseconds. Atomic, because the clock function may be called from another thread than
// the one that moves it.
std::atomic<uint64_t> s_FakeNow{0};
uint64_t FakeClock()
{
    return s_FakeNow.load();
}

// Records the order of its halves; Perform may wait for a gate, and
// IsReadyToIntegrate may spend fake milliseconds.
class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(std::string name, std::vector<std::string>& log, Mutex& logMutex)
        : m_Name(std::move(name)), m_Log(log), m_LogMutex(logMutex)
    {
    }

    void Perform() override
    {
        // Set before the gate, so that a test can tell that the loading thread is inside Perform
        // and will stay there.
        started = true;
        if (gate != nullptr)
            gate->WaitForSignal();
        // The log is shared by all operations of a test and written on the loading thread.
        ScopedMutexLock lock(m_LogMutex);
        m_Log.push_back(m_Name);
    }
    bool IsReadyToIntegrate(int) override
    {
        if (!ready.load())
            return false;
        // Moves the clock as if integrating had taken this long. An operation that is not ready
        // costs nothing.
        s_FakeNow += readyCostMilliseconds * 1000000ull;
        return true;
    }
    void IntegrateMainThread() override { ++integrated; }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool GetAllowSceneActivation() override { return allowActivation.load(); }

    // A plain pointer read on the loading thread, so set it before the operation is queued.
    Semaphore* gate = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> ready{true};
    uint64_t readyCostMilliseconds = 0;
    bool mustComplete = false;
    std::atomic<bool> allowActivation{true};
    int integrated = 0;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
    Mutex& m_LogMutex;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLoadingClock(&FakeClock); }
    void TearDown() override
    {
        // Stopping ends the loading thread and drops the manager's references. Only then does the
        // fixture give up its own, so no operation is freed while it may still be in use.
        m_Manager.Stop();
        for (RecordingOperation* operation : m_Operations)
            operation->Release();
        SetLoadingClock(nullptr);
    }

    RecordingOperation* Make(const char* name)
    {
        RecordingOperation* operation = new RecordingOperation(name, m_Log, m_LogMutex);
        m_Operations.push_back(operation);
        return operation;
    }

    void WaitUntilPerformed(const std::vector<RecordingOperation*>& operations)
    {
        for (RecordingOperation* operation : operations)
        {
            // Only watches: integrating here (that flag ignores held-back
            // activation) could take an operation past the state awaited.
            while (operation->GetState() != PreloadManagerOperation::kPerformed)
                Thread::Sleep(0.001);
        }
    }

    PreloadManager m_Manager;
    std::vector<std::string> m_Log;
    Mutex m_LogMutex;
    std::vector<RecordingOperation*> m_Operations;
};
} // namespace

TEST(PreloadManagerBudget, BudgetFollowsTheLoadingThreadPriority)
{
    // Pairs of priority and milliseconds. Priority 3 and the values out of range, -1 and 7, give
    // the same 4 ms as priority 1.
    const int cases[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {-1, 4}, {7, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GetIntegrationBudgetForPriority(c[0]), c[1]) << c[0];
}

TEST_F(PreloadManagerTest, QueuedOperationWaitsForAFrameToStartTheThread)
{
    RecordingOperation* operation = Make("only");
    m_Manager.AddToQueue(operation);
    // Gives a thread that was started too early the time to show itself.
    Thread::Sleep(0.02);
    EXPECT_FALSE(m_Manager.IsRunning());
    EXPECT_EQ(operation->GetState(), PreloadManagerOperation::kQueued);
    // A blocking wait starts the thread as well, so no frame step is needed.
    m_Manager.WaitForAll();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->integrated, 1);
}

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndTiesKeepQueueOrder)
{
    Semaphore gate;
    RecordingOperation* busy = Make("busy");
    // Keeps the loading thread busy while the others are queued. Otherwise it could pick the first
    // of them before the rest had arrived.
    busy->gate = &gate;
    m_Manager.AddToQueue(busy);
    m_Manager.UpdateStep();
    while (!busy->started)
        Thread::Sleep(0.001);
    RecordingOperation* low = Make("priority 0");
    RecordingOperation* first = Make("first priority 5");
    RecordingOperation* second = Make("second priority 5");
    RecordingOperation* raised = Make("raised while waiting");
    first->SetPriority(5);
    second->SetPriority(5);
    m_Manager.AddToQueue(low);
    m_Manager.AddToQueue(first);
    m_Manager.AddToQueue(second);
    m_Manager.AddToQueue(raised);
    // Changed after queueing and still respected, as the thread chooses by the priority at the
    // time of choosing. The low one was queued first and still runs last.
    raised->SetPriority(3);
    gate.Signal();
    m_Manager.WaitForAll();
    const std::vector<std::string> expected = {"busy", "first priority 5", "second priority 5",
                                               "raised while waiting", "priority 0"};
    EXPECT_EQ(m_Log, expected);
}

TEST_F(PreloadManagerTest, FrameStepKeepsToTheBudgetMeasuredInWholeMilliseconds)
{
    // Priority 1 gives 4 ms: an operation costing 3 ms leaves 1 ms for one more.
    struct Case
    {
        uint64_t costMilliseconds;
        // The budget is checked between operations, not within them. At 3 ms each the second
        // starts with 1 ms left and ends at 6 ms, so two are integrated. At 50 ms the first still
        // runs and uses up the frame.
        int expectedIntegrated;
    } cases[] = {{0, 4}, {3, 2}, {4, 1}, {50, 1}};
    for (const Case& c : cases)
    {
        std::vector<RecordingOperation*> operations;
        for (int i = 0; i < 4; ++i)
        {
            RecordingOperation* operation = Make("step");
            // Keeps the first frame step, which is needed to start the thread, from integrating
            // anything before all four are performed.
            operation->ready = false;
            operation->readyCostMilliseconds = c.costMilliseconds;
            operations.push_back(operation);
            m_Manager.AddToQueue(operation);
        }
        m_Manager.UpdateStep();
        WaitUntilPerformed(operations);
        for (RecordingOperation* operation : operations)
            operation->ready = true;
        m_Manager.UpdateStep();
        int integrated = 0;
        for (RecordingOperation* operation : operations)
            integrated += operation->integrated;
        EXPECT_EQ(integrated, c.expectedIntegrated) << c.costMilliseconds << " ms each";
        // Finishes what the frame left over, so that the next case starts with an empty queue.
        m_Manager.WaitForAll();
    }
}

TEST_F(PreloadManagerTest, OperationThatMustCompleteMakesTheFrameStepWaitForEverything)
{
    RecordingOperation* first = Make("first");
    RecordingOperation* urgent = Make("urgent");
    // The urgent operation is queued second, so completing it within the frame means completing
    // the one before it as well.
    urgent->mustComplete = true;
    m_Manager.AddToQueue(first);
    m_Manager.AddToQueue(urgent);
    m_Manager.UpdateStep();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(m_Manager.HasPendingOperations());
}

TEST_F(PreloadManagerTest, HeldBackActivationBlocksTheQueueUntilABlockingWait)
{
    RecordingOperation* scene = Make("scene");
    RecordingOperation* behind = Make("behind");
    scene->allowActivation = false;
    m_Manager.AddToQueue(scene);
    m_Manager.AddToQueue(behind);
    m_Manager.UpdateStep();
    // The loading thread goes on to the second operation although the first is held back. Only
    // integration is blocked.
    WaitUntilPerformed({scene, behind});
    for (int frame = 0; frame < 3; ++frame)
        m_Manager.UpdateStep();
    EXPECT_EQ(scene->GetState(), PreloadManagerOperation::kPerformed);
    EXPECT_FALSE(behind->IsDone());
    // Ignores the held-back activation, which is what frees both operations here.
    m_Manager.WaitForAll();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(behind->IsDone());
}

namespace
{
int s_Completed = 0;
int s_CleanedUp = 0;
void CountCompletion(Object*, void*)
{
    ++s_Completed;
}
void CountCleanup(void*)
{
    ++s_CleanedUp;
}
} // namespace

TEST_F(PreloadManagerTest, StopReleasesNeverPerformedOperationsWithTheirCleanupOnly)
{
    s_Completed = 0;
    s_CleanedUp = 0;
    RecordingOperation* waiting = Make("waiting");
    waiting->SetCompletionCallback(&CountCompletion, nullptr, nullptr, &CountCleanup);
    m_Manager.AddToQueue(waiting);
    // One reference is the test's own and the other belongs to the queue.
    EXPECT_EQ(waiting->GetReferenceCount(), 2);
    // No frame step has run, so the thread never started. Stop drops the queue's reference and
    // runs the cleanup callback without the completion callback, and TearDown releases the last
    // reference.
    m_Manager.Stop();
    EXPECT_EQ(s_Completed, 0);
    EXPECT_EQ(s_CleanedUp, 1);
    EXPECT_EQ(waiting->GetReferenceCount(), 1);
    EXPECT_EQ(waiting->GetState(), PreloadManagerOperation::kQueued);
    EXPECT_FALSE(m_Manager.HasPendingOperations());
}

namespace
{
// Atomic, because the hooks run on the loading thread while the test reads the counters from its
// own.
std::atomic<int> s_LoadingAttaches{0};
std::atomic<int> s_LoadingDetaches{0};
const ManagedThreadHooks kCountingHooks = {
    []() -> void*
    {
        s_LoadingAttaches.fetch_add(1);
        return &s_LoadingAttaches;
    },
    [](void*) { s_LoadingDetaches.fetch_add(1); },
    nullptr,
};
} // namespace

// Operations may create managed objects: the loading thread attaches itself
// before its first operation and detaches when it stops.
TEST_F(PreloadManagerTest, LoadingThreadAttachesToTheManagedRuntimeWhileItRuns)
{
    s_LoadingAttaches = 0;
    s_LoadingDetaches = 0;
    // Must be set before the thread starts, because the thread attaches before its first
    // operation.
    SetManagedThreadHooks(&kCountingHooks);
    RecordingOperation* operation = Make("only");
    m_Manager.AddToQueue(operation);
    m_Manager.WaitForAll();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(s_LoadingAttaches.load(), 1);
    // The hooks stay installed until the thread has stopped, so that its detach is still counted.
    m_Manager.Stop();
    SetManagedThreadHooks(nullptr);
    EXPECT_EQ(s_LoadingAttaches.load(), 1);
    EXPECT_EQ(s_LoadingDetaches.load(), 1);
}
