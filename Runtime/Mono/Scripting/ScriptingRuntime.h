#pragma once

// The managed-runtime calls of the scripting bridge, by role, over the
// runtime stand-in. Every query is null-safe: a null class, field, object or
// array gives the neutral answer (0, false, null).
//
// Threading: any thread attached to the managed runtime may call these.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/ScriptingObjectBridge.h"

namespace zembla
{
class Class;
class Object;
class Image;
class String;
class ArrayBase;
struct Domain;
struct Field;
struct LivenessWalk;
struct ManagedThread;
struct Method;
struct TypeDescriptor;
} // namespace zembla

class Object;

using ScriptingClassPtr = zembla::Class*;
using ScriptingObjectPtr = ScriptingObject*;
using ScriptFieldHandle = zembla::Field*;
using ScriptingMethodPtr = zembla::Method*;
using ScriptingTypePtr = const zembla::TypeDescriptor*;
using ScriptingImagePtr = zembla::Image*;
using ScriptingArrayPtr = zembla::ArrayBase*;
using ScriptingStringPtr = zembla::String*;
using ScriptingExceptionPtr = ScriptingObjectPtr;
using ScriptingDomainPtr = zembla::Domain*;
using ScriptingThreadPtr = zembla::ManagedThread*;
using ScriptingGCHandle = uint32_t;
// What invocations take; the glue's conversions between handle kinds are identities.
using ScriptingMethodHandle = ScriptingMethodPtr;

class ScriptingArgumentList;

inline zembla::Object* ToManagedObject(ScriptingObjectPtr object)
{
    return reinterpret_cast<zembla::Object*>(object);
}
inline ScriptingObjectPtr FromManagedObject(zembla::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// The managed object header precedes every field.
constexpr int32_t kScriptingObjectHeaderSize = 16;
// The fields every managed engine object starts with, right after the object
// header: the 32-bit instance ID of its native object and the cached pointer
// to it (null when no native object is alive).
struct ScriptObjectHandle
{
    int32_t instanceID;
    ::Object* cachedPtr;
};
constexpr int32_t kScriptingInstanceIDOffset =
    kScriptingObjectHeaderSize + static_cast<int32_t>(offsetof(ScriptObjectHandle, instanceID));
constexpr int32_t kScriptingCachedPtrOffset =
    kScriptingObjectHeaderSize + static_cast<int32_t>(offsetof(ScriptObjectHandle, cachedPtr));
static_assert(kScriptingInstanceIDOffset == 16 && kScriptingCachedPtrOffset == 24,
              "the managed Object's instance ID and cached pointer");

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

// Method search flags of ScriptingClassFindMethod.
enum ScriptingMethodSearchFlags : int32_t
{
    kScriptingSearchInstanceOnly = 1,
    kScriptingSearchStaticOnly = 2,
    kScriptingSearchNoParameters = 4,
    kScriptingSearchThisClassOnly = 8,
};

// ---- classes ---------------------------------------------------------------
// The class's own fields in declaration order.
int32_t ScriptingClassGetFieldCount(ScriptingClassPtr klass);
ScriptFieldHandle ScriptingClassGetField(ScriptingClassPtr klass, int32_t index);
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
ScriptFieldHandle ScriptingListItemsField(ScriptingClassPtr listClass);
ScriptingClassPtr ScriptingClassGetElementClass(ScriptingClassPtr arrayClass);
// Look-up in one image.
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* namespaze, const char* name);
// The core library first, then each loaded assembly; the assembly name does not narrow the search.
ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* namespaze, const char* name);
const char* ScriptingClassGetImageName(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass);
// The other class is in the base-class chain (interfaces not counted).
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassIsInflated(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
// Null for a null class.
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank);
// Append the class's own methods (fields) in the runtime's order.
template <class Vector> void ScriptingClassGetMethods(ScriptingClassPtr klass, Vector& methods);
template <class Vector> void ScriptingClassGetFields(ScriptingClassPtr klass, Vector& fields);
ScriptFieldHandle ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
// The first method of the name that takes parameterCount parameters (-1: any)
// and passes the search flags; open generic methods are skipped. Without flag
// 8 the base classes are searched in turn.
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                            int32_t flags);
ScriptingMethodPtr ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name,
                                           int32_t parameterCount = -1);
// The first method of that name (any parameter count) passing the flags, on
// the class and, unless flag 8 is set, on its bases in turn.
ScriptingMethodPtr FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name,
                                                  int32_t flags = 0);
