#include "Platform/Zembla/Zembla.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/GCHandleTable.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/LivenessWalk.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Corlib.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/corlib/StringConversion.h"
#include "Platform/Zembla/corlib/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembla
{
struct Domain
{
    std::string name;
    std::string version;
};

namespace
{
// Settings and state of the runtime; written on the main thread during start
// and shutdown, read afterwards.
struct RuntimeState
{
    std::mutex mutex;
    ZemblaErrorHandler errorHandler = nullptr;
    std::string configDir;
    std::string dataDir;
    std::vector<std::string> commandLine;
    int32_t unhandledExceptionPolicy = 0;
    MetadataManifest manifest;
    Domain* domain = nullptr;
};

RuntimeState& GetState()
{
    static RuntimeState* state = new RuntimeState;
    return *state;
}

// Internal calls may be registered before start-up; the table is filled on
// the main thread and only read once managed code runs.
std::unordered_map<std::string, const void*>& InternalCalls()
{
    static auto* calls = new std::unordered_map<std::string, const void*>;
    return *calls;
}

std::mutex& InternalCallsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Managed work needs an attached thread: the collector scans only the stacks
// of registered threads, and allocating on another one corrupts its state.
// Every invocation asks, so the report is kept out of the caller's body.
__attribute__((noinline, cold)) bool ReportUnattached(const char* operation)
{
    ReportRuntimeError(
        std::string(operation) +
        " refused: the calling thread is not attached to the domain (call zembla_thread_attach first)");
    return true;
}

inline bool RefuseUnattached(const char* operation)
{
    if (CurrentManagedThread() != nullptr) [[likely]]
        return false;
    return ReportUnattached(operation);
}

std::string BaseName(const char* path)
{
    std::string text(path ? path : "");
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}
} // namespace

void ReportRuntimeError(const std::string& message)
{
    ZemblaErrorHandler handler = GetState().errorHandler;
    if (handler != nullptr)
        handler(message.c_str());
    else
        std::fprintf(stderr, "zembla: %s\n", message.c_str());
}
} // namespace zembla

using namespace zembla;

// ---- start and shutdown ----------------------------------------------------

void zembla_set_error_handler(ZemblaErrorHandler handler)
{
    GetState().errorHandler = handler;
}

void zembla_set_command_line(int argc, const char* const* argv)
{
    RuntimeState& state = GetState();
    state.commandLine.clear();
    for (int i = 0; i < argc; ++i)
        state.commandLine.emplace_back(argv != nullptr && argv[i] != nullptr ? argv[i] : "");
}

void zembla_set_unhandled_exception_policy(int32_t policy)
{
    GetState().unhandledExceptionPolicy = policy;
}

void zembla_set_config_dir(const char* path)
{
    GetState().configDir = path ? path : "";
}

void zembla_set_data_dir(const char* path)
{
    GetState().dataDir = path ? path : "";
}

Domain* zembla_init(const char* domainName, const char* frameworkVersion)
{
    if (!InitializeHeap())
        return nullptr;
    RuntimeState& state = GetState();
    std::string path = state.dataDir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "Metadata/global-metadata.dat";

    MetadataManifest manifest;
    std::string error;
    if (!ReadMetadataManifest(path, manifest, error))
    {
        ReportRuntimeError(error);
        return nullptr;
    }
    if (!manifest.ListsImage(GetCorlibImage()->fileName))
    {
        ReportRuntimeError("metadata file '" + path + "' does not list the core library image " +
                           GetCorlibImage()->fileName);
        return nullptr;
    }

    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.domain != nullptr)
        return state.domain;
    state.manifest = std::move(manifest);
    RegisterCorlibClasses();
    state.domain = new Domain{domainName ? domainName : "", frameworkVersion ? frameworkVersion : ""};
    MarkMainManagedThread(AttachCurrentThread());
    return state.domain;
}

void zembla_cleanup()
{
    // Threads the class library started end before the domain goes away.
    zembla::JoinStartedThreads();
    RuntimeState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.domain == nullptr)
        return;
    CollectGarbage();
    DetachCurrentThread(CurrentManagedThread());
    delete state.domain;
    state.domain = nullptr;
}

Domain* zembla_get_domain()
{
    return GetState().domain;
}

const char* zembla_domain_get_name(const Domain* domain)
{
    return domain ? domain->name.c_str() : nullptr;
}

const char* zembla_domain_get_version(const Domain* domain)
{
    return domain ? domain->version.c_str() : nullptr;
}

