/*
 * Builds, compares and calls delegates, and runs their asynchronous calls. PartsOf flattens a
 * delegate into its single parts and FromParts builds one back, so Combine and Remove work on
 * plain vectors and leave their operands untouched. Calls go through InvokeWithArguments to
 * InvokePart, which hands the argument array to the method's invoker. An asynchronous call shares
 * one AsyncResult between two threads: BeginAsyncCall fills it and starts a worker on
 * AsyncResult::Run, which stores the result or exception before setting m_completed, and
 * EndInvokeResult waits for that mark before reading either. The descriptions at the end give the
 * runtime the names by which methods such as Run and Invoke are looked up.
 */
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/FieldOffset.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/corlib/Thread.h"

#include <atomic>
#include <vector>

namespace zembla
{
namespace
{
// Null gives no parts, a combined delegate the entries of its list, and a single delegate itself.
// Lists hold only single parts, because Combine flattens both operands through here, so one level
// of unpacking is enough.
std::vector<Delegate*> PartsOf(Delegate* d)
{
    std::vector<Delegate*> parts;
    if (d == nullptr)
        return parts;
    auto* multicast = static_cast<MulticastDelegate*>(d);
    if (ClassIsSubclassOf(d->GetManagedClass(), ClassOf<MulticastDelegate>(), false) &&
        multicast->m_invocationList)
    {
        for (Ref<Delegate>& part : *multicast->m_invocationList)
            parts.push_back(part.Get());
    }
    else
        parts.push_back(d);
    return parts;
}

// Targets are compared by identity, not by their own Equals. Delegates to a static method hold a
// null target, so for them the method alone decides.
bool SamePart(Delegate* a, Delegate* b)
{
    return a->m_target.AsObject() == b->m_target.AsObject() && a->m_method == b->m_method;
}

// A delegate of the class over the parts: the single part itself, or a new
// combined delegate.
Ref<Delegate> FromParts(Class* klass, const std::vector<Delegate*>& parts)
{
    // Remove gets here with no parts when value covered the whole of source; null is then the
    // result.
    if (parts.empty())
        return nullptr;
    // A lone part is returned as the existing object, so removing B from [A, B] gives back the
    // very delegate A and no list of length one is made.
    if (parts.size() == 1)
        return parts.front();
    Object* object = AllocateObject(klass);
    if (object == nullptr)
        RaiseOutOfMemoryException();
    auto* combined = static_cast<MulticastDelegate*>(object);
    Ref<Array<Ref<Delegate>>> list = Array<Ref<Delegate>>::New(static_cast<int32_t>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        list->Data()[i] = parts[i];
    combined->m_invocationList = list;
    // Target and method mirror the last part, which is what get_Target, get_Method and GetHashCode
    // read without looking at the list.
    combined->m_target = parts.back()->m_target;
    combined->m_method = parts.back()->m_method;
    return combined;
}
} // namespace

bool Delegate::Equals(Ref<Object> other)
{
    // This test has to come before the static_cast below, which does no checking of its own.
    if (other.IsNull() || !ClassIsSubclassOf(other->GetManagedClass(), ClassOf<Delegate>(), false))
        return false;
    std::vector<Delegate*> mine = PartsOf(this);
    std::vector<Delegate*> theirs = PartsOf(static_cast<Delegate*>(other.AsObject()));
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (!SamePart(mine[i], theirs[i]))
            return false;
    return true;
}

// Agrees with Equals: delegates with equal parts have the same last part, and a combined delegate
// carries that part's target and method. The cast to 32 bits keeps address bits 4 to 35 of the
// target; the shift by 36 folds in the bits above them.
int32_t Delegate::GetHashCode()
{
    const auto method = reinterpret_cast<uintptr_t>(m_method);
    const auto target = reinterpret_cast<uintptr_t>(m_target.AsObject());
    return static_cast<int32_t>((method >> 4) ^ (target >> 4) ^ (target >> 36));
}

// The array is new on each call, so a caller that writes to it does not change the delegate's own
// list.
Ref<Array<Ref<Delegate>>> Delegate::GetInvocationList()
{
    std::vector<Delegate*> parts = PartsOf(this);
    Ref<Array<Ref<Delegate>>> list = Array<Ref<Delegate>>::New(static_cast<int32_t>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        list->Data()[i] = parts[i];
    return list;
}

Ref<Delegate> Delegate::Combine(Ref<Delegate> a, Ref<Delegate> b)
{
    if (a.IsNull())
        return b;
    if (b.IsNull())
        return a;
    // The classes must be identical, since the result is allocated as a's class and its parts are
    // all called with the same argument layout.
    if (a->GetManagedClass() != b->GetManagedClass())
        RaiseArgumentException("Delegates must be of the same type.");
    std::vector<Delegate*> parts = PartsOf(a.Get());
    std::vector<Delegate*> more = PartsOf(b.Get());
    // Order and duplicates are kept: [A, B] with [B, C] gives [A, B, B, C], and B is then called
    // twice.
    parts.insert(parts.end(), more.begin(), more.end());
    return FromParts(a->GetManagedClass(), parts);
}

Ref<Delegate> Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (source.IsNull() || value.IsNull())
        return source;
    std::vector<Delegate*> parts = PartsOf(source.Get());
    std::vector<Delegate*> removed = PartsOf(value.Get());
    // Besides being a shortcut, this keeps the unsigned subtraction in the loop below from
    // wrapping.
    if (removed.size() > parts.size())
        return source;
    // Tries the start positions from the last to the first. With source [A, B, C, B, C] and value
    // [B, C], start begins at 4 and the body first sees 3, which matches, leaving [A, B, C].
    // Testing before the decrement lets position 0 be tried without the unsigned counter wrapping
    // inside the body.
    for (size_t start = parts.size() - removed.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = SamePart(parts[start + i], removed[i]);
        if (!match)
            continue;
        parts.erase(parts.begin() + static_cast<ptrdiff_t>(start),
                    parts.begin() + static_cast<ptrdiff_t>(start + removed.size()));
        return FromParts(source->GetManagedClass(), parts);
    }
    // No run of parts matched: the result is source itself, not a copy.
    return source;
}

namespace
{
Object* InvokePart(Delegate* part, void** args)
{
    Method* method = part->m_method;
    if (method == nullptr || method->invoker == nullptr)
        RaiseNullReferenceException();
    // The frame object lives until the invoker returns or throws, so it covers exactly the call of
    // this part.
    ManagedFrame frame(method);
    return method->invoker(method->IsStatic() ? nullptr : part->m_target.AsObject(), args);
}
} // namespace

Object* Delegate::InvokeWithArguments(void** args)
{
    // Walks the parts in place: an invocation allocates nothing. Every
    // delegate is a MulticastDelegate (NewDelegate refuses other classes).
    {
        // A null list marks a single delegate, which is called directly at the end. The parts
        // share one args array, so a part that writes through an argument's address changes what
        // the later parts see.
        Array<Ref<Delegate>>* parts = static_cast<MulticastDelegate*>(this)->m_invocationList.Get();
        if (parts != nullptr)
        {
            Object* result = nullptr;
            const int32_t count = parts->Length();
            for (int32_t i = 0; i < count; ++i)
                result = InvokePart(parts->Data()[i].Get(), args);
            return result;
        }
    }
    return InvokePart(this, args);
}

Ref<Delegate> CreateDelegate(Class* delegateClass, Ref<Object> target, Method* method)
{
    if (delegateClass == nullptr)
        RaiseArgumentNullException("type");
    if (method == nullptr)
        RaiseArgumentNullException("method");
    if (!ClassIsSubclassOf(delegateClass, ClassOf<MulticastDelegate>(), false))
        RaiseArgumentException("Type must derive from Delegate.");
    const Method* invoke = nullptr;
    // Only an instance method named exactly "Invoke" counts; if there were several, the last one
    // in the list would be used.
    for (const Method* candidate : delegateClass->methods)
        if (candidate->name == "Invoke" && !candidate->IsStatic())
            invoke = candidate;
    if (invoke == nullptr)
        RaiseArgumentException("The delegate type has no Invoke method.");
    // The parameter counts are compared first, and the loop below stops as soon as fits is false,
    // so it never indexes past the end of either parameter list. Result classes must be identical;
    // inheritance is accepted for parameters only.
    bool fits = invoke->ParameterCount() == method->ParameterCount() &&
                invoke->returnType->klass == method->returnType->klass;
    for (int32_t i = 0; fits && i < invoke->ParameterCount(); ++i)
    {
        const TypeDescriptor* expected = invoke->parameters[static_cast<size_t>(i)];
        const TypeDescriptor* actual = method->parameters[static_cast<size_t>(i)];
        // By-reference and value-type kinds must agree before the classes are compared, because
        // they decide whether an argument slot holds an object or the address of a value.
        if (expected->byRef != actual->byRef || expected->klass->isValueType != actual->klass->isValueType)
            fits = false;
        else if (expected->klass->isValueType)
            fits = expected->klass == actual->klass;
        else
            fits = ClassIsSubclassOf(expected->klass, actual->klass, true) ||
                   ClassIsSubclassOf(actual->klass, expected->klass, true);
    }
    if (!fits)
        RaiseArgumentException("method arguments are incompatible");
    // The target has not been looked at yet; NewDelegate checks it against the method's class.
    return NewDelegate(delegateClass, target, method);
}

Ref<Delegate> Delegate::CreateDelegate(Ref<SystemType> type, Ref<Object> target, Ref<MethodInfo> method)
{
    if (type.IsNull())
        RaiseArgumentNullException("type");
    if (method.IsNull())
        RaiseArgumentNullException("method");
    // The namespace qualifier is needed: inside the class, the member of the same name hides the
    // free function.
    return zembla::CreateDelegate(type->m_Class, target, method->m_Method);
}

Ref<MethodInfo> Delegate::get_Method()
{
    return GetMethodInfo(m_method);
}

Ref<Delegate> NewDelegate(Class* delegateClass, Ref<Object> target, Method* method)
{
    if (method == nullptr)
        RaiseArgumentException("method");
    // InvokePart passes the target to the invoker without another check, so a null or unrelated
    // target is refused here.
    if (!method->IsStatic() &&
        (target.IsNull() || !ClassIsSubclassOf(target->GetManagedClass(), method->klass, true)))
        RaiseArgumentException("A delegate to an instance method needs a target of the method's class.");
    if (!ClassIsSubclassOf(delegateClass, ClassOf<MulticastDelegate>(), false))
        RaiseArgumentException("Not a delegate type.");
    Object* object = AllocateObject(delegateClass);
    if (object == nullptr)
        RaiseOutOfMemoryException();
    auto* created = static_cast<Delegate*>(object);
    // Dropping the target of a static method makes two delegates over that method equal, whatever
    // target was passed in. The invocation list is not set here: InvokeWithArguments relies on a
    // new object starting with it null.
    created->m_target = method->IsStatic() ? nullptr : target;
    created->m_method = method;
    return created;
}

// ---------------------------------------------------------------------------
// The asynchronous pair.

Ref<AsyncResult> Delegate::BeginAsyncCall(Ref<Object> argument, bool boxed, Ref<AsyncCallback> callback,
                                          Ref<Object> state)
{
    // The fields Run reads must be set before the worker starts, as the worker may run at once.
    Ref<AsyncResult> call = New<AsyncResult>();
    call->m_delegate = this;
    call->m_argument = argument;
    call->m_boxed = boxed;
    call->m_callback = callback;
    call->m_state = state;
    // Looked up once, by name and parameter count, so it depends on Run being described under that
    // name below. Run is static, hence the null target of the thread's delegate.
    static Method* const s_Run = zembla_class_find_method(ClassOf<AsyncResult>(), "Run", 1, 0);
    Ref<Thread> worker = New<Thread>(NewDelegate<ParameterizedThreadStart>(nullptr, s_Run));
    worker->Start(call.AsObject());
    return call;
}

Ref<Object> Delegate::EndInvokeResult(Ref<AsyncResult> result)
{
    if (result.IsNull())
        RaiseArgumentNullException("result");
    // The very delegate object that began the call is required; an equal one is refused.
    if (result->m_delegate.AsObject() != this)
        RaiseArgumentException("The IAsyncResult object provided does not match this delegate.");
    // fetch_add returns the earlier count: the first end call gets 0 and goes on, a second gets 1
    // and raises. Counting before the wait means that a second caller is refused at once, even
    // while the first is still blocked.
    if (std::atomic_ref<int32_t>(result->m_endCalls).fetch_add(1, std::memory_order_acq_rel) != 0)
        RaiseInvalidOperationException("EndInvoke can only be called once for each asynchronous operation.");
    // The exception and the result may be read only after this wait, which makes the worker's
    // writes to them visible.
    result->WaitForCompletion();
    if (!result->m_exception.IsNull())
        Raise(result->m_exception);
    return result->m_result;
}

bool AsyncResult::get_IsCompleted()
{
    // The acquire load pairs with the release store in Run: a caller that sees true also sees the
    // stored result or exception.
    return std::atomic_ref<int32_t>(m_completed).load(std::memory_order_acquire) != 0;
}

void AsyncResult::WaitForCompletion()
{
    std::atomic_ref<int32_t> completed(m_completed);
    // wait(0) sleeps only while the value is still 0. If the worker sets the mark between the load
    // and the wait, the wait returns at once and no wake-up is lost.
    while (completed.load(std::memory_order_acquire) == 0)
        completed.wait(0, std::memory_order_acquire);
}

void AsyncResult::Run(Ref<Object> record)
{
    Ref<AsyncResult> call = Ref<AsyncResult>::FromObject(record.AsObject());
    // Taken before the call, so that the catch below can tell TrimExceptionFrames the level this
    // method ran at.
    const int32_t depth = CurrentFrameDepth();
    try
    {
        // A boxed value is passed by the address of its contents, a
        // reference as itself.
        Object* argument = call->m_argument.AsObject();
        // Gives the same form as DelegateArgument does for a direct call: for a boxed value the
        // address just past the object header, for a reference the object pointer. There is one
        // slot because the asynchronous pair serves delegate types of one argument.
        void* args[] = {call->m_boxed
                            ? static_cast<void*>(reinterpret_cast<char*>(argument) + kObjectHeaderSize)
                            : static_cast<void*>(argument)};
        call->m_result = call->m_delegate->InvokeWithArguments(args);
    }
    catch (const ManagedThrow& thrown)
    {
        TrimExceptionFrames(thrown, depth);
        // Kept rather than rethrown: EndInvokeResult raises it on the thread that asks for the
        // result.
        call->m_exception = thrown.GetException();
    }
    std::atomic_ref<int32_t> completed(call->m_completed);
    // Must follow the writes of m_result and m_exception, since the release store publishes them
    // to waiting threads.
    completed.store(1, std::memory_order_release);
    completed.notify_all();
    // Called after the mark is set, so a callback may end the call itself; before it, that end
    // would wait for a mark this same thread had yet to set.
    if (!call->m_callback.IsNull())
        call->m_callback->Invoke(call);
}

void ZemblaDescribe(ClassBuilder<AsyncResult>& c)
{
    c.Name("System.Runtime.Remoting.Messaging", "AsyncResult")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, AsyncResult, m_delegate, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_argument, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_callback, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_state, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_result, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_exception, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_boxed, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_completed, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AsyncResult, m_endCalls, kFieldAttrPrivate);
    c.Method<&AsyncResult::get_AsyncState>("get_AsyncState", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&AsyncResult::get_IsCompleted>("get_IsCompleted", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&AsyncResult::get_CompletedSynchronously>("get_CompletedSynchronously",
                                                       kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&AsyncResult::get_AsyncDelegate>("get_AsyncDelegate",
                                              kMethodAttrPublic | kMethodAttrSpecialName);
    // BeginAsyncCall finds the worker's body by this name and its single parameter, so a change
    // here must be made there too.
    c.Method<&AsyncResult::Run>("Run", kMethodAttrPrivate);
}
ZEMBLA_REGISTER(AsyncResult);

void ZemblaDescribe(ClassBuilder<AsyncCallback>& c)
{
    c.Name("System", "AsyncCallback").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSealed);
    // CreateDelegate searches a delegate class for this name to learn the signature a method has
    // to fit.
    c.Method<&AsyncCallback::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(AsyncCallback);

void ZemblaDescribe(ClassBuilder<Delegate>& c)
{
    c.Name("System", "Delegate")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Delegate, m_target, kFieldAttrPrivate);
    // The field holds a raw Method pointer, so it is described as void* with an explicit offset,
    // under the name "method".
    c.Field<void*>("method", ZEMBLA_FIELD_OFFSET(Delegate, m_method), kFieldAttrPrivate);
    c.Method<&Delegate::get_Target>("get_Target", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&Delegate::Equals>("Equals", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Delegate::GetHashCode>("GetHashCode", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Delegate::GetInvocationList>("GetInvocationList", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Delegate::Combine>("Combine", kMethodAttrPublic);
    c.Method<&Delegate::Remove>("Remove", kMethodAttrPublic);
    c.Method<static_cast<Ref<Delegate> (*)(Ref<SystemType>, Ref<Object>, Ref<MethodInfo>)>(
        &Delegate::CreateDelegate)>("CreateDelegate", kMethodAttrPublic);
    c.Method<&Delegate::get_Method>("get_Method", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Delegate);

void ZemblaDescribe(ClassBuilder<MulticastDelegate>& c)
{
    c.Name("System", "MulticastDelegate")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, MulticastDelegate, m_invocationList, kFieldAttrPrivate);
}
ZEMBLA_REGISTER(MulticastDelegate);

void ZemblaDescribe(ClassBuilder<Action>& c)
{
    c.Name("System", "Action").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSealed);
    c.Method<&Action::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Action);
} // namespace zembla
