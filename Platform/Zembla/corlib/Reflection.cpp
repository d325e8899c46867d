/*
 * Looks up types and methods in the runtime's class records, calls methods with boxed arguments,
 * builds closed generic types at run time and creates attribute objects on request. A call by name
 * runs from InvokeMember through InvokeMemberByName to FindMethodForArguments, which picks an
 * overload by the arguments at hand; MethodInfo::Invoke already holds its method. Both paths end
 * in InvokeWithBoxedArguments, which unpacks the boxes and calls the method's invoker, while the
 * callers check the target and wrap what the callee throws. New class records are filled and
 * registered under ClassDefinitionMutex, and MethodInfo objects are cached through a handle kept
 * in the method record. The registrations at the end describe the reflection classes themselves to
 * the runtime.
 */
#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/FieldOffset.h"

#include "Platform/Zembla/GCHandleTable.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"

#include <cstring>
#include <mutex>

namespace zembla
{
namespace
{
// Sizes the two stack arrays in InvokeWithBoxedArguments, so a method with more parameters than
// this is refused there before either array is written.
constexpr int32_t kMaxReflectionArguments = 16;

// The low three bits of the flags hold one access value, not independent bits, so they are masked
// out and compared as a whole.
bool IsPublicMethod(const Method* method)
{
    return (method->flags & 7) == kMethodAttrPublic;
}

// Relies on the integer kinds lying side by side in the enumeration from kTypeChar to kTypeU8.
// Char counts as an integer here.
bool IsInteger(int32_t kind)
{
    return kind >= kTypeChar && kind <= kTypeU8;
}

bool IsUnsigned(int32_t kind)
{
    return kind == kTypeChar || kind == kTypeU1 || kind == kTypeU2 || kind == kTypeU4 || kind == kTypeU8;
}

// Every kind not listed yields 8, so the result means something only after IsInteger has accepted
// the kind.
int32_t IntegerBytes(int32_t kind)
{
    switch (kind)
    {
    case kTypeI1:
    case kTypeU1:
        return 1;
    case kTypeChar:
    case kTypeI2:
    case kTypeU2:
        return 2;
    case kTypeI4:
    case kTypeU4:
        return 4;
    default:
        return 8;
    }
}

// The implicit widening conversions between primitives: to a float type from
// any integer or from single to double; to a wider integer that holds every
// value of the source.
bool Widens(int32_t from, int32_t to)
{
    if (from == to)
        return true;
    if (to == kTypeR8)
        return IsInteger(from) || from == kTypeR4;
    if (to == kTypeR4)
        return IsInteger(from);
    // Char is never the target of a widening, although it may be the source: char to uint16 passes
    // the size test below, char to int16 does not.
    if (!IsInteger(from) || !IsInteger(to) || to == kTypeChar)
        return false;
    const int32_t fromBytes = IntegerBytes(from);
    const int32_t toBytes = IntegerBytes(to);
    // An unsigned source needs a strictly larger signed target, because the sign bit costs half
    // the range: uint16 to int32 fits (4 > 2), uint16 to int16 does not (2 > 2 fails). A signed
    // source never goes to an unsigned target, whatever its size.
    if (IsUnsigned(from))
        return IsUnsigned(to) ? toBytes >= fromBytes : toBytes > fromBytes;
    return !IsUnsigned(to) && toBytes >= fromBytes;
}

// Decides whether one boxed argument may stand for a parameter during overload search. By-ref
// parameters are always refused, so FindMethodForArguments cannot select a method that has one.
bool ArgumentFits(const TypeDescriptor* parameter, Object* argument)
{
    Class* klass = parameter->klass;
    if (parameter->byRef)
        return false;
    // Null is a valid argument for a reference type, but there is no value to unbox for a value
    // type.
    if (argument == nullptr)
        return !klass->isValueType;
    Class* argumentClass = argument->GetManagedClass();
    if (!klass->isValueType)
        return ClassIsSubclassOf(argumentClass, klass, true);
    if (argumentClass == klass)
        return true;
    // Enums take part in no widening in either direction: an enum argument needs a parameter of
    // the very same enum, which the identity test above has already accepted.
    return argumentClass->isValueType && !argumentClass->IsEnum() && !klass->IsEnum() &&
           Widens(argumentClass->kind, klass->kind);
}

// Reads the payload of a box as the primitive its kind names and casts it to T. Kinds without a
// case are read as double, so the caller must pass a primitive kind.
template <class T> T ReadPrimitive(int32_t kind, const void* value)
{
    switch (kind)
    {
    case kTypeChar:
        return static_cast<T>(*static_cast<const char16_t*>(value));
    case kTypeI1:
        return static_cast<T>(*static_cast<const int8_t*>(value));
    case kTypeU1:
        return static_cast<T>(*static_cast<const uint8_t*>(value));
    case kTypeI2:
        return static_cast<T>(*static_cast<const int16_t*>(value));
    case kTypeU2:
        return static_cast<T>(*static_cast<const uint16_t*>(value));
    case kTypeI4:
        return static_cast<T>(*static_cast<const int32_t*>(value));
    case kTypeU4:
        return static_cast<T>(*static_cast<const uint32_t*>(value));
    case kTypeI8:
        return static_cast<T>(*static_cast<const int64_t*>(value));
    case kTypeU8:
        return static_cast<T>(*static_cast<const uint64_t*>(value));
    case kTypeR4:
        return static_cast<T>(*static_cast<const float*>(value));
    default:
        return static_cast<T>(*static_cast<const double*>(value));
    }
}

// Writes the widened value into `out` (8 bytes suffice for every primitive).
void WidenInto(int32_t from, const void* value, int32_t to, uint64_t& out)
{
    // Clearing the slot first keeps the upper four bytes defined when just a float is written.
    out = 0;
    switch (to)
    {
    case kTypeR8:
    {
        // The bit pattern is copied, not the number: assigning v to the integer slot would convert
        // 1.5 to 1.
        double v = ReadPrimitive<double>(from, value);
        std::memcpy(&out, &v, sizeof(v));
        break;
    }
    case kTypeR4:
    {
        float v = ReadPrimitive<float>(from, value);
        std::memcpy(&out, &v, sizeof(v));
        break;
    }
    // Integers are extended to the full 64 bits, by sign or by zeros according to the source. An
    // int8 of -1 becomes eight 0xFF bytes, so an int32 parameter reading the start of the slot
    // sees -1 as well; a uint8 of 255 becomes 255. Finding a narrower value at the start of the
    // slot depends on little-endian byte order.
    default:
        if (IsUnsigned(from))
            out = ReadPrimitive<uint64_t>(from, value);
        else
        {
            const int64_t v = ReadPrimitive<int64_t>(from, value);
            std::memcpy(&out, &v, sizeof(v));
        }
        break;
    }
}
} // namespace

// Turns boxed arguments into the address list the invoker expects: for a value type the address of
// its data, for everything else the object pointer itself. The target is not checked here, so
// callers must refuse a null target for an instance method first. Exceptions of the callee pass
// through unwrapped.
Object* InvokeWithBoxedArguments(Method* method, Object* target, Object** args, int32_t argumentCount)
{
    // A null argument array is accepted as long as the method takes no parameters.
    if (argumentCount != method->ParameterCount() || (argumentCount > 0 && args == nullptr))
        RaiseArgumentException("Parameter count mismatch.");
    if (argumentCount > kMaxReflectionArguments)
        RaiseArgumentException("Too many parameters.");
    void* addresses[kMaxReflectionArguments];
    uint64_t widened[kMaxReflectionArguments];
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        const TypeDescriptor* type = method->parameters[static_cast<size_t>(i)];
        Object* argument = args[i];
        // By-ref parameters take the other branch even when their class is a value type, so they
        // receive the object pointer and not the address of its data.
        if (type->klass->isValueType && !type->byRef)
        {
            if (argument == nullptr || !ArgumentFits(type, argument))
                RaiseArgumentException("Object type cannot be converted to target type.");
            // The data of a box follows its object header. The address points into the box itself,
            // so no copy is made when the classes agree.
            void* value = reinterpret_cast<char*>(argument) + kObjectHeaderSize;
            // The argument fits but has another class, for example a boxed int32 for a double
            // parameter. The converted value goes into this call's own slot, which stays alive
            // until the invoker has returned, and the caller's box is left untouched.
            if (argument->GetManagedClass() != type->klass)
            {
                WidenInto(argument->GetManagedClass()->kind, value, type->klass->kind, widened[i]);
                value = &widened[i];
            }
            addresses[i] = value;
        }
        else
            addresses[i] = argument;
    }
    // A named local, so that the frame covers the whole invoker call and ends on a normal return
    // as well as when an exception unwinds.
    ManagedFrame frame(method);
    return method->invoker(method->IsStatic() ? nullptr : target, addresses);
}