// ---- images ----------------------------------------------------------------

Image* zembla_get_corlib()
{
    return GetCorlibImage();
}

Image* zembla_assembly_open(const char* path)
{
    std::string fileName = BaseName(path);
    RuntimeState& state = GetState();
    if (state.domain == nullptr || fileName.empty() || !state.manifest.ListsImage(fileName))
        return nullptr;
    if (Image* image = FindImageByFileName(fileName.c_str()))
        return image;
    const size_t dot = fileName.rfind('.');
    return GetOrCreateImage(fileName.substr(0, dot).c_str());
}

const char* zembla_image_get_name(const Image* image)
{
    return image ? image->name.c_str() : nullptr;
}

const char* zembla_image_get_filename(const Image* image)
{
    return image ? image->fileName.c_str() : nullptr;
}

// ---- internal calls --------------------------------------------------------

namespace zembla
{
// The slots that resolved a function, by their resolution name's text before
// its first "(" (the shorter of the two names they resolve through): a
// registration clears every slot under its own name's key, and each resolves
// again on its next call. Guarded by the internal-call lock.
struct ResolvedBindingSlots
{
    static std::unordered_map<std::string, std::vector<BindingSlotBase*>>& ByKey()
    {
        static auto* slots = new std::unordered_map<std::string, std::vector<BindingSlotBase*>>;
        return *slots;
    }

    static std::string Key(const char* name)
    {
        const char* parenthesis = std::strchr(name, '(');
        return parenthesis != nullptr ? std::string(name, parenthesis) : std::string(name);
    }

    static void Add(BindingSlotBase& slot, const void* function)
    {
        slot.m_Function.store(function, std::memory_order_relaxed);
        if (slot.m_Listed)
            return;
        slot.m_Listed = true;
        ByKey()[Key(slot.m_Site.name)].push_back(&slot);
    }

    static void Clear(const char* registeredName)
    {
        auto found = ByKey().find(Key(registeredName));
        if (found == ByKey().end())
            return;
        for (BindingSlotBase* slot : found->second)
            slot->m_Function.store(nullptr, std::memory_order_relaxed);
    }
};
} // namespace zembla

namespace
{
// The function registered under the exact name, else under the text before
// its first "(". The caller holds the internal-call lock.
const void* FindInternalCall(const char* name)
{
    auto& calls = InternalCalls();
    auto found = calls.find(name);
    if (found != calls.end())
        return found->second;
    const char* parenthesis = std::strchr(name, '(');
    if (parenthesis == nullptr)
        return nullptr;
    found = calls.find(std::string(name, parenthesis));
    return found != calls.end() ? found->second : nullptr;
}
} // namespace

void zembla_add_internal_call(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(InternalCallsMutex());
    InternalCalls()[name] = function;
    zembla::ResolvedBindingSlots::Clear(name);
}

const void* zembla_resolve_internal_call(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(InternalCallsMutex());
    return FindInternalCall(name);
}

void zembla_foreach_internal_call(void (*visit)(const char* name, const void* function, void* userData),
                                  void* userData)
{
    if (visit == nullptr)
        return;
    std::vector<std::pair<std::string, const void*>> calls;
    {
        std::lock_guard<std::mutex> lock(InternalCallsMutex());
        calls.assign(InternalCalls().begin(), InternalCalls().end());
    }
    std::sort(calls.begin(), calls.end());
    for (const auto& [name, function] : calls)
        visit(name.c_str(), function, userData);
}

// ---- objects and values ----------------------------------------------------

Object* zembla_object_new(Class* klass)
{
    if (RefuseUnattached("zembla_object_new"))
        return nullptr;
    return AllocateObject(klass);
}

void zembla_runtime_object_init(Object* object, Object** exception)
{
    if (object == nullptr)
        return;
    Method* constructor = FindMethod(object->GetManagedClass(), ".ctor", 0, 1 | 8);
    if (constructor == nullptr || constructor->invoker == nullptr)
        return;
    if (RefuseUnattached("zembla_runtime_object_init"))
        return;
    CatchManaged(exception,
                 [&]
                 {
                     ManagedFrame frame(constructor);
                     return constructor->invoker(object, nullptr);
                 });
}

Class* zembla_object_get_class(const Object* object)
{
    return object ? object->GetManagedClass() : nullptr;
}

