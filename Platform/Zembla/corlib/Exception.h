#pragma once

// System.Exception and the exceptions the runtime and the engine raise.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class Exception : public Object
{
    ZEMBLA_CLASS(Exception, Object)
public:
    void Ctor();
    void Ctor(Ref<String> message);
    void Ctor(Ref<String> message, Ref<Exception> innerException);
    virtual Ref<String> get_Message();
    // The managed frames the exception passed, innermost first, one line
    // each (see FormatStackTraceText); null when it was never raised.
    virtual Ref<String> get_StackTrace();
    Ref<Exception> get_InnerException() { return _innerException; }
    // Type and message, the inner exception after " ---> ", then the stack trace.
    Ref<String> ToString() override;
    int32_t get_HResult() { return _HResult; }

    Ref<String> _message;
    Ref<Exception> _innerException;
    Ref<String> _stackTraceString;
    int32_t _HResult;
    // (method, site) pairs recorded when the exception was raised.
    Ref<Array<void*>> _stackFrames;
};

class SystemException : public Exception
{
    ZEMBLA_CLASS(SystemException, Exception)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

// Each of these sets its HResult in both constructors.
#define ZEMBLA_SYSTEM_EXCEPTION(Name)                                                                        \
    class Name : public SystemException                                                                      \
    {                                                                                                        \
        ZEMBLA_CLASS(Name, SystemException)                                                                  \
    public:                                                                                                  \
        void Ctor();                                                                                         \
        void Ctor(Ref<String> message);                                                                      \
    };

ZEMBLA_SYSTEM_EXCEPTION(NullReferenceException)
ZEMBLA_SYSTEM_EXCEPTION(ArgumentException)
ZEMBLA_SYSTEM_EXCEPTION(IndexOutOfRangeException)
ZEMBLA_SYSTEM_EXCEPTION(InvalidCastException)
ZEMBLA_SYSTEM_EXCEPTION(OutOfMemoryException)
ZEMBLA_SYSTEM_EXCEPTION(SecurityException)
ZEMBLA_SYSTEM_EXCEPTION(MissingMethodException)
ZEMBLA_SYSTEM_EXCEPTION(NotSupportedException)
ZEMBLA_SYSTEM_EXCEPTION(InvalidOperationException)
ZEMBLA_SYSTEM_EXCEPTION(TargetException)
ZEMBLA_SYSTEM_EXCEPTION(NotImplementedException)
ZEMBLA_SYSTEM_EXCEPTION(ArithmeticException)
#undef ZEMBLA_SYSTEM_EXCEPTION

// An arithmetic operation or conversion whose result does not fit its type.
class OverflowException : public ArithmeticException
{
    ZEMBLA_CLASS(OverflowException, ArithmeticException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

// An argument that must not be null was null; the message names the parameter.
class ArgumentNullException : public ArgumentException
{
    ZEMBLA_CLASS(ArgumentNullException, ArgumentException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

// Wraps the exception of a method called through reflection.
class TargetInvocationException : public Exception
{
    ZEMBLA_CLASS(TargetInvocationException, Exception)
public:
    void Ctor();
    void Ctor(Ref<String> message);
    void Ctor(Ref<String> message, Ref<Exception> innerException);
};
} // namespace zembla
