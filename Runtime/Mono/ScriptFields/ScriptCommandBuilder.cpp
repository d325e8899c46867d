/*
 * Turns the fields of a script class into a flat list of transfer commands for one transfer kind.
 * BuildScriptCommandList walks the base classes first and then the class's own fields;
 * IsFieldSerializable accepts or refuses a field, and AddScriptFieldCommand picks its operation by
 * way of SelectFieldCodec. A type without a codec may still be a serializable class, which is
 * built by a recursive call one level deeper and copied in right behind its group or array
 * command. The depth-limit flag travels down into nested lists and back up, so one build logs that
 * message at most once.
 */
#include "Runtime/Mono/ScriptFields/ScriptCommandBuilder.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Platform/Zembla/Class.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/ScriptFields/ScriptArrayView.h"
#include "Runtime/Mono/ScriptFields/ScriptFieldCommands.h"

namespace
{
// The script's own fields are at depth 0 and each nested class or array element class adds 1, so
// class and array fields can be accepted at depths 0 to 7 and are refused at 8. Plain values and
// strings may still pass there.
constexpr int32_t kMaxSerializationDepth = 8;
// Any one of these bits refuses the field. A public static field with flags 0x16 gives 0x16 & 0xB0
// = 0x10 and is refused.
constexpr uint32_t kFieldAttributesNotSerialized = 0xB0; // static, init-only, not serialized
// The access level is a number in the low four bits, not a set of flags, so it is masked and
// compared for equality: 0x16 & 0xF = 6 is public, a private field gives 1.
constexpr uint32_t kFieldAccessMask = 0xF;
constexpr uint32_t kFieldAccessPublic = 6;
constexpr uint32_t kTypeAttributeSerializable = 0x2000;
// The lines the two build-time messages carry in the log.
constexpr int kDepthLimitMessageLine = 65;
constexpr int kUnsupportedEnumMessageLine = 195;

// "PPtr<$" + class name + ">", kept for the life of the process so commands can point at it.
const char* InternReferenceTypeName(const char* className)
{
    // Builds can run on several threads at once, and they share this set.
    static std::mutex s_Mutex;
    static std::set<std::string>* s_Names = new std::set<std::string>();
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Set nodes do not move when others are inserted, so the pointer stays valid as long as
    // nothing is erased. A duplicate insert returns the existing entry, so classes of the same
    // name share one string.
    return s_Names->insert(std::string("PPtr<$") + className + ">").first->c_str();
}

bool IsReferencesOnly(uint16_t kind)
{
    return (kind & kScriptTransferReferencesOnly) != 0;
}

// Decides which fields stay in a references-only list. A GUIStyle is transferred as a whole value,
// yet it is kept along with the plain references; curves, gradients and the other codecs are
// dropped.
bool CodecHoldsReference(ScriptFieldCodec codec)
{
    return codec == kCodecPPtr || codec == kCodecGUIStyle;
}

ScriptingClassPtr GetGUIStyleClass()
{
    IIMGUI* module = GetIIMGUI();
    return module != nullptr ? module->GetGUIStyleClass() : nullptr;
}

// The type table: element-type codes first, then the engine classes in order.
// `refused` is set when the type is known and rejected (an unsupported enum).
ScriptFieldCodec SelectFieldCodec(int32_t kind, ScriptingClassPtr klass, const CommonScriptingClasses& common,
                                  ScriptFieldHandle field, bool& refused)
{
    // Both "refused" and "not in the table" return kCodecNone. The flag tells them apart: callers
    // give up on a refused type, but go on to try an unknown one as a nested class.
    refused = false;
    switch (kind)
    {
    case kScriptingTypeBoolean:
        return kCodecBool;
    case kScriptingTypeChar:
        return kCodecChar;
    case kScriptingTypeI1:
        return kCodecSInt8;
    case kScriptingTypeU1:
        return kCodecUInt8;
    case kScriptingTypeI2:
        return kCodecSInt16;
    case kScriptingTypeU2:
        return kCodecUInt16;
    case kScriptingTypeI4:
        return kCodecSInt32;
    case kScriptingTypeU4:
        return kCodecUInt32;
    case kScriptingTypeI8:
        return kCodecSInt64;
    case kScriptingTypeU8:
        return kCodecUInt64;
    case kScriptingTypeR4:
        return kCodecFloat;
    case kScriptingTypeR8:
        return kCodecDouble;
    case kScriptingTypeString:
        return kCodecString;
    default:
        break;
    }
    if (klass == nullptr)
        return kCodecNone;
    // Matched by exact class before the callers can try the type as a nested class, so a Vector3
    // becomes one command and not a group of three floats.
    const std::pair<ScriptingClassPtr, ScriptFieldCodec> engineStructs[] = {
        {common.vector3, kCodecVector3},       {common.vector2, kCodecVector2},
        {common.vector4, kCodecVector4},       {common.rect, kCodecRect},
        {common.quaternion, kCodecQuaternion}, {common.matrix4x4, kCodecMatrix4x4},
        {common.bounds, kCodecBounds},         {common.color, kCodecColor},
        {common.color32, kCodecColor32},       {common.layerMask, kCodecLayerMask}};
    for (const auto& entry : engineStructs)
        if (entry.first != nullptr && klass == entry.first)
            return entry.second;
    if (ScriptingClassIsEnum(klass))
    {
        // An enum is stored as its base integer. Bases int and byte have a codec; an enum based on
        // short or uint, for instance, is refused with a log message.
        const int32_t baseKind = ScriptingTypeGetKind(ScriptingClassEnumBaseType(klass));
        if (baseKind == kScriptingTypeI4)
            return kCodecSInt32;
        if (baseKind == kScriptingTypeU1)
            return kCodecUInt8;
        refused = true;
        EngineString message =
            FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                         ScriptingClassGetName(ScriptingTypeGetClass(ScriptingClassEnumBaseType(klass))),
                         ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetParent(field)));
        ReportLogMessage(message.c_str(), 0, "", kUnsupportedEnumMessageLine, kLogModeError, 0);
        return kCodecNone;
    }
    const std::pair<ScriptingClassPtr, ScriptFieldCodec> wrappers[] = {
        {common.animationCurve, kCodecAnimationCurve},
        {common.gradient, kCodecGradient},
        {common.rectOffset, kCodecRectOffset},
        {GetGUIStyleClass(), kCodecGUIStyle}};
    for (const auto& entry : wrappers)
        if (entry.first != nullptr && klass == entry.first)
            return entry.second;
    // Tested after the exact matches: any other class derived from the engine object class becomes
    // a reference, so script classes of that kind need no row of their own.
    if (kind == kScriptingTypeClass && ScriptingClassIsSubclassOf(klass, common.engineObject))
        return kCodecPPtr;
    return kCodecNone;
}

