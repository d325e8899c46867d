#pragma once

// System.Reflection: methods and parameters as objects (one MethodInfo per
// method, kept for the process), reflection invocation with arguments as
// objects, and the member search of Type.InvokeMember.

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Exception.h"

#include <string>
#include <string_view>
#include <vector>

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
Method* FindMethodForArguments(Class* klass, const char* name, int32_t bindingFlags, Object** args,
                               int32_t argumentCount);

// ---- types by name and generic instances ----------------------------------

// Type.GetType(name, throwOnError: false) for "Namespace.Name" or
// "Namespace.Name, Assembly[, Version=..., ...]": without an assembly only
// the core library is searched. Null when nothing is found or the name has a
// form this runtime does not parse (generic arguments, arrays).
Class* FindTypeByName(std::string_view assemblyQualifiedName);
// Whether the type-name parser finds an assembly part in the name (a comma
// outside brackets).
bool TypeNameNamesAssembly(std::string_view typeName);
// "Namespace.Name, Assembly, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
std::string AssemblyQualifiedName(const Class* klass);
std::string AssemblyFullName(const Image* image);

// An open generic class whose instances are C++ templates announcing
// themselves with GenericInstanceOf; made once per call site.
Class* NewGenericDefinition(const char* assemblyName, const char* namespaze, const char* name, Class* parent,
                            uint32_t flags);
// Type.MakeGenericType: the instance over exactly these arguments. Classes
// are shared between reference types: when no instance over a reference-type
// argument has been made, the instance over System.Object lends its code and
// layout to a new class record whose System.Object parameters become the
// argument. Null for a value-type instance that was never made.
Class* MakeGenericType(Class* definition, const std::vector<Class*>& arguments);

// Type.GetMethod(name, flags, null, types, null) on one class (its bases are
// not searched): a method with exactly these parameter types, none by
// reference; the flags select instance/static and public/non-public.
Method* FindMethodByParameterTypes(const Class* klass, const char* name, int32_t bindingFlags,
                                   const std::vector<Class*>& parameterTypes);
// Type.GetConstructor(types): the public instance constructor with exactly these parameter types.
Method* FindConstructor(const Class* klass, const std::vector<Class*>& parameterTypes);
// Type.GetMethod(name, flags): the first method of that name that the flags
// admit, in the class and then its bases (unless kBindingDeclaredOnly); null
// when none does.
Method* FindMethodByName(const Class* klass, const char* name, int32_t bindingFlags);

// ---- custom attributes -----------------------------------------------------

// Type.GetCustomAttributes(attributeClass, inherit: false): the class's own
// attributes of that class or one derived from it (every attribute for a null
// class), each built anew, in declaration order, as an array whose element
// class is the attribute class (System.Object for a null class).
Ref<Object> GetClassCustomAttributes(const Class* klass, Class* attributeClass);
// MethodInfo.GetCustomAttributes(inherit: true): the method's own attributes,
// then for a virtual method those of the methods of that name and parameter
// count it overrides in the bases, as an array of System.Object.
Ref<Array<Ref<Object>>> GetMethodCustomAttributes(const Method* method);

// Type.InvokeMember for methods: finds the method as above, raises
// MissingMethodException when there is none, TargetException when an
// instance method has no target, and wraps the method's own exception in
// TargetInvocationException.
Ref<Object> InvokeMemberByName(Class* klass, const char* name, int32_t bindingFlags, Ref<Object> target,
                               Ref<Array<Ref<Object>>> args);
} // namespace zembla
