#pragma once

// System.Collections.Generic.Dictionary`2, kept small: entries in insertion
// order (the enumeration order while nothing is removed), keys compared by
// value (strings ordinally, or ordinally ignoring the case of ASCII letters
// when made with CtorOrdinalIgnoreCase). Integer, enum and string keys are found through
// a hash index over the entries (rebuilt whenever the entries were replaced
// or moved, so a dictionary whose fields were restored directly still finds
// its keys); other keys by a linear scan. Null keys raise
// ArgumentNullException.
//
// Its enumerator walks the pairs in that order. Every change to the
// dictionary (a new pair, a replaced value, a removal, a clear) counts in its
// version; an enumerator made before the change raises
// InvalidOperationException at its next step, and one asked to start over
// (Reset) raises NotSupportedException: a walk runs once.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zembla
{
// The open generic class "Dictionary`2"; its instances register on first use.
Class* GenericDictionaryDefinition();
// The open generic class "Dictionary`2+Enumerator".
Class* GenericDictionaryEnumeratorDefinition();

[[noreturn]] void RaiseCollectionChangedDuringWalk();
[[noreturn]] void RaiseWalkRestarted();

template <class K, class V> class DictionaryEnumerator;

// A key or value as an object reference: references as they are, values boxed.
template <class T> Ref<Object> AsObjectReference(const T& value)
{
    if constexpr (IsRef<T>::value)
        return Ref<Object>(value.AsObject());
    else
    {
        Object* box = BoxValue(ClassOf<T>(), &value);
        if (box == nullptr)
            RaiseOutOfMemoryException();
        return Ref<Object>(box);
    }
}

template <class K, class V> class Dictionary final : public Object
{
public:
    using ZemblaSelf = Dictionary;
    using ZemblaParent = Object;
    Class* GetManagedClass() const override { return ClassOf<Dictionary>(); }

    void Ctor() { Ctor(0); }
    // Room for `capacity` pairs before the first growth; a negative capacity
    // raises ArgumentException.
    void Ctor(int32_t capacity)
    {
        if (capacity < 0)
            RaiseArgumentException("capacity");
        _keys = Array<K>::New(capacity);
        _values = Array<V>::New(capacity);
        _count = 0;
    }
    // String keys compared ordinally ignoring the case of ASCII letters (the
    // ordinal case-insensitive comparer); other key types as by Ctor.
    void CtorOrdinalIgnoreCase(int32_t capacity)
    {
        Ctor(capacity);
        _ignoreCase = 1;
    }
    int32_t get_Count() { return _count; }
    // Adds the pair, or replaces the value of an equal key.
    void set_Item(K key, V value)
    {
        const int32_t index = IndexOf(key);
        if (index >= 0)
        {
            _values->Data()[index] = value;
            ++_version;
            return;
        }
        Append(key, value);
    }
    // An equal key already present raises ArgumentException.
    void Add(K key, V value)
    {
        if (IndexOf(key) >= 0)
            RaiseArgumentException("An item with the same key has already been added.");
        Append(key, value);
    }
    bool ContainsKey(K key) { return IndexOf(key) >= 0; }
    bool TryGetValue(K key, V* value)
    {
        const int32_t index = IndexOf(key);
        *value = index >= 0 ? _values->Data()[index] : V();
        return index >= 0;
    }
    // Removes the key's pair; false when it is not there. Later pairs move
    // down one place in the enumeration order.
    bool Remove(K key)
    {
        const int32_t index = IndexOf(key);
        if (index < 0)
            return false;
        _indexedKeys = nullptr;
        for (int32_t i = index; i + 1 < _count; ++i)
        {
            _keys->Data()[i] = _keys->Data()[i + 1];
            _values->Data()[i] = _values->Data()[i + 1];
        }
        --_count;
        _keys->Data()[_count] = K();
        _values->Data()[_count] = V();
        ++_version;
        return true;
    }
    void Clear()
    {
        _indexedKeys = nullptr;
        // Keys, then values: each a run of one type, which plain values fill
        // by whole lines.
        if (_count > 0)
        {
            std::fill_n(_keys->Data(), _count, K());
            std::fill_n(_values->Data(), _count, V());
        }
        _count = 0;
        ++_version;
    }
    // The n-th pair in enumeration order.
    K KeyAt(int32_t index) { return (*_keys.Get())[index]; }
    V ValueAt(int32_t index) { return (*_values.Get())[index]; }
    // Replaces the value of the n-th pair; its key stays.
    void SetValueAt(int32_t index, V value)
    {
        if (index < 0 || index >= _count)
            RaiseIndexOutOfRangeException();
        _values->Data()[index] = value;
        ++_version;
    }
    // Removes the n-th pair; later pairs move down one place.
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= _count)
            RaiseIndexOutOfRangeException();
        Remove(_keys->Data()[index]);
    }
    Ref<DictionaryEnumerator<K, V>> GetEnumerator();

    Ref<Array<K>> _keys;
    Ref<Array<V>> _values;
    int32_t _count;
    int32_t _version;
    // The hash index (hashed keys only): bucket heads and per-entry chains,
    // entry index + 1 (0 ends a chain), valid while _indexedKeys is _keys and
    // _indexedCount is _count.
    Ref<Array<int32_t>> _buckets;
    Ref<Array<int32_t>> _chain;
    Ref<Array<K>> _indexedKeys;
    int32_t _indexedCount;
    // 1: string keys compare ignoring case.
    int32_t _ignoreCase;

