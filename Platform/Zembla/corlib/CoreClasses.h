#pragma once

// The roots of the core library's class tree: System.ValueType, System.Enum,
// System.Type (one object per class) and System.Attribute.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class ValueType : public Object
{
    ZEMBLA_CLASS(ValueType, Object)
};

class Enum : public ValueType
{
    ZEMBLA_CLASS(Enum, ValueType)
};

class SystemType : public Object
{
    ZEMBLA_CLASS(SystemType, Object)
public:
    Ref<String> get_FullName();
    Ref<String> get_Name();
    Ref<String> get_Namespace();
    Ref<String> ToString() override;
    Ref<String> get_AssemblyQualifiedName();
    // Type.GetType(name, throwOnError): see FindTypeByName (corlib/Reflection);
    // with throwOnError a name that finds nothing raises TypeLoadException's
    // stand-in, ArgumentException.
    static Ref<SystemType> GetType(Ref<String> typeName, bool throwOnError);
    // Reflection call by name (methods only; see corlib/Reflection.h). The
    // binder, modifiers, culture and named parameters are not used.
    Ref<Object> InvokeMember(Ref<String> name, int32_t invokeAttr, Ref<Object> binder, Ref<Object> target,
                             Ref<Array<Ref<Object>>> args, Ref<Object> modifiers, Ref<Object> culture,
                             Ref<Object> namedParameters);

    Class* m_Class;
};

class Attribute : public Object
{
    ZEMBLA_CLASS(Attribute, Object)
};

// The System.Type object of a class, made on first request and kept for the
// life of the process; null for a null class.
SystemType* GetSystemType(Class* klass);
} // namespace zembla
