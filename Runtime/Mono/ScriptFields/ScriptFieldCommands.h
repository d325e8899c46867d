/*
 * Carries script field data between managed objects and a transfer by walking a flat list of
 * commands. RunRange steps a cursor through the list and calls each command's operation, which
 * finds its field through the context and moves the value via a native copy held by the codec. A
 * group command is followed directly by its children, so its operation must take them off the
 * cursor and run them in a context of their own. Array commands first build a view of the script
 * array, share it through the context with an inner operation, and store it back when the kind
 * calls for that. The kind of transfer is a template parameter, so each branch on it is settled
 * when the operation is instantiated, and the finished operations are handed out as one table per
 * kind.
 */
#pragma once

// The operations of script field commands, one instance per transfer kind and
// field codec, with the kind's framing of arrays, nested groups and
// serialization callbacks. Included only where the per-kind operation tables
// are instantiated.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Mono/ScriptFields/ScriptArrayView.h"
#include "Runtime/Mono/ScriptFields/ScriptFieldCodecs.h"
#include "Runtime/Mono/ScriptFields/SerializationCommand.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

// The operations a list builder chooses from for one transfer kind.
struct ScriptKindOperations
{
    uint16_t kind;
    // Indexed by the codec's numeric value. Entry 0 stays null, because MakeKindOperations fills
    // from 1 upwards.
    ScriptCommandOperation single[kCodecCount];
    ScriptCommandOperation array[kCodecCount];
    // The outer step for an array field. It expects the element step, an entry of array or
    // nestedArray, in the command's innerOperation.
    ScriptCommandOperation arrayField;
    ScriptCommandOperation nestedGroup;
    ScriptCommandOperation nestedArray;
    ScriptCommandOperation callback;
};

