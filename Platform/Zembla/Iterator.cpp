/*
 * Runs a coroutine body one step per MoveNext call. Calling the coroutine allocates its frame
 * first, then get_return_object creates the iterator and links the two in both directions. m_State
 * guards the frame between steps, and a normal end, an exception and Dispose all lead to
 * DestroyFrame.
 */
#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/FieldOffset.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"

#include <gc/gc.h>

namespace zembla
{
namespace
{
using Handle = std::coroutine_handle<IteratorPromise>;

constexpr uint32_t kIteratorMethodFlags =
    kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrFinal | kMethodAttrHideBySig;
} // namespace

void* AllocateCoroutineFrame(size_t bytes)
{
    if (CurrentManagedThread() == nullptr)
    {
        ReportRuntimeError("coroutine refused: the calling thread is not attached to the domain");
        RaiseOutOfMemoryException();
    }
    void* memory = GC_MALLOC(bytes);
    if (memory == nullptr)
        RaiseOutOfMemoryException();
    return memory;
}

Ref<IEnumerator> IteratorPromise::get_return_object()
{
    Ref<Iterator> created = New<Iterator>();
    created->m_Frame = Handle::from_promise(*this).address();
    // yield_value stores the current value through this pointer, so it must be set before the
    // first resume.
    iterator = created.Get();
    return created;
}

bool Iterator::MoveNext()
{
    if (m_State == kFinished || m_Frame == nullptr)
        return false;
    if (m_State == kRunning)
        RaiseInvalidOperationException("The coroutine is already running.");
    Handle handle = Handle::from_address(m_Frame);
    // Set before resuming, so a body that calls MoveNext or Dispose on its own iterator gets an
    // exception instead of re-entering its frame.
    m_State = kRunning;
    try
    {
        handle.resume();
    }
    catch (...)
    {
        m_Current = nullptr;
        DestroyFrame();
        throw;
    }
    // True only at the final suspend, which leaves the frame allocated, so it is destroyed here.
    // With two co_yields the calls return true, true, false; a fourth stops at the first check.
    if (handle.done())
    {
        m_Current = nullptr;
        DestroyFrame();
        return false;
    }
    m_State = kSuspended;
    return true;
}

void Iterator::Reset()
{
    RaiseNotSupportedException("Specified method is not supported.");
}

void Iterator::Dispose()
{
    if (m_State == kRunning)
        RaiseInvalidOperationException("The coroutine is running.");
    m_Current = nullptr;
    DestroyFrame();
}

void Iterator::Finalize()
{
    // Unlike Dispose, this leaves a running frame alone without raising.
    if (m_State != kRunning)
        DestroyFrame();
}

void Iterator::DestroyFrame()
{
    m_State = kFinished;
    if (m_Frame == nullptr)
        return;
    // m_Frame is cleared before destroy runs the locals' destructors: one that calls Dispose finds
    // null and cannot destroy the frame twice.
    void* frame = m_Frame;
    m_Frame = nullptr;
    Handle::from_address(frame).destroy();
}

void ZemblaDescribe(ClassBuilder<Iterator>& c)
{
    c.Name("System.Runtime.CompilerServices", "Iterator")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrSealed)
        .Implements<IEnumerator>()
        .Implements<IDisposable>();
    c.Field<void*>("frame", ZEMBLA_FIELD_OFFSET(Iterator, m_Frame), kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Iterator, m_Current, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Iterator, m_State, kFieldAttrPrivate);
    c.Method<&Iterator::MoveNext>("MoveNext", kIteratorMethodFlags);
    c.Method<&Iterator::get_Current>("get_Current", kIteratorMethodFlags | kMethodAttrSpecialName);
    c.Method<&Iterator::Reset>("Reset", kIteratorMethodFlags);
    c.Method<&Iterator::Dispose>("Dispose", kIteratorMethodFlags);
}
ZEMBLA_REGISTER(Iterator);
} // namespace zembla
