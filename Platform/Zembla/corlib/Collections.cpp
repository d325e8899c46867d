/*
 * Implements Hashtable and ArrayList on plain object arrays, together with their enumerators.
 * Hashtable does no hashing: keys and values sit in two parallel arrays in insertion order, and
 * IndexOf finds a key by linear search for the methods that take one. Both collections enlarge
 * their arrays through Grown. A change to a Hashtable raises _version, which its enumerators
 * compare with the value they started from; ArrayList has no such counter, and its enumerator only
 * watches the count. The functions at the end register the classes and interfaces with the
 * runtime.
 */
#include "Platform/Zembla/corlib/Collections.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
constexpr uint32_t kPublic = kMethodAttrPublic;
constexpr uint32_t kAccessor = kMethodAttrPublic | kMethodAttrSpecialName;
constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
constexpr uint32_t kInterfaceMethod =
    kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrAbstract | kMethodAttrHideBySig | kMethodAttrNewSlot;

// Capacity runs 0, 4, 8, 16 and so on, so repeated appends copy only now and then. Only the first
// count slots are copied; the rest stay null, as New returns a zeroed array.
Ref<Array<Ref<Object>>> Grown(const Ref<Array<Ref<Object>>>& items, int32_t count)
{
    const int32_t capacity = items->Length() == 0 ? 4 : items->Length() * 2;
    Ref<Array<Ref<Object>>> larger = Array<Ref<Object>>::New(capacity);
    for (int32_t i = 0; i < count; ++i)
        larger->Data()[i] = items->Data()[i];
    return larger;
}
} // namespace

void Hashtable::Ctor()
{
    // Empty arrays rather than null ones, so that IndexOf, Append and Grown can use them without a
    // null check.
    _keys = Array<Ref<Object>>::New(0);
    _values = Array<Ref<Object>>::New(0);
    _count = 0;
}

// Returns the slot of the key, or -1 when it is absent. The null check here serves all the methods
// that look up a key. The search time grows with the number of entries.
int32_t Hashtable::IndexOf(Ref<Object> key)
{
    if (key.IsNull())
        RaiseArgumentException("Key cannot be null.");
    for (int32_t i = 0; i < _count; ++i)
    {
        Ref<Object> candidate = _keys->Data()[i];
        // The same object matches without a call to Equals. The stored key is never null, because
        // Add and set_Item pass their key through IndexOf before Append.
        if (candidate.AsObject() == key.AsObject() || candidate->Equals(key))
            return i;
    }
    return -1;
}

// Does not look for duplicates: the caller must have found the key absent. The arrays always grow
// together, so the length of _keys speaks for both.
void Hashtable::Append(Ref<Object> key, Ref<Object> value)
{
    if (_count == _keys->Length())
    {
        _keys = Grown(_keys, _count);
        _values = Grown(_values, _count);
    }
    _keys->Data()[_count] = key;
    _values->Data()[_count] = value;
    ++_count;
    ++_version;
}

void Hashtable::Add(Ref<Object> key, Ref<Object> value)
{
    if (IndexOf(key) >= 0)
        RaiseArgumentException("Item has already been added.");
    Append(key, value);
}

// An absent key gives null, just as a key stored with a null value does; ContainsKey tells the two
// apart.
Ref<Object> Hashtable::get_Item(Ref<Object> key)
{
    const int32_t index = IndexOf(key);
    return index >= 0 ? _values->Data()[index] : Ref<Object>();
}

void Hashtable::set_Item(Ref<Object> key, Ref<Object> value)
{
    const int32_t index = IndexOf(key);
    if (index >= 0)
    {
        _values->Data()[index] = value;
        // Replacing a value counts as a change too, so enumerators already open raise on their
        // next use.
        ++_version;
    }
    else
        Append(key, value);
}

bool Hashtable::ContainsKey(Ref<Object> key)
{
    return IndexOf(key) >= 0;
}

