/*
 * Answers questions about script classes from their attributes: which ancestor forbids multiple
 * instances, which components are required, and whether the script runs in edit mode. Each query
 * turns the system type into its class and follows the parent links until StopsTheWalk ends the
 * loop, looking at one class's own attributes at a time. Attributes on base classes are therefore
 * found by the walk itself. The rest describes the attribute classes and the helper to the type
 * system.
 */
#include "managed/OrvexEngine/AttributeHelperEngine.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/Component.h"

#include <vector>

namespace OrvexEngine
{
using zembla::Array;
using zembla::Class;
using zembla::ClassOf;
using zembla::Ref;
using zembla::SystemType;

namespace
{
// A null type becomes a null class, which ends the walk before its first step; the queries then
// return null or false.
Class* ClassOfType(const Ref<SystemType>& type)
{
    return type.IsNull() ? nullptr : type->m_Class;
}

// MonoBehaviour itself is not examined. A class that does not derive from it is followed up to the
// root, where the parent is null.
bool StopsTheWalk(const Class* klass)
{
    return klass == nullptr || klass == ClassOf<MonoBehaviour>();
}

bool HasOwnAttribute(const Class* klass, Class* attributeClass)
{
    return zembla::ClassHasAttribute(klass->attributes, attributeClass);
}

// The class's own required-components attributes; a result that is not an
// array of the attribute class is an invalid cast.
Ref<Array<Ref<RequiresComponentsAttribute>>> RequiredComponentAttributes(const Class* klass)
{
    Class* attributeClass = ClassOf<RequiresComponentsAttribute>();
    Ref<zembla::Object> found = zembla::GetClassCustomAttributes(klass, attributeClass);
    // The array class must match exactly, with rank 1; this test is what makes the unchecked cast
    // below valid.
    if (found->GetManagedClass() != zembla::ArrayClassOf(attributeClass, 1))
        zembla::RaiseInvalidCastException();
    return Ref<Array<Ref<RequiresComponentsAttribute>>>::FromObjectUnchecked(found.AsObject());
}

// An empty vector gives an array of length 0, not null.
Ref<Array<Ref<SystemType>>> TypeArray(const std::vector<Ref<SystemType>>& types)
{
    Ref<Array<Ref<SystemType>>> result = Array<Ref<SystemType>>::New(static_cast<int32_t>(types.size()));
    for (size_t i = 0; i < types.size(); ++i)
        result->Data()[i] = types[i];
    return result;
}
} // namespace

// Returns the marked ancestor nearest to MonoBehaviour, not the one nearest to the given type. For
// C deriving from B deriving from A, with A and C marked, the ancestry is C, B, A; the reverse
// scan meets A first and returns it.
Ref<SystemType> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<SystemType> type)
{
    std::vector<Class*> ancestry;
    for (Class* klass = ClassOfType(type); !StopsTheWalk(klass); klass = klass->parent)
        ancestry.push_back(klass);
    Class* attributeClass = ClassOf<SingleInstanceAttribute>();
    for (auto it = ancestry.rbegin(); it != ancestry.rend(); ++it)
        if (HasOwnAttribute(*it, attributeClass))
            return Ref<SystemType>(zembla::GetSystemType(*it));
    return nullptr;
}

// Collects required types from the given class upwards, keeping duplicates. Say B derives from A,
// A derives directly from MonoBehaviour, B requires X and A requires Y and X: the result for B is
// X, Y, X.
Ref<Array<Ref<SystemType>>> AttributeHelperEngine::GetRequiredComponents(Ref<SystemType> type)
{
    // The GC does not trace a vector's storage: the system types it holds are
    // kept alive by their classes for the life of the process.
    std::vector<Ref<SystemType>> result;
    bool found = false;
    for (Class* klass = ClassOfType(type); !StopsTheWalk(klass); klass = klass->parent)
    {
        Ref<Array<Ref<RequiresComponentsAttribute>>> attributes = RequiredComponentAttributes(klass);
        for (int32_t i = 0; i < attributes->Length(); ++i)
        {
            Ref<RequiresComponentsAttribute> attribute = attributes->Data()[i];
            // Shortcut for a class directly below MonoBehaviour whose single attribute is the
            // first found. It returns all three slots, nulls included, so A in the example above
            // gives Y, X, null, whereas the general path drops nulls. Nothing is skipped by
            // returning, because the walk would stop at the parent anyway.
            if (!found && attributes->Length() == 1 && klass->parent == ClassOf<MonoBehaviour>())
                return TypeArray({attribute->m_Type0, attribute->m_Type1, attribute->m_Type2});
            found = true;
            for (const Ref<SystemType>& required :
                 {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
                if (!required.IsNull())
                    result.push_back(required);
        }
    }
    // Null means that no attribute was found; attributes whose types are all null on the general
    // path give an empty array instead.
    return found ? TypeArray(result) : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(Ref<SystemType> type)
{
    Class* attributeClass = ClassOf<RunInEditModeAttribute>();
    for (Class* klass = ClassOfType(type); !StopsTheWalk(klass); klass = klass->parent)
        if (HasOwnAttribute(klass, attributeClass))
            return true;
    return false;
}

void ZemblaDescribe(zembla::ClassBuilder<RequiresComponentsAttribute>& c)
{
    using R = RequiresComponentsAttribute;
    using TypeRef = Ref<SystemType>;
    c.Name("OrvexEngine", "RequiresComponentsAttribute")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, R, m_Type0, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Type1, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Type2, zembla::kFieldAttrPrivate);
    constexpr auto kConstructor =
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
    // The constructors share one managed name and differ only in parameter count, so each cast
    // picks the matching Ctor overload.
    c.Method<static_cast<void (R::*)(TypeRef)>(&R::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (R::*)(TypeRef, TypeRef)>(&R::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (R::*)(TypeRef, TypeRef, TypeRef)>(&R::Ctor)>(".ctor", kConstructor);
}
ZEMBLA_REGISTER(RequiresComponentsAttribute);

// A pure marker with no fields or methods described: only its presence on a class counts, as
// tested by HasOwnAttribute.
void ZemblaDescribe(zembla::ClassBuilder<SingleInstanceAttribute>& c)
{
    c.Name("OrvexEngine", "SingleInstanceAttribute")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(SingleInstanceAttribute);

void ZemblaDescribe(zembla::ClassBuilder<RunInEditModeAttribute>& c)
{
    c.Name("OrvexEngine", "RunInEditModeAttribute")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(RunInEditModeAttribute);

void ZemblaDescribe(zembla::ClassBuilder<AttributeHelperEngine>& c)
{
    using A = AttributeHelperEngine;
    // Sealed together with abstract is how .NET metadata expresses a static class, one that can be
    // neither instantiated nor derived from.
    c.Name("OrvexEngine", "AttributeHelperEngine")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrSealed | zembla::kTypeAttrAbstract);
    constexpr auto kStatic = zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic;
    c.Method<&A::GetParentTypeDisallowingMultipleInclusion>("GetParentTypeDisallowingMultipleInclusion",
                                                            kStatic);
    c.Method<&A::GetRequiredComponents>("GetRequiredComponents", kStatic);
    c.Method<&A::CheckIsEditorScript>("CheckIsEditorScript", kStatic);
}
ZEMBLA_REGISTER(AttributeHelperEngine);
} // namespace OrvexEngine
