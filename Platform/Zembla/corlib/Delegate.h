#pragma once

// System.Delegate and System.MulticastDelegate.
//
// A delegate names a method and, for an instance method, its target. Every
// delegate type derives from MulticastDelegate; a combined delegate keeps its
// parts, flattened, in an invocation list (null for a single delegate) and
// takes the target and method of its last part. Delegates never change after
// creation: Combine and Remove make new ones. Two delegates are equal when
// they name the same target and method (combined ones: part by part).
//
// A delegate type's asynchronous pair (BeginInvoke, EndInvoke) runs the whole
// chain on a worker thread of the runtime (a Thread, attached to the collector
// while it runs): begin boxes the argument, starts the worker and returns the
// call's AsyncResult at once; the worker runs the chain, marks the call
// complete and then invokes the completion callback, if any, with that
// result, which carries the caller's state object. End waits for the chain to
// have run, raises there the exception the chain threw, and returns the
// chain's (boxed) result; a second end on one result raises
// InvalidOperationException.

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/corlib/Array.h"

namespace zembla
{
class AsyncCallback;
class AsyncResult;
class Exception;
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

protected:
    // The asynchronous pair's shared body, for delegate types of one argument.
    template <class A>
    Ref<AsyncResult> BeginInvokeWith(A& argument, Ref<AsyncCallback> callback, Ref<Object> state);
    Ref<Object> EndInvokeResult(Ref<AsyncResult> result);

private:
    Ref<AsyncResult> BeginAsyncCall(Ref<Object> argument, bool boxed, Ref<AsyncCallback> callback,
                                    Ref<Object> state);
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

// The record of one asynchronous call of a delegate (the members of
// System.IAsyncResult that callers read, and the delegate it belongs to).
class AsyncResult final : public Object
{
    ZEMBLA_CLASS(AsyncResult, Object)
public:
    Ref<Object> get_AsyncState() { return m_state; }
    bool get_IsCompleted();
    bool get_CompletedSynchronously() { return false; }
    Ref<Delegate> get_AsyncDelegate() { return m_delegate; }

    // The worker's body: the chain, the completion mark, the callback.
    static void Run(Ref<Object> call);
    // Blocks until the chain has run (acquire: what it wrote is visible).
    void WaitForCompletion();

    Ref<Delegate> m_delegate;
    // The argument: a boxed value when m_boxed, else the reference itself.
    Ref<Object> m_argument;
    Ref<AsyncCallback> m_callback;
    Ref<Object> m_state;
    Ref<Object> m_result;
    Ref<Exception> m_exception;
    bool m_boxed;
    // Set once by the worker when the chain has run; end calls count up.
    int32_t m_completed;
    int32_t m_endCalls;
};

// System.AsyncCallback: told that an asynchronous call has run.
class AsyncCallback final : public MulticastDelegate
{
    ZEMBLA_CLASS(AsyncCallback, MulticastDelegate)
public:
    void Invoke(Ref<AsyncResult> result)
    {
        void* args[] = {result.AsObject()};
        InvokeWithArguments(args);
    }
};

template <class A>
Ref<AsyncResult> Delegate::BeginInvokeWith(A& argument, Ref<AsyncCallback> callback, Ref<Object> state)
{
    if constexpr (IsRef<A>::value)
        return BeginAsyncCall(argument.AsObject(), false, callback, state);
    else
    {
        Object* box = BoxValue(ClassOf<A>(), &argument);
        if (box == nullptr)
            RaiseOutOfMemoryException();
        return BeginAsyncCall(box, true, callback, state);
    }
}

// A delegate of type D over the method; an instance method needs a target of
// its class (else ArgumentException), a static one ignores the target.
Ref<Delegate> NewDelegate(Class* delegateClass, Ref<Object> target, Method* method);
template <class D> Ref<D> NewDelegate(Ref<Object> target, Method* method)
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
template <class A> void* DelegateArgument(A& value)
{
    if constexpr (IsRef<A>::value)
        return value.AsObject();
    else
        return &value;
}
} // namespace zembla