// Searches the class and then its bases, and returns the first method that accepts the arguments;
// candidates are not ranked. If overloads for double and int32 stand in that order in the same
// class, a boxed int32 selects the double one. The flags must name both a kind (instance or
// static) and an access (public or non-public), otherwise nothing matches.
Method* FindMethodForArguments(Class* klass, const char* name, int32_t bindingFlags, Object** args,
                               int32_t argumentCount)
{
    if (name == nullptr)
        return nullptr;
    for (Class* current = klass; current != nullptr; current = current->parent)
    {
        for (Method* method : current->methods)
        {
            // Open generic definitions and methods without an invoker are passed over, since the
            // result is meant to be called through its invoker.
            if (method->name != name || method->generic == GenericState::kDefinition ||
                method->invoker == nullptr)
                continue;
            if ((bindingFlags & (method->IsStatic() ? kBindingStatic : kBindingInstance)) == 0)
                continue;
            if ((bindingFlags & (IsPublicMethod(method) ? kBindingPublic : kBindingNonPublic)) == 0)
                continue;
            if (method->ParameterCount() != argumentCount)
                continue;
            // A method without parameters skips the loop and fits at once; otherwise the first
            // argument that does not fit ends the loop.
            bool fits = true;
            for (int32_t i = 0; i < argumentCount && fits; ++i)
                fits = ArgumentFits(method->parameters[static_cast<size_t>(i)], args[i]);
            if (fits)
                return method;
        }
        // Tested after the first class has been searched, so the flag drops the base classes but
        // never the class itself.
        if ((bindingFlags & kBindingDeclaredOnly) != 0)
            break;
    }
    return nullptr;
}

