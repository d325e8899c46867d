#pragma once

// System.Collections.Generic.Dictionary`2, kept small: entries in insertion
// order (the enumeration order while nothing is removed), keys compared by
// value (strings ordinally). Null keys raise ArgumentNullException.
//
// Keys that hash (strings by their text, other references by identity,
// integers and enumerations by value) are found through chained buckets over
// the pair slots, so a look-up costs one hash and a short chain; other keys
// are found by a scan. The buckets are not stored: a dictionary read back
// from stored fields builds them on its first look-up.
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

#include <cstddef>
#include <type_traits>

namespace zembla
{
// The open generic class "Dictionary`2"; its instances register on first use.
Class* GenericDictionaryDefinition();
// The open generic class "Dictionary`2+Enumerator".
Class* GenericDictionaryEnumeratorDefinition();

[[noreturn]] void RaiseCollectionChangedDuringWalk();
[[noreturn]] void RaiseWalkRestarted();

template<class K, class V> class DictionaryEnumerator;

// A key or value as an object reference: references as they are, values boxed.
template<class T>
Ref<Object> AsObjectReference(const T& value)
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

template<class K, class V>
class Dictionary final : public Object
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
        _buckets = nullptr;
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
        for (int32_t i = index; i + 1 < _count; ++i)
        {
            _keys->Data()[i] = _keys->Data()[i + 1];
            _values->Data()[i] = _values->Data()[i + 1];
        }
        --_count;
        _keys->Data()[_count] = K();
        _values->Data()[_count] = V();
        ++_version;
        // The later slots moved down: their chains are threaded again.
        if constexpr (kHashed)
            Rehash(_buckets.IsNull() ? 0 : _buckets->Length());
        return true;
    }
    void Clear()
    {
        for (int32_t i = 0; i < _count; ++i)
        {
            _keys->Data()[i] = K();
            _values->Data()[i] = V();
        }
        _count = 0;
        ++_version;
        if constexpr (kHashed)
        {
            if (!_buckets.IsNull())
                for (int32_t& head : *_buckets)
                    head = 0;
        }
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
    // Bucket heads (slot + 1, 0 for none; a power-of-two count), and per slot
    // its key's hash and the next slot of its chain (slot + 1, 0 at the end).
    Ref<Array<int32_t>> _buckets;
    Ref<Array<int32_t>> _hashes;
    Ref<Array<int32_t>> _next;

private:
    static constexpr bool kHashed = IsRef<K>::value || std::is_integral_v<K> || std::is_enum_v<K>;

    static int32_t HashOf(const K& key)
    {
        if constexpr (std::is_same_v<K, Ref<String>>)
            return key->GetHashCode();
        else if constexpr (IsRef<K>::value)
        {
            // Objects never move: the address is the identity the keys compare by.
            const auto address = reinterpret_cast<uintptr_t>(key.AsObject());
            return static_cast<int32_t>((address >> 4) ^ (address >> 36));
        }
        else
        {
            const uint64_t mixed = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
            return static_cast<int32_t>(mixed >> 32);
        }
    }
    // Threads every pair into a bucket table of at least `bucketCount`
    // heads (and no fewer than the slots).
    void Rehash(int32_t bucketCount)
    {
        const int32_t slots = _keys->Length();
        int32_t heads = 4;
        while (heads < bucketCount || heads < slots)
            heads *= 2;
        if (_buckets.IsNull() || _buckets->Length() != heads)
            _buckets = Array<int32_t>::New(heads);
        else
            for (int32_t& head : *_buckets)
                head = 0;
        if (_hashes.IsNull() || _hashes->Length() != slots)
        {
            _hashes = Array<int32_t>::New(slots);
            _next = Array<int32_t>::New(slots);
        }
        for (int32_t i = 0; i < _count; ++i)
            Thread(i, HashOf(_keys->Data()[i]));
    }
    void Thread(int32_t slot, int32_t hash)
    {
        int32_t& head = _buckets->Data()[static_cast<uint32_t>(hash) & static_cast<uint32_t>(_buckets->Length() - 1)];
        _hashes->Data()[slot] = hash;
        _next->Data()[slot] = head;
        head = slot + 1;
    }
    static bool Equal(const K& a, const K& b)
    {
        if constexpr (std::is_same_v<K, Ref<String>>)
            return String::op_Equality(a, b);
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
            if (_count == 0)
                return -1;
            if (_buckets.IsNull() || _hashes.IsNull() || _hashes->Length() != _keys->Length())
                Rehash(0);
            const int32_t hash = HashOf(key);
            const int32_t* next = _next->Data();
            const int32_t* hashes = _hashes->Data();
            const K* keys = _keys->Data();
            const uint32_t mask = static_cast<uint32_t>(_buckets->Length() - 1);
            for (int32_t slot = _buckets->Data()[static_cast<uint32_t>(hash) & mask] - 1; slot >= 0; slot = next[slot] - 1)
            {
                if (hashes[slot] == hash && Equal(keys[slot], key))
                    return slot;
            }
            return -1;
        }
        else
        {
            for (int32_t i = 0; i < _count; ++i)
            {
                if (Equal(_keys->Data()[i], key))
                    return i;
            }
            return -1;
        }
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
            if constexpr (kHashed)
                Rehash(capacity);
        }
        if constexpr (kHashed)
        {
            // IndexOf ran first, so the table matches the slots.
            if (_buckets.IsNull())
                Rehash(_keys->Length());
            Thread(_count, HashOf(key));
        }
        _keys->Data()[_count] = key;
        _values->Data()[_count] = value;
        ++_count;
        ++_version;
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
        ZEMBLA_FIELD(c, Dictionary, _hashes, kFieldAttrPrivate | kFieldAttrNotSerialized);
        ZEMBLA_FIELD(c, Dictionary, _next, kFieldAttrPrivate | kFieldAttrNotSerialized);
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
template<class K, class V>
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
        c.template Method<&DictionaryEnumerator::MoveNext>("MoveNext", kMethodAttrPublic | kMethodAttrVirtual);
        c.template Method<&DictionaryEnumerator::get_Current>("get_Current",
                                                              kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrSpecialName);
        c.template Method<&DictionaryEnumerator::Reset>("Reset", kMethodAttrPublic | kMethodAttrVirtual);
    }
};

template<class K, class V>
Ref<DictionaryEnumerator<K, V>> Dictionary<K, V>::GetEnumerator()
{
    Ref<DictionaryEnumerator<K, V>> enumerator = New<DictionaryEnumerator<K, V>>();
    enumerator->_dictionary = Ref<Dictionary>(this);
    enumerator->_index = -1;
    enumerator->_version = _version;
    return enumerator;
}
} // namespace zembla
