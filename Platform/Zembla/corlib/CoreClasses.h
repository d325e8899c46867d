#pragma once

// The roots of the core library's class tree: System.ValueType, System.Enum,
// System.Type (one object per class) and System.Attribute.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstring>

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

// The class a System.Type object stands for; null for null or for an object
// of any other class. Component look-ups by type come through here on every
// call, inlined into their bindings: the class word of type objects is
// resolved once and compared without a virtual call (no class derives from
// SystemType).
inline Class* ClassFromSystemType(const Object* systemType)
{
    static const void* const s_SystemTypeWord = ClassOf<SystemType>()->objectVTable;
    if (systemType == nullptr)
        return nullptr;
    const void* word;
    std::memcpy(&word, static_cast<const void*>(systemType), sizeof(word));
    if (word == nullptr || word != s_SystemTypeWord)
        return nullptr;
    return static_cast<const SystemType*>(systemType)->m_Class;
}
} // namespace zembla