// Finds a method by name and arguments and calls it. A null args array counts as no arguments. A
// failed lookup or a missing target is raised before the try block and reaches the caller as it
// is; what is thrown during the call arrives as the inner exception of a
// TargetInvocationException.
Ref<Object> InvokeMemberByName(Class* klass, const char* name, int32_t bindingFlags, Ref<Object> target,
                               Ref<Array<Ref<Object>>> args)
{
    if (name == nullptr)
        RaiseArgumentException("name");
    const int32_t count = args ? args->Length() : 0;
    // Reads the array's elements as plain object pointers, which requires Ref<Object> to have the
    // layout of a single pointer.
    Object** argumentObjects = args ? reinterpret_cast<Object**>(args->Data()) : nullptr;
    Method* method = FindMethodForArguments(klass, name, bindingFlags, argumentObjects, count);
    if (method == nullptr)
        RaiseMissingMethodException(
            ("Method '" + ClassFullName(klass) + "." + name + "' not found.").c_str());
    if (!method->IsStatic() && target.IsNull())
        Raise(New<TargetException>(String::FromUtf8("Non-static method requires a target.")));
    // Taken before the call, so that the handler can trim the exception's frames against the depth
    // of this caller.
    const int32_t depth = CurrentFrameDepth();
    try
    {
        return InvokeWithBoxedArguments(method, target.AsObject(), argumentObjects, count);
    }
    catch (const ManagedThrow& thrown)
    {
        TrimExceptionFrames(thrown, depth);
        Ref<Exception> inner = thrown.GetException();
        Raise(New<TargetInvocationException>(
            String::FromUtf8("Exception has been thrown by the target of an invocation."), inner));
    }
}

// The unnamed parameters are ignored. Without kBindingInvokeMethod the request is refused, because
// field and property access by name is not offered here.
Ref<Object> SystemType::InvokeMember(Ref<String> name, int32_t invokeAttr, Ref<Object>, Ref<Object> target,
                                     Ref<Array<Ref<Object>>> args, Ref<Object>, Ref<Object>, Ref<Object>)
{
    if (name.IsNull())
        RaiseArgumentException("name");
    if ((invokeAttr & kBindingInvokeMethod) == 0)
        RaiseNotSupportedException("Only methods can be invoked by name.");
    // The temporary UTF-8 string lives until the end of the full expression, so the pointer stays
    // valid throughout the call.
    return InvokeMemberByName(m_Class, name->ToUtf8().c_str(), invokeAttr, target, args);
}

