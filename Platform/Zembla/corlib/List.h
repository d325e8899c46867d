#pragma once

// System.Collections.Generic.List`1. The engine reads a list's fields
// directly: the items array is the second field the class lists, and the
// 32-bit count follows the items reference in the object.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/Array.h"

#include "Platform/Zembla/corlib/Delegate.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace zembla
{
// The open generic class "List`1"; its instances register on first use.
Class* GenericListDefinition();
// The open generic delegate "Comparison`1".
Class* GenericComparisonDefinition();

// System.Comparison`1: compares two values (negative, zero, positive).
template <class T> class Comparison final : public MulticastDelegate
{
public:
    using ZemblaSelf = Comparison;
    using ZemblaParent = MulticastDelegate;
    Class* GetManagedClass() const override { return ClassOf<Comparison>(); }

    int32_t Invoke(T x, T y)
    {
        void* arguments[] = {DelegateArgument(x), DelegateArgument(y)};
        Object* result = InvokeWithArguments(arguments);
        if (result == nullptr)
            RaiseNullReferenceException();
        return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(result) + kObjectHeaderSize);
    }

private:
    friend void ZemblaDescribe(ClassBuilder<Comparison>& c)
    {
        c.Name("System", "Comparison`1")
            .Image(kCorlibAssemblyName)
            .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable)
            .GenericInstanceOf(GenericComparisonDefinition(), {TypeClassOf<T>()});
        c.template Method<&Comparison::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
    }
};

template <class E> class List final : public Object
{
public:
    using ZemblaSelf = List;
    using ZemblaParent = Object;
    Class* GetManagedClass() const override { return ClassOf<List>(); }

    static constexpr int32_t _defaultCapacity = 4;

    void Ctor() { _items = Array<E>::New(0); }
    void Ctor(int32_t capacity)
    {
        if (capacity < 0)
            RaiseArgumentException("capacity");
        _items = Array<E>::New(capacity);
    }

    int32_t get_Count() { return _size; }
    int32_t get_Capacity() { return _items ? _items->Length() : 0; }

    void Add(E item)
    {
        if (_items.IsNull() || _size == _items->Length())
            Grow(_size + 1);
        _items->Data()[_size++] = item;
        ++_version;
    }
    E get_Item(int32_t index)
    {
        if (index < 0 || index >= _size)
            RaiseIndexOutOfRangeException();
        return _items->Data()[index];
    }
    void set_Item(int32_t index, E item)
    {
        if (index < 0 || index >= _size)
            RaiseIndexOutOfRangeException();
        _items->Data()[index] = item;
        ++_version;
    }
    // Later elements move down one place.
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= _size)
            RaiseIndexOutOfRangeException();
        for (int32_t i = index; i + 1 < _size; ++i)
            _items->Data()[i] = _items->Data()[i + 1];
        _items->Data()[--_size] = E();
        ++_version;
    }
    // Copies the elements into the array from the index on; a null array
    // raises ArgumentNullException, too little room ArgumentException.
    void CopyTo(Ref<Array<E>> array, int32_t arrayIndex)
    {
        if (array.IsNull())
            RaiseArgumentNullException("array");
        if (arrayIndex < 0 || array->Length() - arrayIndex < _size)
            RaiseArgumentException("Destination array was not long enough.");
        for (int32_t i = 0; i < _size; ++i)
            array->Data()[arrayIndex + i] = _items->Data()[i];
    }
    // Sorts with the comparison (a null comparison raises ArgumentNullException).
    void Sort(Ref<Comparison<E>> comparison)
    {
        if (comparison.IsNull())
            RaiseArgumentNullException("comparison");
        if (_size > 1)
        {
            E* begin = _items->Data();
            std::stable_sort(begin, begin + _size,
                             [&](const E& a, const E& b) { return comparison->Invoke(a, b) < 0; });
        }
        ++_version;
    }
    // Elements that may hold references are cleared, so that the collector
    // keeps nothing alive through them; the others are left in place, since
    // the count alone says what the list holds.
    void Clear()
    {
        if (_items && _size > 0 && ElementsMayHoldReferences())
            for (int32_t i = 0; i < _size; ++i)
                _items->Data()[i] = E();
        _size = 0;
        ++_version;
    }

    Ref<Array<E>> _items;
    int32_t _size;
    int32_t _version;

private:
    // A reference, or a value type whose class traces references.
    static bool ElementsMayHoldReferences()
    {
        if constexpr (IsRef<E>::value)
            return true;
        else if constexpr (std::is_arithmetic_v<E> || std::is_enum_v<E>)
            return false;
        else
        {
            const Class* klass = TypeClassOf<E>();
            return !klass->isValueType || klass->hasReferences;
        }
    }

    void Grow(int32_t minimum)
    {
        int32_t capacity = _items ? _items->Length() : 0;
        capacity = capacity == 0 ? _defaultCapacity : capacity * 2;
        if (capacity < minimum)
            capacity = minimum;
        Ref<Array<E>> larger = Array<E>::New(capacity);
        for (int32_t i = 0; i < _size; ++i)
            larger->Data()[i] = _items->Data()[i];
        _items = larger;
    }

    friend void ZemblaDescribe(ClassBuilder<List>& c)
    {
        c.Name("System.Collections.Generic", "List`1")
            .Image(kCorlibAssemblyName)
            .Flags(kTypeAttrPublic | kTypeAttrSerializable | kTypeAttrBeforeFieldInit)
            .GenericInstanceOf(GenericListDefinition(), {TypeClassOf<E>()});
        c.StaticField("_defaultCapacity", &List::_defaultCapacity, kFieldAttrPrivate | kFieldAttrLiteral);
        ZEMBLA_FIELD(c, List, _items, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, List, _size, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, List, _version, kFieldAttrPrivate);
        c.template Method<static_cast<void (List::*)()>(&List::Ctor)>(
            ".ctor", kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName);
        c.template Method<static_cast<void (List::*)(int32_t)>(&List::Ctor)>(
            ".ctor", kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName);
        c.template Method<&List::get_Count>("get_Count", kMethodAttrPublic | kMethodAttrSpecialName);
        c.template Method<&List::get_Capacity>("get_Capacity", kMethodAttrPublic | kMethodAttrSpecialName);
        c.template Method<&List::Add>("Add", kMethodAttrPublic);
        c.template Method<&List::get_Item>("get_Item", kMethodAttrPublic | kMethodAttrSpecialName);
        c.template Method<&List::set_Item>("set_Item", kMethodAttrPublic | kMethodAttrSpecialName);
        c.template Method<&List::Clear>("Clear", kMethodAttrPublic);
    }
};

static_assert(ZEMBLA_FIELD_OFFSET(List<int32_t>, _size) ==
                  ZEMBLA_FIELD_OFFSET(List<int32_t>, _items) + sizeof(void*),
              "the count follows the items reference");
} // namespace zembla
