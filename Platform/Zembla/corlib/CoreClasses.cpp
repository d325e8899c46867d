/*
 * Describes the root classes and the primitives to the runtime, gives Object its default behaviour
 * and makes the System.Type objects. Each ZemblaDescribe overload fills a ClassBuilder with the
 * name, image, flags and, where there are any, the members of one class. Object::GetType leads to
 * GetSystemType, which creates a type object on first request and stores its handle in the Class,
 * so later requests return the same object. The name methods of SystemType then read the Class
 * that GetSystemType put in m_Class.
 */
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/FieldOffset.h"

#include "Platform/Zembla/GCHandleTable.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
// ---- System.Object -------------------------------------------------------

Class* Object::GetManagedClass() const
{
    return ClassOf<Object>();
}

Ref<String> Object::ToString()
{
    // The default text is the class's full name, and this is what FormatComposite inserts for an
    // argument whose class does not override ToString.
    return String::FromUtf8(ClassFullName(GetManagedClass()));
}

int32_t Object::GetHashCode()
{
    // Objects never move, so the address identifies them for their lifetime.
    const auto address = reinterpret_cast<uintptr_t>(this);
    // The lowest four bits are dropped and those from bit 36 up are folded in, as the cast would
    // lose them: 0x2000000050 gives 0x200000005 ^ 2, cut to 7. A class that overrides Equals needs
    // a matching hash, or equal objects will hash differently.
    return static_cast<int32_t>((address >> 4) ^ (address >> 36));
}

bool Object::Equals(Ref<Object> other)
{
    // Compares identity, not content, so null gives false.
    return other.AsObject() == this;
}

Ref<SystemType> Object::GetType()
{
    SystemType* type = GetSystemType(GetManagedClass());
    // An existing class yields null just when its type object could not be allocated, hence this
    // exception.
    if (type == nullptr)
        RaiseOutOfMemoryException();
    return type;
}

