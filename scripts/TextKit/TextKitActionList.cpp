/*
 * Stores callbacks in nodes that sit in two chains at once: a doubly linked list in call order,
 * and a singly linked bucket chosen by the callback's hash. Adding and removing look a callback up
 * in its bucket, then update both chains and the count together. A removed node keeps its next
 * link but loses its linked flag, which lets Successor carry a running call past it. The rest
 * creates the generic class definitions and describes the types to the managed class system.
 */
#include "scripts/TextKit/TextKitActionList.h"
#include "scripts/TextKit/TextKitValueStack.h"

#include <mutex>
#include <string>

namespace text_kit
{
using zembla::Array;
using zembla::Class;
using zembla::Delegate;
using zembla::Ref;

namespace
{
constexpr int32_t kInitialBuckets = 8;
constexpr uint32_t kGenericFlags = zembla::kTypeAttrPublic | zembla::kTypeAttrBeforeFieldInit;

int32_t BucketOf(int32_t hash, int32_t bucketCount)
{
    // The unsigned casts keep the index in range for negative hashes: -1 with 8 buckets gives 7,
    // where a signed remainder would give -1. The bucket count must not be 0.
    return static_cast<int32_t>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(bucketCount));
}
} // namespace

Class* TextKitActionListDefinition(int arity)
{
    // Indexed directly by arity, so slot 0 stays empty; the form without arguments is not generic
    // and gets null here.
    static Class* s_Definitions[4] = {};
    if (arity < 1 || arity > 3)
        return nullptr;
    // Covers both the test and the creation, so two threads cannot each create a definition for
    // the same arity.
    std::lock_guard<std::recursive_mutex> lock(zembla::ClassDefinitionMutex());
    if (s_Definitions[arity] == nullptr)
    {
        // Has to match the generic name the header builds for its instances, for example
        // TextKitActionList`2 for two arguments.
        const std::string name = "TextKitActionList`" + std::to_string(arity);
        s_Definitions[arity] = zembla::NewGenericDefinition("AppScripts", "", name.c_str(),
                                                            zembla::ClassOf<TextKitActionListBase>(),
                                                            kGenericFlags | zembla::kTypeAttrSealed);
    }
    return s_Definitions[arity];
}

Class* TextKitValueStackDefinition()
{
    static Class* s_Definition =
        zembla::NewGenericDefinition("AppScripts", "", "TextKitValueStack`1", zembla::ValueTypeClass(),
                                     kGenericFlags | zembla::kTypeAttrSealed);
    return s_Definition;
}

// Must not run on a list that holds nodes: the buckets would be emptied while the call order
// stayed, and Find would miss those callbacks.
void TextKitActionListBase::Ctor()
{
    m_nodeByCallback = Array<Ref<TextKitActionNode>>::New(kInitialBuckets);
}

// Needs the bucket array to exist. Hashes 3 and 11 share bucket 3 of 8, so the stored hash is
// compared first and Equals then decides between callbacks with the same hash.
Ref<TextKitActionNode> TextKitActionListBase::Find(Ref<Delegate> callback, int32_t hash)
{
    for (Ref<TextKitActionNode> node = (*m_nodeByCallback)[BucketOf(hash, m_nodeByCallback->Length())];
         node != nullptr; node = node->nextInBucket)
        if (node->hash == hash && node->callback->Equals(Ref<zembla::Object>(callback.AsObject())))
            return node;
    return nullptr;
}

// A node's bucket depends on the count, so each one is placed anew: hash 11 moves from bucket 3 of
// 8 to bucket 11 of 16. Walking the call order reaches the linked nodes and leaves that order
// untouched.
void TextKitActionListBase::Rehash(int32_t bucketCount)
{
    Ref<Array<Ref<TextKitActionNode>>> buckets = Array<Ref<TextKitActionNode>>::New(bucketCount);
    for (Ref<TextKitActionNode> node = m_callbacks; node != nullptr; node = node->next)
    {
        Ref<TextKitActionNode>& head = (*buckets)[BucketOf(node->hash, bucketCount)];
        node->nextInBucket = head;
        head = node;
    }
    m_nodeByCallback = buckets;
}