// Later entries move down one slot, which keeps the order and leaves no gap. Removing index 1 of 4
// moves 2 to 1 and 3 to 2, then clears slot 3. An absent key changes nothing, not even _version.
void Hashtable::Remove(Ref<Object> key)
{
    const int32_t index = IndexOf(key);
    if (index < 0)
        return;
    for (int32_t i = index; i + 1 < _count; ++i)
    {
        _keys->Data()[i] = _keys->Data()[i + 1];
        _values->Data()[i] = _values->Data()[i + 1];
    }
    --_count;
    // The freed slot still holds a copy of the last reference, which would keep that object alive
    // for the garbage collector.
    _keys->Data()[_count] = nullptr;
    _values->Data()[_count] = nullptr;
    ++_version;
}

// Drops the references but keeps the arrays, so refilling up to the old size needs no new
// allocation.
void Hashtable::Clear()
{
    for (int32_t i = 0; i < _count; ++i)
    {
        _keys->Data()[i] = nullptr;
        _values->Data()[i] = nullptr;
    }
    _count = 0;
    ++_version;
}

Ref<IDictionaryEnumerator> Hashtable::GetEnumerator()
{
    Ref<HashtableEnumerator> enumerator = New<HashtableEnumerator>();
    enumerator->_table = Ref<Hashtable>(this);
    // One before the first entry: MoveNext must be called before anything can be read.
    enumerator->_index = -1;
    enumerator->_count = _count;
    enumerator->_version = _version;
    return Ref<IDictionaryEnumerator>(enumerator.Get());
}

// Compares for inequality only; the table's methods raise _version on a change and do not set it
// back.
void HashtableEnumerator::CheckUnchanged()
{
    if (_version != _table->_version)
        RaiseInvalidOperationException("Collection was modified; enumeration operation may not execute.");
}

// With two entries _index goes -1, 0, 1 and then 2 with a false result. Parking it at _count makes
// get_Key and get_Value raise after the end, and further calls return false again.
bool HashtableEnumerator::MoveNext()
{
    CheckUnchanged();
    if (_index + 1 >= _count)
    {
        _index = _count;
        return false;
    }
    ++_index;
    return true;
}

Ref<Object> HashtableEnumerator::get_Key()
{
    // Checked before the index: an unchanged version means that the table still has _count
    // entries, so _index is valid for it.
    CheckUnchanged();
    if (_index < 0 || _index >= _count)
        RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    return _table->KeyAt(_index);
}

Ref<Object> HashtableEnumerator::get_Value()
{
    CheckUnchanged();
    if (_index < 0 || _index >= _count)
        RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    return _table->ValueAt(_index);
}

// Has no checks of its own, as get_Key and get_Value raise for a changed table or a bad position.
// The pair is a value type and must be boxed to be returned as an object; a null box is treated as
// an exhausted heap.
Ref<Object> HashtableEnumerator::get_Current()
{
    DictionaryEntry entry;
    entry._key = get_Key();
    entry._value = get_Value();
    Object* box = BoxValue(ClassOf<DictionaryEntry>(), &entry);
    if (box == nullptr)
        RaiseOutOfMemoryException();
    return Ref<Object>(box);
}

void ArrayList::Ctor()
{
    _items = Array<Ref<Object>>::New(0);
    _size = 0;
}

Ref<Object> ArrayList::get_Item(int32_t index)
{
    // Tested against _size, not the array's length, because the slots from _size on are spare
    // capacity.
    if (index < 0 || index >= _size)
        RaiseIndexOutOfRangeException();
    return _items->Data()[index];
}

void ArrayList::set_Item(int32_t index, Ref<Object> value)
{
    // An index equal to _size raises as well: only Add can lengthen the list.
    if (index < 0 || index >= _size)
        RaiseIndexOutOfRangeException();
    _items->Data()[index] = value;
}

