/*
 * Runs file commands on one reader thread: callers queue commands, the thread takes the whole
 * pending list as a batch, executes it in order and publishes a status for each. Waiters first
 * poll that status, then sleep on the command's own semaphore. Reads go through a small cache of
 * open files, replaced by least recent use and touched by the reader thread alone until it has
 * exited. The free functions at the end forward to a global manager and have a defined result when
 * there is none.
 */
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"

#include <sched.h>

#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"

namespace
{
AsyncReadManager* gAsyncReadManager = nullptr;
// Polls of a pending command's status before its waiter sleeps: some tens of
// microseconds.
const int kWaitSpinCount = 1024;

// Whether the calling thread may run on more than one processor (threads it
// starts inherit its set).
bool MayRunOnSeveralProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed query counts as several processors; the cost of a wrong answer is limited to one
    // short spin per wait.
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return true;
    return CPU_COUNT(&set) > 1;
}
} // namespace

// A new command is idle rather than pending, so waiting on one that was never queued returns at
// once.
AsyncReadCommand::AsyncReadCommand()
    : buffer(nullptr), size(0), offset(0), status(kAsyncReadIdle), kind(kAsyncReadKindRead),
      userData(nullptr), waiting(false)
{
}

AsyncReadManager::AsyncReadManager()
    : m_Pending(kMemDynamicArray), m_ReaderSleeping(false), m_SpinBeforeSleep(MayRunOnSeveralProcessors()),
      m_UseCounter(0)
{
    m_Pending.reserve(16);
    for (int i = 0; i < kCachedFileCount; ++i)
        m_CachedStamps[i] = 0;
    m_Thread.SetName("AsyncReadManager");
    // Started last, because the thread uses the list, stamps and semaphore immediately.
    m_Thread.Run(ThreadEntry, this);
}

// The quit flag is set before the wake-up so that a sleeping reader sees it when it checks its
// loop condition. The slots are closed only after the thread has exited, since until then the
// cache belongs to it. Callers must have no command outstanding, as commands still in the pending
// list are not executed.
AsyncReadManager::~AsyncReadManager()
{
    m_Thread.SignalQuit();
    m_WakeSemaphore.Signal();
    m_Thread.WaitForExit(true);
    CloseAllSlots();
}

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    AsyncReadCommand* one = &command;
    RequestGroup(&one, 1);
}

void AsyncReadManager::RequestGroup(AsyncReadCommand* const* commands, int count)
{
    if (count <= 0)
        return;
    bool wake = false;
    {
        ScopedMutexLock lock(m_Mutex);
        for (int i = 0; i < count; ++i)
        {
            // Set before the reader can take the command; a later store could overwrite the
            // finished status and leave the waiter stuck.
            __atomic_store_n(&commands[i]->status, kAsyncReadPending, __ATOMIC_RELEASE);
            m_Pending.push_back(commands[i]);
        }
        // One signal per sleep: a reader thread that is awake finds the
        // commands when it next looks at the list.
        wake = m_ReaderSleeping;
        m_ReaderSleeping = false;
    }
    // Signalled after the lock is released, so the woken reader does not run straight into a held
    // mutex.
    if (wake)
        m_WakeSemaphore.Signal();
}

