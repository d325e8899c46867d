/*
 * Keeps the records of managed classes findable and answers look-ups, type tests and name queries
 * over them. Static registrations push themselves on a lock-free list; look-ups by class name or
 * generic arguments first drain that list, which describes the classes and enters them in the
 * registry, and only then take its mutex. Vtable words go into a separate set for the test of heap
 * words, and an array class hangs off its element class instead of being registered by name. Locks
 * nest in one order: the class definition mutex first, then the registry's or the word set's.
 */
#include "Platform/Zembla/Class.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Array.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace zembla
{
namespace
{
// Images and classes by name. Written while classes are described, read by
// look-ups from any thread; one mutex guards both maps.
struct Registry
{
    // Also guards genericInstances. It is not recursive, and describing a class locks it
    // (GetOrCreateImage, RegisterClassRecord), so nothing may describe a class while holding it.
    std::mutex mutex;
    std::unordered_map<std::string, Image*> images;
    std::unordered_map<std::string, Class*> classesByImage; // image \n namespace \n name
    std::unordered_map<std::string, Class*> classesByName;  // namespace \n name, first registered
    std::vector<Class*> genericInstances;
};

Registry& GetRegistry()
{
    // Made on first use and never deleted, so it serves static constructors in any order and stays
    // usable while statics are destroyed at exit.
    static Registry* registry = new Registry;
    return *registry;
}

// Constant-initialised, so a ClassRegistration constructed during static initialisation finds a
// valid empty list whichever source runs first.
std::atomic<ClassRegistration*> g_PendingRegistrations{nullptr};

// Has its own mutex, so testing a word never waits for a registry look-up.
struct ClassWords
{
    std::mutex mutex;
    std::unordered_set<const void*> words;
};

ClassWords& GetClassWords()
{
    static ClassWords* words = new ClassWords;
    return *words;
}

// Null words are left out, so a zeroed heap block is not taken for a managed object.
void RegisterClassWords(const Class* klass)
{
    ClassWords& words = GetClassWords();
    std::lock_guard<std::mutex> lock(words.mutex);
    if (klass->objectVTable != nullptr)
        words.words.insert(klass->objectVTable);
    if (klass->arrayVTable != nullptr)
        words.words.insert(klass->arrayVTable);
}

// A null namespace gives the same key as an empty one. The newline keeps the two parts apart:
// ("A", "BC") gives "A\nBC" and ("AB", "C") gives "AB\nC".
std::string NameKey(const char* namespaze, const char* name)
{
    std::string key(namespaze ? namespaze : "");
    key += '\n';
    key += name ? name : "";
    return key;
}

// The exchange detaches the whole list, so each registration is handled by one thread; its acquire
// half makes the fields written before the push visible. Call it without the registry mutex,
// because get() can end in RegisterClassRecord, which locks it.
void DescribePendingClasses()
{
    ClassRegistration* pending = g_PendingRegistrations.exchange(nullptr, std::memory_order_acq_rel);
    for (; pending != nullptr; pending = pending->next)
        pending->get();
}

// Depth-first through the interfaces that interfaces list themselves: if IA lists IB and IB lists
// IC, IA implements IC.
bool ImplementsInterface(const Class* implemented, const Class* interfaceClass)
{
    if (implemented == interfaceClass)
        return true;
    for (const Class* base : implemented->interfaces)
        if (ImplementsInterface(base, interfaceClass))
            return true;
    return false;
}
} // namespace

// Recursive because describing a class asks for the classes of its parent, fields and parameters
// on the same thread, and each of those may need describing too.
std::recursive_mutex& ClassDefinitionMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

ClassRegistration::ClassRegistration(Class* (*getClass)()) : get(getClass), next(nullptr)
{
    next = g_PendingRegistrations.load(std::memory_order_relaxed);
    // A failed exchange reloads next with the current head, so the loop needs no body. Release
    // order publishes get and next to the thread that drains the list.
    while (!g_PendingRegistrations.compare_exchange_weak(next, this, std::memory_order_release,
                                                         std::memory_order_relaxed))
    {
    }
}

Image* GetOrCreateImage(const char* assemblyName)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // operator[] inserts a null pointer for a new name, and the reference lets the new image fill
    // that entry without a second look-up.
    Image*& image = registry.images[assemblyName];
    if (image == nullptr)
    {
        image = new Image;
        image->name = assemblyName;
        image->fileName = image->name + ".dll";
    }
    return image;
}

