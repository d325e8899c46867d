#pragma once

// The collected heap: start-up of the collector, allocation of objects,
// arrays and strings, registration of threads whose stacks it scans.

#include "Platform/Zembla/Object.h"

#include <cstddef>

namespace zembla
{
class String;

// Starts the collector. Safe to call more than once; the first call must come
// from the main thread: on another thread it reports an error, starts nothing
// and returns false.
bool InitializeHeap();
bool IsHeapStarted();

// Allocation functions return null when the heap is exhausted.
Object* AllocateObject(const Class* klass);
Object* BoxValue(const Class* klass, const void* value);
Object* AllocateArray(Class* elementClass, int64_t length);
// Like AllocateArray, but the elements of a pointer-free element type are left
// as the heap had them: only for callers that then write every element (an
// array of references is cleared all the same).
Object* AllocateArrayUninitialized(Class* elementClass, int64_t length);
String* AllocateString(int32_t length);

void CollectGarbage();
size_t GetHeapUsedSize();
// Collections run since start-up.
size_t GetCollectionCount();
// Threads that collections have stopped since start-up, one per stop signal
// sent: a thread in a blocking call (RunBlocking) is neither signalled nor
// counted.
size_t GetThreadStopCount();

// A native thread known to the runtime. The main thread is attached by start-up.
struct ManagedThread
{
    bool registeredWithCollector = false;
    // Registered by this record or by someone before it.
    bool knownToCollector = false;
    bool isMain = false;
    // Inside RunBlocking.
    bool blocking = false;
};

ManagedThread* CurrentManagedThread();
ManagedThread* AttachCurrentThread();
// Only the thread itself may detach its record.
void DetachCurrentThread(ManagedThread* thread);
void MarkMainManagedThread(ManagedThread* thread);
bool IsMainManagedThread();
// Whether RunBlocking takes the thread out of the collector's way. Not under
// the thread sanitizer, where the function runs as a plain call and the
// thread stays one that collections stop: there it takes the stop signal in
// a wait the sanitizer treats as blocking (the job workers' semaphore) and
// in a lock wait (CollectorStopSignals.h), so a collection stops it as any
// other thread. Entering and leaving the collector's blocking state stays
// out of that build, where it was the first lock wait found to leave a
// thread unable to take the stop signal.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kBlockingCallsLeaveCollections = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kBlockingCallsLeaveCollections = false;
#else
inline constexpr bool kBlockingCallsLeaveCollections = true;
#endif
#else
inline constexpr bool kBlockingCallsLeaveCollections = true;
#endif

// Runs function(userData) with the calling thread out of the collector's way
// (see kBlockingCallsLeaveCollections):
// meanwhile a collection neither signals nor waits for it, and its stack is
// scanned only up to the call. On return it takes part in collections again,
// after waiting for one in progress to end. The function must not touch
// managed objects. `thread` is the calling thread's record; with another
// record, none, a thread the collector does not know or a call already inside
// one, the function simply runs.
void RunBlocking(ManagedThread* thread, void (*function)(void*), void* userData);

// Finalizers. Objects of a class with a finalizer are registered with the
// collector when allocated; the collector only queues the unreachable ones,
// and the main thread runs the queue here (once per frame, and after a
// collection it asked for), never on a thread of the collector's own: the
// finalizers of the engine's classes call main-thread engine code. Each
// finalizer runs once; an exception it raises goes to the domain's
// unhandled-exception event. Returns the number of finalizers run.
int32_t RunPendingFinalizers();
// At the end of the program, on the main thread: every finalizer not run yet
// runs, reachable or not (statics keep components alive to the end, and the
// native records their objects own must still be given back).
void RunAllFinalizers();
// GC.SuppressFinalize: the object's finalizer will not run (null does nothing).
void SuppressFinalize(Object* object);
} // namespace zembla
