/*
 * Holds a node's children, either by position in a list or by key in a dictionary, and serves
 * look-ups, writes, removals and walks on them. A miss by index in the list or by key in the map
 * returns a placeholder tied to this container, and a write through it comes back through Append
 * or Insert. The inherited Append itself calls Insert with an empty key. Ctor must run first,
 * since the other methods use its collection without a check.
 */
#include "scripts/json/JsonNode.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Guid.h"

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

// ---- JsonListNode ----

namespace
{
// Room for a few children up front saves the empty array a container would
// otherwise start with; replies hold many small containers.
constexpr int32_t kInitialCapacity = 4;
} // namespace

void JsonListNode::Ctor()
{
    items = zembla::New<ItemList>(kInitialCapacity);
}

void JsonListNode::Insert(Ref<String>, Ref<JsonValueNode> node)
{
    items->Add(node);
}

// An index outside the list gives a placeholder with a null key, whose first write appends. With
// two elements, GetAt(5) followed by SetInt(7) puts "7" at index 2, not 5.
Ref<JsonValueNode> JsonListNode::GetAt(int32_t index)
{
    if (index >= 0 && index < items->get_Count())
        return items->get_Item(index);
    return zembla::New<JsonPendingNode>(Ref<JsonValueNode>(this), Ref<String>());
}

void JsonListNode::SetAt(int32_t index, Ref<JsonValueNode> node)
{
    if (index >= 0 && index < items->get_Count())
        items->set_Item(index, node);
    else
        items->Add(node);
}

// A list has no keys, so even "0" misses, and a write through the placeholder appends.
Ref<JsonValueNode> JsonListNode::GetChild(Ref<String>)
{
    return zembla::New<JsonPendingNode>(Ref<JsonValueNode>(this), Ref<String>());
}

void JsonListNode::SetChild(Ref<String>, Ref<JsonValueNode> node)
{
    items->Add(node);
}

int32_t JsonListNode::ChildCount()
{
    return items->get_Count();
}

Ref<JsonValueNode> JsonListNode::RemoveAt(int32_t index)
{
    if (index < 0 || index >= items->get_Count())
        return nullptr;
    Ref<JsonValueNode> removed = items->get_Item(index);
    items->RemoveAt(index);
    return removed;
}

// Removes only the first match. The argument is returned whether or not it was found, so the
// result does not tell if the list changed.
Ref<JsonValueNode> JsonListNode::RemoveNode(Ref<JsonValueNode> node)
{
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        if (items->get_Item(i) == node)
        {
            items->RemoveAt(i);
            break;
        }
    }
    return node;
}

Ref<zembla::IEnumerator> JsonListNode::Children()
{
    // The list's version marks every change; a walk that sees it move stops.
    Ref<ItemList> list = items;
    const int32_t version = list->_version;
    for (int32_t i = 0;; ++i)
    {
        // Tested before the end check, so a change made after the last element was handed out
        // still raises instead of ending the walk quietly.
        if (list->_version != version)
            zembla::RaiseCollectionChangedDuringWalk();
        if (i >= list->get_Count())
            break;
        co_yield list->get_Item(i);
    }
}

// ---- JsonMapNode ----

void JsonMapNode::Ctor()
{
    entries = zembla::New<EntryMap>(kInitialCapacity);
}

void JsonMapNode::Insert(Ref<String> key, Ref<JsonValueNode> node)
{
    // Keyless children would otherwise share one key and replace each other; this way two Append
    // calls leave two entries.
    if (String::IsNullOrEmpty(key))
        key = zembla::Guid::NewGuid().ToString();
    entries->set_Item(key, node);
}

Ref<JsonValueNode> JsonMapNode::GetAt(int32_t index)
{
    if (index < 0 || index >= entries->get_Count())
        return nullptr;
    return entries->ValueAt(index);
}

void JsonMapNode::SetAt(int32_t index, Ref<JsonValueNode> node)
{
    if (index < 0 || index >= entries->get_Count())
        return;
    entries->SetValueAt(index, node);
}

// The look-up adds nothing to the map. The placeholder remembers the key, and its first write
// inserts the built node under it.
Ref<JsonValueNode> JsonMapNode::GetChild(Ref<String> key)
{
    Ref<JsonValueNode> value;
    if (entries->TryGetValue(key, &value))
        return value;
    return zembla::New<JsonPendingNode>(Ref<JsonValueNode>(this), key);
}

// Adds or replaces. Unlike Insert, it gives an empty key no random identifier.
void JsonMapNode::SetChild(Ref<String> key, Ref<JsonValueNode> node)
{
    entries->set_Item(key, node);
}

int32_t JsonMapNode::ChildCount()
{
    return entries->get_Count();
}

Ref<JsonValueNode> JsonMapNode::RemoveKey(Ref<String> key)
{
    Ref<JsonValueNode> value;
    if (!entries->TryGetValue(key, &value))
        return nullptr;
    entries->Remove(key);
    return value;
}

Ref<JsonValueNode> JsonMapNode::RemoveAt(int32_t index)
{
    if (index < 0 || index >= entries->get_Count())
        return nullptr;
    Ref<JsonValueNode> value = entries->ValueAt(index);
    entries->RemoveAt(index);
    return value;
}

// op_Equality lets a placeholder match an entry whose value is null. When nothing matches the
// result is null, where the list would still return its argument.
Ref<JsonValueNode> JsonMapNode::RemoveNode(Ref<JsonValueNode> node)
{
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        if (op_Equality(entries->ValueAt(i), node))
        {
            entries->RemoveAt(i);
            return node;
        }
    }
    return nullptr;
}

// Drops the keys; noticing a change during the walk is left to the dictionary's enumerator.
Ref<zembla::IEnumerator> JsonMapNode::Children()
{
    auto walk = entries->GetEnumerator();
    while (walk->MoveNext())
        co_yield walk->Value();
}

void ZemblaDescribe(zembla::ClassBuilder<JsonListNode>& c)
{
    c.Name("", "JsonListNode").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, JsonListNode, items, zembla::kFieldAttrPrivate);
    c.Method<&JsonListNode::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                               zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(JsonListNode);

void ZemblaDescribe(zembla::ClassBuilder<JsonMapNode>& c)
{
    c.Name("", "JsonMapNode").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, JsonMapNode, entries, zembla::kFieldAttrPrivate);
    c.Method<&JsonMapNode::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                              zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(JsonMapNode);
} // namespace app_scripts