int32_t ArrayList::Add(Ref<Object> value)
{
    if (_size == _items->Length())
        _items = Grown(_items, _size);
    _items->Data()[_size] = value;
    // Returns the index of the new element, which is the size before the increment.
    return _size++;
}

void ArrayList::Clear()
{
    // Clears the used slots so that the kept array does not hold on to the old elements.
    for (int32_t i = 0; i < _size; ++i)
        _items->Data()[i] = Ref<Object>();
    _size = 0;
}

Ref<IEnumerator> ArrayList::GetEnumerator()
{
    Ref<ArrayListEnumerator> enumerator = New<ArrayListEnumerator>();
    enumerator->_list = Ref<ArrayList>(this);
    enumerator->_index = -1;
    // The size at this moment is the upper limit, so elements added later are not visited.
    enumerator->_count = _size;
    return Ref<IEnumerator>(enumerator.Get());
}

bool ArrayListEnumerator::MoveNext()
{
    // Two limits apply: the size at the start and the size now. A list of 3 that grows to 4 still
    // yields 3 elements, and one cleared after the first element ends at the next call.
    if (_index + 1 >= _count || _index + 1 >= _list->get_Count())
    {
        _index = _count;
        return false;
    }
    ++_index;
    return true;
}

Ref<Object> ArrayListEnumerator::get_Current()
{
    if (_index < 0 || _index >= _count)
        RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    // If the list shrank after the last MoveNext, the position test above can still pass, and
    // get_Item then raises the index exception.
    return _list->get_Item(_index);
}

void ZemblaDescribe(ClassBuilder<DictionaryEntry>& c)
{
    c.Name("System.Collections", "DictionaryEntry")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, DictionaryEntry, _key, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, DictionaryEntry, _value, kFieldAttrPrivate);
}
ZEMBLA_REGISTER(DictionaryEntry);