void TextKitActionListBase::AddCallback(Ref<Delegate> callback)
{
    if (callback == nullptr)
        return;
    if (m_nodeByCallback == nullptr)
        Ctor();
    const int32_t hash = callback->GetHashCode();
    if (Find(callback, hash) != nullptr)
        return;
    Ref<TextKitActionNode> node = zembla::New<TextKitActionNode>();
    node->callback = callback;
    node->hash = hash;
    node->linked = true;
    node->previous = m_lastCallback;
    if (m_lastCallback != nullptr)
        m_lastCallback->next = node;
    else
        m_callbacks = node;
    m_lastCallback = node;
    ++m_count;
    // The ninth callback exceeds 8 buckets and doubles them to 16, which keeps the average at one
    // node per bucket or fewer.
    if (m_count > m_nodeByCallback->Length())
    {
        Rehash(m_nodeByCallback->Length() * 2);
        // Rehash has already placed the new node, as it was linked into the call order above.
        // Inserting it again would make it its own bucket successor, and a search there could loop
        // forever.
        return;
    }
    Ref<TextKitActionNode>& head = (*m_nodeByCallback)[BucketOf(hash, m_nodeByCallback->Length())];
    node->nextInBucket = head;
    head = node;
}

void TextKitActionListBase::RemoveCallback(Ref<Delegate> callback)
{
    if (callback == nullptr || m_nodeByCallback == nullptr)
        return;
    const int32_t hash = callback->GetHashCode();
    Ref<TextKitActionNode> node = Find(callback, hash);
    if (node == nullptr)
        return;
    // Points at the reference that leads to the node, be it the bucket head or another node's
    // link, so both cases are unlinked alike. The loop needs no null test because Find has just
    // found the node in this bucket.
    Ref<TextKitActionNode>* link = &(*m_nodeByCallback)[BucketOf(hash, m_nodeByCallback->Length())];
    while (*link != node)
        link = &(*link)->nextInBucket;
    *link = node->nextInBucket;
    node->nextInBucket = nullptr;

    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_callbacks = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        m_lastCallback = node->previous;
    // The node keeps its successor, so a walk that stands on it goes on to
    // the node that followed it.
    node->previous = nullptr;
    // Stays false for good: adding the same callback again creates a new node at the end of the
    // order.
    node->linked = false;
    --m_count;
}

// If a callback removes itself and the one after it, its own next link still leads to that removed
// node, whose link leads onward; the loop skips it and returns the first linked node, or null at
// the end.
TextKitActionNode* TextKitActionListBase::Successor(TextKitActionNode* node)
{
    TextKitActionNode* next = node->next.Get();
    while (next != nullptr && !next->linked)
        next = next->next.Get();
    return next;
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitActionNode>& c)
{
    c.Name("", "TextKitActionNode")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    ZEMBLA_FIELD(c, TextKitActionNode, callback, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionNode, previous, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionNode, next, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionNode, nextInBucket, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionNode, hash, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionNode, linked, kPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitActionListBase>& c)
{
    c.Name("", "TextKitActionListBase")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    ZEMBLA_FIELD(c, TextKitActionListBase, m_callbacks, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionListBase, m_lastCallback, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionListBase, m_nodeByCallback, kPrivate);
    ZEMBLA_FIELD(c, TextKitActionListBase, m_count, kPrivate);
}

ZEMBLA_REGISTER(TextKitActionNode);
ZEMBLA_REGISTER(TextKitActionListBase);
// Only the form without arguments is registered here; the others are described in the header as
// instances of the definition for their arity.
ZEMBLA_REGISTER(TextKitActionList<>);
} // namespace text_kit