// The command the type table chooses: the codec of the row that matched (none
// when no row fits) and the kind's run operation for it.
struct SelectedCommand
{
    ScriptFieldCodec codec = kCodecNone;
    ScriptCommandOperation operation = nullptr;
    bool refused = false;
};

// The command of a single field of the type: the kind's value-field operation.
SelectedCommand SelectFieldCommand(int32_t kind, ScriptingClassPtr klass,
                                   const ScriptCommandBuildContext& context, ScriptFieldHandle field,
                                   const ScriptKindOperations& operations)
{
    SelectedCommand selected;
    selected.codec = SelectFieldCodec(kind, klass, *context.common, field, selected.refused);
    // The codec is the index into the kind's table, so that table must follow the order of the
    // ScriptFieldCodec values. kCodecNone is kept out and leaves the operation null.
    if (selected.codec != kCodecNone)
        selected.operation = operations.single[selected.codec];
    return selected;
}

// The element command of an array or list of the element type: the same table,
// with the kind's operation that transfers the whole array of that type.
SelectedCommand SelectArrayElementCommand(int32_t elementKind, ScriptingClassPtr elementClass,
                                          const ScriptCommandBuildContext& context, ScriptFieldHandle field,
                                          const ScriptKindOperations& operations)
{
    SelectedCommand selected;
    selected.codec = SelectFieldCodec(elementKind, elementClass, *context.common, field, selected.refused);
    if (selected.codec != kCodecNone)
        selected.operation = operations.array[selected.codec];
    return selected;
}

