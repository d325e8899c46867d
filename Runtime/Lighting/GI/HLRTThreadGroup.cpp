/*
 * Runs the kit's task descriptors on a fixed set of engine threads, one descriptor per worker in
 * each round. RunTasks hands out the descriptors, signals the start semaphores and blocks until
 * every worker has answered, so a round lasts as long as its slowest worker. Threads and records
 * are built before any worker runs, and are freed only after all workers have been joined.
 */
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"

#include <algorithm>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
constexpr size_t kGIAlignment = 16;
}

HLRTThreadGroup* HLRTThreadGroup::Create(int threadCount)
{
    return ORVEX_NEW_ALIGNED(HLRTThreadGroup, kMemGI, kGIAlignment)(threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int threadCount)
    : m_ThreadCount(std::max(threadCount, 1)), m_Threads(kMemDynamicArray), m_Records(kMemDynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    HLRTThreadGroup::StopThreads();
}

void HLRTThreadGroup::Release()
{
    // Create allocated the group under kMemGI, so it is destroyed by hand and freed under the same
    // label. The destructor joins the workers, and the group must not be touched afterwards.
    this->~HLRTThreadGroup();
    MemoryManagerFree(this, kMemGI);
}

size_t HLRTThreadGroup::GetLiveThreadCount() const
{
    return static_cast<size_t>(
        std::count_if(m_Threads.begin(), m_Threads.end(), [](Thread* t) { return t != nullptr; }));
}

void HLRTThreadGroup::StartThreads()
{
    // A restart joins and frees the previous workers first, as their pointers are overwritten
    // below.
    StopThreads();
    size_t count = static_cast<size_t>(m_ThreadCount);
    m_Threads.resize_fill(count, nullptr);
    m_Records.resize_fill(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = ORVEX_NEW_ALIGNED(Thread, kMemGI, kGIAlignment)();
        WorkerRecord* record = ORVEX_NEW_ALIGNED(WorkerRecord, kMemGI, kGIAlignment)();
        record->m_Thread = nullptr;
        record->m_Task = nullptr;
        record->m_Start.Create();
        record->m_Done.Create();
        m_Records[i] = record;
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (size_t i = 0; i < count; ++i)
    {
        WorkerRecord* record = m_Records[i];
        record->m_Task = nullptr;
        // The worker reads its thread from the record as soon as it runs, so this has to be set
        // before Run.
        record->m_Thread = m_Threads[i];
        record->m_Start.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // Below normal. The thread's owner sets it (the platform thread is
        // written while it starts), so the worker finds it applied.
        m_Threads[i]->SetPriority(kBelowNormalPriority);
        m_Threads[i]->Run(&HLRTThreadGroup::WorkerProcedure, record, 0, -1);
    }
}

void* HLRTThreadGroup::WorkerProcedure(void* userData)
{
    WorkerRecord* record = static_cast<WorkerRecord*>(userData);
    Thread* thread = record->m_Thread;
    PrintConsole("  Thread -> id: %lx -> priority: %d \n",
                 static_cast<unsigned long>(Thread::GetCurrentThreadID()),
                 static_cast<int>(thread->GetPriority()));
    while (!thread->IsQuitSignaled())
    {
        record->m_Start.WaitForSignal();
        // StopThreads wakes a waiting worker without giving it a task, so the quit flag is tested
        // again after the wait.
        if (thread->IsQuitSignaled())
            break;
        if (gikit::Enlighten::TaskDescriptor* task = record->m_Task)
        {
            while (gikit::Enlighten::ExecuteNextTask(task->m_Worker, task->m_ThreadIndex))
            {
                // The limiter is asked only after a task has run, so each round attempts at least
                // one.
                if (task->m_Limiter != nullptr && task->m_Limiter->ShouldStop())
                    break;
            }
        }
        // Both resets must precede the done signal. After it the caller may store the next task
        // and signal start again, and a late reset would wipe that out.
        record->m_Task = nullptr;
        record->m_Start.Reset();
        record->m_Done.Signal();
    }
    return nullptr;
}

// `tasks` must hold one descriptor for each worker record and stay valid until the call returns.
void HLRTThreadGroup::RunTasks(gikit::Enlighten::TaskDescriptor* tasks)
{
    if (tasks == nullptr)
        return;
    // Only the workers that run take a descriptor: a group that was never
    // started has nothing to wait for.
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        WorkerRecord* record = m_Records[i];
        if (record == nullptr)
            continue;
        record->m_Task = &tasks[i];
        // Done is reset before start is signalled: a quick worker could otherwise answer first,
        // lose its signal to the reset and leave the caller waiting forever.
        record->m_Done.Reset();
        record->m_Start.Signal();
    }
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i] != nullptr)
            m_Records[i]->m_Done.WaitForSignal();
    }
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (thread == nullptr)
            continue;
        // Quit is set before the wake-up, so the woken worker sees it and leaves its loop instead
        // of waiting again.
        thread->SignalQuit();
        if (i < m_Records.size() && m_Records[i] != nullptr)
            m_Records[i]->m_Start.Signal();
        thread->WaitForExit(true);
    }
    for (size_t i = 0; i < m_Threads.size(); ++i)
        ORVEX_DELETE(m_Threads[i], kMemGI);
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        WorkerRecord* record = m_Records[i];
        if (record == nullptr)
            continue;
        record->m_Done.Destroy();
        record->m_Start.Destroy();
        ORVEX_DELETE(m_Records[i], kMemGI);
    }
}

// With 6 processors, 50 percent gives 3 workers, 25 percent gives 1.5 and so 1, and 0 percent
// still gives 1.
int ComputeGIWorkerThreadCount(unsigned processorCount, float runtimeCPUUsagePercent)
{
    float share = runtimeCPUUsagePercent / 100.0f;
    // Written as a negated test so that NaN also becomes 0.
    if (!(share > 0.0f))
        share = 0.0f;
    if (share > 1.0f)
        share = 1.0f;
    long long workers = static_cast<long long>(static_cast<float>(processorCount) * share);
    // A very large count can round up when converted to float; this keeps the result within the
    // real count.
    workers = std::min<long long>(workers, processorCount);
    return workers > 1 ? static_cast<int>(workers) : 1;
}
