#pragma once

// System.Collections.Stack: the non-generic last-in first-out collection of
// object references (nulls allowed). A new stack has room for 16 items and
// doubles its room when full. Taking from an empty stack raises
// InvalidOperationException ("Stack empty."). Its enumerator walks from the
// top down and raises InvalidOperationException at the step after a change.

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Interfaces.h"

namespace zembla
{
class Stack : public Object
{
    ZEMBLA_CLASS(Stack, Object)
public:
    static constexpr int32_t _defaultCapacity = 16;

    void Ctor();
    // A negative capacity raises ArgumentException.
    void Ctor(int32_t initialCapacity);
    virtual int32_t get_Count() { return _size; }
    virtual void Push(Ref<Object> item);
    virtual Ref<Object> Pop();
    virtual Ref<Object> Peek();
    virtual void Clear();
    virtual bool Contains(Ref<Object> item);
    virtual Ref<IEnumerator> GetEnumerator();
    int32_t Capacity() const { return _array ? _array->Length() : 0; }

    Ref<Array<Ref<Object>>> _array;
    int32_t _size;
    int32_t _version;
};

class StackEnumerator final : public Object, public IEnumerator
{
    ZEMBLA_CLASS(StackEnumerator, Object)
public:
    bool MoveNext() override;
    Ref<Object> get_Current() override;
    void Reset() override;

    Ref<Stack> _stack;
    int32_t _index; // -2 before the start, -1 past the end
    int32_t _version;
    Ref<Object> _current;
};
} // namespace zembla