// Returns once the command is no longer pending, whether it succeeded or failed; the caller checks
// the status. Only one thread may sleep on a command, because completion signals its semaphore
// once.
void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    // A command queued behind a few small reads is usually done within
    // microseconds: poll for a short while before going to sleep, which
    // would cost a wake-up on both threads for every block.
    const int spinCount = m_SpinBeforeSleep ? kWaitSpinCount : 0;
    for (int spin = 0;; ++spin)
    {
        // The acquire load pairs with the release store in Complete, so the bytes read into the
        // buffer are visible once the new status is seen.
        if (__atomic_load_n(&command.status, __ATOMIC_ACQUIRE) != kAsyncReadPending)
            return;
        // With a spin count of 0 the status is polled once and the wait goes straight to the lock;
        // with 1024 there are 1024 pauses between polls.
        if (spin == spinCount)
            break;
        SpinPause();
    }
    m_Mutex.Lock();
    // The command may have completed since the last poll. Complete changes the status under the
    // same mutex, so this check and the flag below act as one step; without it the waiter could
    // sleep for a signal that was never sent.
    if (command.status != kAsyncReadPending)
    {
        m_Mutex.Unlock();
        return;
    }
    command.waiting = true;
    m_Mutex.Unlock();
    command.completion.WaitForSignal();
    ScopedMutexLock lock(m_Mutex);
    // A flag left set would make the next completion of a reused command signal with nobody
    // asleep, and that spare count would let a later wait return early.
    command.waiting = false;
}

// Goes through the queue because only the reader thread may touch the cache, so reads queued
// earlier finish first. The command lives on this stack, which is why the call waits. The path
// must be spelled as it was in the read.
void AsyncReadManager::CloseCachedFile(const char* path)
{
    AsyncReadCommand command;
    command.path = path;
    command.kind = kAsyncReadKindCloseFile;
    Request(command);
    WaitDone(command);
}

void AsyncReadManager::Complete(AsyncReadCommand& command, int32_t status)
{
    ScopedMutexLock lock(m_Mutex);
    // Once the status is published a caller that polls it may return and
    // reuse the command's memory: everything needed afterwards is read first.
    // A caller blocked in WaitDone keeps the command alive until it is
    // signalled and then waits for m_Mutex, so its semaphore outlives Signal.
    const bool waiting = command.waiting;
    Semaphore& completion = command.completion;
    __atomic_store_n(&command.status, status, __ATOMIC_RELEASE);
    if (waiting)
        completion.Signal();
}

void* AsyncReadManager::ThreadEntry(void* userData)
{
    static_cast<AsyncReadManager*>(userData)->Run();
    return nullptr;
}

void AsyncReadManager::Run()
{
    dynamic_array<AsyncReadCommand*> batch(kMemFile);
    batch.reserve(16);
    // The quit request is seen only between batches: a batch once taken is finished.
    while (!m_Thread.IsQuitSignaled())
    {
        bool sleep = false;
        {
            ScopedMutexLock lock(m_Mutex);
            sleep = m_Pending.empty();
            // Recorded in the same locked step that finds the list empty, so no request can slip
            // in unnoticed between the two. A signal sent before the thread reaches the semaphore
            // is kept in its count.
            m_ReaderSleeping = sleep;
            batch.assign(m_Pending.begin(), m_Pending.end());
            m_Pending.clear();
        }
        if (sleep)
        {
            m_WakeSemaphore.WaitForSignal();
            // The batch is empty here; going round again checks for quit and then collects what
            // the waking request queued.
            continue;
        }
        // Executed without the lock, so other threads can queue more commands during slow file
        // reads; those form the next batch.
        for (size_t i = 0; i < batch.size(); ++i)
            Execute(*batch[i]);
        batch.clear();
    }
}

// Every path calls Complete exactly once and does not touch the command afterwards, as its owner
// may already have released it.
void AsyncReadManager::Execute(AsyncReadCommand& command)
{
    switch (command.kind)
    {
    case kAsyncReadKindCloseAllFiles:
        CloseAllSlots();
        Complete(command, kAsyncReadDone);
        return;
    case kAsyncReadKindCloseFile:
        for (int i = 0; i < kCachedFileCount; ++i)
        {
            if (m_CachedPaths[i] == command.path)
            {
                CloseSlot(i);
                // OpenCached looks for a path before opening it, so a file occupies at most one
                // slot and the search can stop.
                break;
            }
        }
        Complete(command, kAsyncReadDone);
        return;
    case kAsyncReadKindRead:
    {
        CachedOpenFile* file = OpenCached(command.path);
        if (file == nullptr)
        {
            Complete(command, kAsyncReadFailed);
            return;
        }
        uint64_t countRead = file->ReadAt(command.offset, command.buffer, command.size);
        // A short read is a failure: asking for 4096 bytes when only 1000 remain before the end of
        // the file does not report done.
        Complete(command, countRead == command.size ? kAsyncReadDone : kAsyncReadFailed);
        return;
    }
    default:
        Complete(command, kAsyncReadFailed);
        return;
    }
}

