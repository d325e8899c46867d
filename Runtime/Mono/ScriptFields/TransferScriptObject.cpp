/*
 * Runs the serialization commands of a script class over one managed object, for each of the six
 * transfer types. The public overloads pair a transfer type with its kind and meet in one
 * template, which takes the command list from the script's cache slot or builds a temporary one,
 * then executes it. Native-order reads with recorded runs take the run-aware executor. Helpers for
 * class-typed fields and for the GUI style callback follow.
 */
#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"

#include <type_traits>

#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptFields/ScriptCommandBuilder.h"
#include "Runtime/Mono/ScriptFields/ScriptCommandCache.h"
#include "Runtime/Mono/ScriptFields/ScriptFieldCommands.h"

namespace
{
// The kind must be the one that belongs to TF: the transfer is passed on as an untyped pointer,
// and the commands chosen by kind decide how it is used.
template <class TF>
void TransferScriptObjectOfKind(TF& transfer, uint16_t kind, ScriptingObjectPtr object,
                                ScriptingClassPtr klass, MonoScriptCache* cache)
{
    if (const ScriptCommandCache::Slot* slot = GetScriptCommandSlot(cache, kind))
    {
        // Must be a compile-time test, because the run-aware executor accepts only a StreamRead
        // and the call would not compile for the other types.
        if constexpr (std::is_same_v<TF, StreamRead>)
        {
            if (!slot->runs.empty())
            {
                ExecuteScriptCommandsWithRuns(slot->list, slot->runs, transfer, object, klass);
                return;
            }
        }
        ExecuteScriptCommands(slot->list.commands.begin(), slot->list.commands.end(), &transfer, true, object,
                              klass);
        return;
    }
    // Without a slot the list lives on the stack for this call alone, so nothing may keep pointers
    // to its commands.
    SerializationCommandList list;
    BuildScriptCommandList(ScriptCommandBuildContext{klass, &GetCommonScriptingClasses(), 0, kind}, list,
                           true);
    ExecuteScriptCommands(list.commands.begin(), list.commands.end(), &transfer, true, object, klass);
}
} // namespace

const ScriptKindOperations& GetScriptKindOperationsForKind(uint16_t kind)
{
    switch (kind)
    {
    case kScriptTransferStreamRead:
        return GetScriptKindOperations<StreamRead>(kind);
    case kScriptTransferSwappedStreamRead:
        return GetScriptKindOperations<SwappedStreamRead>(kind);
    case kScriptTransferStreamWrite:
        return GetScriptKindOperations<StreamWrite>(kind);
    case kScriptTransferConvertingRead:
        return GetScriptKindOperations<ConvertingRead>(kind);
    case kScriptTransferTypeTreeBuild:
        return GetScriptKindOperations<TypeTreeBuild>(kind);
    // Takes every kind not named above, kScriptTransferPPtrRemap included, and passes on that
    // constant instead of the argument.
    default:
        return GetScriptKindOperations<PPtrRemap>(kScriptTransferPPtrRemap);
    }
}

void ExecuteScriptCommands(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                           bool isObject, void* data, ScriptingClassPtr klass)
{
    script_commands::RunChildren(begin, end, transfer, isObject, data, klass);
}

void TransferScriptObject(StreamWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    TransferScriptObjectOfKind(transfer, kScriptTransferStreamWrite, object, klass, cache);
}
void TransferScriptObject(StreamRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    TransferScriptObjectOfKind(transfer, kScriptTransferStreamRead, object, klass, cache);
}
void TransferScriptObject(SwappedStreamRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    TransferScriptObjectOfKind(transfer, kScriptTransferSwappedStreamRead, object, klass, cache);
}
void TransferScriptObject(ConvertingRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    TransferScriptObjectOfKind(transfer, kScriptTransferConvertingRead, object, klass, cache);
}
void TransferScriptObject(TypeTreeBuild& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    TransferScriptObjectOfKind(transfer, kScriptTransferTypeTreeBuild, object, klass, cache);
}
void TransferScriptObject(PPtrRemap& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    TransferScriptObjectOfKind(transfer, kScriptTransferPPtrRemap, object, klass, cache);
}

ScriptFieldObject GetOrCreateFieldObject(ScriptFieldHandle field, bool ownerIsObject, void* ownerData,
                                         bool storeBack)
{
    if (ownerData == nullptr)
        return ScriptFieldObject{true, nullptr, nullptr};
    // This is the class of the field's declared type; an object already in the field may be of a
    // derived class, yet klass still reports the declared one.
    ScriptingClassPtr klass = ScriptingTypeGetClass(ScriptingFieldGetType(field));
    // Field offsets count the object header, which raw struct storage lacks. With a 16-byte
    // header, for instance, offset 24 would lie 8 bytes into the struct.
    void* slot = static_cast<char*>(ownerData) + ScriptingFieldGetOffset(field) -
                 (ownerIsObject ? 0 : kScriptingObjectHeaderSize);
    ScriptingObjectPtr object = LoadScriptSlot<ScriptingObjectPtr>(slot);
    if (object == nullptr)
    {
        object = ScriptingObjectNewConstructed(klass);
        // Without storeBack the owner's field stays null and the returned struct carries the new
        // instance, so another call would construct another one.
        if (storeBack)
            StoreScriptSlot(slot, object);
    }
    return ScriptFieldObject{true, object, klass};
}

void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    IIMGUI* module = GetIIMGUI();
    if (style == nullptr || module == nullptr)
        return;
    // The search starts at the module's style class, not at the class of the given object, and is
    // repeated on every call. When nothing is found the style is left as it is.
    ScriptingMethodPtr method =
        FindScriptingMethodInHierarchy(module->GetGUIStyleClass(), "InternalOnAfterDeserialize");
    if (method != nullptr)
        ScriptingInvokeNoArgsLogged(method, style);
}
