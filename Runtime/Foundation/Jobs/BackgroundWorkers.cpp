/*
 * Owns the lifetime of a low-priority job queue and hands callbacks over to the main thread.
 * Construction starts the queue and destruction stops it; both steps do nothing when repeated.
 * Callbacks are collected under the mutex and run outside it.
 */
#include "Runtime/Foundation/Jobs/BackgroundWorkers.h"

#include "Runtime/Foundation/Jobs/GlobalInstanceRecord.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"

#include <utility>

namespace
{
GlobalInstanceRecord<BackgroundWorkers> gBackgroundWorkers("", "BackgroundWorkers", kMemJobScheduler, 16,
                                                           kGlobalInstanceCreateOnFirstUse, 0);
} // namespace

BackgroundWorkers& GetBackgroundWorkers()
{
    return gBackgroundWorkers.Get();
}

BackgroundWorkers::BackgroundWorkers()
    : m_Queue(nullptr), m_MainThreadCallbacks(kMemDynamicArray), m_Started(false)
{
    Start();
}

BackgroundWorkers::~BackgroundWorkers()
{
    Stop();
}

void BackgroundWorkers::Start()
{
    if (m_Started)
        return;
    // Allocated with a memory label, so Stop calls the destructor by hand and frees with the same
    // label; a plain delete would not match.
    m_Queue = new (kMemJobScheduler, 16, __FILE__, __LINE__)
        JobQueue(GetProcessorCount(), -1, 0, "Background Workers", "BackgroundWorker");
    m_Queue->SetThreadPriority(kLowPriority);
    m_Started = true;
}

void BackgroundWorkers::Stop()
{
    if (!m_Started)
        return;
    // The queue is shut down before its memory goes away.
    m_Queue->Shutdown(JobQueue::kQuitNow);
    m_Queue->~JobQueue();
    MemoryManagerFree(m_Queue, kMemJobScheduler);
    m_Queue = nullptr;
    m_Started = false;
}

void BackgroundWorkers::ExecuteMainThreadCallbacks()
{
    // While stopped, queued callbacks stay in the list and run after a later Start.
    if (!m_Started)
        return;
    dynamic_array<CallbackEntry> callbacks(kMemDynamicArray);
    {
        ScopedMutexLock lock(m_Mutex);
        // Taking the whole list lets the lock go before the callbacks run, so one of them can add
        // another without blocking on m_Mutex.
        if (!m_MainThreadCallbacks.empty())
            std::swap(callbacks, m_MainThreadCallbacks);
    }
    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i].function(callbacks[i].userData);
}

void BackgroundWorkers::AddMainThreadCallback(MainThreadCallback callback, void* userData)
{
    ScopedMutexLock lock(m_Mutex);
    m_MainThreadCallbacks.push_back(CallbackEntry{callback, userData});
}
