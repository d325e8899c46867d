#pragma once

// The managed-runtime calls of the scripting bridge, by role, over the
// runtime stand-in. Every query is null-safe: a null class, field, object or
// array gives the neutral answer (0, false, null).
//
// Threading: any thread attached to the managed runtime may call these.

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/ScriptingObjectBridge.h"

namespace zembla
{
class Class;
class Object;
class Image;
class String;
class ArrayBase;
struct Field;
struct Method;
struct TypeDescriptor;
} // namespace zembla

class Object;

using ScriptingClassPtr = zembla::Class*;
using ScriptingObjectPtr = ScriptingObject*;
using ScriptingFieldPtr = zembla::Field*;
using ScriptingMethodPtr = zembla::Method*;
using ScriptingTypePtr = const zembla::TypeDescriptor*;
using ScriptingImagePtr = zembla::Image*;
using ScriptingArrayPtr = zembla::ArrayBase*;
using ScriptingStringPtr = zembla::String*;

// The managed object header precedes every field.
constexpr int32_t kScriptingObjectHeaderSize = 16;
// Managed engine objects: the instance ID, then the cached native pointer.
constexpr int32_t kScriptingInstanceIDOffset = 16;
constexpr int32_t kScriptingCachedPtrOffset = 24;

// ECMA-335 element-type codes the serializer tells apart.
enum ScriptingTypeKind : int32_t
{
    kScriptingTypeBoolean = 2,
    kScriptingTypeChar = 3,
    kScriptingTypeI1 = 4,
    kScriptingTypeU1 = 5,
    kScriptingTypeI2 = 6,
    kScriptingTypeU2 = 7,
    kScriptingTypeI4 = 8,
    kScriptingTypeU4 = 9,
    kScriptingTypeI8 = 10,
    kScriptingTypeU8 = 11,
    kScriptingTypeR4 = 12,
    kScriptingTypeR8 = 13,
    kScriptingTypeString = 14,
    kScriptingTypeValueType = 17,
    kScriptingTypeClass = 18,
    kScriptingTypeArray = 20,
    kScriptingTypeGenericInst = 21,
    kScriptingTypeSzArray = 29,
};

// ---- classes ---------------------------------------------------------------
// The class's own fields in declaration order.
int32_t ScriptingClassGetFieldCount(ScriptingClassPtr klass);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, int32_t index);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
// The enum's underlying type.
ScriptingTypePtr ScriptingClassEnumBaseType(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
// A generic definition, a generic instance or a generic parameter.
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingGetCorlib();
int32_t ScriptingClassGetValueSize(ScriptingClassPtr klass);
int32_t ScriptingClassArrayElementSize(ScriptingClassPtr arrayClass);
// The core library's generic List class of one type parameter (an instance of it).
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
// For such a List class, its items-array field (the second field it lists).
ScriptingFieldPtr ScriptingListItemsField(ScriptingClassPtr listClass);
ScriptingClassPtr ScriptingClassGetElementClass(ScriptingClassPtr arrayClass);
ScriptingClassPtr ScriptingClassFromName(const char* namespaze, const char* name);
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount);
// The first method of that name (any parameter count) on the class, else on its bases in turn.
ScriptingMethodPtr FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name);

// ---- fields and types ------------------------------------------------------
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
// From the start of the object, header included.
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// The text argument of the field's attribute of that class, null when absent.
const char* ScriptingFieldGetAttributeText(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int32_t ScriptingTypeGetKind(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);

// ---- objects ---------------------------------------------------------------
// A zeroed instance without running a constructor; null when it cannot be made.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// Runs the default constructor; a thrown exception is logged.
void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object);
// ScriptingObjectNew followed by the default constructor.
ScriptingObjectPtr ScriptingObjectNewConstructed(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
inline bool ScriptingRefIsNull(ScriptingObjectPtr object) { return object == nullptr; }
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, ::Object* native);
// The managed object of a native object: the cached one, else a new one of the
// class registered for its class ID (null when none is).
ScriptingObjectPtr ScriptingWrapperFor(::Object* native);
// The managed wrapper of the engine object of that ID; null for 0. With
// transfer flag 0x800000 only objects already loaded or readable by the
// loading thread are found.
ScriptingObjectPtr ScriptingObjectForInstanceID(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                uint32_t transferFlags);
// Invokes a method without arguments on an object (or on a boxed copy of
// struct data when target is raw value storage of valueClass); a thrown
// exception is logged and the call returns.
void ScriptingInvocationNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr target);
void ScriptingInvocationNoArgsOnValue(ScriptingMethodPtr method, ScriptingClassPtr valueClass, void* valueData);
void LogScriptingException(ScriptingObjectPtr exception);

// ---- arrays and strings ----------------------------------------------------
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
int32_t ScriptingArrayLength(ScriptingArrayPtr array);
int32_t ScriptingArrayLengthNoCheck(ScriptingArrayPtr array);
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize);
ScriptingObjectPtr* ScriptingArrayRefAddress(ScriptingArrayPtr array, int32_t index);
void ScriptingArraySetRef(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, int32_t index);
// UTF-8 text of a managed string; empty for null.
EngineString ScriptingStringToCpp(ScriptingStringPtr string);
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount);

// "Unsupported enum type '%s' used for field '%s' in class '%s'".
EngineString FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field);