// The map is keyed by assembly name, hence the scan. The match is exact, extension and case
// included, and covers only images already created.
Image* FindImageByFileName(const char* fileName)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto& entry : registry.images)
        if (entry.second->fileName == fileName)
            return entry.second;
    return nullptr;
}

Image* GetCorlibImage()
{
    return GetOrCreateImage(kCorlibAssemblyName);
}

namespace
{
// A field of a reference type at offset, or a value-type field whose value
// declares one at that place.
bool DeclaresReferenceAt(const Class* klass, int32_t offset)
{
    // Offsets count from the start of the whole object, so fields declared by base classes are
    // candidates too.
    for (const Class* owner = klass; owner != nullptr; owner = owner->parent)
        for (const Field* field : owner->fields)
        {
            if ((field->flags & kFieldAttrStatic) != 0 || field->type == nullptr)
                continue;
            // A field of the class being described has no class in its type
            // yet: a reference to the class itself.
            const Class* type = field->type->klass;
            if (type == nullptr || !type->isValueType)
            {
                if (field->offset == offset)
                    return true;
                continue;
            }
            // A value type records its own field offsets as if boxed, header included, so the
            // header is added back after subtracting the field's start. For a field at 32 and a
            // reference at 40, the nested search asks for 8 plus the header size.
            if (offset >= field->offset && offset < field->offset + type->valueSize)
                return DeclaresReferenceAt(type, offset - field->offset + kObjectHeaderSize);
        }
    return false;
}
} // namespace

std::vector<int32_t> UndeclaredReferenceOffsets(const Class* klass,
                                                const std::vector<int32_t>& referenceOffsets)
{
    std::vector<int32_t> undeclared;
    for (int32_t offset : referenceOffsets)
        if (!DeclaresReferenceAt(klass, offset))
            undeclared.push_back(offset);
    return undeclared;
}

void FailUndeclaredReferences(const Class* klass, const std::vector<int32_t>& offsets)
{
    // Needs only the names already set by the class's description, so it works before the class is
    // registered.
    std::string message = "class " + ClassFullName(klass) + ": the reference at offset";
    for (int32_t offset : offsets)
    {
        message += ' ';
        message += std::to_string(offset);
    }
    message += " is not a declared field, so the collector does not trace it; declare it with ZEMBLA_FIELD";
    ReportRuntimeError(message);
    std::abort();
}

void FailUnreproducedConstructorWords(const Class* klass, const std::vector<int32_t>& offsets)
{
    std::string message = "class " + ClassFullName(klass) + ": its C++ constructor writes the word at offset";
    for (int32_t offset : offsets)
    {
        message += ' ';
        message += std::to_string(offset);
    }
    message += ", which objects made by the runtime never get; declare every interface base with "
               "Implements<I>() and give fields no default member initializers";
    ReportRuntimeError(message);
    std::abort();
}

// Compares the pointer value and never reads through it, so any word found in a heap block can be
// passed.
bool IsManagedClassWord(const void* word)
{
    ClassWords& words = GetClassWords();
    std::lock_guard<std::mutex> lock(words.mutex);
    return words.words.count(word) != 0;
}

void RegisterClassRecord(Class* klass)
{
    // Done before the class can be found through the maps or ClassResolver, so a class another
    // thread gets there already has its words in the set.
    RegisterClassWords(klass);
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Generic instances and arrays are found through their definitions and
    // element classes, never by name.
    if (klass->genericDefinition != nullptr)
        registry.genericInstances.push_back(klass);
    if (klass->image == nullptr || klass->genericDefinition != nullptr || klass->elementClass != nullptr)
        return;
    std::string key = NameKey(klass->namespaze.c_str(), klass->name.c_str());
    // The full key reads, for example, "mscorlib\nSystem\nObject".
    registry.classesByImage.emplace(klass->image->name + '\n' + key, klass);
    // emplace keeps an existing entry: when two images define the same namespace and name, both
    // are in classesByImage, but this map keeps answering with the first.
    registry.classesByName.emplace(key, klass);
}

