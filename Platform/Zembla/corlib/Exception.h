#pragma once

// System.Exception and the exceptions the runtime and the engine raise.

#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class Exception : public Object
{
    ZEMBLA_CLASS(Exception, Object)
public:
    void Ctor();
    void Ctor(Ref<String> message);
    virtual Ref<String> get_Message();
    Ref<String> ToString() override;
    int32_t get_HResult() { return _HResult; }

    Ref<String> _message;
    Ref<Exception> _innerException;
    Ref<String> _stackTraceString;
    int32_t _HResult;
};

class SystemException : public Exception
{
    ZEMBLA_CLASS(SystemException, Exception)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

// Each of these sets its HResult in both constructors.
#define ZEMBLA_SYSTEM_EXCEPTION(Name)   \
    class Name : public SystemException \
    {                                   \
        ZEMBLA_CLASS(Name, SystemException) \
    public:                             \
        void Ctor();                    \
        void Ctor(Ref<String> message); \
    };

ZEMBLA_SYSTEM_EXCEPTION(NullReferenceException)
ZEMBLA_SYSTEM_EXCEPTION(ArgumentException)
ZEMBLA_SYSTEM_EXCEPTION(IndexOutOfRangeException)
ZEMBLA_SYSTEM_EXCEPTION(InvalidCastException)
ZEMBLA_SYSTEM_EXCEPTION(OutOfMemoryException)
ZEMBLA_SYSTEM_EXCEPTION(SecurityException)
#undef ZEMBLA_SYSTEM_EXCEPTION
} // namespace zembla