Method* zembla_object_get_virtual_method(const Object* object, Method* method)
{
    if (object == nullptr || method == nullptr || (method->flags & kMethodAttrVirtual) == 0)
        return method;
    // The most derived declaration with the same name and signature is the override.
    for (Class* current = object->GetManagedClass(); current != nullptr; current = current->parent)
    {
        if (current == method->klass)
            return method;
        for (Method* candidate : current->methods)
        {
            if (candidate->name != method->name || candidate->IsStatic() ||
                candidate->ParameterCount() != method->ParameterCount())
                continue;
            bool same = true;
            for (int32_t i = 0; i < method->ParameterCount() && same; ++i)
                same = candidate->parameters[i]->klass == method->parameters[i]->klass &&
                       candidate->parameters[i]->byRef == method->parameters[i]->byRef;
            if (same)
                return candidate;
        }
    }
    return method;
}

Object* zembla_value_box(Class* klass, const void* value)
{
    return BoxValue(klass, value);
}

void* zembla_object_unbox(Object* box)
{
    return box ? reinterpret_cast<char*>(box) + kObjectHeaderSize : nullptr;
}

Object* zembla_object_isinst(Object* object, Class* klass)
{
    return object != nullptr && ClassIsSubclassOf(object->GetManagedClass(), klass, true) ? object : nullptr;
}

// ---- strings ---------------------------------------------------------------

String* zembla_string_new(const char* utf8)
{
    return String::TryNewUtf8(utf8, utf8 ? std::strlen(utf8) : 0);
}

String* zembla_string_new_len(const char* utf8, size_t byteCount)
{
    return String::TryNewUtf8(utf8, byteCount);
}

String* zembla_string_new_utf16(const char16_t* units, int32_t length)
{
    return String::TryNewUtf16(units, length);
}

int32_t zembla_string_length(const String* string)
{
    return string ? string->Length() : 0;
}

const char16_t* zembla_string_chars(const String* string)
{
    return string ? string->Chars() : nullptr;
}

size_t zembla_utf16_to_utf8(const char16_t* units, int32_t length, char* out, size_t capacity)
{
    if (units == nullptr || length <= 0 || out == nullptr)
        return 0;
    return Utf16ToUtf8(units, static_cast<size_t>(length), out, capacity);
}

// ---- arrays ----------------------------------------------------------------

ArrayBase* zembla_array_new(Class* elementClass, int32_t length)
{
    return static_cast<ArrayBase*>(AllocateArray(elementClass, length));
}

Class* zembla_array_class_get(Class* elementClass, int32_t rank)
{
    return ArrayClassOf(elementClass, rank);
}

int32_t zembla_array_length(const ArrayBase* array)
{
    return array ? array->Length() : 0;
}

char* zembla_array_first_element(ArrayBase* array)
{
    return array ? array->FirstElement() : nullptr;
}

int32_t zembla_array_element_size(const Class* arrayClass)
{
    return arrayClass && arrayClass->elementClass ? arrayClass->elementClass->valueSize : 0;
}

// ---- classes ---------------------------------------------------------------

Class* zembla_class_from_name(const Image* image, const char* namespaze, const char* name)
{
    return FindClassInImage(image, namespaze, name);
}

Class* zembla_class_from_name_any_image(const char* namespaze, const char* name)
{
    return FindClassInAnyImage(namespaze, name);
}

const char* zembla_class_get_name(const Class* klass)
{
    return klass ? klass->name.c_str() : nullptr;
}

const char* zembla_class_get_namespace(const Class* klass)
{
    return klass ? klass->namespaze.c_str() : nullptr;
}

Image* zembla_class_get_image(const Class* klass)
{
    return klass ? klass->image : nullptr;
}

Class* zembla_class_get_parent(const Class* klass)
{
    return klass ? klass->parent : nullptr;
}

Class* zembla_class_get_declaring_class(const Class* klass)
{
    return klass ? klass->declaringClass : nullptr;
}

Class* zembla_class_get_element_class(const Class* klass)
{
    return klass ? klass->elementClass : nullptr;
}

bool zembla_class_is_subclass_of(const Class* klass, const Class* other, bool checkInterfaces)
{
    return ClassIsSubclassOf(klass, other, checkInterfaces);
}

bool zembla_class_is_valuetype(const Class* klass)
{
    return klass && klass->isValueType;
}

bool zembla_class_is_enum(const Class* klass)
{
    return klass && klass->IsEnum();
}

bool zembla_class_is_interface(const Class* klass)
{
    return klass && klass->isInterface;
}

