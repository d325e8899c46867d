#pragma once

// The managed runtime's operations, as the scripting glue calls them.
//
// Start: optionally zembla_set_data_dir and the other settings, then
// zembla_init on the main thread. zembla_add_internal_call may be used before
// zembla_init. Threads other than the main thread call zembla_thread_attach
// before they touch managed objects and zembla_thread_detach before they end.
//
// Conventions: lookups return null when the thing is absent; a null object
// argument gives the neutral answer (0, false, null) unless a line says
// otherwise. Functions that run managed code take an `exception` out-parameter:
// a managed exception thrown by that code is stored there and the result is
// null; when the out-parameter is null the exception propagates to the caller
// as a zembla::ManagedThrow.

#include "Platform/Zembla/Class.h"
#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstddef>
#include <cstdint>

namespace zembla
{
class Exception;
struct Domain;
struct LivenessWalk;
struct ManagedThread;
} // namespace zembla

using ZemblaErrorHandler = void (*)(const char* message);

// ---- start and shutdown ----------------------------------------------------
// Receives the runtime's own error reports (start-up failures); the default prints them on stderr.
void zembla_set_error_handler(ZemblaErrorHandler handler);
void zembla_set_command_line(int argc, const char* const* argv);
void zembla_set_unhandled_exception_policy(int32_t policy);
void zembla_set_config_dir(const char* path);
// The metadata file is read from "Metadata/global-metadata.dat" inside this folder.
void zembla_set_data_dir(const char* path);
// Reads and checks the metadata file, loads the core library image
// "mscorlib.dll" and attaches the calling thread. Null (with an error report)
// when the metadata file is missing or corrupt. A second call returns the
// existing domain.
zembla::Domain* zembla_init(const char* domainName, const char* frameworkVersion);
void zembla_cleanup();
zembla::Domain* zembla_get_domain();
const char* zembla_domain_get_name(const zembla::Domain* domain);
const char* zembla_domain_get_version(const zembla::Domain* domain);

// ---- images ----------------------------------------------------------------
zembla::Image* zembla_get_corlib();
// Opens an assembly by path; only the file name counts. Null for an assembly
// the metadata file does not list.
zembla::Image* zembla_assembly_open(const char* path);
const char* zembla_image_get_name(const zembla::Image* image);
const char* zembla_image_get_filename(const zembla::Image* image);

// ---- internal calls --------------------------------------------------------
// A second registration under the same name replaces the first, also for the
// binding slots that already called the first (BindingSlot.h).
void zembla_add_internal_call(const char* name, const void* function);
// The function registered under the exact name, else under the text before
// its first "(", else null.
const void* zembla_resolve_internal_call(const char* name);
// Visits every registered internal call once, in name order, with its
// function. The visit runs outside the table's lock and may register calls;
// those it registers are not visited.
void zembla_foreach_internal_call(void (*visit)(const char* name, const void* function, void* userData),
                                  void* userData);

// ---- objects and values ----------------------------------------------------
// A zeroed object without running a constructor; null for a class that cannot
// be instantiated (abstract, interface) or when the heap is exhausted.
zembla::Object* zembla_object_new(zembla::Class* klass);
// Runs the class's parameterless constructor.
void zembla_runtime_object_init(zembla::Object* object, zembla::Object** exception);
zembla::Class* zembla_object_get_class(const zembla::Object* object);
zembla::Method* zembla_object_get_virtual_method(const zembla::Object* object, zembla::Method* method);
// A box holding a copy of the value; null for a class that is not a value type.
zembla::Object* zembla_value_box(zembla::Class* klass, const void* value);
// The address of the value inside a box.
void* zembla_object_unbox(zembla::Object* box);
// Null when the object is not of the class (or derived); the object otherwise.
zembla::Object* zembla_object_isinst(zembla::Object* object, zembla::Class* klass);

// ---- strings ---------------------------------------------------------------
zembla::String* zembla_string_new(const char* utf8);
zembla::String* zembla_string_new_len(const char* utf8, size_t byteCount);
zembla::String* zembla_string_new_utf16(const char16_t* units, int32_t length);
int32_t zembla_string_length(const zembla::String* string);
const char16_t* zembla_string_chars(const zembla::String* string);
// Converts UTF-16 units to UTF-8 into `out` (4 bytes per unit always
// suffice); unpaired surrogates become U+FFFD. Returns the bytes written,
// without a terminator.
size_t zembla_utf16_to_utf8(const char16_t* units, int32_t length, char* out, size_t capacity);

// ---- arrays ----------------------------------------------------------------
zembla::ArrayBase* zembla_array_new(zembla::Class* elementClass, int32_t length);
// One-dimensional arrays only (rank 1); null for another rank.
zembla::Class* zembla_array_class_get(zembla::Class* elementClass, int32_t rank);
int32_t zembla_array_length(const zembla::ArrayBase* array);
char* zembla_array_first_element(zembla::ArrayBase* array);
int32_t zembla_array_element_size(const zembla::Class* arrayClass);

