#pragma once

// The non-generic collections: System.Collections.Hashtable (keys compared
// with Equals, entries enumerated in insertion order while nothing is
// removed), System.Collections.ArrayList, their enumerators, the
// IDictionary, IList and IDictionaryEnumerator interfaces and the
// DictionaryEntry pair. A Hashtable counts its changes: its enumerator raises
// InvalidOperationException at the next step after one. An ArrayList
// enumerator does not notice changes beyond the count it saw.

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Interfaces.h"

namespace zembla
{
struct DictionaryEntry
{
    ZEMBLA_VALUE_TYPE(DictionaryEntry)
    Ref<Object> _key;
    Ref<Object> _value;
};

class IDictionaryEnumerator
{
    ZEMBLA_INTERFACE(IDictionaryEnumerator)
public:
    virtual Ref<Object> get_Key() = 0;
    virtual Ref<Object> get_Value() = 0;
};

class IDictionary
{
    ZEMBLA_INTERFACE(IDictionary)
public:
    virtual int32_t get_Count() = 0;
    virtual void Add(Ref<Object> key, Ref<Object> value) = 0;
    virtual Ref<IDictionaryEnumerator> GetEnumerator() = 0;
};

class IList
{
    ZEMBLA_INTERFACE(IList)
public:
    virtual int32_t get_Count() = 0;
    virtual Ref<Object> get_Item(int32_t index) = 0;
    virtual int32_t Add(Ref<Object> value) = 0;
    virtual Ref<IEnumerator> GetEnumerator() = 0;
};

class Hashtable : public Object, public IDictionary
{
    ZEMBLA_CLASS(Hashtable, Object)
public:
    void Ctor();
    int32_t get_Count() override { return _count; }
    // A null key raises ArgumentNullException semantics as ArgumentException;
    // a key already present raises ArgumentException.
    void Add(Ref<Object> key, Ref<Object> value) override;
    // The value of the key, null when absent.
    Ref<Object> get_Item(Ref<Object> key);
    void set_Item(Ref<Object> key, Ref<Object> value);
    bool ContainsKey(Ref<Object> key);
    bool Contains(Ref<Object> key) { return ContainsKey(key); }
    // Removes the key's entry, if any; later entries move down one place in
    // the enumeration order.
    void Remove(Ref<Object> key);
    void Clear();
    Ref<IDictionaryEnumerator> GetEnumerator() override;
    Ref<Object> KeyAt(int32_t index) { return _keys->Data()[index]; }
    Ref<Object> ValueAt(int32_t index) { return _values->Data()[index]; }

    Ref<Array<Ref<Object>>> _keys;
    Ref<Array<Ref<Object>>> _values;
    int32_t _count;
    int32_t _version;

private:
    int32_t IndexOf(Ref<Object> key);
    void Append(Ref<Object> key, Ref<Object> value);
};

class HashtableEnumerator final : public Object, public IEnumerator, public IDictionaryEnumerator
{
    ZEMBLA_CLASS(HashtableEnumerator, Object)
public:
    bool MoveNext() override;
    // The current DictionaryEntry, boxed.
    Ref<Object> get_Current() override;
    void Reset() override
    {
        CheckUnchanged();
        _index = -1;
    }
    Ref<Object> get_Key() override;
    Ref<Object> get_Value() override;

    Ref<Hashtable> _table;
    int32_t _index;
    int32_t _count;
    int32_t _version;

private:
    void CheckUnchanged();
};

class ArrayList : public Object, public IList
{
    ZEMBLA_CLASS(ArrayList, Object)
public:
    void Ctor();
    int32_t get_Count() override { return _size; }
    // Index out of range raises ArgumentOutOfRange semantics as IndexOutOfRangeException.
    Ref<Object> get_Item(int32_t index) override;
    void set_Item(int32_t index, Ref<Object> value);
    // Appends; the new item's index.
    int32_t Add(Ref<Object> value) override;
    void Clear();
    Ref<IEnumerator> GetEnumerator() override;

    Ref<Array<Ref<Object>>> _items;
    int32_t _size;
};

class ArrayListEnumerator final : public Object, public IEnumerator
{
    ZEMBLA_CLASS(ArrayListEnumerator, Object)
public:
    bool MoveNext() override;
    Ref<Object> get_Current() override;
    void Reset() override { _index = -1; }

    Ref<ArrayList> _list;
    int32_t _index;
    int32_t _count;
};
} // namespace zembla