bool zembla_class_is_abstract(const Class* klass)
{
    return klass && (klass->flags & kTypeAttrAbstract) != 0;
}

bool zembla_class_is_generic(const Class* klass)
{
    return klass && klass->isGenericDefinition;
}

bool zembla_class_is_inflated(const Class* klass)
{
    return klass && klass->genericDefinition != nullptr;
}

uint32_t zembla_class_get_flags(const Class* klass)
{
    return klass ? klass->flags : 0;
}

int32_t zembla_class_instance_size(const Class* klass)
{
    return klass ? klass->instanceSize : 0;
}

int32_t zembla_class_value_size(const Class* klass)
{
    return klass ? klass->valueSize : -1;
}

const TypeDescriptor* zembla_class_get_type(const Class* klass)
{
    return klass ? &klass->byvalType : nullptr;
}

Object* zembla_class_get_system_type(Class* klass)
{
    return GetSystemType(klass);
}

Class* zembla_class_from_system_type(const Object* systemType)
{
    return ClassFromSystemType(systemType);
}

const TypeDescriptor* zembla_class_enum_basetype(const Class* klass)
{
    return klass && klass->enumBase ? &klass->enumBase->byvalType : nullptr;
}

bool zembla_class_has_attribute(const Class* klass, const Class* attributeClass)
{
    return klass && ClassHasAttribute(klass->attributes, attributeClass);
}

int32_t zembla_class_num_methods(const Class* klass)
{
    return klass ? static_cast<int32_t>(klass->methods.size()) : 0;
}

Method* zembla_class_get_method_at(const Class* klass, int32_t index)
{
    if (klass == nullptr || index < 0 || index >= static_cast<int32_t>(klass->methods.size()))
        return nullptr;
    return klass->methods[static_cast<size_t>(index)];
}

int32_t zembla_class_num_fields(const Class* klass)
{
    return klass ? static_cast<int32_t>(klass->fields.size()) : 0;
}

Field* zembla_class_get_field_at(const Class* klass, int32_t index)
{
    if (klass == nullptr || index < 0 || index >= static_cast<int32_t>(klass->fields.size()))
        return nullptr;
    return klass->fields[static_cast<size_t>(index)];
}

Field* zembla_class_get_field_from_name(Class* klass, const char* name)
{
    return FindField(klass, name);
}

Method* zembla_class_find_method(Class* klass, const char* name, int32_t parameterCount, int32_t flags)
{
    return FindMethod(klass, name, parameterCount, flags);
}

// ---- methods, fields and types ---------------------------------------------

const char* zembla_method_get_name(const Method* method)
{
    return method ? method->name.c_str() : nullptr;
}

Class* zembla_method_get_class(const Method* method)
{
    return method ? method->klass : nullptr;
}

uint32_t zembla_method_get_flags(const Method* method)
{
    return method ? method->flags : 0;
}

int32_t zembla_method_get_param_count(const Method* method)
{
    return method ? method->ParameterCount() : 0;
}

const TypeDescriptor* zembla_method_get_param_type(const Method* method, int32_t index)
{
    if (method == nullptr || index < 0 || index >= method->ParameterCount())
        return nullptr;
    return method->parameters[static_cast<size_t>(index)];
}

const TypeDescriptor* zembla_method_get_return_type(const Method* method)
{
    return method ? method->returnType : nullptr;
}

bool zembla_method_is_instance(const Method* method)
{
    return method && !method->IsStatic();
}

bool zembla_method_is_generic(const Method* method)
{
    return method && method->generic == GenericState::kDefinition;
}

bool zembla_method_is_inflated(const Method* method)
{
    return method && method->generic == GenericState::kInstance;
}

bool zembla_method_has_attribute(const Method* method, const Class* attributeClass)
{
    return method && ClassHasAttribute(method->attributes, attributeClass);
}

const char* zembla_field_get_name(const Field* field)
{
    return field ? field->name.c_str() : nullptr;
}

uint32_t zembla_field_get_flags(const Field* field)
{
    return field ? field->flags : 0;
}

Class* zembla_field_get_parent(const Field* field)
{
    return field ? field->parent : nullptr;
}

int32_t zembla_field_get_offset(const Field* field)
{
    return field ? field->offset : 0;
}

const TypeDescriptor* zembla_field_get_type(const Field* field)
{
    return field ? field->type : nullptr;
}

