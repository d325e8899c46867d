#pragma once

// System.Delegate and System.MulticastDelegate.
//
// A delegate names a method and, for an instance method, its target. Every
// delegate type derives from MulticastDelegate; a combined delegate keeps its
// parts, flattened, in an invocation list (null for a single delegate) and
// takes the target and method of its last part. Delegates never change after
// creation: Combine and Remove make new ones. Two delegates are equal when
// they name the same target and method (combined ones: part by part).

#include "Platform/Zembla/corlib/Array.h"

namespace zembla
{
class MethodInfo;
class SystemType;

class Delegate : public Object
{
    ZEMBLA_CLASS(Delegate, Object)
public:
    Ref<Object> get_Target() { return m_target; }
    bool Equals(Ref<Object> other) override;
    int32_t GetHashCode() override;
    // The parts in call order (a single delegate: itself).
    Ref<Array<Ref<Delegate>>> GetInvocationList();

    // Null operands give the other one; parts of different delegate types
    // raise ArgumentException.
    static Ref<Delegate> Combine(Ref<Delegate> a, Ref<Delegate> b);
    // Removes the last occurrence of value's parts, in a row, from source;
    // null when nothing is left.
    static Ref<Delegate> Remove(Ref<Delegate> source, Ref<Delegate> value);

    // Calls every part in order with the invoker's argument array (see
    // MethodInvoker); returns the last part's result. An exception stops the
    // call and propagates.
    Object* InvokeWithArguments(void** args);

    // Delegate.CreateDelegate(type, target, method): see CreateDelegate below.
    static Ref<Delegate> CreateDelegate(Ref<SystemType> type, Ref<Object> target, Ref<MethodInfo> method);
    // The method of the delegate (its last part's); Delegate.Method.
    Ref<MethodInfo> get_Method();

    Ref<Object> m_target;
    Method* m_method;
};

class MulticastDelegate : public Delegate
{
    ZEMBLA_CLASS(MulticastDelegate, Delegate)
public:
    Ref<Array<Ref<Delegate>>> m_invocationList;
};

// System.Action: a delegate without arguments or result.
class Action final : public MulticastDelegate
{
    ZEMBLA_CLASS(Action, MulticastDelegate)
public:
    void Invoke() { InvokeWithArguments(nullptr); }
};

// A delegate of type D over the method; an instance method needs a target of
// its class (else ArgumentException), a static one ignores the target.
Ref<Delegate> NewDelegate(Class* delegateClass, Ref<Object> target, Method* method);
template<class D>
Ref<D> NewDelegate(Ref<Object> target, Method* method)
{
    return Ref<D>::FromObjectUnchecked(NewDelegate(ClassOf<D>(), target, method).AsObject());
}

// Delegate.CreateDelegate: a delegate of the class over the method, after
// checking the method against the class's Invoke: the same parameter count
// and result, value-type parameters of the same type, reference-type
// parameters related by inheritance either way (the argument is cast when the
// method is called). A mismatch raises ArgumentException; a null class or
// method ArgumentNullException.
Ref<Delegate> CreateDelegate(Class* delegateClass, Ref<Object> target, Method* method);

// The address a typed Invoke passes for one argument: the object for a
// reference, the value's address otherwise.
template<class A>
void* DelegateArgument(A& value)
{
    if constexpr (IsRef<A>::value)
        return value.AsObject();
    else
        return &value;
}
} // namespace zembla
