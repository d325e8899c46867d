#pragma once

// Raising and catching managed exceptions.
//
// A managed exception travels through C++ frames inside a ManagedThrow, which
// keeps the exception object alive with a strong GC handle (the C++ exception
// object itself lives in memory the collector does not scan). Raising records
// the thread's managed frames in the exception; the boundary that catches it
// keeps only the frames above itself.
//
// Boundaries: the runtime's invocation entry points hand the exception back
// (CatchManaged); every place where a C callback could be crossed (collector
// callbacks, finalizers, callbacks handed to C libraries) runs its body with
// RunAtCallbackBoundary, which turns an escaping exception into the domain's
// unhandled-exception event. No C++ exception crosses a C frame.

#include "Platform/Zembla/ManagedFrame.h"
#include "Platform/Zembla/corlib/Exception.h"

#include <new>
#include <string>

namespace zembla
{
class ManagedThrow
{
public:
    ManagedThrow(Exception* exception, int32_t raiseDepth);
    ManagedThrow(const ManagedThrow& other);
    ManagedThrow& operator=(const ManagedThrow&) = delete;
    ~ManagedThrow();

    Exception* GetException() const;
    // Managed frames on the thread when the exception was raised.
    int32_t RaiseDepth() const { return m_RaiseDepth; }

private:
    uint32_t m_Handle;
    int32_t m_RaiseDepth;
};

// Records the current managed frames in the exception and throws it.
[[noreturn]] void Raise(Ref<Exception> exception);

// Creates an exception of the named class (its default constructor run, the
// message set when one is given); null when the class is not an exception.
Exception* CreateException(const Image* image, const char* namespaze, const char* name, const char* message);
[[noreturn]] void RaiseArgumentException(const char* message);
[[noreturn]] void RaiseMissingMethodException(const char* message);
[[noreturn]] void RaiseNotSupportedException(const char* message);
[[noreturn]] void RaiseInvalidOperationException(const char* message);
// ArgumentNullException whose message is the parameter's name.
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseNotImplementedException(const char* message);
// OverflowException with the class library's message for an arithmetic overflow.
[[noreturn]] void RaiseOverflowException();

// The domain's unhandled-exception handling: raises the event (corlib/AppDomain).
void ReportUnhandledException(Exception* exception);

// Keeps the frames of a caught exception that lie above the boundary.
void TrimExceptionFrames(const ManagedThrow& thrown, int32_t boundaryDepth);

// Runs managed code for an invocation entry point. With an out-parameter the
// exception is caught, its frames trimmed to this boundary, stored there, and
// the result is null; without one it propagates.
template <class F> Object* CatchManaged(Object** exception, F&& body)
{
    if (exception == nullptr)
        return body();
    *exception = nullptr;
    const int32_t depth = CurrentFrameDepth();
    try
    {
        return body();
    }
    catch (const ManagedThrow& thrown)
    {
        TrimExceptionFrames(thrown, depth);
        *exception = thrown.GetException();
    }
    catch (const std::bad_alloc&)
    {
        *exception = AllocateObject(ClassOf<OutOfMemoryException>());
    }
    return nullptr;
}

void ReportUnexpectedNativeException(const char* where);

// Runs a body that was entered from a C callback. A managed exception goes to
// the unhandled-exception event; any other exception is reported. Returns
// false when the body did not complete.
template <class F> bool RunAtCallbackBoundary(const char* where, F&& body) noexcept
{
    const int32_t depth = CurrentFrameDepth();
    try
    {
        body();
        return true;
    }
    catch (const ManagedThrow& thrown)
    {
        TrimExceptionFrames(thrown, depth);
        ReportUnhandledException(thrown.GetException());
    }
    catch (...)
    {
        ReportUnexpectedNativeException(where);
    }
    return false;
}
} // namespace zembla