// ---- classes ---------------------------------------------------------------
zembla::Class* zembla_class_from_name(const zembla::Image* image, const char* namespaze, const char* name);
// The first class of that namespace and name in any image.
zembla::Class* zembla_class_from_name_any_image(const char* namespaze, const char* name);
const char* zembla_class_get_name(const zembla::Class* klass);
const char* zembla_class_get_namespace(const zembla::Class* klass);
zembla::Image* zembla_class_get_image(const zembla::Class* klass);
zembla::Class* zembla_class_get_parent(const zembla::Class* klass);
zembla::Class* zembla_class_get_declaring_class(const zembla::Class* klass);
zembla::Class* zembla_class_get_element_class(const zembla::Class* klass);
// True when the class is the other, derives from it or (with checkInterfaces) implements it.
bool zembla_class_is_subclass_of(const zembla::Class* klass, const zembla::Class* other,
                                 bool checkInterfaces);
bool zembla_class_is_valuetype(const zembla::Class* klass);
bool zembla_class_is_enum(const zembla::Class* klass);
bool zembla_class_is_interface(const zembla::Class* klass);
bool zembla_class_is_abstract(const zembla::Class* klass);
// An open generic definition, and an instance of one.
bool zembla_class_is_generic(const zembla::Class* klass);
bool zembla_class_is_inflated(const zembla::Class* klass);
uint32_t zembla_class_get_flags(const zembla::Class* klass);
int32_t zembla_class_instance_size(const zembla::Class* klass);
// 0 void; 1, 2, 4, 8 for primitives; 8 for references; a struct's size
// without the header; an enum's underlying size.
int32_t zembla_class_value_size(const zembla::Class* klass);
const zembla::TypeDescriptor* zembla_class_get_type(const zembla::Class* klass);
zembla::Object* zembla_class_get_system_type(zembla::Class* klass);
zembla::Class* zembla_class_from_system_type(const zembla::Object* systemType);
const zembla::TypeDescriptor* zembla_class_enum_basetype(const zembla::Class* klass);
bool zembla_class_has_attribute(const zembla::Class* klass, const zembla::Class* attributeClass);
// The class's own methods and fields, in declaration order.
int32_t zembla_class_num_methods(const zembla::Class* klass);
zembla::Method* zembla_class_get_method_at(const zembla::Class* klass, int32_t index);
int32_t zembla_class_num_fields(const zembla::Class* klass);
zembla::Field* zembla_class_get_field_at(const zembla::Class* klass, int32_t index);
// By name, in the class and then its base classes.
zembla::Field* zembla_class_get_field_from_name(zembla::Class* klass, const char* name);
// Method search: flag 1 instance methods only, 2 static only, 4 only without
// parameters, 8 this class only (else the base classes follow); a parameter
// count of -1 matches any; open generic methods are skipped.
zembla::Method* zembla_class_find_method(zembla::Class* klass, const char* name, int32_t parameterCount,
                                         int32_t flags);

// ---- methods, fields and types ---------------------------------------------
const char* zembla_method_get_name(const zembla::Method* method);
zembla::Class* zembla_method_get_class(const zembla::Method* method);
uint32_t zembla_method_get_flags(const zembla::Method* method);
int32_t zembla_method_get_param_count(const zembla::Method* method);
const zembla::TypeDescriptor* zembla_method_get_param_type(const zembla::Method* method, int32_t index);
const zembla::TypeDescriptor* zembla_method_get_return_type(const zembla::Method* method);
bool zembla_method_is_instance(const zembla::Method* method);
bool zembla_method_is_generic(const zembla::Method* method);
bool zembla_method_is_inflated(const zembla::Method* method);
bool zembla_method_has_attribute(const zembla::Method* method, const zembla::Class* attributeClass);

const char* zembla_field_get_name(const zembla::Field* field);
uint32_t zembla_field_get_flags(const zembla::Field* field);
zembla::Class* zembla_field_get_parent(const zembla::Field* field);
int32_t zembla_field_get_offset(const zembla::Field* field);
const zembla::TypeDescriptor* zembla_field_get_type(const zembla::Field* field);
bool zembla_field_has_attribute(const zembla::Field* field, const zembla::Class* attributeClass);
// The string argument of the field's first attribute of that class (or
// derived), null when there is none or it has no argument.
const char* zembla_field_get_attribute_text(const zembla::Field* field, const zembla::Class* attributeClass);
// Copies a field's value (valueSize bytes) out of / into an object, or a
// static field's value when the object is null.
void zembla_field_get_value(zembla::Object* object, const zembla::Field* field, void* value);
void zembla_field_set_value(zembla::Object* object, const zembla::Field* field, const void* value);

int32_t zembla_type_get_kind(const zembla::TypeDescriptor* type);
zembla::Class* zembla_type_get_class(const zembla::TypeDescriptor* type);
bool zembla_type_is_byref(const zembla::TypeDescriptor* type);
// The full type name in a buffer the caller releases with zembla_free.
char* zembla_type_get_name(const zembla::TypeDescriptor* type);
void zembla_free(void* memory);

