#pragma once

// Script-object serialization: the fields of a script class, compiled once
// per transfer kind into a flat list of commands, each a direct call with its
// prepared data. Nested serializable classes and the element classes of
// arrays are inlined into the same list: a group command is followed by its
// children and only records how many there are.
//
// Threading: a finished list is immutable and read by any thread; each
// execution has its own ScriptCommandContext.

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct CommonScriptingClasses;
struct ScriptArrayView;

// Low byte: the kind; high byte: the list keeps only fields that can hold
// engine object references.
enum ScriptTransferKind : uint16_t
{
    kScriptTransferStreamRead = 1,
    kScriptTransferSwappedStreamRead = 2,
    kScriptTransferStreamWrite = 3,
    kScriptTransferConvertingRead = 5,
    kScriptTransferTypeTreeBuild = 6,
    kScriptTransferPPtrRemap = 0x0107,
};
constexpr uint16_t kScriptTransferReferencesOnly = 0x0100;

// The ways a script field's value is transferred, in the order the type
// table tests them.
enum ScriptFieldCodec : uint8_t
{
    kCodecNone = 0,
    kCodecBool,
    kCodecChar,
    kCodecSInt8,
    kCodecUInt8,
    kCodecSInt16,
    kCodecUInt16,
    kCodecSInt32,
    kCodecUInt32,
    kCodecSInt64,
    kCodecUInt64,
    kCodecFloat,
    kCodecDouble,
    kCodecString,
    kCodecVector3,
    kCodecVector2,
    kCodecVector4,
    kCodecRect,
    kCodecQuaternion,
    kCodecMatrix4x4,
    kCodecBounds,
    kCodecColor,
    kCodecColor32,
    kCodecLayerMask,
    kCodecAnimationCurve,
    kCodecGradient,
    kCodecRectOffset,
    kCodecGUIStyle,
    kCodecPPtr,
    kCodecCount
};

struct ScriptFieldDescriptor
{
    ScriptFieldHandle field;
    const char* name;
    // The class name of the field's declared type (for arrays, the array class's name).
    const char* typeName;
    ScriptingClassPtr typeClass;
    int32_t typeKind;
    // Header included, as the runtime reports it.
    int32_t offset;
    uint32_t metaFlags;
    // The field type's class, or for an array field the element class.
    ScriptingClassPtr klass;
    int32_t classKind;
    // An older name the field was stored under, null when none.
    const char* formerName;
    // The type name a reference field takes in a type tree ("PPtr<$" + class + ">").
    const char* referenceTypeName;
    ScriptFieldCodec codec;
};

struct ScriptCommandContext;
struct SerializationCommand;
using ScriptCommandOperation = void (*)(const SerializationCommand& command, ScriptCommandContext& context);

struct SerializationCommand
{
    ScriptCommandOperation operation;
    ScriptFieldDescriptor field;
    // Array field commands: the per-element-type array function or the nested-array group.
    ScriptCommandOperation innerOperation;
    // Group commands: the number of following commands that belong to it.
    int32_t childCount;
    // Arrays of a nested class: the element class's name.
    const char* elementClassName;
    // Serialization callbacks.
    ScriptingMethodPtr method;
    bool before;
    bool after;
};

struct SerializationCommandList
{
    SerializationCommandList() : commands(kMemDynamicArray), depthLimitReported(false) {}

    dynamic_array<SerializationCommand> commands;
    bool depthLimitReported;
};

struct ScriptCommandContext
{
    // True when data is a managed object; false for the raw storage of a
    // struct value, whose field offsets are reduced by the object header.
    bool isObject;
    void* data;
    ScriptingClassPtr klass;
    const SerializationCommand* begin;
    const SerializationCommand* cursor;
    const SerializationCommand* end;
    size_t remaining;
    void* transfer;
    ScriptArrayView* arrayView;
};

// Where a field of the context's data lives; null without data.
inline void* ScriptFieldAddress(const ScriptCommandContext& context, int32_t offset)
{
    if (context.data == nullptr)
        return nullptr;
    return static_cast<char*>(context.data) + offset - (context.isObject ? 0 : kScriptingObjectHeaderSize);
}

// Filled per field while a list is built.
struct ScriptFieldInfo
{
    ScriptFieldHandle field;
    ScriptingTypePtr type;
    int32_t typeKind;
    ScriptingClassPtr typeClass;
    uint32_t attributeFlags;
    const char* name;
    uint16_t kind;
    uint32_t metaFlags;
    int32_t depth;
    const CommonScriptingClasses* common;
};

struct ScriptCommandBuildContext
{
    ScriptingClassPtr klass;
    const CommonScriptingClasses* common;
    int32_t depth;
    uint16_t kind;
};

// Runs a range of commands over data (object flag, data pointer, class).
void ExecuteScriptCommands(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                           bool isObject, void* data, ScriptingClassPtr klass);
