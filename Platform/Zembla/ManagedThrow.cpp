#include "Platform/Zembla/ManagedThrow.h"

#include "Platform/Zembla/GCHandleTable.h"
#include "Platform/Zembla/Heap.h"

#include <cstdio>
#include <cstdlib>

namespace zembla
{
ManagedThrow::ManagedThrow(Exception* exception) : m_Handle(GetGCHandleTable().NewStrong(exception)) {}

ManagedThrow::ManagedThrow(const ManagedThrow& other)
    : m_Handle(GetGCHandleTable().NewStrong(other.GetException()))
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

void Raise(Ref<Exception> exception)
{
    if (exception.IsNull())
        RaiseNullReferenceException();
    throw ManagedThrow(exception.Get());
}

namespace
{
// The runtime's own raisers must not fail for lack of memory: an exhausted
// heap leaves nothing to raise, so the process stops.
template<class T>
[[noreturn]] void RaiseNew()
{
    Object* object = AllocateObject(ClassOf<T>());
    if (object == nullptr)
    {
        std::fputs("zembla: out of memory while raising an exception\n", stderr);
        std::abort();
    }
    static_cast<T*>(object)->Ctor();
    throw ManagedThrow(static_cast<T*>(object));
}
} // namespace

void RaiseNullReferenceException() { RaiseNew<NullReferenceException>(); }
void RaiseInvalidCastException() { RaiseNew<InvalidCastException>(); }
void RaiseIndexOutOfRangeException() { RaiseNew<IndexOutOfRangeException>(); }
void RaiseOutOfMemoryException() { RaiseNew<OutOfMemoryException>(); }

void RaiseArgumentException(const char* message)
{
    Ref<ArgumentException> exception = New<ArgumentException>(String::FromUtf8(message ? message : ""));
    Raise(exception);
}

Exception* CreateException(const Image* image, const char* namespaze, const char* name, const char* message)
{
    Class* klass = FindClassInImage(image, namespaze, name);
    if (!ClassIsSubclassOf(klass, ClassOf<Exception>(), false))
        return nullptr;
    auto* exception = static_cast<Exception*>(AllocateObject(klass));
    if (exception == nullptr)
        return nullptr;
    Method* constructor = FindMethod(klass, ".ctor", 0, 1);
    try
    {
        if (constructor != nullptr)
            constructor->invoker(exception, nullptr);
        if (message != nullptr)
            exception->_message = String::FromUtf8(message);
    }
    catch (const ManagedThrow&)
    {
        return nullptr;
    }
    return exception;
}
} // namespace zembla
