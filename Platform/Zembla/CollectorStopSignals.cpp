#include "Platform/Zembla/CollectorStopSignals.h"

#if defined(ZEMBLA_TSAN_STOP_SIGNALS)

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

// The sanitizer's own entry points, which its plain names alias: the lock
// functions and sigsuspend below stand in front of them for the whole program
// (the collector's library included).
extern "C" int __interceptor_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __interceptor_pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* deadline);
extern "C" int __interceptor_pthread_rwlock_rdlock(pthread_rwlock_t* lock);
extern "C" int __interceptor_pthread_rwlock_timedrdlock(pthread_rwlock_t* lock, const timespec* deadline);
extern "C" int __interceptor_pthread_rwlock_wrlock(pthread_rwlock_t* lock);
extern "C" int __interceptor_pthread_rwlock_timedwrlock(pthread_rwlock_t* lock, const timespec* deadline);

namespace
{
// A plain flag: read inside every lock of the thread, before anything else.
thread_local bool t_TakeStopSignals = false;

// One slice of a wait: short next to the collector's resend interval (a
// tenth of a second), long enough that a wait costs a wake-up per slice.
constexpr long kSliceNanoseconds = 1000000;

timespec SliceDeadline()
{
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += kSliceNanoseconds;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    return deadline;
}

// The timed form until it ends otherwise than by its deadline (taken, or an
// error such as a relock of an error-checking mutex).
template <class Lock, class TimedLock> int WaitInSlices(Lock* lock, TimedLock timedLock)
{
    for (;;)
    {
        const timespec deadline = SliceDeadline();
        const int result = timedLock(lock, &deadline);
        if (result != ETIMEDOUT)
            return result;
    }
}
} // namespace

namespace zembla
{
void SetLockWaitsTakeStopSignals(bool take)
{
    t_TakeStopSignals = take;
}
} // namespace zembla

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (!t_TakeStopSignals)
        return __interceptor_pthread_mutex_lock(mutex);
    return WaitInSlices(mutex, &__interceptor_pthread_mutex_timedlock);
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    if (!t_TakeStopSignals)
        return __interceptor_pthread_rwlock_rdlock(lock);
    return WaitInSlices(lock, &__interceptor_pthread_rwlock_timedrdlock);
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    if (!t_TakeStopSignals)
        return __interceptor_pthread_rwlock_wrlock(lock);
    return WaitInSlices(lock, &__interceptor_pthread_rwlock_timedwrlock);
}

// The same wait as sigsuspend (the mask while it waits, until a handler has
// run, then -1 with EINTR), in a call the sanitizer treats as blocking.
extern "C" int sigsuspend(const sigset_t* mask)
{
    return ppoll(nullptr, 0, nullptr, mask);
}

#endif
