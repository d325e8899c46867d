#include "Runtime/Files/Loading/PreloadManager.h"

#include <atomic>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"
#include "Runtime/Files/Loading/ProceduralLoadingHooks.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;
std::atomic<LoadingClockFunction> s_LoadingClock{nullptr};
LoadingUploadStepFunction s_LoadingUploadStep = nullptr;
LoadingUploadStepFunction s_LoadingDefaultUploadStep = nullptr;

constexpr uint32_t kLoadingThreadStackSize = 0x20000;
constexpr size_t kLoadingThreadTempAllocatorSize = 0x40000;
constexpr int kUnlimitedBudget = 0x7fffffff;

uint64_t PlatformNanoseconds()
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    PlatformGetTimebase(&numerator, &denominator);
    return PlatformGetTicks() * numerator / denominator;
}
} // namespace

void SetLoadingClock(LoadingClockFunction clock)
{
    s_LoadingClock.store(clock);
}

uint64_t GetLoadingClockNanoseconds()
{
    LoadingClockFunction clock = s_LoadingClock.load();
    return clock != nullptr ? clock() : PlatformNanoseconds();
}

void SetLoadingUploadStep(LoadingUploadStepFunction step)
{
    s_LoadingUploadStep = step;
}

void SetLoadingDefaultUploadStep(LoadingUploadStepFunction step)
{
    s_LoadingDefaultUploadStep = step;
}

void RunLoadingUploadStep()
{
    if (s_LoadingUploadStep != nullptr)
        s_LoadingUploadStep();
    else if (s_LoadingDefaultUploadStep != nullptr)
        s_LoadingDefaultUploadStep();
}

int GetIntegrationBudgetForPriority(int threadPriority)
{
    static const int kBudgets[5] = {2, 4, 10, 4, 50};
    return static_cast<unsigned>(threadPriority) < 5u ? kBudgets[threadPriority] : 4;
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    PreloadManager* manager = s_PreloadManager;
    s_PreloadManager = nullptr;
    delete manager;
}

PreloadManager::PreloadManager() : m_LoadQueue(kMemDynamicArray), m_IntegrateQueue(kMemDynamicArray)
{
    SetName("OrvexPreload");
    SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        ScopedMutexLock lock(m_QueueMutex);
        operation->Retain();
        m_LoadQueue.push_back(operation);
    }
    m_WorkSemaphore.Signal();
}

bool PreloadManager::HasPendingOperations()
{
    ScopedMutexLock lock(m_QueueMutex);
    return !m_LoadQueue.empty() || !m_IntegrateQueue.empty();
}

void PreloadManager::StartThreadIfNeeded(bool noStart)
{
    if (IsRunning() || noStart)
        return;
    bool empty;
    {
        ScopedMutexLock lock(m_QueueMutex);
        empty = m_LoadQueue.empty();
    }
    if (empty)
        return;
    Run(&PreloadManager::LoadingThreadMain, this, kLoadingThreadStackSize, 1);
}

void* PreloadManager::LoadingThreadMain(void* userData)
{
    PreloadManager* manager = static_cast<PreloadManager*>(userData);
    GetMemoryManager().SetThreadTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    // Operations may create managed objects: attached for the thread's whole life.
    ManagedThreadAttachScope attach;
    for (;;)
    {
        manager->m_WorkSemaphore.WaitForSignal();
        if (manager->IsQuitSignaled())
            break;
        manager->LoadingThreadStep();
        GetMemoryManager().MaintainThreadTempAllocator();
    }
    return nullptr;
}

