/*
 * Wraps the zembla runtime API for the engine. Class, method and field queries answer a null
 * handle with null, zero, false or an empty string, so their results can be chained; functions
 * that write into an object or address array elements leave that check to the caller. Creating an
 * object and running its constructor are separate steps, joined in ScriptingObjectNewConstructed.
 * Exceptions from managed code go either to a variable of the caller or to the log. Class searches
 * by name go through the MonoManager once it exists, and through the core library alone before
 * that.
 */
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/List.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"

#include <cstring>

namespace
{
// Together with AsScripting, the one place where object handles change between the engine's type
// and the runtime's.
zembla::Object* AsManaged(ScriptingObjectPtr object)
{
    return ToManagedObject(object);
}
ScriptingObjectPtr AsScripting(zembla::Object* object)
{
    return FromManagedObject(object);
}
} // namespace

// Null counts as a class without fields, so a loop over the fields simply does not run.
int32_t ScriptingClassGetFieldCount(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_num_fields(klass) : 0;
}
// The index is passed on as it is; callers keep it between 0 and ScriptingClassGetFieldCount.
ScriptFieldHandle ScriptingClassGetField(ScriptingClassPtr klass, int32_t index)
{
    return klass != nullptr ? zembla_class_get_field_at(klass, index) : nullptr;
}
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_parent(klass) : nullptr;
}
// Returns an empty string for null, not a null pointer, because callers hand the result straight
// to "%s" formatting and name look-ups.
const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_name(klass) : "";
}
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_namespace(klass) : "";
}
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_type(klass) : nullptr;
}
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_flags(klass) : 0;
}
bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass != nullptr && zembla_class_is_enum(klass);
}
ScriptingTypePtr ScriptingClassEnumBaseType(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_enum_basetype(klass) : nullptr;
}
// A null base gives false, so a class that could not be found at start-up matches nothing.
// ScriptingClassHasParent differs in the last argument passed to the runtime; the two are not
// interchangeable.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && zembla_class_is_subclass_of(klass, base, true);
}
// An attribute class that was not found counts as an attribute that is not present.
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return klass != nullptr && attributeClass != nullptr && zembla_class_has_attribute(klass, attributeClass);
}
bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return klass != nullptr && zembla_class_is_valuetype(klass);
}
bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return klass != nullptr && zembla_class_is_abstract(klass);
}
bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return klass != nullptr && zembla_class_is_interface(klass);
}
bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // Four cases count as generic: a definition such as List<T>, a constructed class such as
    // List<int>, and the type parameters of a class (Var) or of a method (MVar).
    const int32_t kind = zembla_type_get_kind(zembla_class_get_type(klass));
    return zembla_class_is_generic(klass) || zembla_class_is_inflated(klass) || kind == zembla::kTypeVar ||
           kind == zembla::kTypeMVar;
}
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_image(klass) : nullptr;
}
ScriptingImagePtr ScriptingGetCorlib()
{
    return zembla_get_corlib();
}
int32_t ScriptingClassGetValueSize(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_value_size(klass) : 0;
}
int32_t ScriptingClassArrayElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass != nullptr ? zembla_array_element_size(arrayClass) : 0;
}
// Compares the definition the class was built from, so List<int> and List<string> both qualify,
// while a class that merely derives from List<int> does not.
bool ScriptingClassIsGenericList(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->genericDefinition == zembla::GenericListDefinition() &&
           klass->genericArguments.size() == 1;
}
ScriptFieldHandle ScriptingListItemsField(ScriptingClassPtr listClass)
{
    // Index 1 exists only with at least two fields. The fixed index ties this function to the
    // order in which the list class declares its fields: moving them would return the wrong one
    // without an error.
    if (!ScriptingClassIsGenericList(listClass) || zembla_class_num_fields(listClass) < 2)
        return nullptr;
    return zembla_class_get_field_at(listClass, 1);
}
ScriptingClassPtr ScriptingClassGetElementClass(ScriptingClassPtr arrayClass)
{
    return arrayClass != nullptr ? zembla_class_get_element_class(arrayClass) : nullptr;
}
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    return image != nullptr ? zembla_class_from_name(image, namespaze, name) : nullptr;
}
// Before the manager exists only the core library can be searched: the assembly name is ignored
// then, and a class of any other assembly gives null.
ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* namespaze, const char* name)
{
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->FindClass(assemblyName, namespaze, name);
    return ScriptingClassFromName(ScriptingGetCorlib(), namespaze, name);
}
const char* ScriptingClassGetImageName(ScriptingClassPtr klass)
{
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    return image != nullptr ? zembla_image_get_name(image) : "";
}
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_get_declaring_class(klass) : nullptr;
}
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr other)
{
    return klass != nullptr && other != nullptr && zembla_class_is_subclass_of(klass, other, false);
}
bool ScriptingClassIsInflated(ScriptingClassPtr klass)
{
    return klass != nullptr && zembla_class_is_inflated(klass);
}
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_instance_size(klass) : 0;
}
// Yields the managed System.Type object of a class; ScriptingClassFromSystemType goes the other
// way.
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    return klass != nullptr ? AsScripting(zembla_class_get_system_type(klass)) : nullptr;
}
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    return systemType != nullptr ? zembla_class_from_system_type(AsManaged(systemType)) : nullptr;
}
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int32_t rank)
{
    return elementClass != nullptr ? zembla_array_class_get(elementClass, rank) : nullptr;
}
int32_t ScriptingClassGetMethodCount(ScriptingClassPtr klass)
{
    return klass != nullptr ? zembla_class_num_methods(klass) : 0;
}
ScriptingMethodPtr ScriptingClassGetMethodAt(ScriptingClassPtr klass, int32_t index)
{
    return klass != nullptr ? zembla_class_get_method_at(klass, index) : nullptr;
}
ScriptFieldHandle ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && name != nullptr ? zembla_class_get_field_from_name(klass, name) : nullptr;
}
// Common path of the two helpers below. ScriptingClassGetMethod fixes the flags at 0, and
// FindScriptingMethodInHierarchy fixes the parameter count at -1.
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                            int32_t flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return zembla_class_find_method(klass, name, parameterCount, flags);
}
ScriptingMethodPtr ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    return ScriptingClassFindMethod(klass, name, parameterCount, 0);
}
ScriptingMethodPtr FindScriptingMethodInHierarchy(ScriptingClassPtr klass, const char* name, int32_t flags)
{
    return ScriptingClassFindMethod(klass, name, -1, flags);
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return method != nullptr ? zembla_method_get_name(method) : "";
}
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method)
{
    return method != nullptr ? zembla_method_get_class(method) : nullptr;
}
int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method)
{
    return method != nullptr ? zembla_method_get_param_count(method) : 0;
}
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int32_t index)
{
    // Unlike the field and method getters by index, this one checks the range itself: with two
    // parameters, 0 and 1 are valid and 2 gives null.
    if (method == nullptr || index < 0 || index >= zembla_method_get_param_count(method))
        return nullptr;
    return zembla_method_get_param_type(method, index);
}
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return method != nullptr ? zembla_method_get_return_type(method) : nullptr;
}
// False means either a static method or a null handle; callers that must tell them apart test for
// null first.
bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return method != nullptr && zembla_method_is_instance(method);
}
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method != nullptr && attributeClass != nullptr &&
           zembla_method_has_attribute(method, attributeClass);
}

