/*
 * Keeps object references in an array that grows on demand, with the top item at index _size - 1.
 * Push, Pop and Clear each advance _version, and an enumerator copies that number when it is made.
 * The enumerator reads the stack's own array instead of a copy, so MoveNext and Reset compare the
 * two numbers before they do anything else. The describe functions register both classes and their
 * members under their managed names.
 */
#include "Platform/Zembla/corlib/Stack.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
constexpr uint32_t kPublicVirtual = kMethodAttrPublic | kMethodAttrVirtual;
constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;

[[noreturn]] void RaiseStackEmpty()
{
    RaiseInvalidOperationException("Stack empty.");
}
} // namespace

void Stack::Ctor()
{
    Ctor(_defaultCapacity);
}

void Stack::Ctor(int32_t initialCapacity)
{
    if (initialCapacity < 0)
        RaiseArgumentException("initialCapacity");
    _array = Array<Ref<Object>>::New(initialCapacity);
    _size = 0;
    _version = 0;
}

void Stack::Push(Ref<Object> item)
{
    // A null array is treated as full, so the first Push creates one when none exists yet.
    if (_array.IsNull() || _size == _array->Length())
    {
        // Doubling zero would never make room, so a stack made with capacity 0 grows to 16 first.
        // One made with capacity 3 grows to 6, then 12.
        const int32_t capacity = Capacity() == 0 ? _defaultCapacity : Capacity() * 2;
        Ref<Array<Ref<Object>>> larger = Array<Ref<Object>>::New(capacity);
        for (int32_t i = 0; i < _size; ++i)
            larger->Data()[i] = _array->Data()[i];
        _array = larger;
    }
    _array->Data()[_size++] = item;
    ++_version;
}

Ref<Object> Stack::Pop()
{
    if (_size == 0)
        RaiseStackEmpty();
    Ref<Object> item = _array->Data()[--_size];
    // The emptied slot no longer keeps the popped object referenced, and Clear relies on slots
    // from _size upwards being null.
    _array->Data()[_size] = nullptr;
    ++_version;
    return item;
}

Ref<Object> Stack::Peek()
{
    if (_size == 0)
        RaiseStackEmpty();
    return _array->Data()[_size - 1];
}

void Stack::Clear()
{
    // Only the slots in use need emptying. The array itself stays, so the capacity reached so far
    // is kept.
    for (int32_t i = 0; i < _size; ++i)
        _array->Data()[i] = nullptr;
    _size = 0;
    ++_version;
}

bool Stack::Contains(Ref<Object> item)
{
    for (int32_t i = 0; i < _size; ++i)
    {
        Ref<Object> candidate = _array->Data()[i];
        // A null entry matches only a null item, and is handled first because Equals cannot be
        // called on it. For other entries identity is tried before the stored object's own Equals.
        if (candidate.IsNull() ? item.IsNull() : (candidate == item || candidate->Equals(item)))
            return true;
    }
    return false;
}

Ref<IEnumerator> Stack::GetEnumerator()
{
    Ref<StackEnumerator> enumerator = New<StackEnumerator>();
    enumerator->_stack = Ref<Stack>(this);
    enumerator->_index = -2;
    enumerator->_version = _version;
    return Ref<IEnumerator>(enumerator.Get());
}

bool StackEnumerator::MoveNext()
{
    if (_version != _stack->_version)
        RaiseInvalidOperationException("Collection was modified; enumeration operation may not execute.");
    // The walk starts from the size at the first step. With three items _index goes from 3 to 2, 1
    // and 0, and the fourth call ends the walk.
    if (_index == -2)
        _index = _stack->_size;
    if (_index <= 0)
    {
        // At -1 further calls land here again and keep returning false until Reset.
        _index = -1;
        _current = nullptr;
        return false;
    }
    --_index;
    _current = _stack->_array->Data()[_index];
    return true;
}

Ref<Object> StackEnumerator::get_Current()
{
    // Both marks, -2 and -1, are negative, so one test covers before the start and past the end.
    // The version is not compared here, so the item last reached stays readable after the stack
    // has changed.
    if (_index < 0)
        RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    return _current;
}

void StackEnumerator::Reset()
{
    // Reset does not adopt the stack's new version: once the stack has changed, a new enumerator
    // is needed.
    if (_version != _stack->_version)
        RaiseInvalidOperationException("Collection was modified; enumeration operation may not execute.");
    _index = -2;
    _current = nullptr;
}

void ZemblaDescribe(ClassBuilder<Stack>& c)
{
    c.Name("System.Collections", "Stack")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.StaticField("_defaultCapacity", &Stack::_defaultCapacity, kFieldAttrPrivate | kFieldAttrLiteral);
    ZEMBLA_FIELD(c, Stack, _array, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Stack, _size, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Stack, _version, kFieldAttrPrivate);
    // The cast selects one of the two Ctor overloads, since the bare name would be ambiguous as a
    // template argument.
    c.Method<static_cast<void (Stack::*)()>(&Stack::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (Stack::*)(int32_t)>(&Stack::Ctor)>(".ctor", kConstructor);
    c.Method<&Stack::get_Count>("get_Count", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&Stack::Push>("Push", kPublicVirtual);
    c.Method<&Stack::Pop>("Pop", kPublicVirtual);
    c.Method<&Stack::Peek>("Peek", kPublicVirtual);
    c.Method<&Stack::Clear>("Clear", kPublicVirtual);
    c.Method<&Stack::Contains>("Contains", kPublicVirtual);
    c.Method<&Stack::GetEnumerator>("GetEnumerator", kPublicVirtual);
}
ZEMBLA_REGISTER(Stack);

void ZemblaDescribe(ClassBuilder<StackEnumerator>& c)
{
    c.Name("System.Collections", "StackEnumerator").Image(kCorlibAssemblyName).Flags(kTypeAttrNotPublic);
    c.Implements<IEnumerator>();
    ZEMBLA_FIELD(c, StackEnumerator, _stack, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, StackEnumerator, _index, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, StackEnumerator, _version, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, StackEnumerator, _current, kFieldAttrPrivate);
    c.Method<&StackEnumerator::MoveNext>("MoveNext", kPublicVirtual);
    c.Method<&StackEnumerator::get_Current>("get_Current", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&StackEnumerator::Reset>("Reset", kPublicVirtual);
}
ZEMBLA_REGISTER(StackEnumerator);
} // namespace zembla
