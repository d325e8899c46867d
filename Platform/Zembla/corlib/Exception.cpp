#include "Platform/Zembla/corlib/Exception.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
// HRESULT values the class library gives its exceptions.
constexpr int32_t kHResultException = static_cast<int32_t>(0x80131500);
constexpr int32_t kHResultSystem = static_cast<int32_t>(0x80131501);
constexpr int32_t kHResultNullReference = static_cast<int32_t>(0x80004003);
constexpr int32_t kHResultArgument = static_cast<int32_t>(0x80070057);
constexpr int32_t kHResultIndexOutOfRange = static_cast<int32_t>(0x80131508);
constexpr int32_t kHResultInvalidCast = static_cast<int32_t>(0x80004002);
constexpr int32_t kHResultOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kHResultSecurity = static_cast<int32_t>(0x8013150A);

constexpr uint32_t kConstructorFlags = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;

template<class T>
void DescribeException(ClassBuilder<T>& c, const char* namespaze, const char* name)
{
    c.Name(namespaze, name).Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.template Method<static_cast<void (T::*)()>(&T::Ctor)>(".ctor", kConstructorFlags);
    c.template Method<static_cast<void (T::*)(Ref<String>)>(&T::Ctor)>(".ctor", kConstructorFlags);
}
} // namespace

void Exception::Ctor()
{
    _HResult = kHResultException;
}

void Exception::Ctor(Ref<String> message)
{
    _message = message;
    _HResult = kHResultException;
}

Ref<String> Exception::get_Message()
{
    if (_message)
        return _message;
    return String::FromUtf8("Exception of type '" + ClassFullName(GetManagedClass()) + "' was thrown.");
}

Ref<String> Exception::ToString()
{
    std::string text = ClassFullName(GetManagedClass());
    Ref<String> message = get_Message();
    if (message->Length() > 0)
        text += ": " + message->ToUtf8();
    return String::FromUtf8(text);
}

void ZemblaDescribe(ClassBuilder<Exception>& c)
{
    DescribeException(c, "System", "Exception");
    ZEMBLA_FIELD(c, Exception, _message, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _innerException, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _stackTraceString, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Exception, _HResult, kFieldAttrPrivate);
    c.Method<&Exception::get_Message>("get_Message", kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
    c.Method<&Exception::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Exception::get_HResult>("get_HResult", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Exception);

#define ZEMBLA_DEFINE_EXCEPTION(Type, Base, Namespace, HResult)  \
    void Type::Ctor()                                            \
    {                                                            \
        Base::Ctor();                                            \
        _HResult = HResult;                                      \
    }                                                            \
    void Type::Ctor(Ref<String> message)                         \
    {                                                            \
        Base::Ctor(message);                                     \
        _HResult = HResult;                                      \
    }                                                            \
    void ZemblaDescribe(ClassBuilder<Type>& c)                   \
    {                                                            \
        DescribeException(c, Namespace, #Type);                  \
    }                                                            \
    ZEMBLA_REGISTER(Type);

ZEMBLA_DEFINE_EXCEPTION(SystemException, Exception, "System", kHResultSystem)
ZEMBLA_DEFINE_EXCEPTION(NullReferenceException, SystemException, "System", kHResultNullReference)
ZEMBLA_DEFINE_EXCEPTION(ArgumentException, SystemException, "System", kHResultArgument)
ZEMBLA_DEFINE_EXCEPTION(IndexOutOfRangeException, SystemException, "System", kHResultIndexOutOfRange)
ZEMBLA_DEFINE_EXCEPTION(InvalidCastException, SystemException, "System", kHResultInvalidCast)
ZEMBLA_DEFINE_EXCEPTION(OutOfMemoryException, SystemException, "System", kHResultOutOfMemory)
ZEMBLA_DEFINE_EXCEPTION(SecurityException, SystemException, "System.Security", kHResultSecurity)
#undef ZEMBLA_DEFINE_EXCEPTION
} // namespace zembla