const char* ScriptingFieldGetName(ScriptFieldHandle field)
{
    return field != nullptr ? zembla_field_get_name(field) : "";
}
ScriptingTypePtr ScriptingFieldGetType(ScriptFieldHandle field)
{
    return field != nullptr ? zembla_field_get_type(field) : nullptr;
}
ScriptingClassPtr ScriptingFieldGetParent(ScriptFieldHandle field)
{
    return field != nullptr ? zembla_field_get_parent(field) : nullptr;
}
uint32_t ScriptingFieldGetFlags(ScriptFieldHandle field)
{
    return field != nullptr ? zembla_field_get_flags(field) : 0;
}
int32_t ScriptingFieldGetOffset(ScriptFieldHandle field)
{
    return field != nullptr ? zembla_field_get_offset(field) : 0;
}
bool ScriptingFieldHasAttribute(ScriptFieldHandle field, ScriptingClassPtr attributeClass)
{
    return field != nullptr && attributeClass != nullptr && zembla_field_has_attribute(field, attributeClass);
}
// No text is reported as null here, not as an empty string like the name getters.
const char* ScriptingFieldGetAttributeText(ScriptFieldHandle field, ScriptingClassPtr attributeClass)
{
    if (field == nullptr || attributeClass == nullptr)
        return nullptr;
    return zembla_field_get_attribute_text(field, attributeClass);
}
int32_t ScriptingTypeGetKind(ScriptingTypePtr type)
{
    return type != nullptr ? zembla_type_get_kind(type) : 0;
}
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type)
{
    return type != nullptr ? zembla_type_get_class(type) : nullptr;
}
char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    return type != nullptr ? zembla_type_get_name(type) : nullptr;
}
// Hands the block to the runtime's own allocator, so it must have come from there and not from the
// engine's memory manager.
void ScriptingFree(void* memory)
{
    zembla_free(memory);
}
// For a field of type int[] this gives int. Only the one-dimensional, zero-based array kind is
// unwrapped; int[,] has another kind and stays the array class.
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    ScriptingClassPtr klass = ScriptingTypeGetClass(type);
    if (klass != nullptr && ScriptingTypeGetKind(type) == kScriptingTypeSzArray)
        return zembla_class_get_element_class(klass);
    return klass;
}