// ---- invocation ------------------------------------------------------------
// args[i]: the address of a value argument, the object of a reference
// argument, the address of the slot of a by-reference argument. A value
// result comes back boxed; void gives null.
zembla::Object* zembla_runtime_invoke(zembla::Method* method, zembla::Object* target, void** args,
                                      zembla::Object** exception);
// For a method returning bool: the same call with the result stored in
// *result instead of boxed (false on an exception). Returns false, calling
// nothing, when the method has no unboxed form; the caller then uses
// zembla_runtime_invoke.
bool zembla_runtime_invoke_bool(zembla::Method* method, zembla::Object* target, void** args, bool* result,
                                zembla::Object** exception);
// Arguments as objects: values boxed (and unboxed for the call), references as
// they are. A wrong argument count raises System.ArgumentException.
zembla::Object* zembla_runtime_invoke_boxed(zembla::Method* method, zembla::Object* target,
                                            zembla::Object** args, int32_t argumentCount,
                                            zembla::Object** exception);
// The static method of that name and parameter count (in the class or its
// bases), invoked as zembla_runtime_invoke does; MissingMethodException when
// there is none.
zembla::Object* zembla_runtime_invoke_static(zembla::Class* klass, const char* name, void** args,
                                             int32_t argumentCount, zembla::Object** exception);

// ---- exceptions ------------------------------------------------------------
// Allocates the named exception, runs its default constructor and sets the
// message when one is given; null when the class is missing or not an exception.
zembla::Exception* zembla_exception_from_name_msg(const zembla::Image* image, const char* namespaze,
                                                  const char* name, const char* message);
// Throws the exception to the nearest managed caller; never returns.
[[noreturn]] void zembla_raise_exception(zembla::Exception* exception);
// The exception's message (its virtual get_Message) and its stack trace, the
// managed frames it passed, innermost first, one "  at Type.Method(Params)
// in file:line" line each; null when the text cannot be had.
zembla::String* zembla_exception_get_message(zembla::Exception* exception);
zembla::String* zembla_exception_get_stack_trace(zembla::Exception* exception);
// Raises the domain's unhandled-exception event (System.AppDomain's
// UnhandledException) with the exception; without subscribers the exception
// is reported through the error handler. Handlers that throw are reported and
// the others still run. Returns to the caller.
void zembla_unhandled_exception(zembla::Object* exception);

// ---- GC handles, threads, collection ---------------------------------------
uint32_t zembla_gchandle_new(zembla::Object* object, bool pinned);
// A weak handle's target becomes null once the object is collected.
uint32_t zembla_gchandle_new_weakref(zembla::Object* object);
zembla::Object* zembla_gchandle_get_target(uint32_t handle);
void zembla_gchandle_free(uint32_t handle);

// Null when the calling thread is not attached. Managed work on an unattached
// thread (invocation, allocation, collection) is refused with an error report.
zembla::ManagedThread* zembla_thread_current();
// Registers the calling thread with the collector and the domain; a thread
// already attached gets its record back.
zembla::ManagedThread* zembla_thread_attach(zembla::Domain* domain);
void zembla_thread_detach(zembla::ManagedThread* thread);
// Runs function(userData) on the calling thread out of the collector's way
// (a wait that touches no managed object: a collection then neither stops
// nor waits for the thread); see zembla::RunBlocking.
void zembla_thread_run_blocking(zembla::ManagedThread* thread, void (*function)(void*), void* userData);
// True on the thread that started the runtime.
bool zembla_thread_is_main();

// A full collection with the world stopped; on the main thread the
// finalizers of the objects it found unreachable run right after.
void zembla_gc_collect();
// At shutdown, on the main thread: every finalizer not run yet runs, the
// objects still reachable included (zembla::RunAllFinalizers).
void zembla_gc_finalize_all();
// Runs the finalizers that collections have queued; the player loop calls it
// once per frame on the main thread (elsewhere it is refused). Returns the
// number run.
int32_t zembla_run_finalizers();
// Bytes of the collected heap in use by objects (live or not yet collected).
size_t zembla_gc_get_used_size();

// ---- liveness walk (see LivenessWalk.h) ------------------------------------
using ZemblaLivenessCallback = void (*)(zembla::Object** objects, int32_t count, void* userData);
using ZemblaWorldCallback = void (*)();
zembla::LivenessWalk* zembla_liveness_calculation_begin(zembla::Class* filter, int32_t maxCount,
                                                        ZemblaLivenessCallback callback, void* userData,
                                                        ZemblaWorldCallback stopWorld,
                                                        ZemblaWorldCallback startWorld);
void zembla_liveness_calculation_from_statics(zembla::LivenessWalk* walk);
void zembla_liveness_calculation_from_root(zembla::Object* root, zembla::LivenessWalk* walk);
void zembla_liveness_calculation_end(zembla::LivenessWalk* walk);
