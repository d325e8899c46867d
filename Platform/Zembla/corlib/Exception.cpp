/*
 * Implements the managed exception classes: their constructors, their message and stack trace
 * text, and their registration with the runtime. Constructors run from the base class outwards,
 * each level replacing the HResult its base stored, so the most derived value remains. Message and
 * trace are worked out when asked for, from stored text if there is some and otherwise from the
 * class name or the captured frames. ToString joins these parts and recurses through the inner
 * exceptions. Most of the derived classes come from one macro, while TargetInvocationException is
 * written out because it also takes an inner exception.
 */
#include "Platform/Zembla/corlib/Exception.h"

#include "Platform/Zembla/ManagedFrame.h"
#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
// HRESULT values the class library gives its exceptions.
constexpr int32_t kHResultException = static_cast<int32_t>(0x80131500);
// The cast is needed because these values exceed the largest int32_t; they read as negative
// numbers, so 0x80131501 is -2146233087.
constexpr int32_t kHResultSystem = static_cast<int32_t>(0x80131501);
constexpr int32_t kHResultNullReference = static_cast<int32_t>(0x80004003);
constexpr int32_t kHResultArgument = static_cast<int32_t>(0x80070057);
constexpr int32_t kHResultIndexOutOfRange = static_cast<int32_t>(0x80131508);
constexpr int32_t kHResultInvalidCast = static_cast<int32_t>(0x80004002);
constexpr int32_t kHResultOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kHResultSecurity = static_cast<int32_t>(0x8013150A);
constexpr int32_t kHResultMissingMethod = static_cast<int32_t>(0x80131513);
constexpr int32_t kHResultNotSupported = static_cast<int32_t>(0x80131515);
constexpr int32_t kHResultInvalidOperation = static_cast<int32_t>(0x80131509);
constexpr int32_t kHResultTarget = static_cast<int32_t>(0x80131603);
constexpr int32_t kHResultNotImplemented = static_cast<int32_t>(0x80004001);
// The same value as kHResultNullReference, so an HResult alone cannot tell the two exceptions
// apart.
constexpr int32_t kHResultArgumentNull = static_cast<int32_t>(0x80004003);
constexpr int32_t kHResultArithmetic = static_cast<int32_t>(0x80070216);
constexpr int32_t kHResultOverflow = static_cast<int32_t>(0x80131516);
constexpr int32_t kHResultTargetInvocation = static_cast<int32_t>(0x80131604);

// Shared by every constructor registered here; the special-name flags mark ".ctor" as a name the
// runtime itself gives meaning to.
constexpr uint32_t kConstructorFlags = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;

// Registers what the exception classes have in common: name, type flags and the two basic
// constructors. T must declare both Ctor overloads, and the casts select which one each Method
// call binds. Further constructors are added by the caller.
template <class T> void DescribeException(ClassBuilder<T>& c, const char* namespaze, const char* name)
{
    c.Name(namespaze, name).Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.template Method<static_cast<void (T::*)()>(&T::Ctor)>(".ctor", kConstructorFlags);
    c.template Method<static_cast<void (T::*)(Ref<String>)>(&T::Ctor)>(".ctor", kConstructorFlags);
}
} // namespace

// Leaves _message unset, which is what makes get_Message build its default text.
void Exception::Ctor()
{
    _HResult = kHResultException;
}

void Exception::Ctor(Ref<String> message)
{
    _message = message;
    _HResult = kHResultException;
}

// Either argument may be null: a null message falls back to the default text, and a null inner
// exception is left out of ToString.
void Exception::Ctor(Ref<String> message, Ref<Exception> innerException)
{
    _message = message;
    _innerException = innerException;
    _HResult = kHResultException;
}

Ref<String> Exception::get_StackTrace()
{
    // Stored text takes precedence over the captured frames.
    if (_stackTraceString)
        return _stackTraceString;
    if (_stackFrames.IsNull())
        return nullptr;
    // The frames are turned into text on each call and the result is not kept, so repeated reads
    // repeat the work.
    return String::FromUtf8(FormatStackTraceText(ResolveCapturedFrames(_stackFrames.Get())));
}

Ref<String> Exception::get_Message()
{
    // Tests for null, not for empty: an empty message set on purpose is returned as it is. The
    // default text names the object's managed class, so a derived exception shows its own type.
    if (_message)
        return _message;
    return String::FromUtf8("Exception of type '" + ClassFullName(GetManagedClass()) + "' was thrown.");
}

// Builds the text in a fixed order: class name, message, inner exception, trace. With class name
// N, message "bad", no inner exception and no trace, the result is "N: bad".
Ref<String> Exception::ToString()
{
    std::string text = ClassFullName(GetManagedClass());
    Ref<String> message = get_Message();
    // An empty message adds nothing, so the class name is not followed by a dangling colon.
    if (message->Length() > 0)
        text += ": " + message->ToUtf8();
    // The inner exception's whole text, its own trace and inner exceptions included, comes before
    // this exception's trace.
    if (_innerException)
        text += " ---> " + _innerException->ToString()->ToUtf8();
    if (Ref<String> trace = get_StackTrace(); trace && trace->Length() > 0)
    {
        std::string lines = trace->ToUtf8();
        // One trailing newline is dropped so the result does not end in a line break: the trace
        // "a\nb\n" is appended as "\na\nb".
        if (!lines.empty() && lines.back() == '\n')
            lines.pop_back();
        text += "\n" + lines;
    }
    return String::FromUtf8(text);
}

