#pragma once

// System.Reflection: methods and parameters as objects (one MethodInfo per
// method, kept for the process), reflection invocation with arguments as
// objects, and the member search of Type.InvokeMember.

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Exception.h"

namespace zembla
{
// Binding flags of reflection searches.
enum BindingFlags : int32_t
{
    kBindingDeclaredOnly = 2,
    kBindingInstance = 4,
    kBindingStatic = 8,
    kBindingPublic = 16,
    kBindingNonPublic = 32,
    kBindingInvokeMethod = 256,
};

class MemberInfo : public Object
{
    ZEMBLA_CLASS(MemberInfo, Object)
};

class MethodBase : public MemberInfo
{
    ZEMBLA_CLASS(MethodBase, MemberInfo)
};

class ParameterInfo final : public Object
{
    ZEMBLA_CLASS(ParameterInfo, Object)
public:
    Ref<SystemType> get_ParameterType();
    int32_t get_Position() { return m_Position; }
    bool get_IsOut() { return m_ByRef; }

    Class* m_Class;
    int32_t m_Position;
    bool m_ByRef;
};

class MethodInfo final : public MethodBase
{
    ZEMBLA_CLASS(MethodInfo, MethodBase)
public:
    Ref<String> get_Name();
    Ref<SystemType> get_DeclaringType();
    bool get_IsStatic();
    Ref<Array<Ref<ParameterInfo>>> GetParameters();
    // Calls the method with the arguments as objects; the method's own
    // exception comes out wrapped in TargetInvocationException.
    Ref<Object> Invoke(Ref<Object> target, Ref<Array<Ref<Object>>> parameters);
    Ref<String> ToString() override;

    Method* m_Method;
};

// The method's MethodInfo; null for a null method.
MethodInfo* GetMethodInfo(Method* method);

// Calls the method with arguments as objects: values boxed (unboxed for the
// call), references as they are. A count or type that does not fit raises
// ArgumentException. Runs inside a frame for the method.
Object* InvokeWithBoxedArguments(Method* method, Object* target, Object** args, int32_t argumentCount);

// The first method of the class (and its bases unless kBindingDeclaredOnly)
// with the name that the flags admit (instance and/or static, public and/or
// non-public) and whose parameters accept the arguments; null when none does.
Method* FindMethodForArguments(Class* klass, const char* name, int32_t bindingFlags, Object** args, int32_t argumentCount);

// Type.InvokeMember for methods: finds the method as above, raises
// MissingMethodException when there is none, TargetException when an
// instance method has no target, and wraps the method's own exception in
// TargetInvocationException.
Ref<Object> InvokeMemberByName(Class* klass, const char* name, int32_t bindingFlags, Ref<Object> target,
                               Ref<Array<Ref<Object>>> args);
} // namespace zembla
