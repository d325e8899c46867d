#include "Platform/Zembla/corlib/Delegate.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Reflection.h"

#include <vector>

namespace zembla
{
namespace
{
std::vector<Delegate*> PartsOf(Delegate* d)
{
    std::vector<Delegate*> parts;
    if (d == nullptr)
        return parts;
    auto* multicast = static_cast<MulticastDelegate*>(d);
    if (ClassIsSubclassOf(d->GetManagedClass(), ClassOf<MulticastDelegate>(), false) && multicast->m_invocationList)
    {
        for (Ref<Delegate>& part : *multicast->m_invocationList)
            parts.push_back(part.Get());
    }
    else
        parts.push_back(d);
    return parts;
}

bool SamePart(Delegate* a, Delegate* b)
{
    return a->m_target.AsObject() == b->m_target.AsObject() && a->m_method == b->m_method;
}

// A delegate of the class over the parts: the single part itself, or a new
// combined delegate.
Ref<Delegate> FromParts(Class* klass, const std::vector<Delegate*>& parts)
{
    if (parts.empty())
        return nullptr;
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
    combined->m_target = parts.back()->m_target;
    combined->m_method = parts.back()->m_method;
    return combined;
}
} // namespace

bool Delegate::Equals(Ref<Object> other)
{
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

int32_t Delegate::GetHashCode()
{
    const auto method = reinterpret_cast<uintptr_t>(m_method);
    const auto target = reinterpret_cast<uintptr_t>(m_target.AsObject());
    return static_cast<int32_t>((method >> 4) ^ (target >> 4) ^ (target >> 36));
}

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
    if (a->GetManagedClass() != b->GetManagedClass())
        RaiseArgumentException("Delegates must be of the same type.");
    std::vector<Delegate*> parts = PartsOf(a.Get());
    std::vector<Delegate*> more = PartsOf(b.Get());
    parts.insert(parts.end(), more.begin(), more.end());
    return FromParts(a->GetManagedClass(), parts);
}

Ref<Delegate> Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (source.IsNull() || value.IsNull())
        return source;
    std::vector<Delegate*> parts = PartsOf(source.Get());
    std::vector<Delegate*> removed = PartsOf(value.Get());
    if (removed.size() > parts.size())
        return source;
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
    return source;
}

namespace
{
Object* InvokePart(Delegate* part, void** args)
{
    Method* method = part->m_method;
    if (method == nullptr || method->invoker == nullptr)
        RaiseNullReferenceException();
    ManagedFrame frame(method);
    return method->invoker(method->IsStatic() ? nullptr : part->m_target.AsObject(), args);
}
} // namespace

Object* Delegate::InvokeWithArguments(void** args)
{
    // Walks the parts in place: an invocation allocates nothing. Every
    // delegate is a MulticastDelegate (NewDelegate refuses other classes).
    {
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
    for (const Method* candidate : delegateClass->methods)
        if (candidate->name == "Invoke" && !candidate->IsStatic())
            invoke = candidate;
    if (invoke == nullptr)
        RaiseArgumentException("The delegate type has no Invoke method.");
    bool fits = invoke->ParameterCount() == method->ParameterCount() &&
                invoke->returnType->klass == method->returnType->klass;
    for (int32_t i = 0; fits && i < invoke->ParameterCount(); ++i)
    {
        const TypeDescriptor* expected = invoke->parameters[static_cast<size_t>(i)];
        const TypeDescriptor* actual = method->parameters[static_cast<size_t>(i)];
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
    return NewDelegate(delegateClass, target, method);
}

Ref<Delegate> Delegate::CreateDelegate(Ref<SystemType> type, Ref<Object> target, Ref<MethodInfo> method)
{
    if (type.IsNull())
        RaiseArgumentNullException("type");
    if (method.IsNull())
        RaiseArgumentNullException("method");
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
    if (!method->IsStatic() &&
        (target.IsNull() || !ClassIsSubclassOf(target->GetManagedClass(), method->klass, true)))
        RaiseArgumentException("A delegate to an instance method needs a target of the method's class.");
    if (!ClassIsSubclassOf(delegateClass, ClassOf<MulticastDelegate>(), false))
        RaiseArgumentException("Not a delegate type.");
    Object* object = AllocateObject(delegateClass);
    if (object == nullptr)
        RaiseOutOfMemoryException();
    auto* created = static_cast<Delegate*>(object);
    created->m_target = method->IsStatic() ? nullptr : target;
    created->m_method = method;
    return created;
}

void ZemblaDescribe(ClassBuilder<Delegate>& c)
{
    c.Name("System", "Delegate")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Delegate, m_target, kFieldAttrPrivate);
    c.Field<void*>("method", offsetof(Delegate, m_method), kFieldAttrPrivate);
    c.Method<&Delegate::get_Target>("get_Target", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&Delegate::Equals>("Equals", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Delegate::GetHashCode>("GetHashCode", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Delegate::GetInvocationList>("GetInvocationList", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Delegate::Combine>("Combine", kMethodAttrPublic);
    c.Method<&Delegate::Remove>("Remove", kMethodAttrPublic);
    c.Method<static_cast<Ref<Delegate> (*)(Ref<SystemType>, Ref<Object>, Ref<MethodInfo>)>(&Delegate::CreateDelegate)>(
        "CreateDelegate", kMethodAttrPublic);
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