// Returns the open file for a path, reusing its slot or replacing the least recently used one. The
// pointer holds only until a later command closes or replaces the slot.
CachedOpenFile* AsyncReadManager::OpenCached(const EngineString& path)
{
    ++m_UseCounter;
    for (int i = 0; i < kCachedFileCount; ++i)
    {
        if (m_CachedPaths[i] == path)
        {
            m_CachedStamps[i] = m_UseCounter;
            return &m_CachedFiles[i];
        }
    }

    // The lowest stamp loses. The counter is raised before use, so empty slots, stamped 0, go
    // before used ones: stamps 7, 3, 9, 0, 5 choose slot 3, while 7, 3, 9, 4, 5 choose slot 1.
    int victim = 0;
    for (int i = 1; i < kCachedFileCount; ++i)
        if (m_CachedStamps[i] < m_CachedStamps[victim])
            victim = i;
    if (m_CachedFiles[victim].IsOpen())
        m_CachedFiles[victim].Close();

    if (!m_CachedFiles[victim].Open(path.c_str(), kFileOpenRead, 0))
    {
        EngineString message = FormatString("Could not open file %s for read", path.c_str());
        ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
        // The previous file is already closed, so the slot is marked empty; its old path would
        // otherwise match a later request and return a closed file.
        m_CachedStamps[victim] = 0;
        m_CachedPaths[victim].clear();
        return nullptr;
    }
    m_CachedStamps[victim] = m_UseCounter;
    m_CachedPaths[victim] = path;
    return &m_CachedFiles[victim];
}

void AsyncReadManager::CloseSlot(int slot)
{
    m_CachedFiles[slot].Close();
    m_CachedPaths[slot].clear();
    m_CachedStamps[slot] = 0;
}

void AsyncReadManager::CloseAllSlots()
{
    for (int i = 0; i < kCachedFileCount; ++i)
        if (m_CachedFiles[i].IsOpen())
            CloseSlot(i);
}

// Does nothing when a manager exists. The check takes no lock, so creation must not race with
// another creation or with use.
void CreateAsyncReadManager()
{
    if (gAsyncReadManager == nullptr)
        gAsyncReadManager = ORVEX_NEW(AsyncReadManager, kMemNewDelete)();
}

void DestroyAsyncReadManager()
{
    ORVEX_DELETE(gAsyncReadManager, kMemNewDelete);
}

AsyncReadManager* GetAsyncReadManager()
{
    return gAsyncReadManager;
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    if (gAsyncReadManager == nullptr)
    {
        ErrorString("AsyncReadRequest called without an asynchronous read manager");
        // Failing the command here leaves nothing pending, so a caller that goes on to wait
        // returns at once and finds the failure in the status.
        command.status = kAsyncReadFailed;
        return;
    }
    gAsyncReadManager->Request(command);
}

void AsyncReadRequestGroup(AsyncReadCommand* const* commands, int count)
{
    if (gAsyncReadManager == nullptr)
    {
        ErrorString("AsyncReadRequest called without an asynchronous read manager");
        for (int i = 0; i < count; ++i)
            commands[i]->status = kAsyncReadFailed;
        return;
    }
    gAsyncReadManager->RequestGroup(commands, count);
}

void AsyncReadWaitDone(AsyncReadCommand& command)
{
    // Without a manager requests fail immediately, so there is nothing to wait for.
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->WaitDone(command);
}

void AsyncReadCloseCachedFile(const char* path)
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->CloseCachedFile(path);
}
