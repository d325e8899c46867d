#pragma once

// Describing managed classes next to their C++ definition.
//
// ClassOf<T>() gives the class record of a C++ type, describing it on first
// use: the record is filled from what C++ knows (kind, parent, sizes, class
// words) and then from the class's ZemblaDescribe function, which names it and
// lists its fields, methods, interfaces and attributes:
//
//   void ZemblaDescribe(zembla::ClassBuilder<Exception>& c)
//   {
//       c.Name("System", "Exception").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
//       ZEMBLA_FIELD(c, Exception, _message, kFieldAttrPrivate);
//       c.Method<&Exception::get_Message>("get_Message", kMethodAttrPublic);
//   }
//
// Field types and method signatures are deduced from the C++ types: Ref<U> is
// a reference to U, a non-const lvalue reference parameter is passed by
// reference, primitives map to the core library's primitive classes.

#include "Platform/Zembla/Class.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/Object.h"

#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace zembla
{
template <class E> class Array;
class ArrayBase;

// System.ValueType and System.Enum, the parents of value types and enums.
Class* ValueTypeClass();
Class* EnumClass();

// A new field or method of klass, appended to its list and owned by it; the
// builders of every described class share these, out of line.
Field* AppendField(Class* klass, const char* name, uint32_t flags, const TypeDescriptor* type);
Method* AppendMethod(Class* klass, const char* name, uint32_t flags);

constexpr const char* kCorlibAssemblyName = "mscorlib";

Object* AllocateObject(const Class* klass);
Object* BoxValue(const Class* klass, const void* value);
[[noreturn]] void RaiseOutOfMemoryException();
std::recursive_mutex& ClassDefinitionMutex();

// The text of a boxed number (corlib/CompositeFormat).
Ref<String> BoxedNumberText(double value, bool isSingle);
Ref<String> BoxedNumberText(int64_t value);
Ref<String> BoxedNumberText(uint64_t value);

// The boxed form of a value: the header, then the value. ToString,
// GetHashCode and Equals reach the value type's own members when it has them.
template <class V> class Boxed final : public Object
{
public:
    Class* GetManagedClass() const override { return ClassOf<V>(); }
    Ref<String> ToString() override
    {
        if constexpr (requires(V & value) { value.ToString(); })
            return m_Value.ToString();
        else if constexpr (std::is_floating_point_v<V>)
            return BoxedNumberText(static_cast<double>(m_Value), std::is_same_v<V, float>);
        else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> && !std::is_same_v<V, char16_t>)
        {
            if constexpr (std::is_signed_v<V>)
                return BoxedNumberText(static_cast<int64_t>(m_Value));
            else
                return BoxedNumberText(static_cast<uint64_t>(m_Value));
        }
        else
            return Object::ToString();
    }
    int32_t GetHashCode() override
    {
        if constexpr (requires(V & value) { value.GetHashCode(); })
            return m_Value.GetHashCode();
        else
            return Object::GetHashCode();
    }
    bool Equals(Ref<Object> other) override
    {
        if constexpr (requires(V & value, Ref<Object> argument) { value.Equals(argument); })
            return m_Value.Equals(other);
        else
            return Object::Equals(other);
    }
    V m_Value;
};

template <class T>
concept DescribedValueType = requires
{
    typename T::ZemblaKind;
}
&&std::is_same_v<typename T::ZemblaKind, ValueTypeTag>;
template <class T>
concept DescribedInterface = requires
{
    typename T::ZemblaKind;
}
&&std::is_same_v<typename T::ZemblaKind, InterfaceTag>;

template <class T>
inline constexpr bool kIsValueType =
    DescribedValueType<T> || std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, void*>;

// The class that a C++ field, parameter or element type stands for.
template <class X> Class* TypeClassOf()
{
    using D = std::remove_cvref_t<X>;
    if constexpr (IsRef<D>::value)
        return ClassOf<typename D::Element>();
    else
        return ClassOf<D>();
}

