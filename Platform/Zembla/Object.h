#pragma once

// Managed objects and references.
//
// A managed class is a C++ class deriving from zembla::Object. Every object
// starts with a 16-byte header: the C++ vtable pointer, which serves as the
// class word (the virtual GetManagedClass maps it to the zembla::Class), and
// a monitor word. Fields follow in C++ layout, so field offsets reported by the
// metadata include the header.
//
// Objects live on the collected heap and are never constructed by C++: the
// runtime allocates zeroed memory and writes the class word, then runs the
// managed constructor (a method named Ctor) when one is asked for. Managed
// classes therefore keep the implicit C++ constructor and treat all-zero as
// the initial state of every field.
//
// Where references may live: in managed objects, on the stacks of attached
// threads, in static variables (managed statics) and behind GC handles. Never
// in malloc'd memory, standard containers or thread_local storage, which the
// collector does not scan.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace zembla
{
class Class;
class Object;
class String;
class SystemType;
template <class T> class Ref;
template <class T> class ClassBuilder;

template <class T> Class* ClassOf();

constexpr int32_t kObjectHeaderSize = 16;

[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseInvalidCastException();
bool ClassIsSubclassOf(const Class* klass, const Class* other, bool checkInterfaces);

// The class test of the checked conversions: ClassIsSubclassOf's answer, with
// an object of exactly the class asked for (nearly every one) passing without
// the out-of-line walk of its derivation.
inline bool ObjectClassIsA(const Class* klass, const Class* expected, bool checkInterfaces)
{
    if (klass == expected && klass != nullptr)
        return true;
    return ClassIsSubclassOf(klass, expected, checkInterfaces);
}

class Object
{
public:
    // The class word: every managed class overrides this through ZEMBLA_CLASS.
    virtual Class* GetManagedClass() const;

    virtual Ref<String> ToString();
    virtual int32_t GetHashCode();
    virtual bool Equals(Ref<Object> other);
    Ref<SystemType> GetType();

    uintptr_t m_Monitor;

    using ZemblaSelf = Object;
    friend void ZemblaDescribe(ClassBuilder<Object>& c);
};
static_assert(sizeof(Object) == kObjectHeaderSize, "the managed object header is two words");

template <class T> inline constexpr bool kIsObjectClass = std::is_base_of_v<Object, T>;

// Converts an object pointer to T*, going through dynamic_cast when T is an
// interface (interfaces are not primary bases of Object).
template <class T> inline T* ObjectAs(Object* object)
{
    if constexpr (kIsObjectClass<T>)
        return static_cast<T*>(object);
    else
        return dynamic_cast<T*>(object);
}

template <class T> inline Object* ObjectFrom(T* value)
{
    if constexpr (kIsObjectClass<T>)
        return static_cast<Object*>(value);
    else
        return dynamic_cast<Object*>(value);
}

#if defined(ZEMBLA_CHECK_FIELDS)
// Checking builds: while a class's layout is read (ReferenceMemberOffsets in
// ClassBuilder.h), every reference constructed inside the throw-away instance
// notes its offset, so that references the class does not declare are found.
struct ReferenceLayoutProbe
{
    const unsigned char* begin;
    const unsigned char* end;
    std::vector<int32_t>* offsets;
};
inline thread_local ReferenceLayoutProbe* t_ReferenceLayoutProbe = nullptr;

inline void NoteReferenceConstructed(const void* address)
{
    ReferenceLayoutProbe* probe = t_ReferenceLayoutProbe;
    if (probe == nullptr)
        return;
    const auto* at = static_cast<const unsigned char*>(address);
    if (at >= probe->begin && at < probe->end)
        probe->offsets->push_back(static_cast<int32_t>(at - probe->begin));
}
#endif

// A managed reference: one pointer to the start of the object.
template <class T> class Ref
{
public:
    using Element = T;

#if defined(ZEMBLA_CHECK_FIELDS)
    Ref()
    {
        NoteReferenceConstructed(this);
    }
    Ref(std::nullptr_t)
    {
        NoteReferenceConstructed(this);
    }
#else
    Ref() = default;
    Ref(std::nullptr_t) {}
#endif
    Ref(T* value) : m_Object(value ? ObjectFrom<T>(value) : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Object(other.AsObject())
    {
    }

    // Wraps an object known to be of class T (or derived); no check.
    static Ref FromObjectUnchecked(Object* object)
    {
        Ref result;
        result.m_Object = object;
        return result;
    }

    // Wraps an object after testing its class; a mismatch raises
    // System.InvalidCastException. Null stays null.
    static Ref FromObject(Object* object)
    {
        if (object != nullptr && !ObjectClassIsA(object->GetManagedClass(), ClassOf<T>(), true))
            RaiseInvalidCastException();
        return FromObjectUnchecked(object);
    }

    T* operator->() const
    {
        if (m_Object == nullptr)
            RaiseNullReferenceException();
        return ObjectAs<T>(m_Object);
    }
    T& operator*() const
    {
        return *operator->();
    }

    T* Get() const
    {
        return m_Object ? ObjectAs<T>(m_Object) : nullptr;
    }
    Object* AsObject() const
    {
        return m_Object;
    }
    bool IsNull() const
    {
        return m_Object == nullptr;
    }
    explicit operator bool() const
    {
        return m_Object != nullptr;
    }

    template <class U> bool operator==(const Ref<U>& other) const
    {
        return m_Object == other.AsObject();
    }
    bool operator==(std::nullptr_t) const
    {
        return m_Object == nullptr;
    }

private:
    Object* m_Object = nullptr;
};
static_assert(sizeof(Ref<Object>) == sizeof(void*), "a reference is one pointer");

template <class T> struct IsRef : std::false_type
{
};
template <class T> struct IsRef<Ref<T>> : std::true_type
{
};

// Tag types that mark the kind of a C++ type in the metadata.
struct ValueTypeTag
{
};
struct InterfaceTag
{
};
} // namespace zembla

// Inside the body of a managed reference class.
#define ZEMBLA_CLASS(Type, ParentType)                                                                       \
public:                                                                                                      \
    using ZemblaSelf = Type;                                                                                 \
    using ZemblaParent = ParentType;                                                                         \
    ::zembla::Class* GetManagedClass() const override                                                        \
    {                                                                                                        \
        return ::zembla::ClassOf<Type>();                                                                    \
    }                                                                                                        \
    friend void ZemblaDescribe(::zembla::ClassBuilder<Type>& c);                                             \
                                                                                                             \
private:

// Inside the body of a managed interface (an abstract C++ class that a managed
// class inherits next to its Object base).
#define ZEMBLA_INTERFACE(Type)                                                                               \
public:                                                                                                      \
    using ZemblaSelf = Type;                                                                                 \
    using ZemblaKind = ::zembla::InterfaceTag;                                                               \
    friend void ZemblaDescribe(::zembla::ClassBuilder<Type>& c);                                             \
                                                                                                             \
private:

// Inside the body of a managed value type (a plain struct without virtuals).
#define ZEMBLA_VALUE_TYPE(Type)                                                                              \
public:                                                                                                      \
    using ZemblaSelf = Type;                                                                                 \
    using ZemblaKind = ::zembla::ValueTypeTag;                                                               \
    friend void ZemblaDescribe(::zembla::ClassBuilder<Type>& c);

// After a managed enum, in its namespace.
#define ZEMBLA_ENUM(Type) void ZemblaDescribe(::zembla::ClassBuilder<Type>& c)

#include "Platform/Zembla/ClassBuilder.h"