// Arguments are compared by record pointer and in order, so an instance over (A, B) does not
// answer for (B, A).
Class* FindGenericInstance(const Class* definition, const std::vector<Class*>& arguments)
{
    DescribePendingClasses();
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (Class* instance : registry.genericInstances)
        if (instance->genericDefinition == definition && instance->genericArguments == arguments)
            return instance;
    return nullptr;
}

// Returns a copy, so ForEachRegisteredClass runs its callback without the mutex and the callback
// may itself look up classes. Reading classesByImage keeps same-named classes of different images;
// the order is unspecified.
std::vector<Class*> RegisteredClasses()
{
    DescribePendingClasses();
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<Class*> classes;
    classes.reserve(registry.classesByImage.size());
    for (auto& entry : registry.classesByImage)
        classes.push_back(entry.second);
    return classes;
}

Class* FindClassInImage(const Image* image, const char* namespaze, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    DescribePendingClasses();
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.classesByImage.find(image->name + '\n' + NameKey(namespaze, name));
    return found == registry.classesByImage.end() ? nullptr : found->second;
}

Class* FindClassInAnyImage(const char* namespaze, const char* name)
{
    if (name == nullptr)
        return nullptr;
    DescribePendingClasses();
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.classesByName.find(NameKey(namespaze, name));
    return found == registry.classesByName.end() ? nullptr : found->second;
}

// A class counts as a subclass of itself. With checkInterfaces, the interfaces of each base are
// searched as well; without it, only the parent chain counts.
bool ClassIsSubclassOf(const Class* klass, const Class* other, bool checkInterfaces)
{
    if (klass == nullptr || other == nullptr)
        return false;
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        if (current == other)
            return true;
        if (checkInterfaces && other->isInterface)
            for (const Class* implemented : current->interfaces)
                if (ImplementsInterface(implemented, other))
                    return true;
    }
    return false;
}

// Attributes whose class derives from attributeClass match too. getClass() may describe the
// attribute's class, so the registry mutex must not be held here.
bool ClassHasAttribute(const std::vector<CustomAttribute>& attributes, const Class* attributeClass)
{
    for (const CustomAttribute& attribute : attributes)
        if (ClassIsSubclassOf(attribute.getClass(), attributeClass, false))
            return true;
    return false;
}

// Start with an empty vector: an interface already in it is skipped together with the interfaces
// it lists. A class listing IA and IB, where IB also lists IA, yields IA, IB once each, which
// keeps CaptureObjectWords from recording a vtable word twice.
void CollectInterfaces(const Class* klass, std::vector<Class*>& interfaces)
{
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        for (Class* implemented : current->interfaces)
        {
            bool known = false;
            for (Class* existing : interfaces)
                known |= existing == implemented;
            if (known)
                continue;
            interfaces.push_back(implemented);
            CollectInterfaces(implemented, interfaces);
        }
    }
}

Class* ArrayClassOf(Class* elementClass, int32_t rank)
{
    if (elementClass == nullptr || rank != 1)
        return nullptr;
    // Pairs with the release store below: a non-null pointer seen here leads to a completely
    // filled record.
    if (Class* existing = elementClass->arrayClass.load(std::memory_order_acquire))
        return existing;
    std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
    // Another thread may have made the array class while this one waited; the mutex already orders
    // the two, so a relaxed load is enough.
    if (Class* existing = elementClass->arrayClass.load(std::memory_order_relaxed))
        return existing;
    auto* arrayClass = new Class;
    arrayClass->name = elementClass->name + "[]";
    arrayClass->namespaze = elementClass->namespaze;
    arrayClass->image = elementClass->image;
    arrayClass->parent = ClassOf<ArrayBase>();
    arrayClass->flags = kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable;
    arrayClass->kind = kTypeSzArray;
    arrayClass->elementClass = elementClass;
    arrayClass->rank = 1;
    arrayClass->instanceSize = kArrayFirstElementOffset;
    arrayClass->valueSize = static_cast<int32_t>(sizeof(void*));
    // Elements that are references need tracing, and so do value types that contain some: false
    // for an array of int32_t, true for an array of strings.
    arrayClass->hasReferences = !elementClass->isValueType || elementClass->hasReferences;
    // This word is for arrays whose elements are arrays of this class; the array's own word is
    // elementClass->arrayVTable. Array records share this one word, and the set holds it once.
    arrayClass->arrayVTable = VTableWord<Array<Ref<ArrayBase>>>();
    arrayClass->byvalType = TypeDescriptor{kTypeSzArray, arrayClass, false};
    arrayClass->byRefType = TypeDescriptor{kTypeSzArray, arrayClass, true};
    RegisterClassWords(arrayClass);
    // Must stay last: from here on, other threads use the record without taking the lock.
    elementClass->arrayClass.store(arrayClass, std::memory_order_release);
    return arrayClass;
}