// The meta flags stay 0 until IsFieldSerializable sets them, so that test has to run before
// FillScriptFieldDescriptor copies them.
void SetupScriptFieldInfo(ScriptFieldInfo& info, ScriptFieldHandle field,
                          const ScriptCommandBuildContext& context)
{
    info.field = field;
    info.type = ScriptingFieldGetType(field);
    info.typeKind = ScriptingTypeGetKind(info.type);
    info.typeClass = ScriptingTypeGetClass(info.type);
    info.attributeFlags = ScriptingFieldGetFlags(field);
    info.name = ScriptingFieldGetName(field);
    info.kind = context.kind;
    info.metaFlags = 0;
    info.depth = context.depth;
    info.common = context.common;
}

// klass is the class of the value moved: the field's own class for a single field, the element
// class for an array or List. For a List of Foo references, typeClass is the List class, klass is
// Foo and referenceTypeName is "PPtr<$Foo>".
ScriptFieldDescriptor FillScriptFieldDescriptor(const ScriptFieldInfo& info, ScriptingClassPtr klass,
                                                int32_t classKind, ScriptFieldCodec codec)
{
    ScriptFieldDescriptor descriptor{};
    descriptor.field = info.field;
    descriptor.name = info.name;
    descriptor.typeName = ScriptingClassGetName(info.typeClass);
    descriptor.typeClass = info.typeClass;
    descriptor.typeKind = info.typeKind;
    descriptor.offset = ScriptingFieldGetOffset(info.field);
    descriptor.metaFlags = info.metaFlags;
    descriptor.klass = klass;
    descriptor.classKind = classKind;
    descriptor.formerName = ScriptingFieldGetAttributeText(info.field, info.common->formerlySerializedAs);
    descriptor.referenceTypeName =
        codec == kCodecPPtr ? InternReferenceTypeName(ScriptingClassGetName(klass)) : nullptr;
    descriptor.codec = codec;
    // For an array the codec is that of its elements, so the field of a bool array carries the
    // boolean flag too.
    if (codec == kCodecBool)
        descriptor.metaFlags |= kBooleanFieldFlag;
    else if (codec == kCodecChar)
        descriptor.metaFlags |= kCharacterFieldFlag;
    return descriptor;
}

SerializationCommand MakeCommand(ScriptCommandOperation operation, const ScriptFieldDescriptor& descriptor)
{
    SerializationCommand command{};
    command.operation = operation;
    command.field = descriptor;
    return command;
}

void AppendList(SerializationCommandList& list, const SerializationCommandList& nested)
{
    for (const SerializationCommand& command : nested.commands)
        list.commands.push_back(command);
}

void AddSerializationCallbackCommand(ScriptingClassPtr klass, SerializationCommandList& list,
                                     const CommonScriptingClasses& common,
                                     const ScriptKindOperations& operations, bool before)
{
    ScriptingMethodPtr interfaceMethod = before ? common.onBeforeSerialize : common.onAfterDeserialize;
    if (interfaceMethod == nullptr ||
        !ScriptingClassIsSubclassOf(klass, common.iSerializationCallbackReceiver))
        return;
    // The override is found on an unconstructed instance, once per build.
    ScriptingObjectPtr probe = ScriptingObjectNew(klass);
    ScriptingMethodPtr method = ScriptingObjectGetVirtualMethod(probe, interfaceMethod);
    if (method == nullptr)
        return;
    // The command is added whichever kind is being built, references-only included. It makes a
    // nested class's list non-empty, so the group of such a class is kept even when none of its
    // fields holds a reference.
    SerializationCommand command{};
    command.operation = operations.callback;
    command.method = method;
    command.before = before;
    command.after = !before;
    list.commands.push_back(command);
}

