// Native side of the scripts' Playable: its node in the director's graphs.
// A managed object whose node is gone (released, or destroyed by a director
// reset) throws "GetRef" from every member but the release, connect and
// disconnect calls.

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Director/Playable.h"
#include "managed/OrvexEngine/Director/PlayableBindingSignatures.h"

namespace OrvexEngine::Experimental::Director
{
namespace
{
// Only reinterprets the pointer: a bound object and its scripting handle are the same address, so
// null stays null and nothing is allocated or pinned.
ScriptingObjectPtr AsScripting(zembla::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

::Playable* NodeOf(Playable* self)
{
    // Null covers both a null managed object and one whose node is gone, so callers have a single
    // case to test.
    return self != nullptr ? static_cast<::Playable*>(self->m_Ptr) : nullptr;
}

::Playable& NodeOrThrow(Playable* self)
{
    ::Playable* node = NodeOf(self);
    // The raise has to leave this function, since the return below dereferences the node.
    if (node == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *node;
}

// The way back from NodeOf: from a node to its managed object. The result can be null, so callers
// that dereference it check first.
Playable* TwinOf(const ::Playable* node)
{
    return reinterpret_cast<Playable*>(::Playable::GetManagedObject(node));
}

void InstantiateEnginePlayable(Playable* self)
{
    // Checked by hand rather than through NodeOrThrow, because a new object has no node yet.
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    // Links both directions at once: the node is built with its managed object, and the managed
    // object keeps the node's address.
    self->m_Ptr = ORVEX_NEW(::Playable, kMemDirector)(AsScripting(self));
}

// Safe to repeat: the first call clears m_Ptr, so a second one finds no node and returns before
// anything is queued twice.
void ReleaseEnginePlayable(Playable* self)
{
    ::Playable* node = NodeOf(self);
    if (node == nullptr)
        return;
    self->m_Ptr = nullptr;
    // The node's own record of its managed object is followed as well, while it still exists;
    // DetachTwin comes after this. No managed object reached from here keeps a pointer to a node
    // that waits for destruction.
    if (Playable* twin = TwinOf(node))
        twin->m_Ptr = nullptr;
    node->DetachTwin();
    // The node is handed to the manager's queue rather than deleted in this call, and from here on
    // it must not be reached through self.
    GetDirectorManager().QueuePlayableDestroy(node);
}

int32_t GenerateUniqueId()
{
    return GeneratePlayableUniqueId();
}

// The id is the node's address, unrelated to the numbers from GenerateUniqueId. It identifies a
// playable only while its node lives, since a later allocation may reuse the address.
void* GetUniqueIDInternal(Playable* self)
{
    return &NodeOrThrow(self);
}

void SetInputWeightInternal(Playable* self, int32_t index, float weight)
{
    ::Playable::SetInputWeight(&NodeOrThrow(self), index, weight);
}

float GetInputWeightInternal(Playable* self, int32_t index)
{
    return ::Playable::GetInputWeight(&NodeOrThrow(self), index);
}

double GetTime(Playable* self)
{
    return NodeOrThrow(self).GetTime();
}
void SetTime(Playable* self, double time)
{
    NodeOrThrow(self).SetTime(time);
}
PlayState GetState(Playable* self)
{
    return PlayState(NodeOrThrow(self).GetPlayState());
}
void SetState(Playable* self, PlayState state)
{
    // A plain cast between the managed and the native enumeration, as in GetState, so both must
    // keep the same numeric values.
    NodeOrThrow(self).SetPlayState(::PlayState(state));
}

int32_t ConnectInternal(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    // NodeOf instead of NodeOrThrow, so a missing node reaches ConnectPlayables as null; success
    // returns to the script as 1, failure as 0.
    return ConnectPlayables(NodeOf(source), NodeOf(target), sourceOutputPort, targetInputPort) ? 1 : 0;
}

void DisconnectInternal(Playable* target, int32_t inputPort)
{
    ::Playable::DisconnectInput(NodeOf(target), inputPort);
}

Playable* GetInput(Playable* self, int32_t index)
{
    const ::Playable& node = NodeOrThrow(self);
    // The range is tested before the connection is read. With two inputs, indices 0 and 1 are
    // looked up, while 2 and -1 give null instead of an exception.
    return index >= 0 && index < node.GetInputCount() ? TwinOf(node.GetInput(index).playable) : nullptr;
}

Playable* GetOutput(Playable* self, int32_t index)
{
    const ::Playable& node = NodeOrThrow(self);
    return index >= 0 && index < node.GetOutputCount() ? TwinOf(node.GetOutput(index).playable) : nullptr;
}

ScriptingClassPtr ManagedPlayableClass()
{
    return GetCommonScriptingClasses().playable;
}

// Each connection gets a slot, in connection order, so an array index is also the connection's
// index; nothing is compacted.
PlayableArray* NewTwinArray(const dynamic_array<PlayableConnection>& connections)
{
    const int32_t count = int32_t(connections.size());
    ScriptingArrayPtr array = ScriptingArrayNew(ManagedPlayableClass(), sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetRef(array, i, ::Playable::GetManagedObject(connections[i].playable));
    return reinterpret_cast<PlayableArray*>(array);
}

PlayableArray* GetInputs(Playable* self)
{
    return NewTwinArray(NodeOrThrow(self).GetConnections().inputs);
}
PlayableArray* GetOutputs(Playable* self)
{
    return NewTwinArray(NodeOrThrow(self).GetConnections().outputs);
}

// A generic list's item array, count and version, at the items field's place.
struct ListFields
{
    // Overlaid on the managed list's memory. Only the offset of the items field is looked up, so
    // size and version are found purely by following it, and the order and types here must match
    // the managed layout.
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

// Writes straight into the list's fields instead of calling its managed methods. With room for 4
// items and 2 connections, the array is kept, slots 0 and 1 are filled, 2 and 3 become null and
// the size is 2.
void FillList(PlayableList* list, const dynamic_array<PlayableConnection>& connections)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    ScriptingObjectPtr listObject = AsScripting(list);
    ScriptingClassPtr listClass = ScriptingObjectGetClass(listObject);
    auto* fields = reinterpret_cast<ListFields*>(reinterpret_cast<char*>(listObject) +
                                                 ScriptingFieldGetOffset(ScriptingListItemsField(listClass)));
    const int32_t count = int32_t(connections.size());
    // A new array is made only when the present one is missing or too short. The old items need no
    // copying, as the loop below rewrites every slot.
    if (fields->items == nullptr || ScriptingArrayLength(fields->items) < count)
        fields->items = ScriptingArrayNew(ManagedPlayableClass(), sizeof(ScriptingObjectPtr), count);
    const int32_t length = ScriptingArrayLength(fields->items);
    // Runs to the array's length, not to count, so that references left from an earlier fill don't
    // keep their objects alive.
    for (int32_t i = 0; i < length; ++i)
        ScriptingArraySetRef(fields->items, i,
                             i < count ? ::Playable::GetManagedObject(connections[i].playable) : nullptr);
    fields->size = count;
    // A managed list's enumerators compare this number, so a loop running over the list notices
    // that its contents were replaced.
    ++fields->version;
}

void GetInputsInternal(Playable* self, PlayableList* list)
{
    // Resolved before the list is looked at: with both a missing node and a null list, the script
    // gets the "GetRef" exception.
    const ::Playable& node = NodeOrThrow(self);
    FillList(list, node.GetConnections().inputs);
}

void GetOutputsInternal(Playable* self, PlayableList* list)
{
    const ::Playable& node = NodeOrThrow(self);
    FillList(list, node.GetConnections().outputs);
}

int32_t GetInputCount(Playable* self)
{
    return NodeOrThrow(self).GetInputCount();
}
int32_t GetOutputCount(Playable* self)
{
    return NodeOrThrow(self).GetOutputCount();
}
void ClearInputs(Playable* self)
{
    ::Playable::ClearInputs(&NodeOrThrow(self));
}
} // namespace

// The name is joined from adjacent literals, so member must be a string literal: "get_time"
// registers as "OrvexEngine.Experimental.Director.Playable::get_time".
#define PLAYABLE_BINDING(Signature, member, callback)                                                        \
    RegisterNativeBinding<Signature>("OrvexEngine.Experimental.Director.Playable::" member, &callback)

void RegisterPlayableBindings()
{
    PLAYABLE_BINDING(Playable_NoArgs, "InstantiateEnginePlayable", InstantiateEnginePlayable);
    PLAYABLE_BINDING(Playable_NoArgs, "ReleaseEnginePlayable", ReleaseEnginePlayable);
    PLAYABLE_BINDING(Playable_GenerateUniqueId, "GenerateUniqueId", GenerateUniqueId);
    PLAYABLE_BINDING(Playable_GetUniqueIDInternal, "GetUniqueIDInternal", GetUniqueIDInternal);
    PLAYABLE_BINDING(Playable_SetInputWeight, "SetInputWeightInternal", SetInputWeightInternal);
    PLAYABLE_BINDING(Playable_GetInputWeight, "GetInputWeightInternal", GetInputWeightInternal);
    // Property accessors are registered under their compiled names, with the get_ or set_ prefix.
    PLAYABLE_BINDING(Playable_GetTime, "get_time", GetTime);
    PLAYABLE_BINDING(Playable_SetTime, "set_time", SetTime);
    PLAYABLE_BINDING(Playable_GetState, "get_state", GetState);
    PLAYABLE_BINDING(Playable_SetState, "set_state", SetState);
    PLAYABLE_BINDING(Playable_Connect, "ConnectInternal", ConnectInternal);
    PLAYABLE_BINDING(Playable_Disconnect, "DisconnectInternal", DisconnectInternal);
    PLAYABLE_BINDING(Playable_GetAt, "GetInput", GetInput);
    PLAYABLE_BINDING(Playable_GetAt, "GetOutput", GetOutput);
    PLAYABLE_BINDING(Playable_GetAll, "GetInputs", GetInputs);
    PLAYABLE_BINDING(Playable_GetAll, "GetOutputs", GetOutputs);
    PLAYABLE_BINDING(Playable_FillList, "GetInputsInternal", GetInputsInternal);
    PLAYABLE_BINDING(Playable_FillList, "GetOutputsInternal", GetOutputsInternal);
    PLAYABLE_BINDING(Playable_GetCount, "get_inputCount", GetInputCount);
    PLAYABLE_BINDING(Playable_GetCount, "get_outputCount", GetOutputCount);
    PLAYABLE_BINDING(Playable_NoArgs, "ClearInputs", ClearInputs);
}

#undef PLAYABLE_BINDING

ORVEX_NATIVE_BINDING_UNIT(PlayableBindings);
} // namespace OrvexEngine::Experimental::Director