namespace
{
// Strips spaces and tabs, no other white space. The result is a view into the caller's text and
// must not outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The position of the first comma outside brackets, or npos.
size_t AssemblySeparator(std::string_view typeName)
{
    // Counts open brackets so that commas between generic arguments are skipped. In "X[[A, B]], C"
    // the first comma lies at depth 2 and is passed over; after "]]" the depth is 0 again and the
    // comma before C is the one returned.
    int32_t depth = 0;
    for (size_t i = 0; i < typeName.size(); ++i)
    {
        if (typeName[i] == '[')
            ++depth;
        else if (typeName[i] == ']')
            --depth;
        else if (typeName[i] == ',' && depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// One flag of each pair has to match: instance or static, and public or non-public. Flags that
// leave out a whole pair match no method.
bool MethodMatchesFlags(const Method* method, int32_t bindingFlags)
{
    if ((bindingFlags & (method->IsStatic() ? kBindingStatic : kBindingInstance)) == 0)
        return false;
    return (bindingFlags & (IsPublicMethod(method) ? kBindingPublic : kBindingNonPublic)) != 0;
}

// Compares classes by identity, without widening or base classes, and a by-ref parameter never
// matches. This is stricter than ArgumentFits, since here the caller names the exact signature.
bool ParametersAre(const Method* method, const std::vector<Class*>& types)
{
    if (method->parameters.size() != types.size())
        return false;
    for (size_t i = 0; i < types.size(); ++i)
        if (method->parameters[i]->byRef || method->parameters[i]->klass != types[i])
            return false;
    return true;
}
} // namespace

bool TypeNameNamesAssembly(std::string_view typeName)
{
    return AssemblySeparator(typeName) != std::string_view::npos;
}

Class* FindTypeByName(std::string_view assemblyQualifiedName)
{
    const size_t separator = AssemblySeparator(assemblyQualifiedName);
    // With no separator the length is npos, and substr then takes the whole text.
    const std::string_view typeName = Trim(assemblyQualifiedName.substr(0, separator));
    // Arrays, pointers, by-ref types and generic types with bracketed arguments are not resolved
    // by name.
    if (typeName.empty() || typeName.find_first_of("[]*&") != std::string_view::npos)
        return nullptr;
    // A name without an assembly part is searched in the core library alone, not in the other
    // images.
    const Image* image = GetCorlibImage();
    if (separator != std::string_view::npos)
    {
        std::string_view assembly = assemblyQualifiedName.substr(separator + 1);
        // Whatever follows the assembly's simple name, such as version, culture and key token, is
        // cut off and not compared.
        assembly = Trim(assembly.substr(0, assembly.find(',')));
        if (assembly.empty())
            return nullptr;
        image = FindImageByFileName((std::string(assembly) + ".dll").c_str());
        if (image == nullptr)
            return nullptr;
    }
    const size_t dot = typeName.rfind('.');
    // Copied into strings because a view is not null-terminated and the lookup takes C strings. A
    // name without a dot gets an empty namespace.
    const std::string namespaze(dot == std::string_view::npos ? std::string_view() : typeName.substr(0, dot));
    const std::string name(dot == std::string_view::npos ? typeName : typeName.substr(dot + 1));
    return FindClassInImage(image, namespaze.c_str(), name.c_str());
}

// Version, culture and token are fixed text, the same for every image. For a null image the result
// starts with the comma.
std::string AssemblyFullName(const Image* image)
{
    return (image != nullptr ? image->name : std::string()) +
           ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}

std::string AssemblyQualifiedName(const Class* klass)
{
    if (klass == nullptr)
        return std::string();
    return ClassFullName(klass) + ", " + AssemblyFullName(klass->image);
}

// Creates the record of an open generic type. It carries no methods or fields of its own;
// MakeGenericType uses it as the key under which instances are found.
Class* NewGenericDefinition(const char* assemblyName, const char* namespaze, const char* name, Class* parent,
                            uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
    auto* klass = new Class;
    klass->name = name;
    klass->namespaze = namespaze;
    klass->image = GetOrCreateImage(assemblyName);
    klass->parent = parent;
    klass->flags = flags;
    klass->kind = kTypeClass;
    // MakeGenericType returns null for any class that does not have this mark.
    klass->isGenericDefinition = true;
    klass->hasReferences = true;
    klass->valueSize = static_cast<int32_t>(sizeof(void*));
    // Both descriptors point back at the record and are filled before registration, so that the
    // class is complete by the time it can be found.
    klass->byvalType = TypeDescriptor{kTypeClass, klass, false};
    klass->byRefType = TypeDescriptor{kTypeClass, klass, true};
    RegisterClassRecord(klass);
    return klass;
}

// Returns the instance for these arguments, creating it if need be as a copy of the instance over
// System.Object. X<Player> thus runs the code of X<Object>, which works because references all
// have the same size. Null means the definition is not generic, an argument is null or a value
// type, or no instance over System.Object exists to copy.
Class* MakeGenericType(Class* definition, const std::vector<Class*>& arguments)
{
    if (definition == nullptr || !definition->isGenericDefinition)
        return nullptr;
    // Comes before the argument checks, so an already registered instance over value types is
    // still returned although none could be created here.
    if (Class* instance = FindGenericInstance(definition, arguments))
        return instance;
    Class* objectClass = ClassOf<Object>();
    std::vector<Class*> sharedArguments;
    for (Class* argument : arguments)
    {
        // Shared code handles its elements as object references, so it cannot serve a value type,
        // whose size and layout differ.
        if (argument == nullptr || argument->isValueType)
            return nullptr;
        sharedArguments.push_back(objectClass);
    }
    Class* shared = FindGenericInstance(definition, sharedArguments);
    if (shared == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
    // Looked up again under the lock: another thread may have registered the same instance since
    // the first lookup, and a second record would give one type two identities.
    if (Class* instance = FindGenericInstance(definition, arguments))
        return instance;
    auto* klass = new Class;
    klass->name = shared->name;
    klass->namespaze = shared->namespaze;
    klass->image = shared->image;
    klass->parent = shared->parent;
    klass->declaringClass = shared->declaringClass;
    klass->flags = shared->flags;
    klass->kind = shared->kind;
    klass->instanceSize = shared->instanceSize;
    klass->valueSize = shared->valueSize;
    klass->hasReferences = shared->hasReferences;
    klass->genericDefinition = definition;
    klass->genericArguments = arguments;
    klass->interfaces = shared->interfaces;
    klass->fields = shared->fields;
    klass->attributes = shared->attributes;
    // Virtual tables, cast function and finalizer are those of the shared instance, so objects of
    // the new class behave like its objects while carrying their own class.
    klass->objectVTable = shared->objectVTable;
    klass->arrayVTable = shared->arrayVTable;
    klass->interfaceVTableWords = shared->interfaceVTableWords;
    klass->castFromObject = shared->castFromObject;
    klass->finalizer = shared->finalizer;
    // With one argument, every System.Object parameter of the shared code is
    // that argument.
    const TypeDescriptor* substitute = arguments.size() == 1 ? &arguments.front()->byvalType : nullptr;
    for (const Method* method : shared->methods)
    {
        // Each method needs its own record because it names its declaring class. The cached
        // MethodInfo handle is not copied, so that the new method gets a MethodInfo of its own.
        auto* copy = new Method;
        copy->name = method->name;
        copy->flags = method->flags;
        copy->klass = klass;
        copy->parameters = method->parameters;
        if (substitute != nullptr)
            for (const TypeDescriptor*& parameter : copy->parameters)
                if (parameter == &objectClass->byvalType)
                    parameter = substitute;
        // The return type is taken over unchanged, so a method that returns the type argument
        // still reports System.Object.
        copy->returnType = method->returnType;
        copy->invoker = method->invoker;
        copy->generic = method->generic;
        copy->attributes = method->attributes;
        klass->methods.push_back(copy);
    }
    // Built afresh and not copied from the shared instance, whose descriptors point at the shared
    // class.
    klass->byvalType = TypeDescriptor{klass->kind, klass, false};
    klass->byRefType = TypeDescriptor{klass->kind, klass, true};
    RegisterClassRecord(klass);
    return klass;
}

// Searches the given class alone, not its bases, for an exact signature. Use FindMethodByName to
// search along the base classes.
Method* FindMethodByParameterTypes(const Class* klass, const char* name, int32_t bindingFlags,
                                   const std::vector<Class*>& parameterTypes)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (Method* method : klass->methods)
    {
        if (method->name != name || method->generic == GenericState::kDefinition ||
            method->invoker == nullptr)
            continue;
        if (MethodMatchesFlags(method, bindingFlags) && ParametersAre(method, parameterTypes))
            return method;
    }
    return nullptr;
}

// Finds public instance constructors; being limited to the class itself matters here, since a base
// class constructor must not stand in for a missing one.
Method* FindConstructor(const Class* klass, const std::vector<Class*>& parameterTypes)
{
    return FindMethodByParameterTypes(klass, ".ctor", kBindingInstance | kBindingPublic, parameterTypes);
}

// Returns the first method of that name whatever its parameters, so it suits names that are not
// overloaded. Unlike the other lookups it does not ask for an invoker, so the result may be a
// method that cannot be invoked.
Method* FindMethodByName(const Class* klass, const char* name, int32_t bindingFlags)
{
    if (name == nullptr)
        return nullptr;
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        for (Method* method : current->methods)
            if (method->name == name && method->generic != GenericState::kDefinition &&
                MethodMatchesFlags(method, bindingFlags))
                return method;
        if ((bindingFlags & kBindingDeclaredOnly) != 0)
            break;
    }
    return nullptr;
}

namespace
{
// One attribute as its declaration describes it: the generator's object, else
// a new instance through the constructor taking the text, or the one without
// arguments.
Object* BuildAttribute(const CustomAttribute& attribute)
{
    // A generator takes precedence: when there is one, neither the class nor the text is looked
    // at.
    if (attribute.generate != nullptr)
        return attribute.generate();
    Class* klass = attribute.getClass();
    Object* instance = AllocateObject(klass);
    if (instance == nullptr)
        RaiseOutOfMemoryException();
    // An attribute declared with a text must have a public constructor taking one string, and its
    // absence raises. Without a text a missing parameterless constructor is tolerated, and the
    // instance is returned with no constructor run.
    if (attribute.text != nullptr)
    {
        Method* constructor = FindConstructor(klass, {ClassOf<String>()});
        if (constructor == nullptr)
            RaiseMissingMethodException((ClassFullName(klass) + "..ctor(System.String)").c_str());
        Ref<String> text = String::FromUtf8(attribute.text);
        Object* args[] = {text.AsObject()};
        InvokeWithBoxedArguments(constructor, instance, args, 1);
    }
    else if (Method* constructor = FindConstructor(klass, {}))
    {
        InvokeWithBoxedArguments(constructor, instance, nullptr, 0);
    }
    return instance;
}

// The array's element class decides its C++ type, so the elements are
// stored through their slots rather than through a typed view.
Object* BuildAttributes(const std::vector<const CustomAttribute*>& attributes, Class* elementClass)
{
    // An empty list still gives an array, of length 0, so callers never receive null.
    Object* array = AllocateArray(elementClass, static_cast<int64_t>(attributes.size()));
    if (array == nullptr)
        RaiseOutOfMemoryException();
    auto* slots = reinterpret_cast<Object**>(reinterpret_cast<char*>(array) + kArrayFirstElementOffset);
    for (size_t i = 0; i < attributes.size(); ++i)
        slots[i] = BuildAttribute(*attributes[i]);
    return array;
}
} // namespace

// Builds new attribute objects on every call, from the class's own declarations and not those of
// its bases. With an attributeClass the array has that element class and holds it and its
// subclasses; without one it is an Object array of all attributes. A null klass gives an empty
// array.
Ref<Object> GetClassCustomAttributes(const Class* klass, Class* attributeClass)
{
    std::vector<const CustomAttribute*> matching;
    if (klass != nullptr)
        for (const CustomAttribute& attribute : klass->attributes)
            if (attributeClass == nullptr || ClassIsSubclassOf(attribute.getClass(), attributeClass, false))
                matching.push_back(&attribute);
    return Ref<Object>::FromObjectUnchecked(
        BuildAttributes(matching, attributeClass != nullptr ? attributeClass : ClassOf<Object>()));
}

Ref<Array<Ref<Object>>> GetMethodCustomAttributes(const Method* method)
{
    std::vector<const CustomAttribute*> matching;
    if (method != nullptr)
    {
        for (const CustomAttribute& attribute : method->attributes)
            matching.push_back(&attribute);
        // For a virtual method, the attributes of the methods it overrides follow its own.
        // Overridden methods are recognised by name, parameter count and the virtual flag. An
        // attribute declared on both levels appears twice, the more derived one first.
        if ((method->flags & kMethodAttrVirtual) != 0 && method->klass != nullptr)
            for (const Class* base = method->klass->parent; base != nullptr; base = base->parent)
                for (const Method* candidate : base->methods)
                    if (candidate->name == method->name &&
                        candidate->ParameterCount() == method->ParameterCount() &&
                        (candidate->flags & kMethodAttrVirtual) != 0)
                        for (const CustomAttribute& attribute : candidate->attributes)
                            matching.push_back(&attribute);
    }
    return Ref<Array<Ref<Object>>>::FromObjectUnchecked(BuildAttributes(matching, ClassOf<Object>()));
}

Ref<String> SystemType::get_AssemblyQualifiedName()
{
    return String::FromUtf8(AssemblyQualifiedName(m_Class));
}

// An unknown type raises just when throwOnError is set; otherwise the null class is handed on to
// GetSystemType.
Ref<SystemType> SystemType::GetType(Ref<String> typeName, bool throwOnError)
{
    if (typeName.IsNull())
        RaiseArgumentNullException("typeName");
    Class* klass = FindTypeByName(typeName->ToUtf8());
    if (klass == nullptr && throwOnError)
        RaiseArgumentException(("Could not load type '" + typeName->ToUtf8() + "'.").c_str());
    return GetSystemType(klass);
}

// Gives each method one MethodInfo for good, so that repeated requests return the same object. A
// handle of zero means none exists yet. The strong handle is not released here and keeps the
// object alive.
MethodInfo* GetMethodInfo(Method* method)
{
    if (method == nullptr)
        return nullptr;
    // Pairs with the release store below: a thread that sees the handle also sees m_Method filled
    // in, without taking the lock.
    if (uint32_t handle = method->methodInfoHandle.load(std::memory_order_acquire))
        return static_cast<MethodInfo*>(GetGCHandleTable().GetTarget(handle));
    static std::mutex s_Mutex;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Another thread may have created the object while this one waited. The mutex already orders
    // the two, so a relaxed load is enough.
    if (uint32_t handle = method->methodInfoHandle.load(std::memory_order_relaxed))
        return static_cast<MethodInfo*>(GetGCHandleTable().GetTarget(handle));
    auto* info = static_cast<MethodInfo*>(AllocateObject(ClassOf<MethodInfo>()));
    // The handle stays zero when allocation fails, so a later call tries again.
    if (info == nullptr)
        return nullptr;
    // Must precede the store of the handle, which makes the object visible to readers that do not
    // lock.
    info->m_Method = method;
    method->methodInfoHandle.store(GetGCHandleTable().NewStrong(info), std::memory_order_release);
    return info;
}

// The class carries no by-ref mark: an int32 parameter passed by reference reports int32, and
// m_ByRef keeps the difference.
Ref<SystemType> ParameterInfo::get_ParameterType()
{
    return GetSystemType(m_Class);
}

Ref<String> MethodInfo::get_Name()
{
    return String::FromUtf8(m_Method->name);
}

// For a method of a type built by MakeGenericType this is the constructed type, since the copied
// record names it as its class.
Ref<SystemType> MethodInfo::get_DeclaringType()
{
    return GetSystemType(m_Method->klass);
}

bool MethodInfo::get_IsStatic()
{
    return m_Method->IsStatic();
}

// Creates a new array and new ParameterInfo objects on each call, so a caller may change the array
// without affecting others.
Ref<Array<Ref<ParameterInfo>>> MethodInfo::GetParameters()
{
    const int32_t count = m_Method->ParameterCount();
    Ref<Array<Ref<ParameterInfo>>> parameters = Array<Ref<ParameterInfo>>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ParameterInfo> parameter = New<ParameterInfo>();
        parameter->m_Class = m_Method->parameters[static_cast<size_t>(i)]->klass;
        parameter->m_ByRef = m_Method->parameters[static_cast<size_t>(i)]->byRef;
        parameter->m_Position = i;
        parameters->Data()[i] = parameter;
    }
    return parameters;
}

// Calls the method on the target, taking null parameters as an empty list. The target is checked
// before the argument count, so a call wrong in both reports the missing target.
Ref<Object> MethodInfo::Invoke(Ref<Object> target, Ref<Array<Ref<Object>>> parameters)
{
    const int32_t count = parameters ? parameters->Length() : 0;
    if (!m_Method->IsStatic() && target.IsNull())
        Raise(New<TargetException>(String::FromUtf8("Non-static method requires a target.")));
    const int32_t depth = CurrentFrameDepth();
    Object** arguments = parameters ? reinterpret_cast<Object**>(parameters->Data()) : nullptr;
    // InvokeWithBoxedArguments makes the same check, but inside the try block. Made here, a wrong
    // count reaches the caller directly instead of as an inner exception.
    if (count != m_Method->ParameterCount())
        RaiseArgumentException("Parameter count mismatch.");
    try
    {
        return InvokeWithBoxedArguments(m_Method, target.AsObject(), arguments, count);
    }
    catch (const ManagedThrow& thrown)
    {
        // Trims the frames recorded on the thrown exception before it becomes the inner exception
        // of the one raised below.
        TrimExceptionFrames(thrown, depth);
        Ref<Exception> inner = thrown.GetException();
        Raise(New<TargetInvocationException>(
            String::FromUtf8("Exception has been thrown by the target of an invocation."), inner));
    }
}

// Gives return type, name and parameter types in the form "R Name(A, B)", or "R Name()" when there
// are no parameters.
Ref<String> MethodInfo::ToString()
{
    std::string text = TypeFullName(m_Method->returnType) + " " + m_Method->name + "(";
    for (size_t i = 0; i < m_Method->parameters.size(); ++i)
    {
        if (i != 0)
            text += ", ";
        text += TypeFullName(m_Method->parameters[i]);
    }
    return String::FromUtf8(text + ")");
}

void ZemblaDescribe(ClassBuilder<MemberInfo>& c)
{
    c.Name("System.Reflection", "MemberInfo")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract);
}
ZEMBLA_REGISTER(MemberInfo);