// Builds the nested list of a class at the given depth into `nested`, sharing the depth-limit flag.
void BuildNestedList(ScriptingClassPtr klass, const ScriptCommandBuildContext& outer, int32_t depth,
                     SerializationCommandList& list, SerializationCommandList& nested)
{
    // The flag goes in with the parent's value and comes back merged, so a cycle met in several
    // branches is still logged once.
    nested.depthLimitReported = list.depthLimitReported;
    ScriptCommandBuildContext context{klass, outer.common, depth, outer.kind};
    BuildScriptCommandList(context, nested, true);
    list.depthLimitReported = list.depthLimitReported || nested.depthLimitReported;
}

// An array whose elements are a serializable class: the array command, its
// element command the kind's nested-element operation, followed by the
// element class's commands.
void AddNestedArrayCommands(ScriptFieldInfo& info, const ScriptCommandBuildContext& context,
                            SerializationCommandList& list, const ScriptKindOperations& operations,
                            ScriptingClassPtr elementClass, int32_t elementKind)
{
    // Other element types leave the field without a command and without a message.
    if ((elementKind != kScriptingTypeValueType && elementKind != kScriptingTypeClass) ||
        !IsSerializableNestedClass(elementClass))
        return;
    // Built before the array command, which has to carry the size of this list and is not added at
    // all when a references-only build finds nothing in it.
    SerializationCommandList nested;
    BuildNestedList(elementClass, context, info.depth + 1, list, nested);
    if (nested.commands.empty() && IsReferencesOnly(context.kind))
        return;
    SerializationCommand command = MakeCommand(
        operations.arrayField, FillScriptFieldDescriptor(info, elementClass, elementKind, kCodecNone));
    command.innerOperation = operations.nestedArray;
    command.childCount = static_cast<int32_t>(nested.commands.size());
    command.elementClassName = ScriptingClassGetName(elementClass);
    list.commands.push_back(command);
    AppendList(list, nested);
}

void AddScriptArrayFieldCommand(ScriptFieldInfo& info, const ScriptCommandBuildContext& context,
                                SerializationCommandList& list, const ScriptKindOperations& operations)
{
    ScriptingClassPtr elementClass = GetArrayOrListElementClass(info.typeClass);
    if (elementClass == nullptr)
        return;
    const int32_t elementKind = ScriptingTypeGetKind(ScriptingClassGetType(elementClass));
    const SelectedCommand element =
        SelectArrayElementCommand(elementKind, elementClass, context, info.field, operations);
    if (element.refused)
        return;
    if (element.operation != nullptr)
    {
        // Returning here also keeps the array from being tried as one of nested classes: the
        // element type is known, it just has no reference to offer.
        if (IsReferencesOnly(context.kind) && !CodecHoldsReference(element.codec))
            return;
        SerializationCommand command = MakeCommand(
            operations.arrayField, FillScriptFieldDescriptor(info, elementClass, elementKind, element.codec));
        command.innerOperation = element.operation;
        list.commands.push_back(command);
        return;
    }
    AddNestedArrayCommands(info, context, list, operations, elementClass, elementKind);
}

