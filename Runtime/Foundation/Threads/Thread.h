#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

// The main thread's identifier.
// Contract: Thread::mainThreadId is constant-initialised (null) and filled at
// program load by a high-priority static initialiser, before ordinary static
// initialisers run. Code that may run even earlier (operator new called while
// the runtime libraries initialise) asks through Thread::GetMainThreadID() or
// Thread::IsMainThread(), which capture the identifier on first use; only the
// main thread runs code that early. After load the value never changes and is
// read without synchronisation from any thread.

enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// Scheduler priority that a ThreadPriority maps to, given the policy's minimum
// and maximum and the priority the thread had when it started. Values other
// than below-normal, normal and high count as low.
int ComputeThreadSchedulingPriority(ThreadPriority priority, int minimum, int maximum, int defaultPriority);

struct ThreadSleepDuration
{
    int64_t seconds;
    long nanoseconds;
};
// How Thread::Sleep splits a duration in seconds (microsecond resolution).
ThreadSleepDuration SplitThreadSleepDuration(double seconds);

class Thread;

class PlatformThread
{
public:
    PlatformThread() = default;
    void Create(Thread* thread, uint32_t stackSize, int processor);
    void Join(const Thread* thread);
    void UpdatePriority(const Thread* thread) const;
    pthread_t GetHandle() const { return m_Thread; }
    int GetDefaultPriority() const { return m_DefaultPriority; }

private:
    pthread_t m_Thread = 0;
    int32_t m_DefaultPriority = 0;
    int32_t m_Processor = 0;
};

// One engine-owned thread.
// Threading contract: Run, WaitForExit, SetPriority and SetName are called by
// the owner thread. The running and quit flags are single bytes written with a
// full barrier after each write (SignalQuit, end of ThreadMain) and polled
// without locks: the entry function polls IsQuitSignaled, the owner IsRunning.
// The destructor neither joins nor releases: the owner joins first.
class Thread
{
public:
    typedef pthread_t ThreadID;
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    // Optionally asks the entry to quit, then joins and clears the running flag.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_Quit.load(std::memory_order_acquire); }

    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    // The name is not copied; it must outlive the thread. Applied when the
    // thread starts; the OS sees at most its first 15 bytes.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    void* GetUserData() const { return m_UserData; }
    const PlatformThread& GetPlatformThread() const { return m_Platform; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    static ThreadID GetMainThreadID();
    static bool IsMainThread();
    // Names the calling thread, when the platform offers the call.
    static void SetCurrentThreadName(const char* name);

    static ThreadID mainThreadId;

private:
    friend class PlatformThread;
    static void* ThreadMain(void* thread);

    PlatformThread m_Platform;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_Quit;
    ThreadPriority m_Priority;
    const char* m_Name;
};

namespace CurrentThread
{
inline bool IsMainThread()
{
    return Thread::IsMainThread();
}
inline Thread::ThreadID GetID()
{
    return Thread::GetCurrentThreadID();
}
} // namespace CurrentThread