void ZemblaDescribe(ClassBuilder<MethodBase>& c)
{
    c.Name("System.Reflection", "MethodBase")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract);
}
ZEMBLA_REGISTER(MethodBase);

void ZemblaDescribe(ClassBuilder<ParameterInfo>& c)
{
    c.Name("System.Reflection", "ParameterInfo").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    // Described as a plain pointer under another name, because it refers to a native class record
    // and not to a managed object.
    c.Field<void*>("parameterClass", ZEMBLA_FIELD_OFFSET(ParameterInfo, m_Class), kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ParameterInfo, m_Position, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ParameterInfo, m_ByRef, kFieldAttrPrivate);
    c.Method<&ParameterInfo::get_ParameterType>("get_ParameterType",
                                                kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&ParameterInfo::get_Position>("get_Position", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&ParameterInfo::get_IsOut>("get_IsOut", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(ParameterInfo);

void ZemblaDescribe(ClassBuilder<MethodInfo>& c)
{
    c.Name("System.Reflection", "MethodInfo").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    // As with the parameter's class, the member points at a native method record, so it is
    // described as a plain pointer.
    c.Field<void*>("methodHandle", ZEMBLA_FIELD_OFFSET(MethodInfo, m_Method), kFieldAttrPrivate);
    c.Method<&MethodInfo::get_Name>("get_Name", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&MethodInfo::get_DeclaringType>("get_DeclaringType", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&MethodInfo::get_IsStatic>("get_IsStatic", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&MethodInfo::GetParameters>("GetParameters", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&MethodInfo::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&MethodInfo::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(MethodInfo);
} // namespace zembla