// The class word of a C++ class, read from a throw-away instance.
template <class X> void* VTableWord()
{
    alignas(X) unsigned char storage[sizeof(X)];
    std::memset(storage, 0, sizeof(storage));
    ::new (static_cast<void*>(storage)) X;
    void* word;
    std::memcpy(&word, storage, sizeof(word));
    return word;
}

struct FieldBuilder
{
    Field* field;
    template <class A> FieldBuilder& Attribute(const char* text = nullptr)
    {
        field->attributes.push_back(CustomAttribute{&ClassOf<A>, text});
        return *this;
    }
};

struct MethodBuilder
{
    zembla::Method* method;
    template <class A> MethodBuilder& Attribute(const char* text = nullptr)
    {
        method->attributes.push_back(CustomAttribute{&ClassOf<A>, text});
        return *this;
    }
    // An attribute built by its generator when the method's attributes are read.
    template <class A> MethodBuilder& Attribute(Object* (*generate)())
    {
        method->attributes.push_back(CustomAttribute{&ClassOf<A>, nullptr, generate});
        return *this;
    }
    // Marks the method as an instance of a generic method.
    MethodBuilder& GenericInstance()
    {
        method->generic = GenericState::kInstance;
        return *this;
    }
};

// ---- invokers ------------------------------------------------------------

template <class A> decltype(auto) ArgumentFrom(void* address)
{
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
        return *static_cast<D*>(address);
    else if constexpr (IsRef<D>::value)
        return D::FromObject(static_cast<Object*>(address));
    else
        return *static_cast<const D*>(address);
}

template <class R> Object* BoxResult(const R& result)
{
    if constexpr (IsRef<R>::value)
        return result.AsObject();
    else
    {
        Object* box = BoxValue(ClassOf<R>(), &result);
        if (box == nullptr)
            RaiseOutOfMemoryException();
        return box;
    }
}

template <class C> C* SelfFrom(Object* self)
{
    if (self == nullptr)
        RaiseNullReferenceException();
    if constexpr (kIsObjectClass<C>)
    {
        if (!ObjectClassIsA(self->GetManagedClass(), ClassOf<C>(), false))
            RaiseInvalidCastException();
        return static_cast<C*>(self);
    }
    else if constexpr (kIsValueType<C>)
    {
        if (self->GetManagedClass() != ClassOf<C>())
            RaiseInvalidCastException();
        return &static_cast<Boxed<C>*>(self)->m_Value;
    }
    else
    {
        C* result = dynamic_cast<C*>(self);
        if (result == nullptr)
            RaiseInvalidCastException();
        return result;
    }
}

template <class F> struct FunctionSignature;