bool zembla_field_has_attribute(const Field* field, const Class* attributeClass)
{
    return field && ClassHasAttribute(field->attributes, attributeClass);
}

const char* zembla_field_get_attribute_text(const Field* field, const Class* attributeClass)
{
    if (field == nullptr)
        return nullptr;
    for (const CustomAttribute& attribute : field->attributes)
        if (ClassIsSubclassOf(attribute.getClass(), attributeClass, false))
            return attribute.text;
    return nullptr;
}

namespace
{
void* FieldAddress(Object* object, const Field* field)
{
    if (field == nullptr)
        return nullptr;
    if ((field->flags & kFieldAttrStatic) != 0)
        return field->staticAddress;
    return object ? reinterpret_cast<char*>(object) + field->offset : nullptr;
}
} // namespace

void zembla_field_get_value(Object* object, const Field* field, void* value)
{
    void* address = FieldAddress(object, field);
    if (address != nullptr && value != nullptr)
        std::memcpy(value, address, static_cast<size_t>(field->type->klass->valueSize));
}

void zembla_field_set_value(Object* object, const Field* field, const void* value)
{
    void* address = FieldAddress(object, field);
    if (address != nullptr && value != nullptr && (field->flags & kFieldAttrLiteral) == 0)
        std::memcpy(address, value, static_cast<size_t>(field->type->klass->valueSize));
}

int32_t zembla_type_get_kind(const TypeDescriptor* type)
{
    return type ? type->kind : kTypeEnd;
}

Class* zembla_type_get_class(const TypeDescriptor* type)
{
    return type ? type->klass : nullptr;
}

bool zembla_type_is_byref(const TypeDescriptor* type)
{
    return type && type->byRef;
}

char* zembla_type_get_name(const TypeDescriptor* type)
{
    std::string name = TypeFullName(type);
    char* buffer = static_cast<char*>(std::malloc(name.size() + 1));
    if (buffer != nullptr)
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    return buffer;
}

void zembla_free(void* memory)
{
    std::free(memory);
}

// ---- invocation ------------------------------------------------------------

Object* zembla_runtime_invoke(Method* method, Object* target, void** args, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr || method->invoker == nullptr || RefuseUnattached("zembla_runtime_invoke"))
        return nullptr;
    return CatchManaged(exception,
                        [&]
                        {
                            ManagedFrame frame(method);
                            return method->invoker(method->IsStatic() ? nullptr : target, args);
                        });
}

bool zembla_runtime_invoke_bool(Method* method, Object* target, void** args, bool* result, Object** exception)
{
    if (method == nullptr || method->boolInvoker == nullptr || method->invoker == nullptr)
        return false;
    if (exception != nullptr)
        *exception = nullptr;
    *result = false;
    if (RefuseUnattached("zembla_runtime_invoke"))
        return true;
    CatchManaged(exception,
                 [&]() -> Object*
                 {
                     ManagedFrame frame(method);
                     *result = method->boolInvoker(method->IsStatic() ? nullptr : target, args);
                     return nullptr;
                 });
    return true;
}

Object* zembla_runtime_invoke_boxed(Method* method, Object* target, Object** args, int32_t argumentCount,
                                    Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr || method->invoker == nullptr || RefuseUnattached("zembla_runtime_invoke_boxed"))
        return nullptr;
    return CatchManaged(exception,
                        [&] { return InvokeWithBoxedArguments(method, target, args, argumentCount); });
}

Object* zembla_runtime_invoke_static(Class* klass, const char* name, void** args, int32_t argumentCount,
                                     Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (klass == nullptr || name == nullptr || RefuseUnattached("zembla_runtime_invoke_static"))
        return nullptr;
    return CatchManaged(
        exception,
        [&]() -> Object*
        {
            Method* method = FindMethod(klass, name, argumentCount, 2);
            if (method == nullptr || method->invoker == nullptr)
                RaiseMissingMethodException(
                    ("Method '" + ClassFullName(klass) + "." + name + "' not found.").c_str());
            ManagedFrame frame(method);
            return method->invoker(nullptr, args);
        });
}

// ---- exceptions ------------------------------------------------------------

Exception* zembla_exception_from_name_msg(const Image* image, const char* namespaze, const char* name,
                                          const char* message)
{
    if (RefuseUnattached("zembla_exception_from_name_msg"))
        return nullptr;
    return CreateException(image, namespaze, name, message);
}

void zembla_raise_exception(Exception* exception)
{
    Raise(exception);
}

