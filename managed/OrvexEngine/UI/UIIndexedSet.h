#pragma once

// A list of distinct elements with a map from element to position: constant
// membership tests and removal by moving the last element into the gap (the
// order is not kept; callers that need one sort first). The canvas UI keeps
// its rebuild queues in it.
//
// Invariant: the map has one entry per element, and map[list[i]] = i.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"

#include <algorithm>

namespace OrvexEngine
{
zembla::Class* UIIndexedSetDefinition();

template <class T> class UIIndexedSet final : public zembla::Object
{
public:
    using ZemblaSelf = UIIndexedSet;
    using ZemblaParent = zembla::Object;
    zembla::Class* GetManagedClass() const override { return zembla::ClassOf<UIIndexedSet>(); }

    void Ctor()
    {
        m_List = zembla::New<zembla::List<T>>();
        m_Dictionary = zembla::New<zembla::Dictionary<T, int32_t>>();
    }

    // No presence test: an element already there is appended, then the map
    // refuses its key (ArgumentException), as does a null element.
    void Add(T item)
    {
        m_List->Add(item);
        m_Dictionary->Add(item, m_List->get_Count() - 1);
    }
    bool AddUnique(T item)
    {
        if (m_Dictionary->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }
    bool Remove(T item)
    {
        int32_t index = 0;
        if (!m_Dictionary->TryGetValue(item, &index))
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T item = m_List->get_Item(index);
        m_Dictionary->Remove(item);
        const int32_t last = m_List->get_Count() - 1;
        if (index != last)
        {
            T moved = m_List->get_Item(last);
            m_List->set_Item(index, moved);
            m_Dictionary->set_Item(moved, index);
        }
        m_List->RemoveAt(last);
    }
    void Clear()
    {
        m_List->Clear();
        m_Dictionary->Clear();
    }
    bool Contains(T item) { return m_Dictionary->ContainsKey(item); }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        return m_Dictionary->TryGetValue(item, &index) ? index : -1;
    }
    T get_Item(int32_t index) { return m_List->get_Item(index); }
    void set_Item(int32_t index, T value)
    {
        T old = m_List->get_Item(index);
        m_Dictionary->Remove(old);
        m_List->set_Item(index, value);
        m_Dictionary->set_Item(value, index);
    }
    int32_t get_Count() { return m_List->get_Count(); }
    bool get_IsReadOnly() { return false; }
    void CopyTo(zembla::Ref<zembla::Array<T>> array, int32_t arrayIndex)
    {
        m_List->CopyTo(array, arrayIndex);
    }
    // The structure keeps no caller-chosen order.
    void Insert(int32_t, T)
    {
        zembla::RaiseNotSupportedException(
            "Random Access is not supported by this list: its order is not kept.");
    }
    zembla::Ref<zembla::Object> GetEnumerator()
    {
        zembla::RaiseNotImplementedException("The indexed list cannot be enumerated.");
    }
    void Sort(zembla::Ref<zembla::Comparison<T>> comparison)
    {
        m_List->Sort(comparison);
        RewriteIndices();
    }
    // Puts the elements in a new order: itemAt(i) is the element that goes to
    // index i (a permutation of the list's elements), then rewrites the indices.
    template <class ItemAt> void Reorder(ItemAt itemAt)
    {
        const int32_t count = m_List->get_Count();
        T* items = m_List->_items->Data();
        for (int32_t i = 0; i < count; ++i)
            items[i] = itemAt(i);
        ++m_List->_version;
        RewriteIndices();
    }

    zembla::Ref<zembla::List<T>> m_List;
    zembla::Ref<zembla::Dictionary<T, int32_t>> m_Dictionary;

private:
    void RewriteIndices()
    {
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            m_Dictionary->set_Item(m_List->get_Item(i), i);
    }

    friend void ZemblaDescribe(zembla::ClassBuilder<UIIndexedSet>& c)
    {
        c.Name("OrvexEngine.UI", "UIIndexedSet`1")
            .Image("OrvexEngine")
            .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed)
            .GenericInstanceOf(UIIndexedSetDefinition(), {zembla::TypeClassOf<T>()});
        ZEMBLA_FIELD(c, UIIndexedSet, m_List, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
        ZEMBLA_FIELD(c, UIIndexedSet, m_Dictionary, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
        constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
        constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
        c.template Method<&UIIndexedSet::Add>("Add", kPublic);
        c.template Method<&UIIndexedSet::AddUnique>("AddUnique", kPublic);
        c.template Method<&UIIndexedSet::Remove>("Remove", kPublic);
        c.template Method<&UIIndexedSet::RemoveAt>("RemoveAt", kPublic);
        c.template Method<&UIIndexedSet::Clear>("Clear", kPublic);
        c.template Method<&UIIndexedSet::Contains>("Contains", kPublic);
        c.template Method<&UIIndexedSet::IndexOf>("IndexOf", kPublic);
        c.template Method<&UIIndexedSet::get_Item>("get_Item", kAccessor);
        c.template Method<&UIIndexedSet::set_Item>("set_Item", kAccessor);
        c.template Method<&UIIndexedSet::get_Count>("get_Count", kAccessor);
        c.template Method<&UIIndexedSet::get_IsReadOnly>("get_IsReadOnly", kAccessor);
        c.template Method<&UIIndexedSet::CopyTo>("CopyTo", kPublic);
        c.template Method<&UIIndexedSet::Insert>("Insert", kPublic);
        c.template Method<&UIIndexedSet::GetEnumerator>("GetEnumerator", kPublic);
        c.template Method<&UIIndexedSet::Sort>("Sort", kPublic);
    }
};
} // namespace OrvexEngine