template <class C, class R, class... A> struct MemberSignature
{
    static constexpr bool kStatic = false;
    using Return = R;
    template <auto Fn, size_t... I> static Object* Call(Object* self, void** args, std::index_sequence<I...>)
    {
        C* target = SelfFrom<C>(self);
        if constexpr (std::is_void_v<R>)
        {
            (target->*Fn)(ArgumentFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<std::remove_cvref_t<R>>((target->*Fn)(ArgumentFrom<A>(args[I])...));
    }
    template <auto Fn> static Object* Invoke(Object* self, void** args)
    {
        return Call<Fn>(self, args, std::index_sequence_for<A...>{});
    }
    template <auto Fn, size_t... I> static bool CallBool(Object* self, void** args, std::index_sequence<I...>)
    {
        return (SelfFrom<C>(self)->*Fn)(ArgumentFrom<A>(args[I])...);
    }
    template <auto Fn> static bool InvokeBool(Object* self, void** args)
    {
        return CallBool<Fn>(self, args, std::index_sequence_for<A...>{});
    }
};

template <class R, class... A> struct StaticSignature
{
    static constexpr bool kStatic = true;
    using Return = R;

    template <auto Fn, size_t... I> static Object* Call(void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            Fn(ArgumentFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<std::remove_cvref_t<R>>(Fn(ArgumentFrom<A>(args[I])...));
    }
    template <auto Fn> static Object* Invoke(Object*, void** args)
    {
        return Call<Fn>(args, std::index_sequence_for<A...>{});
    }
    template <auto Fn, size_t... I> static bool CallBool(void** args, std::index_sequence<I...>)
    {
        return Fn(ArgumentFrom<A>(args[I])...);
    }
    template <auto Fn> static bool InvokeBool(Object*, void** args)
    {
        return CallBool<Fn>(args, std::index_sequence_for<A...>{});
    }
};

template <class C, class R, class... A> struct FunctionSignature<R (C::*)(A...)> : MemberSignature<C, R, A...>
{
    using Params = void(A...);
};
template <class C, class R, class... A>
struct FunctionSignature<R (C::*)(A...) const> : MemberSignature<const C, R, A...>
{
    using Params = void(A...);
};
template <class C, class R, class... A>
struct FunctionSignature<R (C::*)(A...) noexcept> : MemberSignature<C, R, A...>
{
    using Params = void(A...);
};
template <class C, class R, class... A>
struct FunctionSignature<R (C::*)(A...) const noexcept> : MemberSignature<const C, R, A...>
{
    using Params = void(A...);
};
template <class R, class... A> struct FunctionSignature<R (*)(A...)> : StaticSignature<R, A...>
{
    using Params = void(A...);
};
template <class R, class... A> struct FunctionSignature<R (*)(A...) noexcept> : StaticSignature<R, A...>
{
    using Params = void(A...);
};

template <class A> const TypeDescriptor* ParameterTypeOf()
{
    Class* klass = TypeClassOf<A>();
    if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
        return &klass->byRefType;
    else
        return &klass->byvalType;
}

template <class P> struct ParameterList;
template <class... A> struct ParameterList<void(A...)>
{
    static std::vector<const TypeDescriptor*> Get() { return {ParameterTypeOf<A>()...}; }
};

template <class T> Object* InvokeDefaultConstructor(Object* self, void**)
{
    SelfFrom<T>(self)->Ctor();
    return nullptr;
}

// ---- the builder ---------------------------------------------------------

template <class T> class ClassBuilder
{
public:
    using Type = T;
    explicit ClassBuilder(Class* klass) : m_Class(klass) {}

    Class* GetClass() const { return m_Class; }

    ClassBuilder& Name(const char* namespaze, const char* name)
    {
        m_Class->namespaze = namespaze;
        m_Class->name = name;
        return *this;
    }
    ClassBuilder& Image(const char* assemblyName)
    {
        m_Class->image = GetOrCreateImage(assemblyName);
        return *this;
    }
    // Adds to the flags the kind already implies (interface, abstract).
    ClassBuilder& Flags(uint32_t flags)
    {
        m_Class->flags |= flags;
        return *this;
    }
    ClassBuilder& Kind(int32_t kind)
    {
        m_Class->kind = kind;
        return *this;
    }
    template <class I> ClassBuilder& Implements()
    {
        static_assert(std::is_base_of_v<I, T>, "a managed class implements an interface by deriving from it");
        m_Class->interfaces.push_back(ClassOf<I>());
        return *this;
    }
    template <class D> ClassBuilder& DeclaringClass()
    {
        m_Class->declaringClass = ClassOf<D>();
        return *this;
    }
    template <class A> ClassBuilder& Attribute(const char* text = nullptr)
    {
        m_Class->attributes.push_back(CustomAttribute{&ClassOf<A>, text});
        return *this;
    }
    // An attribute built by its generator when the class's attributes are read.
    template <class A> ClassBuilder& Attribute(Object* (*generate)())
    {
        m_Class->attributes.push_back(CustomAttribute{&ClassOf<A>, nullptr, generate});
        return *this;
    }
    ClassBuilder& GenericInstanceOf(Class* definition, std::initializer_list<Class*> arguments)
    {
        m_Class->genericDefinition = definition;
        m_Class->genericArguments.assign(arguments.begin(), arguments.end());
        m_Class->kind = kTypeGenericInst;
        return *this;
    }

    // An instance field at the given offset of the C++ type (ZEMBLA_FIELD).
    template <class M> FieldBuilder Field(const char* name, size_t offset, uint32_t flags)
    {
        zembla::Field* field = AddField(name, flags, &TypeClassOf<M>()->byvalType);
        field->offset = static_cast<int32_t>(offset) + (kIsValueType<T> ? kObjectHeaderSize : 0);
        if constexpr (IsRef<std::remove_cvref_t<M>>::value)
            m_Class->hasReferences = true;
        else if (TypeClassOf<M>()->hasReferences)
            m_Class->hasReferences = true;
        return FieldBuilder{field};
    }

    // A static or literal field at the address of a C++ static.
    template <class M> FieldBuilder StaticField(const char* name, M* address, uint32_t flags)
    {
        zembla::Field* field = AddField(name, flags | kFieldAttrStatic, &TypeClassOf<M>()->byvalType);
        field->staticAddress = const_cast<void*>(static_cast<const void*>(address));
        return FieldBuilder{field};
    }

    template <auto Fn> MethodBuilder Method(const char* name, uint32_t flags)
    {
        using Signature = FunctionSignature<decltype(Fn)>;
        zembla::Method* method =
            AddMethod(name, flags | (Signature::kStatic ? static_cast<uint32_t>(kMethodAttrStatic) : 0u));
        method->parameters = ParameterList<typename Signature::Params>::Get();
        if constexpr (std::is_void_v<typename Signature::Return>)
            method->returnType = &ClassOf<void>()->byvalType;
        else
            method->returnType = &TypeClassOf<typename Signature::Return>()->byvalType;
        method->invoker = &Signature::template Invoke<Fn>;
        if constexpr (std::is_same_v<std::remove_cvref_t<typename Signature::Return>, bool>)
            method->boolInvoker = &Signature::template InvokeBool<Fn>;
        return MethodBuilder{method};
    }

    // An open generic method: listed, found by name, never invoked.
    MethodBuilder GenericMethodDefinition(const char* name,
                                          std::initializer_list<const TypeDescriptor*> parameters,
                                          uint32_t flags)
    {
        zembla::Method* method = AddMethod(name, flags);
        method->parameters.assign(parameters.begin(), parameters.end());
        method->returnType = &ClassOf<void>()->byvalType;
        method->generic = GenericState::kDefinition;
        return MethodBuilder{method};
    }

private:
    zembla::Field* AddField(const char* name, uint32_t flags, const TypeDescriptor* type)
    {
        return AppendField(m_Class, name, flags, type);
    }
    zembla::Method* AddMethod(const char* name, uint32_t flags) { return AppendMethod(m_Class, name, flags); }

    Class* m_Class;
};

// ---- describing a class --------------------------------------------------

template <class T> void PrepareClassRecord(Class* klass)
{
    if constexpr (std::is_void_v<T>)
    {
        klass->kind = kTypeVoid;
        klass->isValueType = true;
        klass->parent = ValueTypeClass();
    }
    else if constexpr (kIsObjectClass<T>)
    {
        klass->kind = kTypeClass;
        if constexpr (!std::is_same_v<T, Object>)
        {
            klass->parent = ClassOf<typename T::ZemblaParent>();
            klass->hasReferences = klass->parent->hasReferences;
        }
        klass->instanceSize = static_cast<int32_t>(sizeof(T));
        klass->valueSize = static_cast<int32_t>(sizeof(void*));
        klass->arrayVTable = VTableWord<Array<Ref<T>>>();
    }
    else if constexpr (DescribedInterface<T>)
    {
        klass->kind = kTypeClass;
        klass->isInterface = true;
        klass->flags |= kTypeAttrInterface | kTypeAttrAbstract;
        klass->castFromObject = [](Object* object) -> void* { return dynamic_cast<T*>(object); };
        klass->valueSize = static_cast<int32_t>(sizeof(void*));
        klass->arrayVTable = VTableWord<Array<Ref<T>>>();
    }
    else
    {
        static_assert(kIsValueType<T>,
                      "a managed class is an Object, an interface, a value type, an enum or a primitive");
        static_assert(alignof(T) <= 16, "boxed values start right after the header");
        klass->kind = kTypeValueType;
        klass->isValueType = true;
        klass->flags |= kTypeAttrSealed;
        if constexpr (std::is_enum_v<T>)
        {
            klass->parent = EnumClass();
            klass->enumBase = ClassOf<std::underlying_type_t<T>>();
            klass->flags |= kTypeAttrSerializable;
        }
        else
            klass->parent = ValueTypeClass();
        klass->valueSize = static_cast<int32_t>(sizeof(T));
        klass->instanceSize = static_cast<int32_t>(sizeof(Boxed<T>));
        klass->objectVTable = VTableWord<Boxed<T>>();
        klass->arrayVTable = VTableWord<Array<T>>();
    }
}

// Offsets of the words that the C++ constructor of X writes and objects made
// by the runtime would lack: the vtable pointer of an interface base that was
// not declared with Implements<I>(), or a field with a default member
// initializer (the runtime never runs C++ constructors). Found by building X
// over two different fillings and keeping the words that come out equal and
// non-zero.
template <class X> std::vector<int32_t> UnreproducedConstructorWords(const Class* klass)
{
    alignas(X) unsigned char zeroed[sizeof(X)];
    alignas(X) unsigned char filled[sizeof(X)];
    std::memset(zeroed, 0, sizeof(zeroed));
    std::memset(filled, 0xA5, sizeof(filled));
    // Keeps the fillings: the compiler may otherwise drop stores made before
    // an object's lifetime begins.
    asm volatile("" : : "r"(zeroed), "r"(filled) : "memory");
    ::new (static_cast<void*>(zeroed)) X;
    ::new (static_cast<void*>(filled)) X;
    std::vector<int32_t> offsets;
    for (size_t offset = sizeof(void*); offset + sizeof(void*) <= sizeof(X); offset += sizeof(void*))
    {
        // A byte the constructor wrote comes out the same over both fillings.
        bool written = false;
        for (size_t i = offset; i < offset + sizeof(void*); ++i)
            written |= zeroed[i] == filled[i] && zeroed[i] != 0;
        if (!written)
            continue;
        void* word;
        std::memcpy(&word, zeroed + offset, sizeof(word));
        bool reproduced = false;
        for (const auto& [interfaceOffset, interfaceWord] : klass->interfaceVTableWords)
            reproduced |= static_cast<size_t>(interfaceOffset) == offset && interfaceWord == word;
        if (!reproduced)
            offsets.push_back(static_cast<int32_t>(offset));
    }
    return offsets;
}

[[noreturn]] void FailUnreproducedConstructorWords(const Class* klass, const std::vector<int32_t>& offsets);

// Reads the class words of a C++ class from a throw-away instance: the
// primary vtable pointer and those of its interface subobjects. A class whose
// constructor writes anything more cannot be made by the runtime: that stops
// the process while the class is described, not later in a call through a
// null vtable.
template <class X> void CaptureObjectWords(Class* klass)
{
    alignas(X) unsigned char storage[sizeof(X)];
    std::memset(storage, 0, sizeof(storage));
    X* prototype = ::new (static_cast<void*>(storage)) X;
    std::memcpy(&klass->objectVTable, storage, sizeof(void*));
    std::vector<Class*> interfaces;
    CollectInterfaces(klass, interfaces);
    for (Class* implemented : interfaces)
    {
        auto* subobject = static_cast<unsigned char*>(implemented->castFromObject(prototype));
        if (subobject == nullptr || subobject == storage)
            continue;
        void* word;
        std::memcpy(&word, subobject, sizeof(word));
        klass->interfaceVTableWords.emplace_back(static_cast<int32_t>(subobject - storage), word);
    }
    std::vector<int32_t> unreproduced = UnreproducedConstructorWords<X>(klass);
    if (!unreproduced.empty())
        FailUnreproducedConstructorWords(klass, unreproduced);
}

// Offsets of the references a C++ type holds (its bases and value-type
// members included), measured in the class's object layout: from the start of
// an object, or of the boxed form for a value type. Read in checking builds by
// constructing a throw-away instance, where every Ref notes where it is; empty
// in other builds.
template <class X> std::vector<int32_t> ReferenceMemberOffsets()
{
    std::vector<int32_t> offsets;
#if defined(ZEMBLA_CHECK_FIELDS)
    alignas(X) unsigned char storage[sizeof(X)];
    std::memset(storage, 0, sizeof(storage));
    ReferenceLayoutProbe probe{storage, storage + sizeof(X), &offsets};
    ReferenceLayoutProbe* outer = std::exchange(t_ReferenceLayoutProbe, &probe);
    ::new (static_cast<void*>(storage)) X;
    t_ReferenceLayoutProbe = outer;
    if constexpr (kIsValueType<X>)
        for (int32_t& offset : offsets)
            offset += kObjectHeaderSize;
#endif
    return offsets;
}

// The offsets among referenceOffsets where the class (its bases included)
// declares no field of a reference type, directly or inside a value-type field.
std::vector<int32_t> UndeclaredReferenceOffsets(const Class* klass,
                                                const std::vector<int32_t>& referenceOffsets);
[[noreturn]] void FailUndeclaredReferences(const Class* klass, const std::vector<int32_t>& offsets);

// Checking builds: a reference a class holds without declaring it with
// ZEMBLA_FIELD stops the process while the class is described. The collector
// would not trace it: a class whose declared fields hold no reference is
// allocated from the heap the collector does not scan.
template <class T> void CheckDeclaredReferences([[maybe_unused]] const Class* klass)
{
#if defined(ZEMBLA_CHECK_FIELDS)
    constexpr bool kConstructible = std::is_default_constructible_v<T> && !std::is_abstract_v<T>;
    if constexpr (kConstructible && (kIsObjectClass<T> || DescribedValueType<T>))
    {
        std::vector<int32_t> undeclared = UndeclaredReferenceOffsets(klass, ReferenceMemberOffsets<T>());
        if (!undeclared.empty())
            FailUndeclaredReferences(klass, undeclared);
    }
#endif
}

template <class T> void DescribeClass(Class* klass)
{
    PrepareClassRecord<T>(klass);
    ClassBuilder<T> builder(klass);
    if constexpr (std::is_enum_v<T>)
    {
        // The instance field that holds an enum's value.
        auto* field = new Field;
        field->name = "value__";
        field->flags = kFieldAttrPublic | kFieldAttrSpecialName | kFieldAttrRTSpecialName;
        field->type = &klass->enumBase->byvalType;
        field->parent = klass;
        field->offset = kObjectHeaderSize;
        klass->fields.push_back(field);
    }
    ZemblaDescribe(builder);
    if constexpr (kIsObjectClass<T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        CaptureObjectWords<T>(klass);
    CheckDeclaredReferences<T>(klass);
    if constexpr (kIsObjectClass<T> && !std::is_abstract_v<T>)
    {
        if constexpr (requires(T & object) { object.Finalize(); })
            klass->finalizer = [](Object* object) { static_cast<T*>(object)->Finalize(); };
        if constexpr (requires(T & object) { object.Ctor(); })
        {
            bool hasDefaultConstructor = false;
            for (const zembla::Method* method : klass->methods)
                hasDefaultConstructor |= method->name == ".ctor" && method->parameters.empty();
            if (!hasDefaultConstructor)
            {
                auto* method = new Method;
                method->name = ".ctor";
                method->flags = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
                method->klass = klass;
                method->returnType = &ClassOf<void>()->byvalType;
                method->invoker = &InvokeDefaultConstructor<T>;
                klass->methods.push_back(method);
            }
        }
    }
    klass->byvalType = TypeDescriptor{klass->kind, klass, false};
    klass->byRefType = TypeDescriptor{klass->kind, klass, true};
}

template <class T> struct ClassResolver
{
    // Every class check of a managed object comes through here (its
    // GetManagedClass): the described record is one load, inlined; only the
    // first request describes the class.
    static Class* Get()
    {
        if (Class* klass = s_Described.load(std::memory_order_acquire)) [[likely]]
            return klass;
        return Describe();
    }

private:
    __attribute__((noinline)) static Class* Describe()
    {
        // A class being described may meet itself (a field of its own type):
        // the describing thread then gets the record it is filling.
        std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
        if (Class* klass = s_Described.load(std::memory_order_relaxed))
            return klass;
        if (s_Describing != nullptr)
            return s_Describing;
        s_Describing = new Class;
        DescribeClass<T>(s_Describing);
        RegisterClassRecord(s_Describing);
        s_Described.store(s_Describing, std::memory_order_release);
        return s_Describing;
    }

    static inline constinit std::atomic<Class*> s_Described{nullptr};
    static inline constinit Class* s_Describing = nullptr;
};

template <class E> struct ClassResolver<Array<E>>
{
    static Class* Get() { return ArrayClassOf(TypeClassOf<E>(), 1); }
};

template <class T> Class* ClassOf()
{
    return ClassResolver<std::remove_cv_t<T>>::Get();
}

// Creates an object of class T and runs its managed constructor (Ctor) with
// the arguments; a class without Ctor stays zeroed.
template <class T, class... A> Ref<T> New(A&&... arguments)
{
    Object* object = AllocateObject(ClassOf<T>());
    if (object == nullptr)
        RaiseOutOfMemoryException();
    T* typed = static_cast<T*>(object);
    if constexpr (sizeof...(A) > 0 || requires(T & value) { value.Ctor(); })
        typed->Ctor(std::forward<A>(arguments)...);
    return Ref<T>(typed);
}

// Primitive classes of the core library.
void ZemblaDescribe(ClassBuilder<void>& c);
void ZemblaDescribe(ClassBuilder<bool>& c);
void ZemblaDescribe(ClassBuilder<char16_t>& c);
void ZemblaDescribe(ClassBuilder<int8_t>& c);
void ZemblaDescribe(ClassBuilder<uint8_t>& c);
void ZemblaDescribe(ClassBuilder<int16_t>& c);
void ZemblaDescribe(ClassBuilder<uint16_t>& c);
void ZemblaDescribe(ClassBuilder<int32_t>& c);
void ZemblaDescribe(ClassBuilder<uint32_t>& c);
void ZemblaDescribe(ClassBuilder<int64_t>& c);
void ZemblaDescribe(ClassBuilder<uint64_t>& c);
void ZemblaDescribe(ClassBuilder<float>& c);
void ZemblaDescribe(ClassBuilder<double>& c);
void ZemblaDescribe(ClassBuilder<void*>& c);
} // namespace zembla

// An instance field of a managed class or value type, in declaration order.
#define ZEMBLA_FIELD(builder, Type, member, flags)                                                           \
    (builder).template Field<decltype(Type::member)>(#member, ZEMBLA_FIELD_OFFSET(Type, member), (flags))

#include "Platform/Zembla/corlib/Array.h"