void ZemblaDescribe(ClassBuilder<IDictionaryEnumerator>& c)
{
    c.Name("System.Collections", "IDictionaryEnumerator").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&IDictionaryEnumerator::get_Key>("get_Key", kInterfaceMethod | kMethodAttrSpecialName);
    c.Method<&IDictionaryEnumerator::get_Value>("get_Value", kInterfaceMethod | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(IDictionaryEnumerator);

void ZemblaDescribe(ClassBuilder<IDictionary>& c)
{
    c.Name("System.Collections", "IDictionary").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&IDictionary::get_Count>("get_Count", kInterfaceMethod | kMethodAttrSpecialName);
    c.Method<&IDictionary::Add>("Add", kInterfaceMethod);
    c.Method<&IDictionary::GetEnumerator>("GetEnumerator", kInterfaceMethod);
}
ZEMBLA_REGISTER(IDictionary);

// Only these members can be called through the interface; set_Item and Clear are registered on
// ArrayList alone.
void ZemblaDescribe(ClassBuilder<IList>& c)
{
    c.Name("System.Collections", "IList").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Method<&IList::get_Count>("get_Count", kInterfaceMethod | kMethodAttrSpecialName);
    c.Method<&IList::get_Item>("get_Item", kInterfaceMethod | kMethodAttrSpecialName);
    c.Method<&IList::Add>("Add", kInterfaceMethod);
    c.Method<&IList::GetEnumerator>("GetEnumerator", kInterfaceMethod);
}
ZEMBLA_REGISTER(IList);

void ZemblaDescribe(ClassBuilder<Hashtable>& c)
{
    c.Name("System.Collections", "Hashtable")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.Implements<IDictionary>();
    ZEMBLA_FIELD(c, Hashtable, _keys, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Hashtable, _values, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Hashtable, _count, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Hashtable, _version, kFieldAttrPrivate);
    c.Method<&Hashtable::Ctor>(".ctor", kConstructor);
    c.Method<&Hashtable::get_Count>("get_Count", kAccessor | kMethodAttrVirtual);
    c.Method<&Hashtable::Add>("Add", kPublic | kMethodAttrVirtual);
    c.Method<&Hashtable::get_Item>("get_Item", kAccessor | kMethodAttrVirtual);
    c.Method<&Hashtable::set_Item>("set_Item", kAccessor | kMethodAttrVirtual);
    c.Method<&Hashtable::ContainsKey>("ContainsKey", kPublic | kMethodAttrVirtual);
    c.Method<&Hashtable::Contains>("Contains", kPublic | kMethodAttrVirtual);
    c.Method<&Hashtable::Remove>("Remove", kPublic | kMethodAttrVirtual);
    c.Method<&Hashtable::Clear>("Clear", kPublic | kMethodAttrVirtual);
    c.Method<&Hashtable::GetEnumerator>("GetEnumerator", kPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Hashtable);

void ZemblaDescribe(ClassBuilder<HashtableEnumerator>& c)
{
    c.Name("System.Collections", "HashtableEnumerator").Image(kCorlibAssemblyName).Flags(kTypeAttrNotPublic);
    // Both interfaces are named because the registration of IDictionaryEnumerator covers just the
    // key and the value, while MoveNext and get_Current belong to IEnumerator.
    c.Implements<IEnumerator>().Implements<IDictionaryEnumerator>();
    ZEMBLA_FIELD(c, HashtableEnumerator, _table, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HashtableEnumerator, _index, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HashtableEnumerator, _count, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HashtableEnumerator, _version, kFieldAttrPrivate);
    c.Method<&HashtableEnumerator::MoveNext>("MoveNext", kPublic | kMethodAttrVirtual);
    c.Method<&HashtableEnumerator::get_Current>("get_Current", kAccessor | kMethodAttrVirtual);
    c.Method<&HashtableEnumerator::Reset>("Reset", kPublic | kMethodAttrVirtual);
    c.Method<&HashtableEnumerator::get_Key>("get_Key", kAccessor | kMethodAttrVirtual);
    c.Method<&HashtableEnumerator::get_Value>("get_Value", kAccessor | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(HashtableEnumerator);

void ZemblaDescribe(ClassBuilder<ArrayList>& c)
{
    c.Name("System.Collections", "ArrayList")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.Implements<IList>();
    ZEMBLA_FIELD(c, ArrayList, _items, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ArrayList, _size, kFieldAttrPrivate);
    c.Method<&ArrayList::Ctor>(".ctor", kConstructor);
    c.Method<&ArrayList::get_Count>("get_Count", kAccessor | kMethodAttrVirtual);
    c.Method<&ArrayList::get_Item>("get_Item", kAccessor | kMethodAttrVirtual);
    c.Method<&ArrayList::set_Item>("set_Item", kAccessor | kMethodAttrVirtual);
    c.Method<&ArrayList::Add>("Add", kPublic | kMethodAttrVirtual);
    c.Method<&ArrayList::Clear>("Clear", kPublic | kMethodAttrVirtual);
    c.Method<&ArrayList::GetEnumerator>("GetEnumerator", kPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ArrayList);

void ZemblaDescribe(ClassBuilder<ArrayListEnumerator>& c)
{
    // Not public: callers receive it from ArrayList::GetEnumerator as an IEnumerator.
    c.Name("System.Collections", "ArrayListEnumerator").Image(kCorlibAssemblyName).Flags(kTypeAttrNotPublic);
    c.Implements<IEnumerator>();
    ZEMBLA_FIELD(c, ArrayListEnumerator, _list, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ArrayListEnumerator, _index, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ArrayListEnumerator, _count, kFieldAttrPrivate);
    c.Method<&ArrayListEnumerator::MoveNext>("MoveNext", kPublic | kMethodAttrVirtual);
    c.Method<&ArrayListEnumerator::get_Current>("get_Current", kAccessor | kMethodAttrVirtual);
    c.Method<&ArrayListEnumerator::Reset>("Reset", kPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ArrayListEnumerator);
} // namespace zembla
