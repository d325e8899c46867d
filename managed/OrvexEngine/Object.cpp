/*
 * Implements the managed handle of an engine object. Equality is settled from the instance ID and
 * the cached native pointer, without a binding call. Cloning, destruction, searches, names and
 * flags each go through a binding slot owned by the method that uses it. The typed templates in
 * the header build on the untyped Instantiate and search methods here, so a change in their null
 * handling reaches both.
 */
#include "managed/OrvexEngine/Object.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/Class.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

// Two non-null handles are compared by instance ID alone, whether alive or not. Destroyed handles
// with IDs 12 and 15 therefore each equal null but do not equal each other, so this equality is
// not transitive.
bool Object::compareEngineObjects(Object* a, Object* b)
{
    if (a == nullptr && b == nullptr)
        return true;
    // Both-null has already returned, so the other handle is non-null in this branch and the next,
    // and hasNativeObject cannot raise. A handle whose native object is gone counts as equal to
    // null.
    if (a == nullptr)
        return !hasNativeObject(b);
    if (b == nullptr)
        return !hasNativeObject(a);
    return a->m_InstanceID == b->m_InstanceID;
}

bool Object::hasNativeObject(Object* object)
{
    if (object == nullptr)
        zembla::RaiseNullReferenceException();
    return object->m_CachedPtr != nullptr;
}

bool Object::Equals(zembla::Ref<zembla::Object> other)
{
    zembla::Object* argument = other.AsObject();
    // Stays null for a null argument or one of a foreign class. A live handle is then unequal to
    // it, while a destroyed handle is equal to it, by the null rule of compareEngineObjects.
    Object* handle = nullptr;
    // The null test must come first because the class is read from the argument. The subclass test
    // is what makes the static_cast below valid.
    if (argument != nullptr &&
        zembla::ClassIsSubclassOf(argument->GetManagedClass(), zembla::ClassOf<Object>(), false))
        handle = static_cast<Object*>(argument);
    return compareEngineObjects(this, handle);
}

void Object::CheckNullArgument(zembla::Object* argument, const char* message)
{
    if (argument == nullptr)
        zembla::RaiseArgumentException(message);
}

namespace
{
constexpr const char* kInstantiateNullMessage = "The Object you want to instantiate is null.";
}

Object* Object::Instantiate(Object* original)
{
    // This catches a null pointer only. A destroyed handle is not null here; it passes on to the
    // binding.
    CheckNullArgument(original, kInstantiateNullMessage);
    return Internal_CloneSingle(original);
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, kInstantiateNullMessage);
    return Internal_InstantiateSingle(original, position, rotation);
}

Object* Object::Internal_CloneSingle(Object* original)
{
    static constinit BindingSlot<Object_Internal_CloneSingle::Function> s_Binding{
        "OrvexEngine.Object::Internal_CloneSingle(OrvexEngine.Object)"};
    return s_Binding(original);
}

Object* Object::Internal_InstantiateSingle(Object* original, Vector3 position, Quaternion rotation)
{
    static constinit BindingSlot<Object_INTERNAL_CALL_Internal_InstantiateSingle::Function> s_Binding{
        "OrvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(OrvexEngine.Object,OrvexEngine.Vector3&,"
        "OrvexEngine.Quaternion&)"};
    // Position and rotation are by-value parameters, so the addresses passed are those of local
    // copies that live until the call returns.
    return s_Binding(original, &position, &rotation);
}

void Object::Destroy(Object* object, float delaySeconds)
{
    static constinit BindingSlot<Object_Destroy::Function> s_Binding{
        "OrvexEngine.Object::Destroy(OrvexEngine.Object,System.Single)"};
    s_Binding(object, delaySeconds);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    static constinit BindingSlot<Object_DestroyImmediate::Function> s_Binding{
        "OrvexEngine.Object::DestroyImmediate(OrvexEngine.Object,System.Boolean)"};
    // The flag crosses as an explicit 1 or 0 instead of a C++ bool.
    s_Binding(object, allowDestroyingAssets ? 1 : 0);
}

void Object::DestroyObject(Object* object, float delaySeconds)
{
    // Reuses the function type of Destroy because the parameters match, but the slot is a separate
    // one with its own managed name, so the two methods do not share a binding slot. The scene and
    // asset searches below reuse FindObjectsOfType's type in the same way.
    static constinit BindingSlot<Object_Destroy::Function> s_Binding{
        "OrvexEngine.Object::DestroyObject(OrvexEngine.Object,System.Single)"};
    s_Binding(object, delaySeconds);
}

