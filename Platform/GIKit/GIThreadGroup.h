#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// How the kit spreads the work of an update over threads: the engine supplies
// a thread group; the kit hands it one task descriptor per thread and the
// group runs each on its own thread, calling ExecuteNextTask until the
// descriptor's worker has no work left.
namespace gikit::Enlighten
{
class CpuWorker;

// Stops a thread's task early when its stop query answers true.
class ITaskLimiter
{
public:
    virtual bool ShouldStop() = 0;

protected:
    ~ITaskLimiter() = default;
};

struct TaskDescriptor
{
    CpuWorker* m_Worker;
    ITaskLimiter* m_Limiter; // null for none
    uint64_t m_ThreadIndex;
};

// The kit calls StartThreads before the first RunTasks and StopThreads
// before the group goes; RunTasks gets GetThreadCount descriptors laid out
// contiguously and returns once every one has been run. Release destroys the
// group. All calls come from the thread that runs the kit's updates.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual void StartThreads() = 0;
    virtual void StopThreads() = 0;
    virtual int GetThreadCount() const = 0;
    virtual void RunTasks(TaskDescriptor* tasks) = 0;

protected:
    virtual ~IThreadGroup() = default;
};

// Runs one piece of the worker's current parallel job on the calling thread;
// false when nothing was left to take. Any thread, while the job is set.
bool ExecuteNextTask(CpuWorker* worker, uint64_t threadIndex);

// A parallel job: `count` items handed out one at a time. `run` gets the
// item index and the index of the thread that runs it.
struct ParallelJob
{
    void (*m_Run)(void* userData, size_t item, uint64_t threadIndex);
    void* m_UserData;
    size_t m_Count;
    std::atomic<size_t> m_Next;
};
} // namespace gikit::Enlighten
