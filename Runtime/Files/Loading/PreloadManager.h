#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Files/Loading/AsyncOperation.h"

// The clock that integration budgets are measured with, in nanoseconds of a
// monotonic clock. Tests install a fake one; null restores the platform's.
typedef uint64_t (*LoadingClockFunction)();
void SetLoadingClock(LoadingClockFunction clock);
uint64_t GetLoadingClockNanoseconds();

// Main-thread integration budget per frame for a loading-thread priority.
int GetIntegrationBudgetForPriority(int threadPriority);

// The graphics device's time-sliced asynchronous upload step that every
// integration step runs first, so that a load waiting on a streamed texture
// can finish. The player installs the one that reads the active quality
// level; without one, the current device's step runs with the values of a
// quality level made by default (2 ms, 4 MB). Null restores that default.
typedef void (*LoadingUploadStepFunction)();
void SetLoadingUploadStep(LoadingUploadStepFunction step);
void RunLoadingUploadStep();
// The default: the graphics device's step with those default values, which
// the device set-up (above the loader) installs.
void SetLoadingDefaultUploadStep(LoadingUploadStepFunction step);

// Owns the loading thread "OrvexPreload", the queue of operations waiting for
// it (load queue) and the queue of operations it has taken (integrate queue),
// and spends a per-frame budget of main-thread time on integration.
//
// Threading: the queue mutex guards both queues and is held only for array
// moves and the calls MustCompleteNextFrame, GetPriority, Retain and, at
// stop, the cancel and release of discarded operations. AddToQueue may be
// called from any thread; everything else is main thread, apart from the
// loading thread's pick and Perform. The work semaphore is signalled once per
// queued operation (and once by Stop); the integration semaphore once per
// integrated operation whose CanLoadingThreadContinue is false.
class PreloadManager : public Thread
{
public:
    enum IntegrateFlags
    {
        kIntegrateNoThreadStart = 1,
        kIntegrateIgnoreSceneActivation = 2,
    };

    PreloadManager();
    ~PreloadManager();

    void AddToQueue(PreloadManagerOperation* operation);
    void UpdateStep();
    void WaitForAll();
    bool IntegrateStep(int flags, int budgetMilliseconds);
    bool HasPendingOperations();
    void Stop();

    // The loading thread's step (public for its entry function).
    void LoadingThreadStep();

private:
    static void* LoadingThreadMain(void* userData);
    void StartThreadIfNeeded(bool noStart);
    PreloadManagerOperation* PickNextOperation();

    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_LoadQueue;
    dynamic_array<PreloadManagerOperation*> m_IntegrateQueue;
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void StopPreloadManager();
void ReleasePreloadManager();