// Recurses through element, declaring and argument classes. Inner declared in N.Outer gives
// "N.Outer+Inner", with the namespace taken from the outermost class; N.G over N.A and N.B gives
// "N.G[N.A,N.B]"; an array of arrays of N.A gives "N.A[][]".
std::string ClassFullName(const Class* klass)
{
    if (klass == nullptr)
        return std::string();
    if (klass->elementClass != nullptr)
        return ClassFullName(klass->elementClass) + "[]";
    std::string name;
    if (klass->declaringClass != nullptr)
        name = ClassFullName(klass->declaringClass) + "+";
    else if (!klass->namespaze.empty())
        name = klass->namespaze + ".";
    name += klass->name;
    if (!klass->genericArguments.empty())
    {
        name += '[';
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
        {
            if (i != 0)
                name += ',';
            name += ClassFullName(klass->genericArguments[i]);
        }
        name += ']';
    }
    return name;
}

std::string TypeFullName(const TypeDescriptor* type)
{
    if (type == nullptr)
        return std::string();
    std::string name = ClassFullName(type->klass);
    if (type->byRef)
        name += '&';
    return name;
}

// Searches from the class up through its parents, so a derived method hides a base one, and among
// overloads the first declared wins. A parameterCount of -1 accepts any count. Flag bits: 1
// instance methods only, 2 static only, 4 no parameters, 8 this class only; 1 and 2 together match
// nothing.
Method* FindMethod(Class* klass, const char* name, int32_t parameterCount, int32_t flags)
{
    if (name == nullptr)
        return nullptr;
    for (Class* current = klass; current != nullptr; current = current->parent)
    {
        for (Method* method : current->methods)
        {
            // An open generic definition has no invoker, so it is passed over in favour of an
            // instance with the same name.
            if (method->name != name || method->generic == GenericState::kDefinition)
                continue;
            if (parameterCount != -1 && method->ParameterCount() != parameterCount)
                continue;
            if ((flags & 2) != 0 && !method->IsStatic())
                continue;
            if ((flags & 1) != 0 && method->IsStatic())
                continue;
            if ((flags & 4) != 0 && method->ParameterCount() > 0)
                continue;
            return method;
        }
        if ((flags & 8) != 0)
            return nullptr;
    }
    return nullptr;
}

Field* FindField(Class* klass, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (Class* current = klass; current != nullptr; current = current->parent)
        for (Field* field : current->fields)
            if (field->name == name)
                return field;
    return nullptr;
}

// Keeps the type pointer, not a copy, because the descriptor of a class still being described is
// filled in only at the end. The caller sets offset or staticAddress afterwards.
Field* AppendField(Class* klass, const char* name, uint32_t flags, const TypeDescriptor* type)
{
    auto* field = new Field;
    field->name = name;
    field->flags = flags;
    field->type = type;
    field->parent = klass;
    klass->fields.push_back(field);
    return field;
}

Method* AppendMethod(Class* klass, const char* name, uint32_t flags)
{
    // Allocated singly so its address stays fixed as the list grows; the atomic handle in Method
    // also rules out moving it inside a vector.
    auto* method = new Method;
    method->name = name;
    method->flags = flags;
    method->klass = klass;
    klass->methods.push_back(method);
    return method;
}
} // namespace zembla
