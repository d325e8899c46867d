/*
 * Builds the class records of the open generic dictionary and its enumerator, and holds the two
 * raising functions that the templates in the header call. Each record is made on the first call
 * of its getter.
 */
#include "Platform/Zembla/corlib/Dictionary.h"

namespace zembla
{
namespace
{
Class* MakeGenericDefinition(const char* name, uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
    auto* klass = new Class;
    klass->name = name;
    klass->namespaze = "System.Collections.Generic";
    klass->image = GetCorlibImage();
    klass->parent = ClassOf<Object>();
    klass->flags = flags;
    klass->kind = kTypeClass;
    klass->isGenericDefinition = true;
    klass->hasReferences = true;
    klass->valueSize = static_cast<int32_t>(sizeof(void*));
    klass->byvalType = TypeDescriptor{kTypeClass, klass, false};
    klass->byRefType = TypeDescriptor{kTypeClass, klass, true};
    // Registered once its fields are filled in, and while the definition lock is still held.
    RegisterClassRecord(klass);
    return klass;
}
} // namespace

Class* GenericDictionaryDefinition()
{
    // A function-local static is initialised once even when threads race, so callers share one
    // record and instances refer to the same definition.
    static Class* s_Definition = MakeGenericDefinition(
        "Dictionary`2", kTypeAttrPublic | kTypeAttrSerializable | kTypeAttrBeforeFieldInit);
    return s_Definition;
}

Class* GenericDictionaryEnumeratorDefinition()
{
    static Class* s_Definition =
        MakeGenericDefinition("Dictionary`2+Enumerator", kTypeAttrNestedPublic | kTypeAttrSealed);
    return s_Definition;
}

void RaiseCollectionChangedDuringWalk()
{
    RaiseInvalidOperationException("Collection was modified; enumeration operation may not execute.");
}

void RaiseWalkRestarted()
{
    RaiseNotSupportedException("An enumeration cannot be started over.");
}

namespace
{
// Announces the definitions so that they are found by name before any instance exists.
ClassRegistration s_DictionaryDefinition(&GenericDictionaryDefinition);
// Passes the getter itself, not its result.
ClassRegistration s_DictionaryEnumeratorDefinition(&GenericDictionaryEnumeratorDefinition);
} // namespace
} // namespace zembla