inline ScriptFieldHandle ScriptingListElementClass(ScriptingClassPtr listClass);

// ---- methods ---------------------------------------------------------------
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method);
// Null past the count.
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int32_t index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
inline ScriptingMethodHandle ScriptingMethodMakeHandle(ScriptingMethodPtr method)
{
    return method;
}

// ---- fields and types ------------------------------------------------------
const char* ScriptingFieldGetName(ScriptFieldHandle field);
ScriptingTypePtr ScriptingFieldGetType(ScriptFieldHandle field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptFieldHandle field);
uint32_t ScriptingFieldGetFlags(ScriptFieldHandle field);
// From the start of the object, header included.
int32_t ScriptingFieldGetOffset(ScriptFieldHandle field);
bool ScriptingFieldHasAttribute(ScriptFieldHandle field, ScriptingClassPtr attributeClass);
inline bool ScriptingFieldIsPublic(uint32_t fieldFlags)
{
    return (fieldFlags & 0xF) == 6;
}
// The text argument of the field's attribute of that class, null when absent.
const char* ScriptingFieldGetAttributeText(ScriptFieldHandle field, ScriptingClassPtr attributeClass);
int32_t ScriptingTypeGetKind(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
// The full type name in a new buffer the caller releases with ScriptingFree.
char* ScriptingTypeGetName(ScriptingTypePtr type);
void ScriptingFree(void* memory);

// ---- objects ---------------------------------------------------------------
// ScriptingWrapperFor's way for a native object without a cached managed
// object: makes and links one (see ScriptingWrapperFor below).
ScriptingObjectPtr ScriptingWrapperForUncached(::Object* native);
// A zeroed instance without running a constructor; null when it cannot be made.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
// Runs the default constructor; a thrown exception propagates to the managed caller.
void ScriptingObjectInit(ScriptingObjectPtr object);
// Runs the default constructor; a thrown exception comes back through `exception` (null when none).
void ScriptingObjectInitWithException(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
// Runs the default constructor; a thrown exception is logged. Null does nothing.
void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object);
// A new object of the managed class registered for the native class, or for
// its nearest base class that has one; null when none has.
ScriptingObjectPtr NewScriptingObjectForClassID(int classID);
inline ScriptingObjectPtr ScriptingNullObject()
{
    return nullptr;
}
ScriptingObjectPtr ScriptingBox(ScriptingClassPtr valueClass, const void* value);
void* ScriptingUnbox(ScriptingObjectPtr box);
inline void ScriptingRefSet(ScriptingObjectPtr* slot, ScriptingObjectPtr object)
{
    *slot = object;
}
inline ::Object* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    ::Object* native;
    std::memcpy(&native, reinterpret_cast<const char*>(object) + kScriptingCachedPtrOffset, sizeof(native));
    return native;
}
// ScriptingObjectNew followed by the default constructor.
ScriptingObjectPtr ScriptingObjectNewConstructed(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
inline bool ScriptingRefIsNull(ScriptingObjectPtr object)
{
    return object == nullptr;
}
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, ::Object* native);
// The managed object of a native object: the cached one, else a new one of the
// class registered for its class ID (null when none is).
inline ScriptingObjectPtr ScriptingWrapperFor(::Object* native)
{
    if (native == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = native->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForUncached(native);
}
// The managed wrapper of the engine object of that ID; null for 0 and, when
// an expected class is given, for an object whose wrapper is not of that
// class or one derived from it. With transfer flag 0x800000 only objects
// already loaded or readable by the loading thread are found.
ScriptingObjectPtr ScriptingObjectForInstanceID(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                uint32_t transferFlags);
// Invokes a method without arguments on an object (or on a boxed copy of
// struct data when target is raw value storage of valueClass); a thrown
// exception is logged and the call returns.
void ScriptingInvokeNoArgsLogged(ScriptingMethodPtr method, ScriptingObjectPtr target);
void ScriptingInvokeNoArgsLoggedOnValue(ScriptingMethodPtr method, ScriptingClassPtr valueClass,
                                        void* valueData);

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
inline EngineString ScriptingStringRefToCpp(ScriptingStringPtr string)
{
    return ScriptingStringToCpp(string);
}
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank);

// ---- invocation ------------------------------------------------------------
enum ScriptingInvokeFlags : int32_t
{
    kScriptingInvokeConvertArguments = 1,
};
// Flag bit 0 clear: the list's argument pointers as they are; set: each
// argument converted to its parameter type. A thrown exception comes back
// through `exception` and the result is then null; value results come back boxed.
ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         ScriptingArgumentList& arguments, ScriptingExceptionPtr* exception,
                                         int32_t flags);
