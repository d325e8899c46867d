#include "Runtime/Foundation/Threads/Thread.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include <time.h>

Thread::ThreadID Thread::mainThreadId = 0;

namespace
{
// Runs before the ordinary static initialisers of the program, on the main thread.
__attribute__((constructor(101))) void CaptureMainThreadID()
{
    Thread::GetMainThreadID();
}

const long kNanosecondsPerSecond = 1000000000L;
// Beyond this a sleep is as good as forever; keeps the conversions defined.
const double kLongestSleepSeconds = 1e15;
} // namespace

int ComputeThreadSchedulingPriority(ThreadPriority priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

ThreadSleepDuration SplitThreadSleepDuration(double seconds)
{
    // Negative and NaN durations do not sleep.
    if (!(seconds > 0.0))
        return ThreadSleepDuration{0, 0};
    if (seconds > kLongestSleepSeconds)
        seconds = kLongestSleepSeconds;

    // Whole seconds are taken in single precision; the remainder keeps
    // microsecond resolution.
    int64_t whole = static_cast<int64_t>(static_cast<float>(seconds));
    long nanoseconds = static_cast<long>((seconds - static_cast<double>(whole)) * 1000000.0) * 1000L;
    // The single-precision rounding can land on either side of the true value;
    // nanosleep refuses a remainder outside [0, 1 s), so it is carried here.
    whole += nanoseconds / kNanosecondsPerSecond;
    nanoseconds %= kNanosecondsPerSecond;
    if (nanoseconds < 0)
    {
        nanoseconds += kNanosecondsPerSecond;
        whole -= 1;
    }
    return ThreadSleepDuration{whole, nanoseconds};
}

void PlatformThread::Create(Thread* thread, uint32_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        usedAttributes = &attributes;
    }
    int result = pthread_create(&m_Thread, usedAttributes, &Thread::ThreadMain, thread);
    if (usedAttributes != nullptr)
        pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        // Creation failures are not reported, but the handle must not be
        // joined later and the owner must not wait for a thread that never ran.
        m_Thread = 0;
        thread->m_Running.store(false);
        return;
    }

    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;
    if (thread->m_Priority != kNormalPriority)
        UpdatePriority(thread);
}

void PlatformThread::Join(const Thread* thread)
{
    if (m_Thread != 0 && pthread_equal(m_Thread, pthread_self()))
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                 thread->GetName() != nullptr ? thread->GetName() : "");
        ErrorString(message);
    }
    if (m_Thread != 0)
    {
        int result = pthread_join(m_Thread, nullptr);
        if (result != 0)
        {
            char message[64];
            snprintf(message, sizeof(message), "Error joining threads: %d", result);
            ErrorString(message);
        }
    }
    m_Thread = 0;
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    if (m_Thread == 0)
        return;
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    int target = ComputeThreadSchedulingPriority(thread->GetPriority(), sched_get_priority_min(policy),
                                                 sched_get_priority_max(policy), m_DefaultPriority);
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &parameters);
}

Thread::Thread()
    : m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false), m_Quit(false),
      m_Priority(kNormalPriority), m_Name(nullptr)
{
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    m_Quit.store(false);
    m_EntryPoint = entry;
    m_UserData = userData;
    // Set before the native thread exists, so the caller sees it at once.
    m_Running.store(true);
    m_Platform.Create(this, stackSize, processor);
}

void* Thread::ThreadMain(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    MemoryManagerThreadInitialize();
    // The processor hint has no effect on this platform.
    SetCurrentThreadName(thread->m_Name);
    void* result = thread->m_EntryPoint(thread->m_UserData);
    // The owner may release the Thread as soon as it sees the flag drop: the
    // store releases the entry's writes to the owner's acquiring IsRunning,
    // and nothing after it touches the Thread.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    MemoryManagerThreadCleanup();
    return result;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Platform.Join(this);
    m_Running.store(false);
}

void Thread::SignalQuit()
{
    // Sequentially consistent: the entry's acquiring IsQuitSignaled sees
    // what was written before the signal.
    m_Quit.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        m_Platform.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    ThreadSleepDuration duration = SplitThreadSleepDuration(seconds);
    timespec request;
    request.tv_sec = static_cast<time_t>(duration.seconds);
    request.tv_nsec = duration.nanoseconds;
    nanosleep(&request, nullptr);
}

Thread::ThreadID Thread::GetMainThreadID()
{
    if (mainThreadId == 0)
        mainThreadId = pthread_self();
    return mainThreadId;
}

bool Thread::IsMainThread()
{
    // A thread's answer never changes: found at its first question, kept with
    // the thread (a read of thread-local storage, where the question is asked
    // on every call of many main-thread-only operations).
    static thread_local int8_t s_IsMain = -1;
    if (s_IsMain < 0)
        s_IsMain = pthread_equal(pthread_self(), GetMainThreadID()) != 0 ? 1 : 0;
    return s_IsMain != 0;
}

void Thread::SetCurrentThreadName(const char* name)
{
    if (name == nullptr)
        return;
    // Looked up at run time so that the program runs where the call is missing.
    typedef int (*SetNameFunction)(pthread_t, const char*);
    static SetNameFunction setName =
        reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    // The kernel takes at most 15 bytes and refuses longer names outright.
    char shortName[16];
    strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    setName(pthread_self(), shortName);
}