void ZemblaDescribe(ClassBuilder<Object>& c)
{
    c.Name("System", "Object")
        .Image(kCorlibAssemblyName)
        .Kind(kTypeObject)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.Method<&Object::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Object::GetHashCode>("GetHashCode", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Object::Equals>("Equals", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Object::GetType>("GetType", kMethodAttrPublic);
}
ZEMBLA_REGISTER(Object);

void ZemblaDescribe(ClassBuilder<ValueType>& c)
{
    c.Name("System", "ValueType")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
}
ZEMBLA_REGISTER(ValueType);

void ZemblaDescribe(ClassBuilder<Enum>& c)
{
    c.Name("System", "Enum")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
}
ZEMBLA_REGISTER(Enum);

Class* ValueTypeClass()
{
    return ClassOf<ValueType>();
}

Class* EnumClass()
{
    return ClassOf<Enum>();
}

void ZemblaDescribe(ClassBuilder<Attribute>& c)
{
    c.Name("System", "Attribute")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
}
ZEMBLA_REGISTER(Attribute);

// ---- primitives ------------------------------------------------------------

namespace
{
// The primitives differ in name and kind alone, so their image and flags are kept in one place.
// The kind passed in has to match the C++ type of the builder.
template <class T> void DescribePrimitive(ClassBuilder<T>& c, const char* name, int32_t kind)
{
    c.Name("System", name)
        .Image(kCorlibAssemblyName)
        .Kind(kind)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
}
} // namespace

void ZemblaDescribe(ClassBuilder<void>& c)
{
    DescribePrimitive(c, "Void", kTypeVoid);
}
void ZemblaDescribe(ClassBuilder<bool>& c)
{
    DescribePrimitive(c, "Boolean", kTypeBoolean);
}
// char16_t is a C++ type of its own, distinct from uint16_t, which lets Char and UInt16 have
// separate descriptions at the same width.
void ZemblaDescribe(ClassBuilder<char16_t>& c)
{
    DescribePrimitive(c, "Char", kTypeChar);
}
void ZemblaDescribe(ClassBuilder<int8_t>& c)
{
    DescribePrimitive(c, "SByte", kTypeI1);
}
void ZemblaDescribe(ClassBuilder<uint8_t>& c)
{
    DescribePrimitive(c, "Byte", kTypeU1);
}
void ZemblaDescribe(ClassBuilder<int16_t>& c)
{
    DescribePrimitive(c, "Int16", kTypeI2);
}
void ZemblaDescribe(ClassBuilder<uint16_t>& c)
{
    DescribePrimitive(c, "UInt16", kTypeU2);
}
void ZemblaDescribe(ClassBuilder<int32_t>& c)
{
    DescribePrimitive(c, "Int32", kTypeI4);
}
void ZemblaDescribe(ClassBuilder<uint32_t>& c)
{
    DescribePrimitive(c, "UInt32", kTypeU4);
}
void ZemblaDescribe(ClassBuilder<int64_t>& c)
{
    DescribePrimitive(c, "Int64", kTypeI8);
}
void ZemblaDescribe(ClassBuilder<uint64_t>& c)
{
    DescribePrimitive(c, "UInt64", kTypeU8);
}
void ZemblaDescribe(ClassBuilder<float>& c)
{
    DescribePrimitive(c, "Single", kTypeR4);
}
void ZemblaDescribe(ClassBuilder<double>& c)
{
    DescribePrimitive(c, "Double", kTypeR8);
}
// IntPtr stands on void*, so its size follows the platform's pointers. SystemType's "_impl" field
// below is described with this type.
void ZemblaDescribe(ClassBuilder<void*>& c)
{
    DescribePrimitive(c, "IntPtr", kTypeI);
}
ZEMBLA_REGISTER(void);
ZEMBLA_REGISTER(bool);
ZEMBLA_REGISTER(char16_t);
ZEMBLA_REGISTER(int8_t);
ZEMBLA_REGISTER(uint8_t);
ZEMBLA_REGISTER(int16_t);
ZEMBLA_REGISTER(uint16_t);
ZEMBLA_REGISTER(int32_t);
ZEMBLA_REGISTER(uint32_t);
ZEMBLA_REGISTER(int64_t);
ZEMBLA_REGISTER(uint64_t);
ZEMBLA_REGISTER(float);
ZEMBLA_REGISTER(double);
ZEMBLA_REGISTER(void*);

// ---- System.Type -----------------------------------------------------------

Ref<String> SystemType::get_FullName()
{
    return String::FromUtf8(ClassFullName(m_Class));
}

Ref<String> SystemType::get_Name()
{
    // A type object without a class gives an empty name instead of dereferencing null; the
    // namespace is treated the same way.
    return String::FromUtf8(m_Class != nullptr ? m_Class->name : std::string());
}

Ref<String> SystemType::get_Namespace()
{
    return String::FromUtf8(m_Class != nullptr ? m_Class->namespaze : std::string());
}

Ref<String> SystemType::ToString()
{
    return get_FullName();
}

void ZemblaDescribe(ClassBuilder<SystemType>& c)
{
    c.Name("System", "Type").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSerializable);
    // Publishes m_Class under the managed name "_impl". The offset comes from the C++ member, so
    // the two names can change independently.
    c.Field<void*>("_impl", ZEMBLA_FIELD_OFFSET(SystemType, m_Class), kFieldAttrPrivate);
    c.Method<&SystemType::get_FullName>("get_FullName", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&SystemType::get_Name>("get_Name", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&SystemType::get_Namespace>("get_Namespace", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&SystemType::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&SystemType::InvokeMember>("InvokeMember", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&SystemType::get_AssemblyQualifiedName>("get_AssemblyQualifiedName",
                                                     kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<static_cast<Ref<SystemType> (*)(Ref<String>, bool)>(&SystemType::GetType)>("GetType",
                                                                                        kMethodAttrPublic);
}
ZEMBLA_REGISTER(SystemType);

SystemType* GetSystemType(Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    // The fast path takes no lock. The acquire pairs with the release store below: a thread that
    // sees the handle also sees m_Class filled in.
    if (uint32_t handle = klass->typeObjectHandle.load(std::memory_order_acquire))
        return static_cast<SystemType*>(GetGCHandleTable().GetTarget(handle));
    std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
    // Another thread may have made the object while this one waited, and a second one would break
    // comparison of types by identity. Relaxed order is enough because the mutex already orders
    // the accesses.
    if (uint32_t handle = klass->typeObjectHandle.load(std::memory_order_relaxed))
        return static_cast<SystemType*>(GetGCHandleTable().GetTarget(handle));
    auto* type = static_cast<SystemType*>(AllocateObject(ClassOf<SystemType>()));
    // Nothing is stored on failure, so a later call tries again.
    if (type == nullptr)
        return nullptr;
    type->m_Class = klass;
    // Has to come after m_Class is set, since the store makes the object visible to threads that
    // skip the lock. The Class keeps a handle number and no reference, so the strong handle is
    // what holds the object alive.
    klass->typeObjectHandle.store(GetGCHandleTable().NewStrong(type), std::memory_order_release);
    return type;
}
} // namespace zembla