ScriptingObjectPtr ScriptingRuntimeInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                          void** arguments, ScriptingExceptionPtr* exception);

// ---- exceptions --------------------------------------------------------------
// Each formats its message into 5120 bytes (longer text is cut), creates the
// exception and raises it into the managed caller; none returns. For native
// callbacks entered from managed code only.
constexpr size_t kScriptingExceptionMessageSize = 5120;
[[noreturn]] void RaiseManagedException(const char* namespaze, const char* name, const char* format,
                                        va_list args);
[[noreturn]] void RaiseOrvexException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceExceptionFormat(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "System"."NullReferenceException" with the empty message.
[[noreturn]] void RaiseNullReferenceException(ScriptingObjectPtr ignored = nullptr);
// The value when not null, else "System"."NullReferenceException" with "(null)".
template <class T> T* ScriptingNullCheck(T* value)
{
    if (value == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    return value;
}
template <class T> T ScriptingNullCheckValue(T value)
{
    if (value == 0)
        RaiseNullReferenceExceptionFormat("(null)");
    return value;
}

// ---- GC handles, threads, collection ----------------------------------------
ScriptingGCHandle ScriptingGCHandleNewPinned(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
ScriptingDomainPtr ScriptingGetDomain();
// Null when the calling thread is not attached.
ScriptingThreadPtr ScriptingThreadCurrent();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);
void ScriptingCollectGarbage();
inline int ScriptingPrepareGarbageCollect()
{
    return 0;
}

using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
using ScriptingWorldCallback = void (*)();
zembla::LivenessWalk* ScriptingLivenessCalculationBegin(ScriptingClassPtr filter, int32_t maxCount,
                                                        ScriptingLivenessCallback callback, void* userData,
                                                        ScriptingWorldCallback stopWorld,
                                                        ScriptingWorldCallback startWorld);
void ScriptingLivenessCalculationFromStatics(zembla::LivenessWalk* walk);
void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, zembla::LivenessWalk* walk);
void ScriptingLivenessCalculationEnd(zembla::LivenessWalk* walk);

// ---- start and shutdown -------------------------------------------------------
// Registers every native binding, hands the runtime its settings and starts
// it with the root domain; true once it runs. Main thread.
bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc,
                                const char* argv[]);
// Removes the log pre-processing hook and shuts the runtime down.
void ShutdownScriptingRuntime();

// ---- stack traces and exception text -------------------------------------------
// What ExtractScriptingExceptionInfo fills in.
struct ScriptingExceptionInfo
{
    EngineString message;
    EngineString processedStackTrace;
    EngineString stackTrace;
    int32_t errorNum = 0;
    EngineString file;
    int32_t line = 0;
};

// The log sink's pre-processing hook: attaches the managed stack trace to
// messages logged on the main thread.
void ScriptingStackTraceLogCallback(const char* message, EngineString& processedStackTrace,
                                    EngineString& stackTrace, int errorNum, EngineString& file, int* line,
                                    uint32_t mode, int32_t instanceID);
void PostprocessScriptingStackTrace(const char* stackTrace, EngineString& output);
void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);

// "Unsupported enum type '%s' used for field '%s' in class '%s'".
EngineString FormatUnsupportedEnumTypeMessage(ScriptFieldHandle field);

// ---- inline and template definitions ---------------------------------------
inline ScriptFieldHandle ScriptingListElementClass(ScriptingClassPtr listClass)
{
    return ScriptingListItemsField(listClass);
}

int32_t ScriptingClassGetMethodCount(ScriptingClassPtr klass);
ScriptingMethodPtr ScriptingClassGetMethodAt(ScriptingClassPtr klass, int32_t index);

template <class Vector> void ScriptingClassGetMethods(ScriptingClassPtr klass, Vector& methods)
{
    const int32_t count = ScriptingClassGetMethodCount(klass);
    for (int32_t i = 0; i < count; ++i)
        methods.push_back(ScriptingClassGetMethodAt(klass, i));
}

template <class Vector> void ScriptingClassGetFields(ScriptingClassPtr klass, Vector& fields)
{
    const int32_t count = ScriptingClassGetFieldCount(klass);
    for (int32_t i = 0; i < count; ++i)
        fields.push_back(ScriptingClassGetField(klass, i));
}