void AddScriptFieldCommand(ScriptFieldInfo& info, const ScriptCommandBuildContext& context,
                           SerializationCommandList& list, const ScriptKindOperations& operations)
{
    // Split off first, because the table below would look at the List class itself and not at its
    // elements.
    if (IsArrayOrGenericList(info.typeClass))
    {
        AddScriptArrayFieldCommand(info, context, list, operations);
        return;
    }
    const SelectedCommand selected =
        SelectFieldCommand(info.typeKind, info.typeClass, context, info.field, operations);
    if (selected.refused)
        return;
    if (selected.operation != nullptr)
    {
        if (IsReferencesOnly(context.kind) && !CodecHoldsReference(selected.codec))
            return;
        list.commands.push_back(
            MakeCommand(selected.operation,
                        FillScriptFieldDescriptor(info, info.typeClass, info.typeKind, selected.codec)));
        return;
    }
    if ((info.typeKind != kScriptingTypeValueType && info.typeKind != kScriptingTypeClass) ||
        !IsSerializableNestedClass(info.typeClass))
        return;
    SerializationCommandList nested;
    BuildNestedList(info.typeClass, context, info.depth + 1, list, nested);
    // A references-only list leaves out an empty group. The other kinds keep its command, with a
    // childCount of 0.
    if (nested.commands.empty() && IsReferencesOnly(context.kind))
        return;
    SerializationCommand command = MakeCommand(
        operations.nestedGroup, FillScriptFieldDescriptor(info, info.typeClass, info.typeKind, kCodecNone));
    // Counts the whole flattened subtree, not just the direct fields, and must equal what
    // AppendList adds behind the command. If the class holds an int and a struct with one float,
    // and has no callbacks, nested contains the int, the struct's group and the float: the count
    // is 3 here and 1 in the inner group.
    command.childCount = static_cast<int32_t>(nested.commands.size());
    list.commands.push_back(command);
    AppendList(list, nested);
}

// The walk up ends below these classes, so fields they declare get no commands. Null is what
// follows the root class, which has no parent.
bool StopsBaseWalk(ScriptingClassPtr base, const CommonScriptingClasses& common)
{
    return base == nullptr || base == common.monoBehaviour || base == common.scriptableObject ||
           base == common.engineObject;
}
} // namespace

// Null also ends the sequence of names, so a caller can try index 0, 1, 2 and so on until it gets
// null.
const char* script_commands::ScriptFieldFormerName(const ScriptFieldDescriptor& field, int32_t index)
{
    // The first is kept in the descriptor; the others are looked up only when
    // a stored layout lacks the field under that name as well.
    if (field.formerName == nullptr || index < 0)
        return nullptr;
    if (index == 0)
        return field.formerName;
    ScriptingClassPtr attributeClass = GetCommonScriptingClasses().formerlySerializedAs;
    if (field.field == nullptr || attributeClass == nullptr)
        return nullptr;
    // index-- is evaluated last in the condition, so it counts matching attributes and skips the
    // others. For index 1 the first match lowers it to 0 and the second match is returned.
    // Counting starts over at the first attribute, so formerName is taken to be that one's text.
    for (const zembla::CustomAttribute& attribute : field.field->attributes)
    {
        if (attribute.getClass != nullptr &&
            zembla::ClassIsSubclassOf(attribute.getClass(), attributeClass, false) && index-- == 0)
            return attribute.text;
    }
    return nullptr;
}

bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (ScriptingClassGetFlags(klass) & kTypeAttributeSerializable) == 0)
        return false;
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass) || ScriptingClassIsGeneric(klass))
        return false;
    // The serializable flag is not enough, since core library types such as System.DateTime carry
    // it as well. The class must come from an assembly the MonoManager has an index for; without a
    // manager every class is refused.
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    MonoManager* manager = GetMonoManagerPtr();
    return image != ScriptingGetCorlib() && manager != nullptr && manager->GetAssemblyIndex(image) != -1;
}