private:
    // Object keys other than strings compare by identity (Equal), so they
    // hash by address: the collector does not move objects.
    static constexpr bool kHashed = std::is_integral_v<K> || std::is_enum_v<K> || IsRef<K>::value;
    static constexpr int32_t kMinimumIndexedCount = 8;

    uint32_t HashOf(const K& key) const
    {
        if constexpr (std::is_same_v<K, Ref<String>>)
            return static_cast<uint32_t>(_ignoreCase != 0 ? key->GetHashCodeOrdinalIgnoreCase()
                                                          : key->GetHashCode());
        else if constexpr (IsRef<K>::value)
        {
            const uint64_t h = reinterpret_cast<uintptr_t>(key.AsObject()) * 0x9E3779B97F4A7C15ull;
            return static_cast<uint32_t>(h >> 32);
        }
        else if constexpr (!kHashed)
            return 0;
        else
        {
            // Spread the bits, so that keys alike in their low bits (kerning
            // pairs, codes of one block) do not share buckets.
            uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
            return static_cast<uint32_t>(h >> 32);
        }
    }
    bool IndexValid() const
    {
        return _indexedKeys.Get() == _keys.Get() && _indexedCount == _count && _buckets;
    }
    // The index over the current entries, with room for the keys array.
    void BuildIndex()
    {
        int32_t bucketCount = 16;
        while (bucketCount < _keys->Length())
            bucketCount *= 2;
        // A rebuild after a clear or a removal reuses arrays of the right size.
        if (!_buckets || _buckets->Length() != bucketCount)
            _buckets = Array<int32_t>::New(bucketCount);
        else
            std::fill(_buckets->Data(), _buckets->Data() + bucketCount, 0);
        if (!_chain || _chain->Length() != _keys->Length())
            _chain = Array<int32_t>::New(_keys->Length());
        for (int32_t i = 0; i < _count; ++i)
            Link(i);
        _indexedKeys = _keys;
        _indexedCount = _count;
    }
    void Link(int32_t entry)
    {
        int32_t* buckets = _buckets->Data();
        const uint32_t slot = HashOf(_keys->Data()[entry]) & static_cast<uint32_t>(_buckets->Length() - 1);
        _chain->Data()[entry] = buckets[slot];
        buckets[slot] = entry + 1;
    }
    bool Equal(const K& a, const K& b) const
    {
        if constexpr (std::is_same_v<K, Ref<String>>)
            return _ignoreCase != 0 ? String::EqualsOrdinalIgnoreCase(a, b) : String::op_Equality(a, b);
        else
            return a == b;
    }
    int32_t IndexOf(const K& key)
    {
        if constexpr (IsRef<K>::value)
        {
            if (key.IsNull())
                RaiseArgumentNullException("key");
        }
        if constexpr (kHashed)
        {
            if (_count >= kMinimumIndexedCount)
            {
                if (!IndexValid())
                    BuildIndex();
                const uint32_t slot = HashOf(key) & static_cast<uint32_t>(_buckets->Length() - 1);
                for (int32_t entry = _buckets->Data()[slot]; entry != 0; entry = _chain->Data()[entry - 1])
                    if (Equal(_keys->Data()[entry - 1], key))
                        return entry - 1;
                return -1;
            }
        }
        for (int32_t i = 0; i < _count; ++i)
        {
            if (Equal(_keys->Data()[i], key))
                return i;
        }
        return -1;
    }
    void Append(const K& key, const V& value)
    {
        if (_count == _keys->Length())
        {
            const int32_t capacity = _count == 0 ? 4 : _count * 2;
            Ref<Array<K>> keys = Array<K>::New(capacity);
            Ref<Array<V>> values = Array<V>::New(capacity);
            for (int32_t i = 0; i < _count; ++i)
            {
                keys->Data()[i] = _keys->Data()[i];
                values->Data()[i] = _values->Data()[i];
            }
            _keys = keys;
            _values = values;
        }
        _keys->Data()[_count] = key;
        _values->Data()[_count] = value;
        // A valid index takes the new entry as it stands; a stale one is
        // rebuilt by the next look-up.
        bool indexed = false;
        if constexpr (kHashed)
            indexed = IndexValid();
        ++_count;
        ++_version;
        if constexpr (kHashed)
        {
            if (indexed)
            {
                Link(_count - 1);
                _indexedCount = _count;
            }
        }
    }

    friend void ZemblaDescribe(ClassBuilder<Dictionary>& c)
    {
        c.Name("System.Collections.Generic", "Dictionary`2")
            .Image(kCorlibAssemblyName)
            .Flags(kTypeAttrPublic | kTypeAttrSerializable | kTypeAttrBeforeFieldInit)
            .GenericInstanceOf(GenericDictionaryDefinition(), {TypeClassOf<K>(), TypeClassOf<V>()});
        ZEMBLA_FIELD(c, Dictionary, _keys, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, Dictionary, _values, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, Dictionary, _count, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, Dictionary, _version, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, Dictionary, _buckets, kFieldAttrPrivate | kFieldAttrNotSerialized);
        ZEMBLA_FIELD(c, Dictionary, _chain, kFieldAttrPrivate | kFieldAttrNotSerialized);
        ZEMBLA_FIELD(c, Dictionary, _indexedKeys, kFieldAttrPrivate | kFieldAttrNotSerialized);
        ZEMBLA_FIELD(c, Dictionary, _indexedCount, kFieldAttrPrivate | kFieldAttrNotSerialized);
        ZEMBLA_FIELD(c, Dictionary, _ignoreCase, kFieldAttrPrivate | kFieldAttrNotSerialized);
        c.template Method<static_cast<void (Dictionary::*)()>(&Dictionary::Ctor)>(
            ".ctor", kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName);
        c.template Method<static_cast<void (Dictionary::*)(int32_t)>(&Dictionary::Ctor)>(
            ".ctor", kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName);
        c.template Method<&Dictionary::get_Count>("get_Count", kMethodAttrPublic | kMethodAttrSpecialName);
        c.template Method<&Dictionary::set_Item>("set_Item", kMethodAttrPublic | kMethodAttrSpecialName);
        c.template Method<&Dictionary::Add>("Add", kMethodAttrPublic);
        c.template Method<&Dictionary::ContainsKey>("ContainsKey", kMethodAttrPublic);
        c.template Method<&Dictionary::Remove>("Remove", kMethodAttrPublic);
        c.template Method<&Dictionary::Clear>("Clear", kMethodAttrPublic);
        c.template Method<&Dictionary::GetEnumerator>("GetEnumerator", kMethodAttrPublic);
    }
};

