/*
 * Makes the managed object that stands for the running domain, keeps the handlers for exceptions
 * that no code caught, and delivers such an exception to them. The domain object is created on
 * first request and then shared through one strong GC handle, so later requests get the same
 * object and the same handler field. ReportUnhandledException reads that field: without handlers
 * the exception's text goes to ReportRuntimeError, otherwise each handler is called in turn. The
 * functions at the end register the three classes, with their fields and methods, under their
 * System names.
 */
#include "Platform/Zembla/corlib/AppDomain.h"

#include "Platform/Zembla/GCHandleTable.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"

#include <atomic>
#include <mutex>

namespace zembla
{
namespace
{
// The domain object lives for the process behind a strong handle.
std::atomic<uint32_t> g_DomainHandle{0};

// ToString is managed code and can throw in its turn, so it runs under CatchManaged. When no text
// comes back, the full class name is used, and the report still says what kind of exception it
// was.
std::string DescribeException(Exception* exception)
{
    Object* thrown = nullptr;
    Object* text = CatchManaged(&thrown, [&] { return exception->ToString().AsObject(); });
    if (text == nullptr)
        return ClassFullName(exception->GetManagedClass());
    return static_cast<String*>(text)->ToUtf8();
}
} // namespace

// Double-checked creation: the common path is one atomic load, and the mutex is taken only while
// no handle has been seen. Handle value 0 means that the object has not been made yet.
Ref<AppDomain> AppDomain::get_CurrentDomain()
{
    if (zembla_get_domain() == nullptr)
        return nullptr;
    // The acquire load pairs with the release store below: a thread that sees the handle also sees
    // the finished object and its entry in the handle table.
    if (uint32_t handle = g_DomainHandle.load(std::memory_order_acquire))
        return static_cast<AppDomain*>(GetGCHandleTable().GetTarget(handle));
    static std::mutex s_Mutex;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Another thread may have stored the handle while this one waited for the lock. Relaxed order
    // is enough here because the mutex already orders the two threads.
    if (uint32_t handle = g_DomainHandle.load(std::memory_order_relaxed))
        return static_cast<AppDomain*>(GetGCHandleTable().GetTarget(handle));
    Ref<AppDomain> domain = New<AppDomain>();
    // Stored last, since from this moment other threads use the handle without taking the lock.
    g_DomainHandle.store(GetGCHandleTable().NewStrong(domain.Get()), std::memory_order_release);
    return domain;
}

// A null name is replaced before the conversion, so FromUtf8 is not handed a null pointer.
Ref<String> AppDomain::get_FriendlyName()
{
    return String::FromUtf8(
        zembla_domain_get_name(zembla_get_domain()) ? zembla_domain_get_name(zembla_get_domain()) : "");
}

void AppDomain::add_UnhandledException(Ref<UnhandledExceptionEventHandler> handler)
{
    // Combine returns its result as a plain Delegate, which must be stored for the handler to
    // count. Both operands are of the handler type, which is why the cast back needs no check.
    UnhandledException = Ref<UnhandledExceptionEventHandler>::FromObjectUnchecked(
        Delegate::Combine(UnhandledException, handler).AsObject());
}

void AppDomain::remove_UnhandledException(Ref<UnhandledExceptionEventHandler> handler)
{
    // A null result stands for no handlers, the case in which ReportUnhandledException falls back
    // to the plain report.
    UnhandledException = Ref<UnhandledExceptionEventHandler>::FromObjectUnchecked(
        Delegate::Remove(UnhandledException, handler).AsObject());
}

// Each handler runs on its own, so one that throws does not keep the others
// from the event; what it throws is reported, never raised again.
void ReportUnhandledException(Exception* exception)
{
    if (exception == nullptr)
        return;
    // Describing the exception or calling handlers would run managed code, which needs an attached
    // thread, so this path reports a fixed text only.
    if (CurrentManagedThread() == nullptr)
    {
        ReportRuntimeError("unhandled managed exception on a thread that is not attached to the domain");
        return;
    }
    // The outer catch covers the work around the handlers, such as creating the argument object or
    // fetching the invocation list. What a handler throws is caught inside the loop and does not
    // arrive here.
    Object* failure = nullptr;
    CatchManaged(&failure,
                 [&]() -> Object*
                 {
                     Ref<AppDomain> domain = AppDomain::get_CurrentDomain();
                     Ref<Delegate> handlers =
                         domain ? Ref<Delegate>(domain->UnhandledException) : Ref<Delegate>();
                     if (handlers.IsNull())
                     {
                         ReportRuntimeError("Unhandled Exception: " + DescribeException(exception));
                         return nullptr;
                     }
                     // One argument object is shared by all handlers. The false becomes
                     // get_IsTerminating.
                     Ref<UnhandledExceptionEventArgs> args =
                         New<UnhandledExceptionEventArgs>(Ref<Object>(exception), false);
                     // Fetched once before the first call, so a handler that adds or removes
                     // handlers replaces the field but does not change this loop.
                     Ref<Array<Ref<Delegate>>> parts = handlers->GetInvocationList();
                     for (int32_t i = 0; i < parts->Length(); ++i)
                     {
                         Delegate* handler = parts->Data()[i].Get();
                         // The order must match the parameters of
                         // UnhandledExceptionEventHandler::Invoke: sender, then event arguments.
                         void* handlerArgs[] = {domain.AsObject(), args.AsObject()};
                         // Declared inside the loop so that one handler's exception is not
                         // reported again after the next handler.
                         Object* thrown = nullptr;
                         CatchManaged(&thrown, [&] { return handler->InvokeWithArguments(handlerArgs); });
                         if (thrown != nullptr)
                             ReportRuntimeError("an unhandled-exception handler threw " +
                                                DescribeException(static_cast<Exception*>(thrown)));
                     }
                     return nullptr;
                 });
    if (failure != nullptr)
        ReportRuntimeError("the unhandled-exception event failed: " +
                           DescribeException(static_cast<Exception*>(failure)));
}

void ZemblaDescribe(ClassBuilder<UnhandledExceptionEventArgs>& c)
{
    c.Name("System", "UnhandledExceptionEventArgs")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, UnhandledExceptionEventArgs, m_Exception, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, UnhandledExceptionEventArgs, m_IsTerminating, kFieldAttrPrivate);
    c.Method<&UnhandledExceptionEventArgs::Ctor>(".ctor", kMethodAttrPublic | kMethodAttrSpecialName |
                                                              kMethodAttrRTSpecialName);
    c.Method<&UnhandledExceptionEventArgs::get_ExceptionObject>("get_ExceptionObject",
                                                                kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&UnhandledExceptionEventArgs::get_IsTerminating>("get_IsTerminating",
                                                              kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(UnhandledExceptionEventArgs);

void ZemblaDescribe(ClassBuilder<UnhandledExceptionEventHandler>& c)
{
    c.Name("System", "UnhandledExceptionEventHandler")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed);
    c.Method<&UnhandledExceptionEventHandler::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(UnhandledExceptionEventHandler);

// No constructor is registered: the object comes from get_CurrentDomain.
void ZemblaDescribe(ClassBuilder<AppDomain>& c)
{
    c.Name("System", "AppDomain").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, AppDomain, UnhandledException, kFieldAttrPrivate);
    c.Method<&AppDomain::get_CurrentDomain>("get_CurrentDomain", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&AppDomain::get_FriendlyName>("get_FriendlyName", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&AppDomain::add_UnhandledException>("add_UnhandledException",
                                                 kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&AppDomain::remove_UnhandledException>("remove_UnhandledException",
                                                    kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(AppDomain);
} // namespace zembla