bool IsFieldSerializable(SerializationCommandList& list, ScriptingClassPtr klass, int32_t depth,
                         ScriptFieldInfo& info, const CommonScriptingClasses& common)
{
    info.metaFlags = kShowInInspectorFlag;
    if ((info.attributeFlags & kFieldAttributesNotSerialized) != 0)
        return false;
    if (info.typeKind == kScriptingTypeClass)
    {
        ScriptingClassPtr delegateClass = GetScriptingManager().GetMulticastDelegateClass();
        if (delegateClass != nullptr && ScriptingClassIsSubclassOf(info.typeClass, delegateClass))
            return false;
        // A class with a field of its own type would nest without end, so the field is dropped
        // without a message. Engine objects are exempt because they are stored as references.
        // Longer cycles, such as A holding B holding A, get past this test and end at the depth
        // limit.
        if (info.typeClass == klass && !ScriptingClassIsSubclassOf(klass, common.engineObject))
            return false;
    }
    // Structs pass at any depth: a struct cannot contain itself without a class or array in
    // between, so the recursion still ends. Static fields, delegates and direct self-references
    // were refused above and do not raise the message, but a private field can, as the access
    // tests come later.
    if (depth >= kMaxSerializationDepth &&
        (info.typeKind == kScriptingTypeClass || IsArrayOrGenericList(info.typeClass)))
    {
        if (!list.depthLimitReported)
        {
            const char* namespaze = ScriptingClassGetNamespace(klass);
            EngineString where = namespaze[0] != '\0'
                                     ? FormatString("%s::%s", namespaze, ScriptingClassGetName(klass))
                                     : EngineString(ScriptingClassGetName(klass));
            EngineString message =
                FormatString("Serialization depth limit exceeded at '%s'. There may be an object "
                             "composition cycle in one or more of your serialized classes.",
                             where.c_str());
            // The script instance is looked up on the main thread only; elsewhere the message is
            // logged with context 0.
            const int32_t context =
                CurrentThread::IsMainThread() ? GetScriptingManager().FindScriptInstanceIDForClass(klass) : 0;
            ReportLogMessage(message.c_str(), 0, "", kDepthLimitMessageLine, kLogModeError, context);
            list.depthLimitReported = true;
        }
        return false;
    }
    // Comes before the access tests, so a dotted name is refused even when the field is public or
    // marked for serialization.
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributeFlags & kFieldAccessMask) == kFieldAccessPublic)
        return true;
    // klass is the class that declares the field, because bases are walked with their own context.
    // The attribute on a derived class therefore does not open up the private fields of its base.
    if (ScriptingClassHasAttribute(klass, common.serializePrivateVariables))
        return true;
    return ScriptingFieldHasAttribute(info.field, common.serializeField);
}

void BuildScriptCommandList(const ScriptCommandBuildContext& context, SerializationCommandList& list,
                            bool topOfClass)
{
    const ScriptKindOperations& operations = GetScriptKindOperationsForKind(context.kind);
    const CommonScriptingClasses& common = *context.common;
    if (topOfClass)
        AddSerializationCallbackCommand(context.klass, list, common, operations, true);

    // Bases are added recursively before the class's own fields: for C : B : MonoBehaviour the
    // list holds B's fields, then C's. Passing false for topOfClass leaves one pair of callback
    // commands around all of them, looked up on the most derived class.
    ScriptingClassPtr base = ScriptingClassGetParent(context.klass);
    if (!StopsBaseWalk(base, common))
    {
        // The copy keeps the depth, so inheritance does not count as nesting.
        ScriptCommandBuildContext baseContext = context;
        baseContext.klass = base;
        BuildScriptCommandList(baseContext, list, false);
    }

    const int32_t fieldCount = ScriptingClassGetFieldCount(context.klass);
    for (int32_t i = 0; i < fieldCount; ++i)
    {
        ScriptFieldInfo info;
        SetupScriptFieldInfo(info, ScriptingClassGetField(context.klass, i), context);
        if (IsFieldSerializable(list, context.klass, context.depth, info, common))
            AddScriptFieldCommand(info, context, list, operations);
    }

    if (topOfClass)
        AddSerializationCallbackCommand(context.klass, list, common, operations, false);
}