void Object::DontDestroyOnLoad(Object* object)
{
    static constinit BindingSlot<Object_DontDestroyOnLoad::Function> s_Binding{
        "OrvexEngine.Object::DontDestroyOnLoad(OrvexEngine.Object)"};
    s_Binding(object);
}

zembla::Array<zembla::Ref<Object>>* Object::FindObjectsOfType(zembla::SystemType* type)
{
    static constinit BindingSlot<Object_FindObjectsOfType::Function> s_Binding{
        "OrvexEngine.Object::FindObjectsOfType(System.Type)"};
    // The cast changes only the static type of the array; no element is copied or checked.
    return reinterpret_cast<zembla::Array<zembla::Ref<Object>>*>(s_Binding(type));
}

zembla::Array<zembla::Ref<Object>>* Object::FindSceneObjectsOfType(zembla::SystemType* type)
{
    static constinit BindingSlot<Object_FindObjectsOfType::Function> s_Binding{
        "OrvexEngine.Object::FindSceneObjectsOfType(System.Type)"};
    return reinterpret_cast<zembla::Array<zembla::Ref<Object>>*>(s_Binding(type));
}

zembla::Array<zembla::Ref<Object>>* Object::FindObjectsOfTypeIncludingAssets(zembla::SystemType* type)
{
    static constinit BindingSlot<Object_FindObjectsOfType::Function> s_Binding{
        "OrvexEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)"};
    return reinterpret_cast<zembla::Array<zembla::Ref<Object>>*>(s_Binding(type));
}

Object* Object::FindObjectOfType(zembla::SystemType* type)
{
    // The search's array has the type's class as its element class, so it is
    // read through the base that every array shares.
    zembla::ArrayBase* found = reinterpret_cast<zembla::ArrayBase*>(FindObjectsOfType(type));
    // A missing array and an empty one are different results: the first raises, the second gives
    // null below.
    if (found == nullptr)
        zembla::RaiseNullReferenceException();
    // The length is tested before the first element is read. With three matches the object in slot
    // 0 is returned and the other two are ignored; no order is imposed here.
    return found->Length() > 0 ? reinterpret_cast<zembla::Ref<Object>*>(found->FirstElement())->Get()
                               : nullptr;
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    static constinit BindingSlot<Object_DoesObjectWithInstanceIDExist::Function> s_Binding{
        "OrvexEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)"};
    return s_Binding(instanceID);
}

zembla::String* Object::get_name()
{
    static constinit BindingSlot<Object_get_name::Function> s_Binding{"OrvexEngine.Object::get_name()"};
    return s_Binding(this);
}

void Object::set_name(zembla::String* name)
{
    static constinit BindingSlot<Object_set_name::Function> s_Binding{
        "OrvexEngine.Object::set_name(System.String)"};
    s_Binding(this, name);
}

HideFlags Object::get_hideFlags()
{
    static constinit BindingSlot<Object_get_hideFlags::Function> s_Binding{
        "OrvexEngine.Object::get_hideFlags()"};
    // The binding's result is cast without masking, so a combination that has no enumerator of its
    // own passes through as it is.
    return static_cast<HideFlags>(s_Binding(this));
}

void Object::set_hideFlags(HideFlags flags)
{
    static constinit BindingSlot<Object_set_hideFlags::Function> s_Binding{
        "OrvexEngine.Object::set_hideFlags(OrvexEngine.HideFlags)"};
    s_Binding(this, flags);
}

zembla::Ref<zembla::String> Object::ToString()
{
    static constinit BindingSlot<Object_ToString::Function> s_Binding{"OrvexEngine.Object::ToString()"};
    return s_Binding(this);
}

void ZemblaDescribe(zembla::ClassBuilder<Object>& c)
{
    c.Name("OrvexEngine", "Object")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // The ID takes 4 bytes at offset 16 and the pointer sits at 24, which leaves bytes 20 to 23 as
    // padding. The bridge relies on both offsets, so a field added before either one would break
    // it.
    ZEMBLA_FIELD(c, Object, m_InstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Object, m_CachedPtr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Object);
} // namespace OrvexEngine
