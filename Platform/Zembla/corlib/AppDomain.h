/*
 * Declares the managed types behind the event for exceptions that no code caught: handlers are
 * combined into one delegate field of the domain object, and each is called with that object as
 * sender and an argument object that holds the exception.
 */
#pragma once

// System.AppDomain (the one domain of the runtime) with its unhandled-exception
// event, and the event's argument and handler types.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/Exception.h"

namespace zembla
{
class UnhandledExceptionEventArgs final : public Object
{
    ZEMBLA_CLASS(UnhandledExceptionEventArgs, Object)
public:
    void Ctor(Ref<Object> exception, bool isTerminating)
    {
        m_Exception = exception;
        m_IsTerminating = isTerminating;
    }
    Ref<Object> get_ExceptionObject() { return m_Exception; }
    bool get_IsTerminating() { return m_IsTerminating; }

    Ref<Object> m_Exception;
    bool m_IsTerminating;
};

class UnhandledExceptionEventHandler final : public MulticastDelegate
{
    ZEMBLA_CLASS(UnhandledExceptionEventHandler, MulticastDelegate)
public:
    void Invoke(Ref<Object> sender, Ref<UnhandledExceptionEventArgs> e)
    {
        // The arguments travel as untyped slots, so their order and number must agree with the
        // parameters of this method.
        void* args[] = {DelegateArgument(sender), DelegateArgument(e)};
        InvokeWithArguments(args);
    }
};

class AppDomain final : public Object
{
    ZEMBLA_CLASS(AppDomain, Object)
public:
    // Null before the runtime has started.
    static Ref<AppDomain> get_CurrentDomain();
    Ref<String> get_FriendlyName();
    void add_UnhandledException(Ref<UnhandledExceptionEventHandler> handler);
    void remove_UnhandledException(Ref<UnhandledExceptionEventHandler> handler);

    // All registered handlers combined in one multicast delegate; null while there are none.
    Ref<UnhandledExceptionEventHandler> UnhandledException;
};
} // namespace zembla