String* zembla_exception_get_message(Exception* exception)
{
    if (exception == nullptr || RefuseUnattached("zembla_exception_get_message"))
        return nullptr;
    Object* thrown = nullptr;
    Object* message = CatchManaged(&thrown, [&] { return exception->get_Message().AsObject(); });
    return static_cast<String*>(message);
}

String* zembla_exception_get_stack_trace(Exception* exception)
{
    if (exception == nullptr || RefuseUnattached("zembla_exception_get_stack_trace"))
        return nullptr;
    Object* thrown = nullptr;
    Object* trace = CatchManaged(&thrown, [&] { return exception->get_StackTrace().AsObject(); });
    return static_cast<String*>(trace);
}

void zembla_unhandled_exception(Object* exception)
{
    if (exception == nullptr || RefuseUnattached("zembla_unhandled_exception"))
        return;
    if (!ClassIsSubclassOf(exception->GetManagedClass(), ClassOf<Exception>(), false))
        return;
    ReportUnhandledException(static_cast<Exception*>(exception));
}

// ---- GC handles, threads, collection ---------------------------------------

uint32_t zembla_gchandle_new(Object* object, bool)
{
    // The collector never moves objects, so every strong handle pins.
    return GetGCHandleTable().NewStrong(object);
}

uint32_t zembla_gchandle_new_weakref(Object* object)
{
    return GetGCHandleTable().NewWeak(object);
}

Object* zembla_gchandle_get_target(uint32_t handle)
{
    return GetGCHandleTable().GetTarget(handle);
}

void zembla_gchandle_free(uint32_t handle)
{
    GetGCHandleTable().Free(handle);
}

ManagedThread* zembla_thread_current()
{
    return CurrentManagedThread();
}

ManagedThread* zembla_thread_attach(Domain* domain)
{
    if (domain == nullptr || domain != GetState().domain)
        return nullptr;
    return AttachCurrentThread();
}

bool zembla_thread_is_main()
{
    return IsMainManagedThread();
}

void zembla_thread_detach(ManagedThread* thread)
{
    DetachCurrentThread(thread);
}

void zembla_thread_run_blocking(ManagedThread* thread, void (*function)(void*), void* userData)
{
    RunBlocking(thread, function, userData);
}

void zembla_gc_collect()
{
    if (RefuseUnattached("zembla_gc_collect"))
        return;
    CollectGarbage();
    if (IsMainManagedThread())
        RunPendingFinalizers();
}

void zembla_gc_finalize_all()
{
    if (RefuseUnattached("zembla_gc_finalize_all"))
        return;
    RunAllFinalizers();
}

int32_t zembla_run_finalizers()
{
    if (!IsMainManagedThread())
    {
        ReportRuntimeError("zembla_run_finalizers refused: finalizers run on the main thread only");
        return 0;
    }
    return RunPendingFinalizers();
}

size_t zembla_gc_get_used_size()
{
    return GetHeapUsedSize();
}

// ---- liveness walk ---------------------------------------------------------

LivenessWalk* zembla_liveness_calculation_begin(Class* filter, int32_t maxCount,
                                                ZemblaLivenessCallback callback, void* userData,
                                                ZemblaWorldCallback stopWorld, ZemblaWorldCallback startWorld)
{
    if (RefuseUnattached("zembla_liveness_calculation_begin"))
        return nullptr;
    return BeginLivenessWalk(filter, maxCount, callback, userData, stopWorld, startWorld);
}

void zembla_liveness_calculation_from_statics(LivenessWalk* walk)
{
    WalkLivenessFromStatics(walk);
}

void zembla_liveness_calculation_from_root(Object* root, LivenessWalk* walk)
{
    WalkLivenessFromRoot(root, walk);
}

void zembla_liveness_calculation_end(LivenessWalk* walk)
{
    EndLivenessWalk(walk);
}

namespace zembla
{
const void* BindingSlotBase::Resolve()
{
    const char* name = m_Site.name;
    const void* function = nullptr;
    if (name != nullptr)
    {
        std::lock_guard<std::mutex> lock(InternalCallsMutex());
        function = FindInternalCall(name);
        if (function != nullptr)
            ResolvedBindingSlots::Add(*this, function);
    }
    if (function == nullptr)
        RaiseMissingMethodException(
            (std::string("The binding '") + (name ? name : "") + "' is not registered with the runtime.")
                .c_str());
    return function;
}
} // namespace zembla
