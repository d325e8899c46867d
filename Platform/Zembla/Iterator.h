#pragma once

// Script coroutines: a managed method returning IEnumerator is written as a
// C++20 coroutine,
//
//   Ref<IEnumerator> Blink::Run(int32_t times)
//   {
//       Ref<String> text = String::FromUtf8("on");
//       for (int32_t i = 0; i < times; ++i)
//           co_yield New<WaitForSeconds>(0.5f);
//   }
//
// Calling it creates an Iterator (the IEnumerator object) and the coroutine's
// frame, both on the collected heap; the body runs up to its first co_yield at
// the first MoveNext. The frame is scanned like any managed object, so the
// coroutine's locals and parameters keep the objects they hold alive between
// steps; the iterator keeps its frame alive.
//
// MoveNext resumes the body and returns true at a co_yield (Current is the
// yielded value) and false once the body has returned; an exception thrown by
// the body leaves MoveNext and finishes the iterator. Reset raises
// NotSupportedException. Dispose (or the finalizer, for an iterator dropped
// before its end) destroys the frame, running the destructors of the locals.
// A body must not hold ManagedFrame objects (ZEMBLA_FRAME) across a co_yield.

#include "Platform/Zembla/corlib/Interfaces.h"

#include <coroutine>

namespace zembla
{
class Iterator final : public Object, public IEnumerator, public IDisposable
{
    ZEMBLA_CLASS(Iterator, Object)
public:
    enum State : int32_t
    {
        kSuspended = 0,
        kRunning = 1,
        kFinished = 2,
    };

    bool MoveNext() override;
    Ref<Object> get_Current() override { return m_Current; }
    void Reset() override;
    void Dispose() override;
    void Finalize();

    void* m_Frame; // the coroutine frame (std::coroutine_handle address)
    Ref<Object> m_Current;
    int32_t m_State;

private:
    void DestroyFrame();
};

// Memory for a coroutine frame: zeroed, scanned, on the collected heap.
// Raises OutOfMemoryException when it cannot be had.
void* AllocateCoroutineFrame(size_t bytes);

struct IteratorPromise
{
    static void* operator new(size_t bytes) { return AllocateCoroutineFrame(bytes); }
    // The collector reclaims the frame once nothing refers to it.
    static void operator delete(void*) noexcept {}

    Ref<IEnumerator> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(Ref<Object> value)
    {
        iterator->m_Current = value;
        return {};
    }
    void return_void() {}
    // The exception leaves through MoveNext; the coroutine is then finished.
    void unhandled_exception() { throw; }

    Iterator* iterator = nullptr;
};
} // namespace zembla

template <class... A> struct std::coroutine_traits<zembla::Ref<zembla::IEnumerator>, A...>
{
    using promise_type = zembla::IteratorPromise;
};
