#pragma once

// System.Threading.Thread, started with one argument, and the delegate it
// runs (ParameterizedThreadStart).
//
// Start runs the delegate on a new native thread, which is attached to the
// runtime (its stack registered with the collector) before the delegate runs
// and detached after it returns. Its stack is one a joined thread left, where
// the runtime keeps one, else a new one of the system's size for threads. The thread object, its delegate and
// the argument are held by strong handles until the thread ends. A managed exception that leaves the delegate
// goes to the domain's unhandled-exception event on that thread, and the thread ends. The caller learns about
// completion through its own marks; the runtime joins a thread once it has
// ended (at the next Start) and joins every started thread before it shuts
// down, so no thread still runs while the runtime and the memory manager go
// away.
//
// Start raises ArgumentNullException for a null delegate at construction and
// InvalidOperationException when the thread was started already or the system
// refuses a new thread.

#include "Platform/Zembla/corlib/Delegate.h"

#include <atomic>
#include <cstdint>

namespace zembla
{
class ParameterizedThreadStart final : public MulticastDelegate
{
    ZEMBLA_CLASS(ParameterizedThreadStart, MulticastDelegate)
public:
    void Invoke(Ref<Object> argument)
    {
        void* args[] = {DelegateArgument(argument)};
        InvokeWithArguments(args);
    }
};

class Thread final : public Object
{
    ZEMBLA_CLASS(Thread, Object)
public:
    void Ctor(Ref<ParameterizedThreadStart> start);
    void Start(Ref<Object> parameter);

    Ref<ParameterizedThreadStart> m_start;
    Ref<Object> m_parameter;
    bool m_started;
};

// Waits for every thread Start made to end (the runtime's shutdown).
void JoinStartedThreads();

// Release and acquire marks over a managed int32 (the completion marks that
// worker threads set for a waiting caller): what the thread wrote before its
// release is visible to a thread whose acquire load reads the mark.
inline void AddRelease(int32_t& mark, int32_t value)
{
    std::atomic_ref<int32_t>(mark).fetch_add(value, std::memory_order_release);
}

inline int32_t LoadAcquire(int32_t& mark)
{
    return std::atomic_ref<int32_t>(mark).load(std::memory_order_acquire);
}
} // namespace zembla