namespace script_commands
{
template <class TF>
inline constexpr bool kIsStreamReading =
    std::is_same_v<TF, StreamRead> || std::is_same_v<TF, SwappedStreamRead>;
template <class TF> inline constexpr bool kIsWrite = std::is_same_v<TF, StreamWrite>;
template <class TF> inline constexpr bool kIsTypeTree = std::is_same_v<TF, TypeTreeBuild>;
template <class TF> inline constexpr bool kIsConverting = std::is_same_v<TF, ConvertingRead>;
template <class TF> inline constexpr bool kIsRemap = std::is_same_v<TF, PPtrRemap>;
// Groups the kinds that put data into script objects. It decides whether an array view is stored
// back and whether the "after" callbacks run.
template <class TF> inline constexpr bool kIsReading = kIsStreamReading<TF> || kIsConverting<TF>;

// The cast from void* is unchecked, so a command list may only be run with a transfer of the very
// type its operations were instantiated for.
template <class TF> TF& TransferOf(ScriptCommandContext& context)
{
    return *static_cast<TF*>(context.transfer);
}

inline void RunRange(ScriptCommandContext& context)
{
    // The cursor is read again on each pass because an operation may move it. With the list [group
    // of 2, a, b, c], the group runs with the cursor at a, takes a and b, and leaves the cursor at
    // c, which runs next.
    while (context.cursor != context.end)
    {
        // The cursor moves on before the call, so a group's operation finds it at its first child.
        // Advancing it afterwards would break TakeChildren.
        const SerializationCommand* command = context.cursor++;
        context.remaining = static_cast<size_t>(context.end - context.cursor);
        command->operation(*command, context);
    }
}

// Runs a range against other data in a fresh context, so neither the caller's cursor nor its array
// view is disturbed. Groups inside groups recurse through here, once per level.
inline void RunChildren(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                        bool isObject, void* data, ScriptingClassPtr klass)
{
    // The initializers are positional and must follow the member order of ScriptCommandContext.
    ScriptCommandContext context{isObject, data,   klass, begin, begin, end, static_cast<size_t>(end - begin),
                                 transfer, nullptr};
    RunRange(context);
}

// Takes the group's children off the outer range.
inline std::pair<const SerializationCommand*, const SerializationCommand*>
TakeChildren(const SerializationCommand& command, ScriptCommandContext& context)
{
    // RunRange has already stepped past the group's own command, so the cursor stands at the first
    // child. childCount covers all descendants, not just direct children: for a group holding x
    // and a subgroup that holds y, it is 3 (x, the subgroup, y), and the subgroup later takes y
    // off that inner range.
    const SerializationCommand* begin = context.cursor;
    const SerializationCommand* end = begin + command.childCount;
    // This has to happen even when the children end up not being run. Otherwise the outer loop
    // would run them as fields of the owner, with offsets that belong to another class.
    context.cursor = end;
    context.remaining = static_cast<size_t>(context.end - end);
    return {begin, end};
}

struct GroupData
{
    // Tells how to read data: true for an object reference, false for the address of a struct's
    // storage. Both are passed on unchanged into the child context.
    bool isObject;
    void* data;
};

// The data of a nested field: a struct's storage inside the owner, or the
// object the field holds, made with its default constructor (and stored when
// there is an owner) when the field is null.
inline GroupData GetNestedObject(const ScriptFieldDescriptor& field, ScriptCommandContext& context)
{
    void* slot = ScriptFieldAddress(context, field.offset);
    // A struct needs no allocation. Without an owner its address is null, and the children then
    // run with null data.
    if (ScriptingClassIsValueType(field.klass))
        return GroupData{false, slot};
    // With no owner there is nowhere to store the new object, so it serves only this one run of
    // the children.
    if (slot == nullptr)
        return GroupData{true, ScriptingObjectNewConstructed(field.klass)};
    ScriptingObjectPtr object = LoadScriptSlot<ScriptingObjectPtr>(slot);
    // This applies to each kind of transfer, writing included: a null nested field holds a new
    // instance afterwards.
    if (object == nullptr)
    {
        object = ScriptingObjectNewConstructed(field.klass);
        StoreScriptSlot(slot, object);
    }
    return GroupData{true, object};
}

// An element of an array of a nested class; null reference elements are
// replaced by new constructed instances stored into the array.
inline GroupData GetNestedElementData(const ScriptArrayView& view, int32_t index)
{
    void* element = ScriptArrayViewElement(view, index);
    // Struct elements lie inside the array itself, so the commands work on them in place and
    // nothing has to be stored back.
    if (view.elementIsValueType)
        return GroupData{false, element};
    ScriptingObjectPtr object = LoadScriptSlot<ScriptingObjectPtr>(element);
    if (object == nullptr)
    {
        object = ScriptingObjectNewConstructed(view.elementClass);
        StoreScriptSlot(element, object);
    }
    return GroupData{true, object};
}

// The field's older names (its FormerlySerializedAs attributes) in declaration
// order: the one at the index, null past the last.
const char* ScriptFieldFormerName(const ScriptFieldDescriptor& field, int32_t index);

// A stored field by the field's name, else by each of its older names in turn.
inline int BeginConvertingField(ConvertingRead& transfer, const ScriptFieldDescriptor& field,
                                const char* typeName, bool anyType, ConversionFunction* converter)
{
    // A result of 0 means nothing was opened, and the caller must not call EndTransfer. After a
    // positive or negative result the caller must call it exactly once.
    int result = transfer.BeginTransfer(field.name, typeName, converter, anyType);
    // Stops at the first name that is stored, even if its type does not match. With the current
    // name missing and two older names, the calls run current, index 0, index 1, and index 2 gives
    // null and ends the loop.
    for (int32_t index = 0; result == 0; ++index)
    {
        const char* former = ScriptFieldFormerName(field, index);
        if (former == nullptr)
            break;
        result = transfer.BeginTransfer(former, typeName, converter, anyType);
    }
    return result;
}

// Converters change one plain value; composite values are read field by field.
template <class Codec>
void ReadConverting(ConvertingRead& transfer, int result, ConversionFunction converter,
                    typename Codec::Native& value)
{
    // A positive result reads the stored data directly. A negative one depends on the converter;
    // without a converter, or with a codec that takes any type, the value stays as the caller
    // prepared it.
    if (result > 0)
        SerializeTraits<typename Codec::Native>::Transfer(value, transfer);
    else if (converter != nullptr && !Codec::kAnyType)
        converter(&value, transfer);
}

// One named read of a value (a field under one of its names, or an array
// element "data"): through the safe read of the types that have one, else
// the converting step of the codec. False when nothing of that name is stored.
template <class Codec>
bool ConvertNamedValue(ConvertingRead& transfer, const char* name, const ScriptFieldDescriptor& field,
                       typename Codec::Native& value)
{
    using Native = typename Codec::Native;
    // The types listed here have safe reads that look up the name themselves, so no BeginTransfer
    // may be opened around them.
    if constexpr (std::is_same_v<Native, Vector2f>)
        return TransferVector2fSafeRead(transfer, value, name);
    else if constexpr (std::is_same_v<Native, Quaternionf>)
        return TransferQuaternionfSafeRead(transfer, value, name);
    else if constexpr (std::is_same_v<Native, RectOffset>)
        return TransferRectOffsetSafeRead(transfer, value, name);
    else if constexpr (std::is_same_v<Codec, ScriptPPtrCodec>)
        return TransferScriptPPtrSafeRead(transfer, name, value, Codec::TypeName(field));
    else
    {
        ConversionFunction converter = nullptr;
        // The codec's kAnyType widens which stored types are accepted. ReadConverting tests the
        // same constant, so the two must stay in step.
        const int result = transfer.BeginTransfer(name, Codec::TypeName(field), &converter, Codec::kAnyType);
        if (result == 0)
            return false;
        ReadConverting<Codec>(transfer, result, converter, value);
        transfer.EndTransfer();
        // True means the name was found, not that the value changed. A stored field that could not
        // be converted still ends the search through older names.
        return true;
    }
}

// Remapping acts only on these codecs; for the others, the field and array commands do nothing
// under that kind. A new codec that carries references has to be added here and given a branch in
// RemapValue.
template <class Codec>
inline constexpr bool kHoldsReference =
    std::is_same_v<Codec, ScriptPPtrCodec> || std::is_same_v<Codec, ScriptGUIStyleCodec>;

// Arrays of strings are left out even when the string codec aligns after a single value. The
// write, read and type tree branches all use this constant, which keeps their layouts equal.
template <class Codec>
inline constexpr bool kAlignAfterArray = Codec::kAlignAfter && !kIsSerializedString<typename Codec::Native>;

// Remaps the references of one value in place.
template <class Codec> void RemapValue(PPtrRemap& transfer, typename Codec::Native& value)
{
    if constexpr (std::is_same_v<Codec, ScriptPPtrCodec>)
    {
        // The ID passes through a local because the transfer may replace it. The result lands only
        // in the native value, so the caller still has to store it in the script slot.
        int32_t instanceID = value.GetInstanceID();
        transfer.TransferPPtrInstanceID(instanceID);
        value.SetInstanceID(instanceID);
    }
    else if constexpr (std::is_same_v<Codec, ScriptGUIStyleCodec>)
        SerializeTraits<GUIStyle>::Transfer(value, transfer);
}

// ---- single fields -------------------------------------------------------------

// A reference field: its object's ID goes to the functor under the field's
// meta flags, and the field is always set again from the resulting ID, with or
// without write-back.
inline void RemapScriptPPtrField(PPtrRemap& transfer, void* slot, uint32_t metaFlags,
                                 const ScriptCodecArguments& arguments)
{
    // With no slot the default reference is still handed to the transfer, and nothing is stored.
    ScriptPPtrCodec::Native value{};
    if (slot != nullptr)
        ScriptPPtrCodec::Load(slot, value, arguments);
    // The push and the pop below hang on the same condition, so the flag stack is balanced when
    // this returns.
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    RemapValue<ScriptPPtrCodec>(transfer, value);
    if (metaFlags != 0)
        transfer.PopMetaFlag();
    if (slot != nullptr)
        ScriptPPtrCodec::Store(slot, value, arguments);
}

// Moves one field through a native value: load, transfer, store, with the steps each kind needs.
// Writing and stream reading must keep the same order of value and alignment, since a plain stream
// has no names to find its place by.
template <class TF, class Codec>
void ValueFieldCommand(const SerializationCommand& command, ScriptCommandContext& context)
{
    using Native = typename Codec::Native;
    TF& transfer = TransferOf<TF>(context);
    const ScriptFieldDescriptor& field = command.field;
    void* slot = ScriptFieldAddress(context, field.offset);
    const ScriptCodecArguments arguments{field, transfer.GetFlags()};
    // The codec's own flags are added to those of the field, so the transfer sees both.
    const uint32_t metaFlags = field.metaFlags | Codec::kExtraMeta;
    // The default value stands in wherever there is no slot or nothing to load.
    Native value{};

    if constexpr (kIsWrite<TF>)
    {
        // Only the load depends on the slot. The value is written either way, so the layout does
        // not change when there is no owner.
        if (slot != nullptr)
            Codec::Load(slot, value, arguments);
        transfer.Transfer(value, field.name, metaFlags);
        if constexpr (Codec::kAlignAfter)
            transfer.Align();
    }
    else if constexpr (kIsStreamReading<TF>)
    {
        // The value is consumed and the padding skipped even when there is no slot; otherwise the
        // fields after it would be read from the wrong position.
        transfer.Transfer(value, field.name, metaFlags);
        if constexpr (Codec::kAlignAfter)
            transfer.Align();
        if (slot != nullptr)
            Codec::Store(slot, value, arguments);
    }
    else if constexpr (kIsTypeTree<TF>)
    {
        if constexpr (std::is_same_v<Codec, ScriptStringCodec>)
            TransferStringTypeTree(transfer, field.name, metaFlags, slot != nullptr ? slot : &value);
        else
        {
            // The node needs an address for its data, so the local value is used when there is no
            // slot.
            transfer.BeginTransfer(field.name, Codec::TypeName(field), slot != nullptr ? slot : &value,
                                   metaFlags);
            SerializeTraits<Native>::Transfer(value, transfer);
            transfer.EndTransfer();
        }
        // The tree has an alignment constant of its own, apart from kAlignAfter, which governs the
        // bytes in the stream.
        if constexpr (Codec::kTreeAlignAfter)
            transfer.Align();
    }
    else if constexpr (kIsConverting<TF>)
    {
        // Most of a value may be missing from the stored data, so it starts from what the field
        // holds now and unread parts survive. Codecs with kConvertFromDefault start from the
        // default value instead.
        if (!Codec::kConvertFromDefault && slot != nullptr)
            Codec::Load(slot, value, arguments);
        // The field's name first, then each name it was stored under before.
        bool read = false;
        // Index -1 stands for the current name, and 0 onwards for the older ones.
        // BeginConvertingField is not used because ConvertNamedValue opens the field itself and
        // may do so through a safe read.
        for (int32_t index = -1; !read; ++index)
        {
            const char* name = index < 0 ? field.name : ScriptFieldFormerName(field, index);
            if (name == nullptr)
                break;
            read = ConvertNamedValue<Codec>(transfer, name, field, value);
        }
        // When no name is stored the slot is not touched, so the field keeps the value it had,
        // such as one set by its constructor.
        if (!read)
            return;
        if (slot != nullptr)
            Codec::Store(slot, value, arguments);
    }
    else if constexpr (kIsRemap<TF>)
    {
        if constexpr (std::is_same_v<Codec, ScriptPPtrCodec>)
            RemapScriptPPtrField(transfer, slot, metaFlags, arguments);
        else if constexpr (kHoldsReference<Codec>)
        {
            // The whole style is loaded, its references are remapped, and it is stored back
            // whether or not an ID changed.
            if (slot != nullptr)
                Codec::Load(slot, value, arguments);
            transfer.PushMetaFlag(metaFlags);
            RemapValue<Codec>(transfer, value);
            transfer.PopMetaFlag();
            if (slot != nullptr)
                Codec::Store(slot, value, arguments);
        }
    }
}

// ---- arrays of values ----------------------------------------------------------

template <class Codec>
void FillArrayView(ScriptArrayView& view, std::vector<typename Codec::Native>& values,
                   const ScriptCodecArguments& arguments)
{
    const int32_t count = static_cast<int32_t>(values.size());
    // An array of the right length is reused and overwritten in place. A view of 3 elements takes
    // 3 values without resizing, while 5 values resize it. A null array is resized even for 0
    // values, so an empty stored array does not come back as null.
    if (view.info.array == nullptr || view.info.count != count)
        ResizeScriptArrayView(view, count);
    // Resizing may still leave the view without an array, and then the values are dropped.
    if (view.info.array == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        Codec::Store(ScriptArrayViewElement(view, i), values[static_cast<size_t>(i)], arguments);
}

template <class Codec>
void LoadArrayView(const ScriptArrayView& view, std::vector<typename Codec::Native>& values,
                   const ScriptCodecArguments& arguments)
{
    // A null array or a negative count loads as an empty vector, so callers need no check of their
    // own.
    const int32_t count = view.info.array != nullptr && view.info.count > 0 ? view.info.count : 0;
    values.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        Codec::Load(ScriptArrayViewElement(view, i), values[static_cast<size_t>(i)], arguments);
}

// Runs only as the inner operation of RunArrayCommand, which sets the array view dereferenced
// here. The elements pass through a vector of native values, so the array is transferred as a
// whole rather than element by element.
template <class TF, class Codec>
void ValueArrayCommand(const SerializationCommand& command, ScriptCommandContext& context)
{
    using Native = typename Codec::Native;
    TF& transfer = TransferOf<TF>(context);
    const ScriptFieldDescriptor& field = command.field;
    ScriptArrayView& view = *context.arrayView;
    const ScriptCodecArguments arguments{field, transfer.GetFlags()};
    std::vector<Native> values;

    if constexpr (kIsWrite<TF>)
    {
        LoadArrayView<Codec>(view, values, arguments);
        transfer.Transfer(values, field.name, field.metaFlags);
        if constexpr (kAlignAfterArray<Codec>)
            transfer.Align();
    }
    else if constexpr (kIsStreamReading<TF>)
    {
        transfer.Transfer(values, field.name, field.metaFlags);
        if constexpr (kAlignAfterArray<Codec>)
            transfer.Align();
        // Only the view is filled here. RunArrayCommand stores it into the field afterwards.
        FillArrayView<Codec>(view, values, arguments);
    }
    else if constexpr (kIsTypeTree<TF>)
    {
        // Builds the nesting vector, Array, data. A single default element describes them all, so
        // the tree does not depend on how many elements the script array has.
        transfer.BeginTransfer(field.name, "vector", &values, field.metaFlags);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        Native element{};
        if constexpr (std::is_same_v<Codec, ScriptStringCodec>)
            TransferStringTypeTree(transfer, "data", Codec::kExtraMeta, &element);
        else
        {
            transfer.BeginTransfer("data", Codec::TypeName(field), &element, Codec::kExtraMeta);
            SerializeTraits<Native>::Transfer(element, transfer);
            transfer.EndTransfer();
        }
        transfer.EndArrayTransfer();
        // Byte arrays also align inside the vector, after the array.
        if constexpr (std::is_same_v<Native, uint8_t>)
            transfer.Align();
        transfer.EndTransfer();
        if constexpr (kAlignAfterArray<Codec>)
            transfer.Align();
    }
    else if constexpr (kIsConverting<TF>)
    {
        ConversionFunction converter = nullptr;
        const int result = BeginConvertingField(transfer, field, "vector", true, &converter);
        if (result == 0)
            return;
        bool read = false;
        // The present length goes in as the starting count, with a negative one taken as 0, and
        // the transfer replaces it by the stored size.
        int32_t count = view.info.count < 0 ? 0 : view.info.count;
        if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
        {
            // Checked before the vector is sized, so a damaged count such as -5 gives an empty
            // array instead of a huge allocation.
            if (count < 0 || !transfer.GetCachedReader().IsCountPlausible(count, 1))
                count = 0;
            values.resize(static_cast<size_t>(count));
            // An element that is not stored keeps its default value.
            for (Native& element : values)
                ConvertNamedValue<Codec>(transfer, "data", field, element);
            transfer.EndArrayTransfer();
            read = true;
        }
        // Balances BeginConvertingField even if no array was entered. In that case read stays
        // false and the view is left unfilled.
        transfer.EndTransfer();
        if (read)
            FillArrayView<Codec>(view, values, arguments);
    }
    else if constexpr (kIsRemap<TF>)
    {
        if constexpr (kHoldsReference<Codec>)
        {
            LoadArrayView<Codec>(view, values, arguments);
            transfer.PushMetaFlag(field.metaFlags);
            for (Native& element : values)
                RemapValue<Codec>(transfer, element);
            transfer.PopMetaFlag();
            // Remapping never changes the length, so the elements go back to the places they were
            // loaded from.
            if (view.info.array != nullptr)
                for (size_t i = 0; i < values.size(); ++i)
                    Codec::Store(ScriptArrayViewElement(view, static_cast<int32_t>(i)), values[i], arguments);
        }
    }
}

// Makes the field's array view, runs the element operation, stores the view back.
template <class TF> void RunArrayCommand(const SerializationCommand& command, ScriptCommandContext& context)
{
    // The view lives on this stack frame, so the pointer to it in the context is valid only while
    // the inner operation runs.
    ScriptArrayView view;
    MakeScriptArrayView(view, ScriptFieldAddress(context, command.field.offset), command.field);
    if constexpr (kIsWrite<TF> || kIsRemap<TF>)
    {
        // A null array or List is transferred as an empty one.
        if (view.info.array == nullptr)
            ResizeScriptArrayView(view, 0);
    }
    ScriptArrayView* outer = context.arrayView;
    context.arrayView = &view;
    // For nested arrays this call also moves the context's cursor past the element commands, so
    // the same context has to be passed on, not a copy.
    command.innerOperation(command, context);
    // Without this, later commands of the range would find a pointer to a view that no longer
    // exists.
    context.arrayView = outer;
    if constexpr (kIsReading<TF>)
    {
        // A view whose count is still -1 is not stored. So when a converting read finds nothing
        // and leaves such a view as it was, the field is not replaced by an empty array.
        if (view.info.count != -1)
            StoreScriptArrayView(view);
    }
    else if constexpr (kIsRemap<TF>)
    {
        // The empty array made above for a null field reaches the field only with write-back. When
        // writing, it is never stored, so a null field stays null.
        if (TransferOf<TF>(context).IsWriteBack() && view.info.array != nullptr)
            StoreScriptArrayView(view);
    }
}

// ---- nested classes ------------------------------------------------------------

// Remaps the references in a nested object's fields, under the command's meta
// flags when they are not 0.
inline void RemapNestedScriptObject(PPtrRemap& transfer, uint32_t metaFlags,
                                    const SerializationCommand* begin, const SerializationCommand* end,
                                    const GroupData& group, ScriptingClassPtr klass)
{
    // Array elements come in with 0, because their flags were pushed once for the whole array.
    if (metaFlags != 0)
        transfer.PushMetaFlag(metaFlags);
    RunChildren(begin, end, &transfer, group.isObject, group.data, klass);
    if (metaFlags != 0)
        transfer.PopMetaFlag();
}

// The named read of a nested object: any stored type is accepted; a found
// field runs the object's commands, one of another type is left to its converter.
inline void TransferNestedScriptObjectSafeRead(ConvertingRead& transfer, const ScriptFieldDescriptor& field,
                                               const SerializationCommand* begin,
                                               const SerializationCommand* end, const GroupData& group)
{
    ConversionFunction converter = nullptr;
    const int result = BeginConvertingField(transfer, field, field.typeName, true, &converter);
    if (result == 0)
        return;
    // A negative result runs no commands: the field is only closed, and the object keeps its
    // values.
    if (result > 0)
        RunChildren(begin, end, &transfer, group.isObject, group.data, field.klass);
    transfer.EndTransfer();
}

template <class TF>
void NestedGroupCommand(const SerializationCommand& command, ScriptCommandContext& context)
{
    TF& transfer = TransferOf<TF>(context);
    const ScriptFieldDescriptor& field = command.field;
    // Comes first so that the outer cursor is past the children on each path below, including a
    // converting read that finds nothing.
    auto [begin, end] = TakeChildren(command, context);
    // The object is made before the lookup, so a null field gets an instance even if no data is
    // stored for it.
    const GroupData group = GetNestedObject(field, context);

    if constexpr (kIsTypeTree<TF>)
    {
        // Only the type tree and the converting read name the group. In plain streams the children
        // follow each other with no framing, as if they were fields of the owner.
        transfer.BeginTransfer(field.name, field.typeName, group.data, field.metaFlags);
        RunChildren(begin, end, &transfer, group.isObject, group.data, field.klass);
        transfer.EndTransfer();
    }
    else if constexpr (kIsConverting<TF>)
        TransferNestedScriptObjectSafeRead(transfer, field, begin, end, group);
    else if constexpr (kIsRemap<TF>)
        RemapNestedScriptObject(transfer, field.metaFlags, begin, end, group, field.klass);
    else
        RunChildren(begin, end, &transfer, group.isObject, group.data, field.klass);
}

template <class TF> int32_t ReadNestedArrayCount(TF& transfer)
{
    int32_t count = 0;
    transfer.TransferBasicData(count);
    // A negative or implausible count becomes 0, so the caller neither allocates nor runs element
    // commands for it.
    if (count < 0 || !transfer.GetCachedReader().IsCountPlausible(count, 1))
        return 0;
    return count;
}

// Runs the element commands on each of the first `count` elements.
template <class TF>
void RunNestedElements(TF& transfer, const ScriptArrayView& view, const SerializationCommand* begin,
                       const SerializationCommand* end, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Null reference elements are filled in here too when writing, so the script's array
        // changes during a write. The stream has no mark for a null element.
        const GroupData element = GetNestedElementData(view, i);
        RunChildren(begin, end, &transfer, element.isObject, element.data, view.elementClass);
    }
}

// Reads an array of nested objects from a stream: the count, the array
// resized to it, then each element's commands; no alignment follows. The
// native-order reader runs the same steps.
template <class TF>
void TransferScriptObjectArraySwapped(TF& transfer, ScriptArrayView& view, const SerializationCommand* begin,
                                      const SerializationCommand* end)
{
    const int32_t count = ReadNestedArrayCount(transfer);
    // When the length already matches, the array and its element objects are kept and read into,
    // so references held elsewhere to those objects stay valid.
    if (view.info.array == nullptr || view.info.count != count)
        ResizeScriptArrayView(view, count);
    if (view.info.array != nullptr)
        RunNestedElements(transfer, view, begin, end, count);
}

// The body of the named read of an array of nested objects: the stored
// "Array" size, the array resized to it, then a named read of each "data" element.
inline void TransferScriptObjectArraySafeRead(ConvertingRead& transfer, const SerializationCommand& command,
                                              ScriptArrayView& view, const SerializationCommand* begin,
                                              const SerializationCommand* end)
{
    int32_t count = view.info.count < 0 ? 0 : view.info.count;
    // Nothing was opened on failure, so EndArrayTransfer is skipped. The caller still ends the
    // field.
    if (!transfer.BeginArrayTransfer("Array", "Array", count))
        return;
    if (count < 0 || !transfer.GetCachedReader().IsCountPlausible(count, 1))
        count = 0;
    if (view.info.array == nullptr || view.info.count != count)
        ResizeScriptArrayView(view, count);
    // The array is tested as well as the count, since resizing may leave none.
    for (int32_t i = 0; view.info.array != nullptr && i < count; ++i)
    {
        // Fetched before the lookup, so a null element gets an instance even if its data is not
        // stored.
        const GroupData element = GetNestedElementData(view, i);
        // No converter is asked for. An element with a negative result is closed without running
        // its commands and keeps its values.
        const int elementResult = transfer.BeginTransfer("data", command.elementClassName, nullptr, true);
        if (elementResult == 0)
            continue;
        if (elementResult > 0)
            RunChildren(begin, end, &transfer, element.isObject, element.data, view.elementClass);
        transfer.EndTransfer();
    }
    transfer.EndArrayTransfer();
}

// Remaps each element of an array of nested objects; the caller has pushed the
// field's meta flags.
inline void RemapScriptObjectArray(PPtrRemap& transfer, const ScriptArrayView& view,
                                   const SerializationCommand* begin, const SerializationCommand* end)
{
    const int32_t count = view.info.array != nullptr && view.info.count > 0 ? view.info.count : 0;
    for (int32_t i = 0; i < count; ++i)
        RemapNestedScriptObject(transfer, 0, begin, end, GetNestedElementData(view, i), view.elementClass);
}

// Like ValueArrayCommand, runs inside RunArrayCommand and relies on its view, but works on the
// script elements directly instead of through a vector. In streams the layout is the count
// followed by the elements: 3 elements give the number 3, then the fields of elements 0, 1 and 2
// in command order.
template <class TF>
void NestedArrayCommand(const SerializationCommand& command, ScriptCommandContext& context)
{
    TF& transfer = TransferOf<TF>(context);
    const ScriptFieldDescriptor& field = command.field;
    ScriptArrayView& view = *context.arrayView;
    // Taken before the early return of the converting branch, which would otherwise leave the
    // element commands to the outer loop.
    auto [begin, end] = TakeChildren(command, context);

    if constexpr (kIsWrite<TF>)
    {
        int32_t count = view.info.array != nullptr && view.info.count > 0 ? view.info.count : 0;
        transfer.TransferBasicData(count);
        RunNestedElements(transfer, view, begin, end, count);
    }
    else if constexpr (kIsStreamReading<TF>)
        TransferScriptObjectArraySwapped(transfer, view, begin, end);
    else if constexpr (kIsTypeTree<TF>)
    {
        transfer.BeginTransfer(field.name, command.elementClassName, nullptr, field.metaFlags);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        // The element is described once with null data, so the commands must cope without an
        // owner. This is also why the array's real contents play no part in the tree.
        RunChildren(begin, end, &transfer, true, nullptr, view.elementClass);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsConverting<TF>)
    {
        ConversionFunction converter = nullptr;
        const int result = BeginConvertingField(transfer, field, command.elementClassName, true, &converter);
        if (result == 0)
            return;
        if (result > 0)
            TransferScriptObjectArraySafeRead(transfer, command, view, begin, end);
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<TF>)
    {
        // Pushed once around all elements. RemapScriptObjectArray passes 0 for each, so the flags
        // are not pushed twice.
        if (field.metaFlags != 0)
            transfer.PushMetaFlag(field.metaFlags);
        RemapScriptObjectArray(transfer, view, begin, end);
        if (field.metaFlags != 0)
            transfer.PopMetaFlag();
    }
}

// ---- serialization callbacks ---------------------------------------------------

template <class TF>
void InvokeSerializationCallback(const SerializationCommand& command, ScriptCommandContext& context)
{
    // Stays false for the type tree, which therefore never calls script code. Since a callback is
    // an ordinary command, its place in the list sets when it runs relative to the fields.
    bool run = false;
    if constexpr (kIsWrite<TF>)
        run = command.before;
    else if constexpr (kIsReading<TF>)
        run = command.after;
    else if constexpr (kIsRemap<TF>)
        run = command.before || (command.after && TransferOf<TF>(context).IsWriteBack());
    // Remapping without write-back runs only the "before" callbacks, as the fields are then just
    // being visited. Null data means there is no instance to call.
    if (!run || context.data == nullptr)
        return;
    if (context.isObject)
        ScriptingInvokeNoArgsLogged(command.method, static_cast<ScriptingObjectPtr>(context.data));
    else
        ScriptingInvokeNoArgsLoggedOnValue(command.method, context.klass, context.data);
}

// ---- the per-kind table --------------------------------------------------------

template <class TF, size_t... kIndex>
ScriptKindOperations MakeKindOperations(uint16_t kind, std::index_sequence<kIndex...>)
{
    // Value-initialized, so entry 0 of both tables is null. The sequence is shifted by one: with a
    // kCodecCount of 4 it holds 0, 1, 2 and fills entries 1, 2, 3. Each codec number in that range
    // needs a ScriptCodecOf specialization, or this does not build.
    ScriptKindOperations operations{};
    operations.kind = kind;
    ((operations.single[kIndex + 1] =
          &ValueFieldCommand<TF, typename ScriptCodecOf<static_cast<ScriptFieldCodec>(kIndex + 1)>::Type>),
     ...);
    ((operations.array[kIndex + 1] =
          &ValueArrayCommand<TF, typename ScriptCodecOf<static_cast<ScriptFieldCodec>(kIndex + 1)>::Type>),
     ...);
    operations.arrayField = &RunArrayCommand<TF>;
    operations.nestedGroup = &NestedGroupCommand<TF>;
    operations.nestedArray = &NestedArrayCommand<TF>;
    operations.callback = &InvokeSerializationCallback<TF>;
    return operations;
}
} // namespace script_commands

template <class TF> const ScriptKindOperations& GetScriptKindOperations(uint16_t kind)
{
    // Built on the first call for each transfer type and kept for the life of the program, so the
    // returned reference can be held. The kind from that first call stays in the table; a
    // different one passed later has no effect.
    static const ScriptKindOperations s_Operations =
        script_commands::MakeKindOperations<TF>(kind, std::make_index_sequence<kCodecCount - 1>());
    return s_Operations;
}