// The object comes back without its constructor having run; ScriptingObjectInit or one of its
// variants does that.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    return klass != nullptr ? AsScripting(zembla_object_new(klass)) : nullptr;
}
// Passes no exception slot, so the caller learns nothing here about a constructor that throws.
// ScriptingObjectInitWithException is the form that reports it.
void ScriptingObjectInit(ScriptingObjectPtr object)
{
    zembla_runtime_object_init(AsManaged(object), nullptr);
}
void ScriptingObjectInitWithException(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    // Starts as null so that the caller's variable is overwritten with null after a constructor
    // that did not throw.
    zembla::Object* thrown = nullptr;
    zembla_runtime_object_init(AsManaged(object), &thrown);
    *exception = AsScripting(thrown);
}
// An exception is logged and goes no further. The object then stays as far constructed as the
// constructor got, and the caller is not told.
void ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInitWithException(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}
ScriptingObjectPtr NewScriptingObjectForClassID(int classID)
{
    ScriptingManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // ClassIDToScriptingClass answers null for an ID beyond its table, and the base is then tried.
    // The loop ends before ID 0, so the root class does not supply an object. The result is
    // allocated but not constructed.
    while (classID > 0)
    {
        if (ScriptingClassPtr klass = manager->ClassIDToScriptingClass(classID))
            return ScriptingObjectNew(klass);
        classID = GetBaseClassID(classID);
    }
    return nullptr;
}
ScriptingObjectPtr ScriptingBox(ScriptingClassPtr valueClass, const void* value)
{
    return valueClass != nullptr ? AsScripting(zembla_value_box(valueClass, value)) : nullptr;
}
// Points at the value inside the box, not at a copy: writes change the box, and the address is of
// use only while the box is alive.
void* ScriptingUnbox(ScriptingObjectPtr box)
{
    return box != nullptr ? zembla_object_unbox(AsManaged(box)) : nullptr;
}
ScriptingObjectPtr ScriptingObjectNewConstructed(ScriptingClassPtr klass)
{
    // A null class passes through each step: nothing is allocated, the constructor call ignores
    // null, and null is returned. After a constructor that throws, the object is still returned.
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    ScriptingObjectInvokeDefaultConstructor(object);
    return object;
}
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object != nullptr ? zembla_object_get_class(AsManaged(object)) : nullptr;
}
// Picks the implementation that the object's own class supplies, for example its MoveNext for the
// interface method kept in the core classes.
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    return zembla_object_get_virtual_method(AsManaged(object), method);
}
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object)
{
    // 0 is also the ID that ScriptingObjectForInstanceID takes as no object, so the two agree on
    // null.
    if (object == nullptr)
        return 0;
    int32_t instanceID;
    // The ID sits at a fixed byte offset in the managed object, so the offset constant must match
    // the managed layout. memcpy reads it without assuming alignment or a C++ type there.
    std::memcpy(&instanceID, reinterpret_cast<const char*>(object) + kScriptingInstanceIDOffset,
                sizeof(instanceID));
    return instanceID;
}
// The object must not be null; the write goes directly to its memory.
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    std::memcpy(reinterpret_cast<char*>(object) + kScriptingInstanceIDOffset, &instanceID,
                sizeof(instanceID));
}
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, ::Object* native)
{
    // Copies the pointer itself, which is why the address of the parameter is passed. A null
    // native pointer clears the field.
    std::memcpy(reinterpret_cast<char*>(object) + kScriptingCachedPtrOffset, &native, sizeof(native));
}

ScriptingObjectPtr ScriptingObjectForInstanceID(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    // The flag decides how the ID is turned into an object: with it through ResolveReadInstanceID,
    // without it through DereferenceInstanceID.
    constexpr uint32_t kThreadedLoad = 0x800000;
    ::Object* native = (transferFlags & kThreadedLoad) != 0 ? ResolveReadInstanceID(instanceID, true)
                                                            : DereferenceInstanceID(instanceID);
    // The wrapper is needed before the type test, since that test looks at the wrapper's managed
    // class. A null expectedClass accepts any kind.
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(native);
    // A reference stored for another kind of object does not fit the field.
    if (wrapper != nullptr && expectedClass != nullptr &&
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), expectedClass))
        return nullptr;
    return wrapper;
}