PreloadManagerOperation* PreloadManager::PickNextOperation()
{
    ScopedMutexLock lock(m_QueueMutex);
    if (m_LoadQueue.empty())
        return nullptr;
    size_t chosen = 0;
    int chosenPriority = m_LoadQueue[0]->GetPriority();
    for (size_t i = 1; i < m_LoadQueue.size(); ++i)
    {
        const int priority = m_LoadQueue[i]->GetPriority();
        if (priority > chosenPriority)
        {
            chosen = i;
            chosenPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_LoadQueue[chosen];
    m_LoadQueue.erase(m_LoadQueue.begin() + chosen);
    m_IntegrateQueue.push_back(operation);
    return operation;
}

void PreloadManager::LoadingThreadStep()
{
    PreloadManagerOperation* operation = PickNextOperation();
    if (operation == nullptr)
        return;
    operation->Perform();
    const bool canContinue = operation->CanLoadingThreadContinue();
    operation->SetState(PreloadManagerOperation::kPerformed);
    if (!canContinue)
        m_IntegrationSemaphore.WaitForSignal();
}

bool PreloadManager::IntegrateStep(int flags, int budgetMilliseconds)
{
    StartThreadIfNeeded((flags & kIntegrateNoThreadStart) != 0);
    RunLoadingUploadStep();
    // Procedural textures that loaded materials generate (dormant until a
    // system exists).
    if (IsProceduralTextureSystemProcessing())
        GetProceduralLoadingHooks().update((flags & kIntegrateNoThreadStart) != 0);

    PreloadManagerOperation* operation;
    {
        ScopedMutexLock lock(m_QueueMutex);
        if (m_IntegrateQueue.empty())
            return false;
        operation = m_IntegrateQueue[0];
    }
    const int32_t state = operation->GetState();
    if (!operation->IsReadyToIntegrate(budgetMilliseconds))
        return false;
    const bool allowActivation = operation->GetAllowSceneActivation();
    const bool ignoreActivation = (flags & (kIntegrateNoThreadStart | kIntegrateIgnoreSceneActivation)) != 0;
    if (state != PreloadManagerOperation::kPerformed || (!ignoreActivation && !allowActivation))
        return false;
    {
        ScopedMutexLock lock(m_QueueMutex);
        m_IntegrateQueue.erase(m_IntegrateQueue.begin());
    }
    operation->IntegrateMainThread();
    if (!operation->CanLoadingThreadContinue())
        m_IntegrationSemaphore.Signal();
    operation->SetState(PreloadManagerOperation::kIntegrated);
    operation->InvokeCompletionCallback();
    operation->Release();
    return true;
}

void PreloadManager::UpdateStep()
{
    bool mustComplete = false;
    {
        ScopedMutexLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_LoadQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrateQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAll();
        return;
    }

    const int budget = GetIntegrationBudgetForPriority(GetPriority());
    const uint64_t start = GetLoadingClockNanoseconds();
    int remaining = budget;
    while (IntegrateStep(0, remaining))
    {
        const int64_t elapsed = static_cast<int64_t>((GetLoadingClockNanoseconds() - start) / 1000000u);
        remaining = static_cast<int>(budget - elapsed);
        if (remaining < 1)
            break;
    }
}

void PreloadManager::WaitForAll()
{
    const ThreadPriority previous = GetPriority();
    SetPriority(kHighPriority);
    while (HasPendingOperations())
    {
        IntegrateStep(kIntegrateIgnoreSceneActivation, kUnlimitedBudget);
        Thread::Sleep(0.01);
        Thread::Sleep(0.001);
    }
    SetPriority(previous);
}

void PreloadManager::Stop()
{
    // The quit flag's store is sequentially consistent and the signal
    // releases it again: the loading thread, woken, sees it.
    SignalQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrateQueueEmpty;
        {
            ScopedMutexLock lock(m_QueueMutex);
            integrateQueueEmpty = m_IntegrateQueue.empty();
        }
        if (!IsRunning() && integrateQueueEmpty)
            break;
        IntegrateStep(kIntegrateNoThreadStart, kUnlimitedBudget);
        Thread::Sleep(0.01);
    }
    WaitForExit(true);
    m_WorkSemaphore.Reset();

    ScopedMutexLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_LoadQueue)
    {
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_LoadQueue = dynamic_array<PreloadManagerOperation*>(kMemDynamicArray);
}