void ZemblaDescribe(ClassBuilder<Exception>& c)
{
    DescribeException(c, "System", "Exception");
    ZEMBLA_FIELD(c, Exception, _message, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _innerException, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _stackTraceString, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _HResult, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _stackFrames, kFieldAttrPrivate);
    // DescribeException has already registered the other two constructors; this third one shares
    // the name ".ctor" and differs by its parameters.
    c.Method<static_cast<void (Exception::*)(Ref<String>, Ref<Exception>)>(&Exception::Ctor)>(
        ".ctor", kConstructorFlags);
    c.Method<&Exception::get_StackTrace>("get_StackTrace",
                                         kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&Exception::get_InnerException>("get_InnerException",
                                             kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&Exception::get_Message>("get_Message",
                                      kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&Exception::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Exception::get_HResult>("get_HResult", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Exception);

// Defines both constructors, the description and the registration of one exception class.
// Base::Ctor must run first, because it stores the base's own HResult, which the next line then
// replaces. #Type makes the managed name the same as the C++ name. The two overloads hide the
// inherited one that takes an inner exception.
#define ZEMBLA_DEFINE_EXCEPTION(Type, Base, Namespace, HResult)                                              \
    void Type::Ctor()                                                                                        \
    {                                                                                                        \
        Base::Ctor();                                                                                        \
        _HResult = HResult;                                                                                  \
    }                                                                                                        \
    void Type::Ctor(Ref<String> message)                                                                     \
    {                                                                                                        \
        Base::Ctor(message);                                                                                 \
        _HResult = HResult;                                                                                  \
    }                                                                                                        \
    void ZemblaDescribe(ClassBuilder<Type>& c)                                                               \
    {                                                                                                        \
        DescribeException(c, Namespace, #Type);                                                              \
    }                                                                                                        \
    ZEMBLA_REGISTER(Type);

// Base must be the class's direct base in its declaration, so that no level of the constructor
// chain is skipped. For OverflowException the HResult goes through 0x80131500, 0x80131501 and
// 0x80070216 before it ends as 0x80131516.
ZEMBLA_DEFINE_EXCEPTION(SystemException, Exception, "System", kHResultSystem)
ZEMBLA_DEFINE_EXCEPTION(NullReferenceException, SystemException, "System", kHResultNullReference)
ZEMBLA_DEFINE_EXCEPTION(ArgumentException, SystemException, "System", kHResultArgument)
ZEMBLA_DEFINE_EXCEPTION(IndexOutOfRangeException, SystemException, "System", kHResultIndexOutOfRange)
ZEMBLA_DEFINE_EXCEPTION(InvalidCastException, SystemException, "System", kHResultInvalidCast)
ZEMBLA_DEFINE_EXCEPTION(OutOfMemoryException, SystemException, "System", kHResultOutOfMemory)
ZEMBLA_DEFINE_EXCEPTION(SecurityException, SystemException, "System.Security", kHResultSecurity)
ZEMBLA_DEFINE_EXCEPTION(MissingMethodException, SystemException, "System", kHResultMissingMethod)
ZEMBLA_DEFINE_EXCEPTION(NotSupportedException, SystemException, "System", kHResultNotSupported)
ZEMBLA_DEFINE_EXCEPTION(InvalidOperationException, SystemException, "System", kHResultInvalidOperation)
ZEMBLA_DEFINE_EXCEPTION(TargetException, SystemException, "System.Reflection", kHResultTarget)
ZEMBLA_DEFINE_EXCEPTION(NotImplementedException, SystemException, "System", kHResultNotImplemented)
ZEMBLA_DEFINE_EXCEPTION(ArgumentNullException, ArgumentException, "System", kHResultArgumentNull)
ZEMBLA_DEFINE_EXCEPTION(ArithmeticException, SystemException, "System", kHResultArithmetic)
ZEMBLA_DEFINE_EXCEPTION(OverflowException, ArithmeticException, "System", kHResultOverflow)
#undef ZEMBLA_DEFINE_EXCEPTION

void TargetInvocationException::Ctor()
{
    // Derives straight from Exception, so SystemException's constructor and HResult play no part
    // here.
    Exception::Ctor();
    _HResult = kHResultTargetInvocation;
}

void TargetInvocationException::Ctor(Ref<String> message)
{
    Exception::Ctor(message);
    // Stored after the base constructor, which would otherwise overwrite it with
    // kHResultException.
    _HResult = kHResultTargetInvocation;
}

// The inner exception passed here is what get_InnerException returns and what ToString prints
// after the arrow.
void TargetInvocationException::Ctor(Ref<String> message, Ref<Exception> innerException)
{
    Exception::Ctor(message, innerException);
    _HResult = kHResultTargetInvocation;
}

void ZemblaDescribe(ClassBuilder<TargetInvocationException>& c)
{
    // Covers the two basic constructors; the one with an inner exception is registered separately
    // below.
    DescribeException(c, "System.Reflection", "TargetInvocationException");
    c.Method<static_cast<void (TargetInvocationException::*)(Ref<String>, Ref<Exception>)>(
        &TargetInvocationException::Ctor)>(".ctor", kConstructorFlags);
}
ZEMBLA_REGISTER(TargetInvocationException);
} // namespace zembla
