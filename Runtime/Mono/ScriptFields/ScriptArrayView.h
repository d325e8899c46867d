#pragma once

// A view of a field that holds a managed array or a generic List: the
// backing array and the element count, which commands read and replace, and
// the store-back that puts them into the field.

#include <cstdint>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct ScriptFieldDescriptor;

// The array a field holds and its length, which element commands read and
// replace.
struct ScriptArrayInfo
{
    ScriptingArrayPtr array;
    // -1 when there is no array.
    int32_t count;
};

struct ScriptArrayView
{
    // The field's storage, null without owner data.
    void* fieldAddress;
    bool isList;
    // The List object (made with its default constructor when the field is
    // null; stored only by StoreScriptArrayView).
    ScriptingObjectPtr list;
    ScriptArrayInfo info;
    ScriptingClassPtr arrayClass;
    ScriptingClassPtr elementClass;
    int32_t elementSize;
    bool elementIsValueType;
};

// True for a single-dimension array class or the core library's generic List class.
bool IsArrayOrGenericList(ScriptingClassPtr klass);
// The element class of an array or List class.
ScriptingClassPtr GetArrayOrListElementClass(ScriptingClassPtr klass);

void MakeScriptArrayView(ScriptArrayView& view, void* fieldAddress, const ScriptFieldDescriptor& field);
// Replaces the view's array by a new one of `count` elements of its element class.
void ResizeScriptArrayView(ScriptArrayView& view, int32_t count);
void* ScriptArrayViewElement(const ScriptArrayView& view, int32_t index);
void StoreScriptArrayView(ScriptArrayView& view);
