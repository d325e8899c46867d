/*
 * Engine services are put behind the physics kit's callback interfaces, and each adapter exists
 * once per process behind an accessor. A submitted task becomes an engine job, or runs at once
 * when the submitting thread's flag is set. The step's end comes back through a completion task:
 * `Prepare`, then the kit runs it, then `WaitRunningJobs` or `IsDone` sees the flag.
 */
#include "Runtime/Physics/Adapters/PhysicsKitAdapters.h"

#include <thread>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    return MemoryManagerAllocate(size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

void NovodexAllocator::deallocate(void* pointer)
{
    MemoryManagerFree(pointer, kMemPhysics);
}

void ErrorStream::reportError(physicskit::ErrorCode code, const char* message, const char* file, int line)
{
    switch (code)
    {
    case physicskit::kDebugWarning:
    case physicskit::kPerfWarning:
        return;
    case physicskit::kDebugInfo:
        ReportLogMessage(message, 0, "", 0, kLogModeLog, 0);
        return;
    default:
        ReportLogMessage(message, 0, file != nullptr ? file : "", line, kLogModeError, 0);
        return;
    }
}

namespace
{
thread_local bool t_KitTasksHere = false;

void RunKitTask(void* userData)
{
    physicskit::BaseTask* task = static_cast<physicskit::BaseTask*>(userData);
    // `release` comes last, and the task is not touched after it.
    task->run();
    task->release();
}
} // namespace

KitTasksOnThisThread::KitTasksOnThisThread() : m_Outer(t_KitTasksHere)
{
    t_KitTasksHere = true;
}

KitTasksOnThisThread::~KitTasksOnThisThread()
{
    // Restores the outer value instead of false, so leaving an inner scope keeps an outer one in
    // force.
    t_KitTasksHere = m_Outer;
}

void PhysxJobDispatcher::submitTask(physicskit::BaseTask& task)
{
    if (t_KitTasksHere)
    {
        // The flag stays set during the call, so tasks submitted by this one run nested on the
        // same stack.
        RunKitTask(&task);
        return;
    }
    JobWaitHandle fence;
    ScheduleJob(fence, &RunKitTask, &task);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<uint32_t>(GetJobQueueThreadCount());
}

void CompletionTask::Prepare(physicskit::Scene& scene)
{
    m_Scene = &scene;
    // Cleared before the task goes to the kit; clearing it later could erase a finish already
    // reported.
    m_Done.store(false, std::memory_order_relaxed);
    setContinuation(*scene.getTaskManager(), nullptr);
}

void CompletionTask::run()
{
    m_Done.store(true, std::memory_order_release);
}

void CompletionTask::WaitRunningJobs() const
{
    while (!IsDone())
    {
        // A worker may hold the step's last task; with nothing queued for this
        // thread, let it finish.
        if (!ExecuteOneJob())
            std::this_thread::yield();
    }
}

NovodexAllocator& GetPhysicsAllocator()
{
    static NovodexAllocator s_Allocator;
    return s_Allocator;
}

ErrorStream& GetPhysicsErrorStream()
{
    static ErrorStream s_Errors;
    return s_Errors;
}

PhysxJobDispatcher& GetPhysicsJobDispatcher()
{
    static PhysxJobDispatcher s_Dispatcher;
    return s_Dispatcher;
}

CompletionTask& GetSceneCompletionTask()
{
    static CompletionTask s_Task;
    return s_Task;
}

// Separate from the scene's task, so each step has its own flag to wait on.
CompletionTask& GetClothCompletionTask()
{
    static CompletionTask s_Task;
    return s_Task;
}
