#pragma once

// The collector's stop signals under the thread sanitizer.
//
// The collector stops the threads it knows with a signal: each thread's
// handler acknowledges it, then waits in sigsuspend for the restart signal.
// The sanitizer holds a signal back from a thread that is not inside a call
// it treats as blocking, and delivers it when the thread next leaves one of
// its interceptors. Two of its ways stop the collector (it aborts after its
// retries with "Signals delivery fails constantly"):
// - a thread waiting for a lock inside the mutex interceptor never takes the
//   signal while the lock is held by the collecting thread (the collector's
//   own allocation lock) or by a thread already stopped;
// - sigsuspend is not one of its blocking calls, so the restart signal is
//   held back too and delivered on the way out of the stop handler taken
//   that same way; that nested delivery saves the thread's signal mask over
//   the one the outer delivery saved, and the thread goes on with every
//   signal blocked: the next collection cannot stop it.
// So in that build a thread the collector may stop waits for a mutex or a
// reader-writer lock in timed slices (between slices it leaves the
// interceptor, where the sanitizer delivers what it held back), and
// sigsuspend waits in ppoll, which the sanitizer treats as blocking (a signal
// is delivered to the waiting handler directly). Other builds wait as they
// always did, and the call below does nothing.

namespace zembla
{
#if defined(__SANITIZE_THREAD__)
#define ZEMBLA_TSAN_STOP_SIGNALS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEMBLA_TSAN_STOP_SIGNALS 1
#endif
#endif

#if defined(ZEMBLA_TSAN_STOP_SIGNALS)
// Whether the calling thread's lock waits take stop signals: set while the
// collector may stop the thread (from its registration to its unregistration).
void SetLockWaitsTakeStopSignals(bool take);
#else
// Without the thread sanitizer a lock wait takes the stop signals as it is:
// nothing to set.
inline void SetLockWaitsTakeStopSignals(bool) {}
#endif
} // namespace zembla
