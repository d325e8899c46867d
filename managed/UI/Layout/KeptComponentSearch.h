#pragma once

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/UIObjectPool.h"

#include <cstdint>

namespace OrvexEngine
{
// The components a search found, copied out of the search's keeping so that
// the caller may call into them while they search again. A few are held on
// the stack (which the collector scans), more in a pooled list.
class ComponentSnapshot
{
public:
    ComponentSnapshot() = default;
    ComponentSnapshot(const ComponentSnapshot&) = delete;
    ComponentSnapshot& operator=(const ComponentSnapshot&) = delete;
    ~ComponentSnapshot()
    {
        if (!m_Spilled.IsNull())
            UIListPool<zembla::Ref<Component>>::Release(m_Spilled);
    }

    void CopyFrom(ManagedList<Component>* found)
    {
        m_Count = found->get_Count();
        if (m_Count <= kInline)
        {
            // A word at a time: a few words, which a block copy (what the
            // compiler would make of the loop) takes far longer to start.
            const zembla::Ref<Component>* items = found->_items->Data();
            for (int32_t i = 0; i < m_Count; ++i)
            {
                m_Inline[i] = items[i].Get();
                __asm__("" : "+r"(i));
            }
            return;
        }
        m_Spilled = UIListPool<zembla::Ref<Component>>::Get();
        for (int32_t i = 0; i < m_Count; ++i)
            m_Spilled->Add(found->get_Item(i));
    }
    int32_t Count() const { return m_Count; }
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.UndefReturn): CopyFrom set the first m_Count
    Component* At(int32_t i) const { return m_Spilled.IsNull() ? m_Inline[i] : m_Spilled->get_Item(i).Get(); }
    // Drops, in place and keeping the order, every component the test refuses.
    template <class Test> void KeepOnly(Test keep)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < m_Count; ++i)
        {
            Component* component = At(i);
            if (!keep(component))
                continue;
            if (m_Spilled.IsNull())
                m_Inline[kept] = component;
            else
                m_Spilled->set_Item(kept, zembla::Ref<Component>(component));
            ++kept;
        }
        if (!m_Spilled.IsNull())
            while (m_Spilled->get_Count() > kept)
                m_Spilled->RemoveAt(m_Spilled->get_Count() - 1);
        m_Count = kept;
    }

private:
    static constexpr int32_t kInline = 8;
    Component* m_Inline[kInline];
    int32_t m_Count = 0;
    zembla::Ref<ManagedList<Component>> m_Spilled;
};

// The searches of a rect's components by the interface I that a layout
// rebuild makes again and again (every pass asks each object for its layout
// elements, controllers or ignorers, and the groups ask each child several
// times), kept between calls. A kept answer stands while no game object's
// component entries changed since it was found: a component added, removed,
// destroyed, replaced or reordered anywhere changes them, so what is handed
// out is what the search would find now. Enabled states are not part of the
// answer; callers test them as they did.
//
// The answers sit in a fixed table by the rect's address. Each slot holds its
// rect, so that the rect cannot be collected while its answer is kept, and a
// rect that meets another's slot only costs a fresh search.
template <class I> class KeptComponentSearch
{
public:
    // Puts in `out` what rect->GetComponents(TypeOf<I>(), out) puts there:
    // the components of the rect's game object whose class implements I, in
    // the engine's order. `rect` is alive.
    static void Fill(RectTransform* rect, ManagedList<Component>* out)
    {
        ManagedList<Component>* found = Find(rect);
        out->Clear();
        const int32_t count = found->get_Count();
        for (int32_t i = 0; i < count; ++i)
            out->Add(found->get_Item(i));
    }
    // The same components, into a snapshot.
    static void Fill(RectTransform* rect, ComponentSnapshot& out) { out.CopyFrom(Find(rect)); }

private:
    static ManagedList<Component>* Find(RectTransform* rect)
    {
        const uint64_t epoch = GameObject::GetComponentEntriesEpoch();
        // Fibonacci hashing spreads addresses that differ by an object size.
        const uint64_t address = reinterpret_cast<uintptr_t>(rect) >> 4;
        const auto slot = static_cast<int32_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
        if (s_Owners.IsNull())
        {
            s_Owners = ManagedArray<RectTransform>::New(kSlots);
            s_Found = zembla::Array<zembla::Ref<ManagedList<Component>>>::New(kSlots);
        }
        zembla::Ref<RectTransform>& owner = s_Owners->Data()[slot];
        zembla::Ref<ManagedList<Component>>& found = s_Found->Data()[slot];
        if (owner.Get() != rect || s_Epochs[slot] != epoch || found.IsNull())
        {
            if (found.IsNull())
                found = zembla::New<ManagedList<Component>>();
            // Forgotten first: a search that raises leaves no answer behind.
            owner = zembla::Ref<RectTransform>();
            rect->GetComponents(TypeOf<I>(), found.Get());
            owner = zembla::Ref<RectTransform>(rect);
            s_Epochs[slot] = epoch;
        }
        return found.Get();
    }

    static constexpr int kSlotBits = 12;
    static constexpr int32_t kSlots = 1 << kSlotBits;
    static inline zembla::Ref<ManagedArray<RectTransform>> s_Owners;
    static inline zembla::Ref<zembla::Array<zembla::Ref<ManagedList<Component>>>> s_Found;
    static inline uint64_t s_Epochs[kSlots] = {};
};
} // namespace OrvexEngine
