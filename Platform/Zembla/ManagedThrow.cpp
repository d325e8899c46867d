/*
 * Builds managed exceptions and sends them through C++ frames. The named raisers allocate and fill
 * their exception in RaiseNew; they and Raise end in Throw, which records the managed frames and
 * then throws a ManagedThrow. A catching boundary uses the depth stored in it to cut the trace.
 * CreateException stands apart: it returns the exception to its caller without throwing it.
 */
#include "Platform/Zembla/ManagedThrow.h"

#include "Platform/Zembla/GCHandleTable.h"
#include "Platform/Zembla/Heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zembla
{
ManagedThrow::ManagedThrow(Exception* exception, int32_t raiseDepth)
    : m_Handle(GetGCHandleTable().NewStrong(exception)), m_RaiseDepth(raiseDepth)
{
}

// A copy takes its own strong handle on the same exception. Each destructor frees the handle it
// holds, so sharing one would free it twice.
ManagedThrow::ManagedThrow(const ManagedThrow& other)
    : m_Handle(GetGCHandleTable().NewStrong(other.GetException())), m_RaiseDepth(other.m_RaiseDepth)
{
}

ManagedThrow::~ManagedThrow()
{
    GetGCHandleTable().Free(m_Handle);
}

Exception* ManagedThrow::GetException() const
{
    return static_cast<Exception*>(GetGCHandleTable().GetTarget(m_Handle));
}

namespace
{
[[noreturn]] void Throw(Exception* exception)
{
    // The frames must be captured before the throw, because unwinding pops them. The depth passed
    // along counts the same chain, which TrimExceptionFrames relies on. Raising an exception again
    // replaces its earlier trace.
    exception->_stackFrames = CaptureManagedFrames();
    throw ManagedThrow(exception, CurrentFrameDepth());
}

// The runtime's own raisers must not fail for lack of memory: an exhausted
// heap leaves nothing to raise, so the process stops.
template <class T> [[noreturn]] void RaiseNew(const char* message)
{
    Object* object = AllocateObject(ClassOf<T>());
    String* text = message != nullptr ? String::TryNewUtf8(message, std::strlen(message)) : nullptr;
    if (object == nullptr || (message != nullptr && text == nullptr))
    {
        std::fputs(CurrentManagedThread() == nullptr
                       ? "zembla: a thread that is not attached to the domain raised a managed exception\n"
                       : "zembla: out of memory while raising an exception\n",
                   stderr);
        std::abort();
    }
    // The constructor runs first, so the message given here replaces any it set, and a null
    // message leaves _message null.
    static_cast<T*>(object)->Ctor();
    static_cast<T*>(object)->_message = text;
    Throw(static_cast<T*>(object));
}
} // namespace

void Raise(Ref<Exception> exception)
{
    // A null reference raises NullReferenceException in its place; that call does not return, so
    // Throw gets a real object.
    if (exception.IsNull())
        RaiseNullReferenceException();
    Throw(exception.Get());
}

// The difference of depths is the number of frames entered since the boundary: raised at depth 7
// with the boundary at 3, the innermost 4 are kept. The boundary depth must therefore be read
// before the body runs.
void TrimExceptionFrames(const ManagedThrow& thrown, int32_t boundaryDepth)
{
    Exception* exception = thrown.GetException();
    if (exception != nullptr)
        TrimCapturedFrames(exception->_stackFrames.Get(), thrown.RaiseDepth() - boundaryDepth);
}

void ReportUnexpectedNativeException(const char* where)
{
    ReportRuntimeError(std::string("a native C++ exception reached a callback boundary (") + where +
                       ") and was stopped there");
}

void RaiseNullReferenceException()
{
    RaiseNew<NullReferenceException>("Object reference not set to an instance of an object.");
}
void RaiseInvalidCastException()
{
    RaiseNew<InvalidCastException>("Specified cast is not valid.");
}
void RaiseIndexOutOfRangeException()
{
    RaiseNew<IndexOutOfRangeException>("Index was outside the bounds of the array.");
}
void RaiseOutOfMemoryException()
{
    // With no message there is no string to allocate, so only the exception object itself has to
    // fit.
    RaiseNew<OutOfMemoryException>(nullptr);
}
void RaiseArgumentException(const char* message)
{
    // Null becomes an empty string, because RaiseNew takes null to mean no message at all.
    RaiseNew<ArgumentException>(message ? message : "");
}
void RaiseMissingMethodException(const char* message)
{
    RaiseNew<MissingMethodException>(message ? message : "");
}
void RaiseNotSupportedException(const char* message)
{
    RaiseNew<NotSupportedException>(message ? message : "");
}
void RaiseArgumentNullException(const char* parameterName)
{
    RaiseNew<ArgumentNullException>(parameterName ? parameterName : "");
}
void RaiseNotImplementedException(const char* message)
{
    RaiseNew<NotImplementedException>(message ? message : "");
}
void RaiseInvalidOperationException(const char* message)
{
    RaiseNew<InvalidOperationException>(message ? message : "");
}

void RaiseOverflowException()
{
    RaiseNew<OverflowException>("Arithmetic operation resulted in an overflow.");
}

Exception* CreateException(const Image* image, const char* namespaze, const char* name, const char* message)
{
    Class* klass = FindClassInImage(image, namespaze, name);
    if (!ClassIsSubclassOf(klass, ClassOf<Exception>(), false))
        return nullptr;
    auto* exception = static_cast<Exception*>(AllocateObject(klass));
    if (exception == nullptr)
        return nullptr;
    // A class without a parameterless constructor is still accepted; its fields then keep the
    // state the allocation gave them.
    Method* constructor = FindMethod(klass, ".ctor", 0, 1);
    try
    {
        if (constructor != nullptr)
            constructor->invoker(exception, nullptr);
        // Set after the constructor so that the caller's text wins; unlike in RaiseNew, a null
        // message keeps what the constructor chose.
        if (message != nullptr)
            exception->_message = String::FromUtf8(message);
    }
    catch (const ManagedThrow&)
    {
        // A managed exception from the constructor or from making the string is dropped, and the
        // caller sees the same null as for an unsuitable class.
        return nullptr;
    }
    return exception;
}
} // namespace zembla