// Walks a dictionary's pairs in enumeration order; Current is the pair as a
// boxed DictionaryEntry, Key and Value give them typed.
template <class K, class V>
class DictionaryEnumerator final : public Object, public IEnumerator, public IDictionaryEnumerator
{
public:
    using ZemblaSelf = DictionaryEnumerator;
    using ZemblaParent = Object;
    Class* GetManagedClass() const override { return ClassOf<DictionaryEnumerator>(); }

    bool MoveNext() override
    {
        if (_version != _dictionary->_version)
            RaiseCollectionChangedDuringWalk();
        if (_index + 1 >= _dictionary->_count)
        {
            _index = _dictionary->_count;
            return false;
        }
        ++_index;
        return true;
    }
    void Reset() override { RaiseWalkRestarted(); }
    Ref<Object> get_Current() override
    {
        DictionaryEntry entry;
        entry._key = get_Key();
        entry._value = get_Value();
        return AsObjectReference(entry);
    }
    Ref<Object> get_Key() override { return AsObjectReference(Key()); }
    Ref<Object> get_Value() override { return AsObjectReference(Value()); }
    K Key()
    {
        CheckPlaced();
        return _dictionary->KeyAt(_index);
    }
    V Value()
    {
        CheckPlaced();
        return _dictionary->ValueAt(_index);
    }

    Ref<Dictionary<K, V>> _dictionary;
    int32_t _index;
    int32_t _version;

private:
    void CheckPlaced()
    {
        if (_version != _dictionary->_version)
            RaiseCollectionChangedDuringWalk();
        if (_index < 0 || _index >= _dictionary->_count)
            RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    }

    friend void ZemblaDescribe(ClassBuilder<DictionaryEnumerator>& c)
    {
        c.Name("System.Collections.Generic", "Dictionary`2+Enumerator")
            .Image(kCorlibAssemblyName)
            .Flags(kTypeAttrNestedPublic | kTypeAttrSealed)
            .GenericInstanceOf(GenericDictionaryEnumeratorDefinition(), {TypeClassOf<K>(), TypeClassOf<V>()});
        c.template Implements<IEnumerator>().template Implements<IDictionaryEnumerator>();
        ZEMBLA_FIELD(c, DictionaryEnumerator, _dictionary, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, DictionaryEnumerator, _index, kFieldAttrPrivate);
        ZEMBLA_FIELD(c, DictionaryEnumerator, _version, kFieldAttrPrivate);
        c.template Method<&DictionaryEnumerator::MoveNext>("MoveNext",
                                                           kMethodAttrPublic | kMethodAttrVirtual);
        c.template Method<&DictionaryEnumerator::get_Current>(
            "get_Current", kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
        c.template Method<&DictionaryEnumerator::Reset>("Reset", kMethodAttrPublic | kMethodAttrVirtual);
    }
};

template <class K, class V> Ref<DictionaryEnumerator<K, V>> Dictionary<K, V>::GetEnumerator()
{
    Ref<DictionaryEnumerator<K, V>> enumerator = New<DictionaryEnumerator<K, V>>();
    enumerator->_dictionary = Ref<Dictionary>(this);
    enumerator->_index = -1;
    enumerator->_version = _version;
    return enumerator;
}
} // namespace zembla
