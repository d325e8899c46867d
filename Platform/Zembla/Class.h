#pragma once

// Metadata records: classes, fields, methods, type descriptors and images.
//
// Records are created once, while a class is described (ClassBuilder.h), and
// live until the process ends; handles to them are plain pointers. They hold
// no managed references except through GC handles (the System.Type object).
//
// Threading: a class is described under the registry's recursive lock; once
// its description has finished it is read-only, except for the lazily made
// array class and type object, which are published atomically.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zembla
{
class Class;
class Image;
class Object;
struct Method;

// Element-type codes of the ECMA-335 metadata standard.
enum TypeKind : int32_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypePtr = 0x0f,
    kTypeByRef = 0x10,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeVar = 0x13,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeTypedByRef = 0x16,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeFnPtr = 0x1b,
    kTypeObject = 0x1c,
    kTypeSzArray = 0x1d,
    kTypeMVar = 0x1e,
};

// ECMA-335 type attributes.
enum TypeAttributes : uint32_t
{
    kTypeAttrNotPublic = 0x0,
    kTypeAttrPublic = 0x1,
    kTypeAttrNestedPublic = 0x2,
    kTypeAttrInterface = 0x20,
    kTypeAttrAbstract = 0x80,
    kTypeAttrSealed = 0x100,
    kTypeAttrSpecialName = 0x400,
    kTypeAttrSerializable = 0x2000,
    kTypeAttrBeforeFieldInit = 0x100000,
};

// ECMA-335 field attributes.
enum FieldAttributes : uint32_t
{
    kFieldAttrPrivate = 0x1,
    kFieldAttrFamily = 0x4,
    kFieldAttrPublic = 0x6,
    kFieldAttrStatic = 0x10,
    kFieldAttrInitOnly = 0x20,
    kFieldAttrLiteral = 0x40,
    kFieldAttrNotSerialized = 0x80,
    kFieldAttrSpecialName = 0x200,
    kFieldAttrRTSpecialName = 0x400,
};

// ECMA-335 method attributes.
enum MethodAttributes : uint32_t
{
    kMethodAttrPrivate = 0x1,
    kMethodAttrFamily = 0x4,
    kMethodAttrPublic = 0x6,
    kMethodAttrStatic = 0x10,
    kMethodAttrFinal = 0x20,
    kMethodAttrVirtual = 0x40,
    kMethodAttrHideBySig = 0x80,
    kMethodAttrNewSlot = 0x100,
    kMethodAttrAbstract = 0x400,
    kMethodAttrSpecialName = 0x800,
    kMethodAttrRTSpecialName = 0x1000,
};

// How a type appears in a signature or a field: its code, its class and
// whether it is passed by reference.
struct TypeDescriptor
{
    int32_t kind = kTypeEnd;
    Class* klass = nullptr;
    bool byRef = false;
};

// A custom attribute on a class, field or method: the attribute's class and
// an optional string argument of its constructor, or a generator that builds
// the attribute with the arguments of its declaration.
struct CustomAttribute
{
    Class* (*getClass)() = nullptr;
    const char* text = nullptr;
    Object* (*generate)() = nullptr;
};

struct Field
{
    std::string name;
    uint32_t flags = 0;
    const TypeDescriptor* type = nullptr;
    Class* parent = nullptr;
    int32_t offset = 0;            // from the start of the object, header included
    void* staticAddress = nullptr; // static and literal fields
    std::vector<CustomAttribute> attributes;
};

// Calls the method: self is the target object (a boxed value for a value
// type's instance method), args[i] the address of a value argument, the object
// itself for a reference argument, or the address of the slot for a by-ref
// argument. Returns the result object (values boxed) or null. Managed
// exceptions leave as zembla::ManagedThrow.
using MethodInvoker = Object* (*)(Object* self, void** args);
// The same call for a method returning bool, with the result unboxed.
using BoolMethodInvoker = bool (*)(Object* self, void** args);

enum class GenericState : uint8_t
{
    kNone,
    kDefinition, // open generic method: never invoked
    kInstance,
};

struct Method
{
    std::string name;
    uint32_t flags = 0;
    Class* klass = nullptr;
    std::vector<const TypeDescriptor*> parameters;
    const TypeDescriptor* returnType = nullptr;
    MethodInvoker invoker = nullptr;
    BoolMethodInvoker boolInvoker = nullptr;
    GenericState generic = GenericState::kNone;
    std::vector<CustomAttribute> attributes;
    std::atomic<uint32_t> methodInfoHandle{0}; // the MethodInfo object, made on first request

    bool IsStatic() const { return (flags & kMethodAttrStatic) != 0; }
    int32_t ParameterCount() const { return static_cast<int32_t>(parameters.size()); }
};

class Image
{
public:
    std::string name;     // assembly name, "mscorlib"
    std::string fileName; // "mscorlib.dll"
};

