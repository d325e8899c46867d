#pragma once

#include "Platform/GIKit/GIThreadGroup.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Platform/PlatformSemaphore.h"

class Thread;

// The GI kit's thread group: engine threads named "EnlightenWorker", each
// woken by its start semaphore for one task descriptor and answering on its
// done semaphore.
//
// Threading contract: the kit calls StartThreads, StopThreads and RunTasks
// from one thread (the thread that runs its updates); the workers touch only
// their own record. A record's task is written by the caller before the start
// signal and read by the worker after its wait, cleared by the worker before
// the done signal: the semaphores order every access.
class HLRTThreadGroup : public gikit::Enlighten::IThreadGroup
{
public:
    // A new group under the label GI with no threads; at least one thread.
    static HLRTThreadGroup* Create(int threadCount);

    void Release() override;
    void StartThreads() override;
    void StopThreads() override;
    int GetThreadCount() const override { return m_ThreadCount; }
    void RunTasks(gikit::Enlighten::TaskDescriptor* tasks) override;

    // The workers that exist now (0 when stopped).
    size_t GetLiveThreadCount() const;
    const Thread* GetThread(size_t index) const
    {
        return index < m_Threads.size() ? m_Threads[index] : nullptr;
    }

    struct WorkerRecord
    {
        Thread* m_Thread;
        gikit::Enlighten::TaskDescriptor* m_Task;
        PlatformSemaphore m_Start;
        PlatformSemaphore m_Done;
    };

private:
    explicit HLRTThreadGroup(int threadCount);
    ~HLRTThreadGroup() override;
    static void* WorkerProcedure(void* userData);

    int m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<WorkerRecord*> m_Records;
};

// The workers the GI runtime runs: the CPU share (percent, clamped to 0..100)
// of the processors, truncated, and at least one.
int ComputeGIWorkerThreadCount(unsigned processorCount, float runtimeCPUUsagePercent);
