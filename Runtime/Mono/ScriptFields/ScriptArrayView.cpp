/*
 * Gives arrays and generic lists in script fields one common form. MakeScriptArrayView loads the
 * field into a view, ResizeScriptArrayView swaps in a new array, callers fill it through element
 * addresses, and StoreScriptArrayView writes it back. Until that store, the field keeps its old
 * content.
 */
#include "Runtime/Mono/ScriptFields/ScriptArrayView.h"

#include <cstring>

#include "Runtime/Mono/ScriptFields/SerializationCommand.h"

namespace
{
// Copies bytes, so the address needs no particular alignment; T must be trivially copyable.
template <class T> T LoadSlot(const void* address)
{
    T value;
    std::memcpy(&value, address, sizeof(T));
    return value;
}
template <class T> void StoreSlot(void* address, T value)
{
    std::memcpy(address, &value, sizeof(T));
}

// The class of the list's backing array: for a list of int, the int array class.
ScriptingClassPtr ListArrayClass(ScriptingClassPtr listClass)
{
    return ScriptingTypeGetClass(ScriptingFieldGetType(ScriptingListItemsField(listClass)));
}
} // namespace

bool IsArrayOrGenericList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // Only one-dimensional, zero-based arrays count; int[,] does not.
    return ScriptingTypeGetKind(ScriptingClassGetType(klass)) == kScriptingTypeSzArray ||
           ScriptingClassIsGenericList(klass);
}

ScriptingClassPtr GetArrayOrListElementClass(ScriptingClassPtr klass)
{
    if (ScriptingClassIsGenericList(klass))
        return ScriptingClassGetElementClass(ListArrayClass(klass));
    return ScriptingClassGetElementClass(klass);
}

void MakeScriptArrayView(ScriptArrayView& view, void* fieldAddress, const ScriptFieldDescriptor& field)
{
    view.fieldAddress = fieldAddress;
    view.isList = ScriptingClassIsGenericList(field.typeClass);
    view.list = nullptr;
    view.info.array = nullptr;
    // A count of -1 means there is no array, as opposed to an empty one with 0. With a null field
    // address the view keeps this and describes the types only.
    view.info.count = -1;
    view.arrayClass = view.isList ? ListArrayClass(field.typeClass) : field.typeClass;
    view.elementClass = field.klass;
    view.elementSize = ScriptingClassArrayElementSize(view.arrayClass);
    view.elementIsValueType = ScriptingClassIsValueType(field.klass);
    if (fieldAddress == nullptr)
        return;
    if (!view.isList)
    {
        view.info.array = LoadSlot<ScriptingArrayPtr>(fieldAddress);
        view.info.count = view.info.array != nullptr ? ScriptingArrayLengthNoCheck(view.info.array) : -1;
        return;
    }
    view.list = LoadSlot<ScriptingObjectPtr>(fieldAddress);
    // A null list field gets a new list, which reaches the field only through
    // StoreScriptArrayView.
    if (view.list == nullptr)
        view.list = ScriptingObjectNewConstructed(field.typeClass);
    if (view.list == nullptr)
        return;
    const int32_t itemsOffset = ScriptingFieldGetOffset(ScriptingListItemsField(field.typeClass));
    char* list = reinterpret_cast<char*>(view.list);
    view.info.array = LoadSlot<ScriptingArrayPtr>(list + itemsOffset);
    // The count comes from the list, since its array may have spare capacity. With 8-byte pointers
    // and items at offset 16, it is read at 24.
    view.info.count = view.info.array != nullptr ? LoadSlot<int32_t>(list + itemsOffset + sizeof(void*)) : -1;
}

void ResizeScriptArrayView(ScriptArrayView& view, int32_t count)
{
    // Old elements are not copied over.
    view.info.array = ScriptingArrayNew(view.elementClass, view.elementSize, count);
    view.info.count = view.info.array != nullptr ? count : -1;
}

void* ScriptArrayViewElement(const ScriptArrayView& view, int32_t index)
{
    // Needs a non-null array and an index within it.
    return ScriptingArrayElementAddress(view.info.array, index, view.elementSize);
}

void StoreScriptArrayView(ScriptArrayView& view)
{
    if (view.fieldAddress == nullptr)
        return;
    if (!view.isList)
    {
        StoreSlot(view.fieldAddress, view.info.array);
        return;
    }
    if (view.list == nullptr)
        return;
    // The count lies right after the items reference.
    char* list = reinterpret_cast<char*>(view.list);
    const int32_t itemsOffset =
        ScriptingFieldGetOffset(ScriptingListItemsField(ScriptingObjectGetClass(view.list)));
    StoreSlot(list + itemsOffset, view.info.array);
    // A missing array is stored as size 0, since a list can't hold -1.
    StoreSlot(list + itemsOffset + sizeof(void*), view.info.count < 0 ? 0 : view.info.count);
    StoreSlot(view.fieldAddress, view.list);
}