class Class
{
public:
    std::string name;
    std::string namespaze;
    Image* image = nullptr;
    Class* parent = nullptr;
    Class* declaringClass = nullptr;
    uint32_t flags = 0;
    int32_t kind = kTypeClass;
    int32_t instanceSize = 0; // header included
    int32_t valueSize = 0;    // size of one value in a field, argument or array element
    bool isValueType = false;
    bool isInterface = false;
    bool hasReferences = false; // instances hold references the collector must trace
    bool isGenericDefinition = false;
    Class* genericDefinition = nullptr; // for a generic instance
    std::vector<Class*> genericArguments;
    Class* elementClass = nullptr; // arrays
    int32_t rank = 0;              // arrays
    Class* enumBase = nullptr;     // enums: the underlying primitive class
    std::vector<Class*> interfaces;
    std::vector<Field*> fields;
    std::vector<Method*> methods;
    std::vector<CustomAttribute> attributes;
    TypeDescriptor byvalType;
    TypeDescriptor byRefType;

    // Class words written into new objects: the vtable of the C++ class (null
    // when it cannot be instantiated), of its boxed form, and of arrays whose
    // elements are of this class.
    void* objectVTable = nullptr;
    void* arrayVTable = nullptr;
    // A class that implements interfaces carries one more vtable pointer per
    // interface subobject: (offset, word) pairs written with the class word.
    std::vector<std::pair<int32_t, void*>> interfaceVTableWords;
    // Interfaces: finds the interface subobject of an object.
    void* (*castFromObject)(Object* object) = nullptr;
    // The class's Finalize (inherited ones included), run by the main thread
    // once an instance is unreachable; null for most classes.
    void (*finalizer)(Object* object) = nullptr;

    std::atomic<Class*> arrayClass{nullptr};
    std::atomic<uint32_t> typeObjectHandle{0};
    // A word the embedding engine keeps per class for its own look-ups (its
    // class ID with the generation of the table it was read from); the
    // runtime never reads it. 0 until the engine writes it.
    std::atomic<uint64_t> hostLookupWord{0};

    bool IsEnum() const { return enumBase != nullptr; }
};

// The runtime's own error reports (zembla_set_error_handler; stderr by default).
void ReportRuntimeError(const std::string& message);

// Registry: images, class lookup by name, and registration of classes.
Image* GetOrCreateImage(const char* assemblyName);
Image* FindImageByFileName(const char* fileName);
Image* GetCorlibImage();
Class* FindClassInImage(const Image* image, const char* namespaze, const char* name);
Class* FindClassInAnyImage(const char* namespaze, const char* name);
void RegisterClassRecord(Class* klass);
// The registered instance of a generic definition over exactly these
// arguments; null when none has been made.
Class* FindGenericInstance(const Class* definition, const std::vector<Class*>& arguments);
// True for a word that starts a managed object: the class word of a described
// class, of its boxed form or of an array (the liveness walk tells managed
// objects from other blocks of the heap this way).
bool IsManagedClassWord(const void* word);
// Calls fn for every class registered by name so far (not arrays or generic instances).
template <class F> void ForEachRegisteredClass(F&& fn);
std::vector<Class*> RegisteredClasses();

// A class defined in a translation unit announces itself with a static
// ClassRegistration (ZEMBLA_REGISTER); the registry describes every announced
// class before it answers a look-up by name.
struct ClassRegistration
{
    explicit ClassRegistration(Class* (*get)());
    Class* (*get)();
    ClassRegistration* next;
};

// Queries shared by the API and the class library.
bool ClassIsSubclassOf(const Class* klass, const Class* other, bool checkInterfaces);
bool ClassHasAttribute(const std::vector<CustomAttribute>& attributes, const Class* attributeClass);
Class* ArrayClassOf(Class* elementClass, int32_t rank);
// Every interface the class implements, directly, through its bases or through other interfaces.
void CollectInterfaces(const Class* klass, std::vector<Class*>& interfaces);
std::string TypeFullName(const TypeDescriptor* type);
std::string ClassFullName(const Class* klass);
Method* FindMethod(Class* klass, const char* name, int32_t parameterCount, int32_t flags);
Field* FindField(Class* klass, const char* name);
} // namespace zembla

template <class F> void zembla::ForEachRegisteredClass(F&& fn)
{
    for (Class* klass : RegisteredClasses())
        fn(klass);
}

#define ZEMBLA_REGISTER_CONCAT2(a, b) a##b
#define ZEMBLA_REGISTER_CONCAT(a, b) ZEMBLA_REGISTER_CONCAT2(a, b)
// At namespace scope in the source that describes the class. Named by a
// counter, not the line: sources compiled together in one batch may
// register on the same line.
#define ZEMBLA_REGISTER(Type)                                                                                \
    static ::zembla::ClassRegistration ZEMBLA_REGISTER_CONCAT(s_ZemblaRegistration,                          \
                                                              __COUNTER__)(&::zembla::ClassOf<Type>)
