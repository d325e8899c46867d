#include "Platform/Zembla/corlib/List.h"

namespace zembla
{
Class* GenericListDefinition()
{
    static Class* s_Definition = []
    {
        std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
        auto* klass = new Class;
        klass->name = "List`1";
        klass->namespaze = "System.Collections.Generic";
        klass->image = GetCorlibImage();
        klass->parent = ClassOf<Object>();
        klass->flags = kTypeAttrPublic | kTypeAttrSerializable | kTypeAttrBeforeFieldInit;
        klass->kind = kTypeClass;
        klass->isGenericDefinition = true;
        klass->hasReferences = true;
        klass->valueSize = static_cast<int32_t>(sizeof(void*));
        klass->byvalType = TypeDescriptor{kTypeClass, klass, false};
        klass->byRefType = TypeDescriptor{kTypeClass, klass, true};
        RegisterClassRecord(klass);
        return klass;
    }();
    return s_Definition;
}

Class* GenericComparisonDefinition()
{
    static Class* s_Definition = []
    {
        std::lock_guard<std::recursive_mutex> lock(ClassDefinitionMutex());
        auto* klass = new Class;
        klass->name = "Comparison`1";
        klass->namespaze = "System";
        klass->image = GetCorlibImage();
        klass->parent = ClassOf<MulticastDelegate>();
        klass->flags = kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable;
        klass->kind = kTypeClass;
        klass->isGenericDefinition = true;
        klass->hasReferences = true;
        klass->valueSize = static_cast<int32_t>(sizeof(void*));
        klass->byvalType = TypeDescriptor{kTypeClass, klass, false};
        klass->byRefType = TypeDescriptor{kTypeClass, klass, true};
        RegisterClassRecord(klass);
        return klass;
    }();
    return s_Definition;
}

namespace
{
// Announces the definition so that it is found by name before any instance exists.
ClassRegistration s_ListDefinition(&GenericListDefinition);
} // namespace
} // namespace zembla
