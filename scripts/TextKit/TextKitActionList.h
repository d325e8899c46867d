#pragma once

// TextKitActionList: an event that calls its callbacks in the order they
// were added, each at most once. Callbacks are equal when they name the same
// target and method; a table keyed by that equality finds a callback's node
// in constant time, so adding and removing never walk the list. Call walks
// from the first node and reads each successor after the callback returns,
// so a callback that removes itself (or a later one) does not stop the walk.
// Calling allocates nothing. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"

#include <cstdint>
#include <string>

namespace text_kit
{
zembla::Class* TextKitActionListDefinition(int arity);

// One registered callback: its place in the call order and in its bucket.
class TextKitActionNode : public zembla::Object
{
    ZEMBLA_CLASS(TextKitActionNode, zembla::Object)
public:
    zembla::Ref<zembla::Delegate> callback;
    zembla::Ref<TextKitActionNode> previous;
    zembla::Ref<TextKitActionNode> next;
    zembla::Ref<TextKitActionNode> nextInBucket;
    int32_t hash;
    // Cleared when the node leaves the list, so a walk standing on it can
    // still move on.
    bool linked;
};

// The callback chain and its look-up, shared by every argument form.
class TextKitActionListBase : public zembla::Object
{
    ZEMBLA_CLASS(TextKitActionListBase, zembla::Object)
public:
    void Ctor();

    int32_t get_Count() { return m_count; }

    // The first node of the call order (null when empty).
    zembla::Ref<TextKitActionNode> m_callbacks;
    zembla::Ref<TextKitActionNode> m_lastCallback;
    // Buckets of nodes by the callback's hash.
    zembla::Ref<zembla::Array<zembla::Ref<TextKitActionNode>>> m_nodeByCallback;
    int32_t m_count;

protected:
    void AddCallback(zembla::Ref<zembla::Delegate> callback);
    void RemoveCallback(zembla::Ref<zembla::Delegate> callback);
    // The node to call after this one, skipping nodes removed meanwhile.
    static TextKitActionNode* Successor(TextKitActionNode* node);

private:
    zembla::Ref<TextKitActionNode> Find(zembla::Ref<zembla::Delegate> callback, int32_t hash);
    void Rehash(int32_t bucketCount);
};

template <class... T> class TextKitActionList final : public TextKitActionListBase
{
public:
    using ZemblaSelf = TextKitActionList;
    using ZemblaParent = TextKitActionListBase;
    using Callback = OrvexEngine::ScriptAction<T...>;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<TextKitActionList>(); }

    void Add(zembla::Ref<Callback> callback) { AddCallback(zembla::Ref<zembla::Delegate>(callback.Get())); }
    void Remove(zembla::Ref<Callback> callback)
    {
        RemoveCallback(zembla::Ref<zembla::Delegate>(callback.Get()));
    }
    void Call(T... values)
    {
        for (TextKitActionNode* node = m_callbacks.Get(); node != nullptr; node = Successor(node))
            static_cast<Callback*>(node->callback.Get())->Invoke(values...);
    }

private:
    friend void ZemblaDescribe(zembla::ClassBuilder<TextKitActionList>& c)
    {
        if constexpr (sizeof...(T) == 0)
            c.Name("", "TextKitActionList");
        else
        {
            const std::string generic = "TextKitActionList`" + std::to_string(sizeof...(T));
            c.Name("", generic.c_str());
            c.GenericInstanceOf(TextKitActionListDefinition(static_cast<int>(sizeof...(T))),
                                {zembla::TypeClassOf<T>()...});
        }
        c.Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    }
};
} // namespace text_kit
