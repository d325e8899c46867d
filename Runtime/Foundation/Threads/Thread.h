#pragma once

#include <pthread.h>

// Placeholder until the full Thread class lands: only the main-thread identity.
class Thread
{
public:
    typedef pthread_t ThreadID;
    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    static bool IsMainThread();
    static ThreadID mainThreadId;
};

namespace CurrentThread
{
inline bool IsMainThread() { return Thread::IsMainThread(); }
}
