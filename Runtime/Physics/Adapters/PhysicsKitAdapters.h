#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

// The services the physics kit asks of its host: memory from the engine's
// memory manager, errors into the engine log, tasks as engine jobs, and the
// task that tells the main thread that a step has finished.
//
// Threading: the kit calls the allocator, the error stream and the
// dispatcher from the main thread and from job workers; they keep no state
// of their own. A completion task is prepared and polled by the main thread
// and run by whichever thread finishes the step's last task.

class NovodexAllocator : public physicskit::AllocatorCallback
{
public:
    // 16-byte aligned blocks under the label "Physics"; the kit's type name,
    // file and line are not used.
    void* allocate(size_t size, const char* typeName, const char* fileName, int line) override;
    void deallocate(void* pointer) override;
};

class ErrorStream : public physicskit::ErrorCallback
{
public:
    // Debug warnings and performance warnings are dropped, debug info is a
    // plain log line, everything else an error with the kit's file and line.
    void reportError(physicskit::ErrorCode code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher : public physicskit::CpuDispatcher
{
public:
    // One engine job per task; the job runs the task and releases it. Under a
    // KitTasksOnThisThread of the submitting thread the task runs and is
    // released before submitTask returns.
    void submitTask(physicskit::BaseTask& task) override;
    // The job queue's worker threads, 0 when jobs run on the calling thread.
    uint32_t getWorkerCount() const override;
};

// While it lives, the kit's tasks that this thread submits run on it at once:
// for a step the thread would only wait for, which then neither waits for a
// worker to take the step nor leaves the step's data in another core's cache.
// Scopes nest; each thread has its own.
class KitTasksOnThisThread
{
public:
    KitTasksOnThisThread();
    ~KitTasksOnThisThread();
    KitTasksOnThisThread(const KitTasksOnThisThread&) = delete;
    KitTasksOnThisThread& operator=(const KitTasksOnThisThread&) = delete;

private:
    bool m_Outer;
};

class CompletionTask : public physicskit::LightCpuTask
{
public:
    // Reference count 1, the scene's task manager, no continuation, not done.
    void Prepare(physicskit::Scene& scene);
    void run() override;
    // The completion task ends the step and has no continuation. Its flag is
    // the last thing the worker touches: the waiting thread prepares the task
    // for the next step as soon as it sees the flag.
    void release() override {}
    const char* getName() const override { return "Completion Task"; }

    // The worker's write of the flag is published with release order and read
    // with acquire order, so the results of the step are visible to the
    // thread that sees the flag set.
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    physicskit::Scene* GetScene() const { return m_Scene; }

    // Runs engine jobs on the calling thread until the task has run.
    void WaitRunningJobs() const;

private:
    std::atomic<bool> m_Done{false};
    physicskit::Scene* m_Scene = nullptr;
};

// The process-wide adapter objects handed to the kit.
NovodexAllocator& GetPhysicsAllocator();
ErrorStream& GetPhysicsErrorStream();
PhysxJobDispatcher& GetPhysicsJobDispatcher();
CompletionTask& GetSceneCompletionTask();
CompletionTask& GetClothCompletionTask();