// Reports an exception to the log and returns normally, so the caller cannot tell that the method
// failed.
void ScriptingInvokeNoArgsLogged(ScriptingMethodPtr method, ScriptingObjectPtr target)
{
    if (method == nullptr)
        return;
    zembla::Object* exception = nullptr;
    // No argument array is passed, so the method must take no parameters.
    zembla_runtime_invoke(method, AsManaged(target), nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(AsScripting(exception), 0, "");
}

// Runs a method on a value that lives in plain memory, such as a struct inside another object. The
// call needs an object, so it works on a boxed copy that is copied back afterwards.
void ScriptingInvokeNoArgsLoggedOnValue(ScriptingMethodPtr method, ScriptingClassPtr valueClass,
                                        void* valueData)
{
    if (method == nullptr || valueData == nullptr)
        return;
    zembla::Object* box = zembla_value_box(valueClass, valueData);
    if (box == nullptr)
        return;
    ScriptingInvokeNoArgsLogged(method, AsScripting(box));
    // Without this copy the method's changes would be lost with the box: if it sets a field from 3
    // to 5, only the box holds 5 until now. The copy also happens after a logged exception, so
    // partial changes are kept.
    std::memcpy(valueData, zembla_object_unbox(box),
                static_cast<size_t>(zembla_class_value_size(valueClass)));
}

// The second argument is ignored; the size of an element follows from its class.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t, int32_t length)
{
    if (elementClass == nullptr)
        return nullptr;
    return zembla_array_new(elementClass, length);
}
int32_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? zembla_array_length(array) : 0;
}
// For callers that already know the array is not null; ScriptingArrayLength treats null as length
// 0.
int32_t ScriptingArrayLengthNoCheck(ScriptingArrayPtr array)
{
    return zembla_array_length(array);
}
void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    // Widening the index before the multiplication avoids 32-bit overflow: index 300000000 with
    // 16-byte elements lies 4800000000 bytes in. Neither the index nor the element size is
    // checked, and the size must be that of the array's class.
    return zembla_array_first_element(array) + static_cast<ptrdiff_t>(index) * elementSize;
}
// Only for arrays of references, whose elements are one pointer wide: with 8-byte pointers, index
// 3 lies 24 bytes in.
ScriptingObjectPtr* ScriptingArrayRefAddress(ScriptingArrayPtr array, int32_t index)
{
    return reinterpret_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index, sizeof(void*)));
}
void ScriptingArraySetRef(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object)
{
    *ScriptingArrayRefAddress(array, index) = object;
}
ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, int32_t index)
{
    return *ScriptingArrayRefAddress(array, index);
}

EngineString ScriptingStringToCpp(ScriptingStringPtr string)
{
    EngineString result;
    if (string == nullptr)
        return result;
    const int32_t length = zembla_string_length(string);
    // An empty string returns early, so the buffer size is never 0.
    if (length <= 0)
        return result;
    // Four bytes per UTF-16 unit is an upper bound: a single unit needs at most 3 bytes in UTF-8,
    // and a surrogate pair needs 4 for its two units. Five units reserve 20 bytes.
    const size_t capacity = static_cast<size_t>(length) * 4;
    char* buffer = static_cast<char*>(ORVEX_MALLOC(kMemTempAlloc, capacity));
    size_t written = 0;
    Utf16ToUtf8Lenient(reinterpret_cast<const uint16_t*>(zembla_string_chars(string)),
                       static_cast<size_t>(length), buffer, written);
    // The explicit length is needed because nothing here terminates the buffer, and a zero
    // character inside the text must not cut it short. The buffer is freed only after this.
    result.assign(buffer, written);
    ORVEX_FREE(kMemTempAlloc, buffer);
    return result;
}
// Null becomes an empty managed string, so managed code does not receive a null reference for
// missing text.
ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return zembla_string_new(utf8 != nullptr ? utf8 : "");
}
// The length counts UTF-8 bytes, not characters: "é" takes 2. Unlike ScriptingStringNew, this
// passes the pointer on without replacing null.
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount)
{
    return zembla_string_new_len(utf8, byteCount);
}

EngineString FormatUnsupportedEnumTypeMessage(ScriptFieldHandle field)
{
    ScriptingClassPtr enumClass = ScriptingTypeGetClass(ScriptingFieldGetType(field));
    // Names the integer type beneath the enum, since that is what is unsupported. For a field mode
    // in class Foo whose enum is based on long, the text is "Unsupported enum type 'Int64' used
    // for field 'mode' in class 'Foo'". If the field's type is no enum or a handle is null, the
    // chain ends in empty names.
    ScriptingClassPtr baseClass = ScriptingTypeGetClass(ScriptingClassEnumBaseType(enumClass));
    return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                        ScriptingClassGetName(baseClass), ScriptingFieldGetName(field),
                        ScriptingClassGetName(ScriptingFieldGetParent(field)));
}
