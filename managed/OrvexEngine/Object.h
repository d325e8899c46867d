#pragma once

// OrvexEngine.Object: the managed handle of an engine object. It keeps the
// native object's instance ID and a pointer to it (zero when no native object
// is alive); the scripting bridge reads and writes both fields directly.
//
// Identity and liveness (equality, the truth value, the instance ID) are
// answered from the two fields without a native call; everything else goes
// through a binding, which refuses a null or destroyed handle with
// NullReferenceException. Scripts keep handles in EngineRef, whose == and
// truth value are the handle's own operators: a destroyed object equals null.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstddef>

namespace OrvexEngine
{
struct Vector3;
struct Quaternion;

// Six flag bits, stored natively in bits 14 to 19 of the object's flags word.
enum HideFlags : int32_t
{
    kHideFlagsNone = 0,
    kHideFlagsHideInHierarchy = 1,
    kHideFlagsHideInInspector = 2,
    kHideFlagsDontSave = 4,
    kHideFlagsNotEditable = 8,
    kHideFlagsHideAndDontSave = 13,
};

class Object : public zembla::Object
{
    ZEMBLA_CLASS(Object, zembla::Object)
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;

    // ---- identity, managed only ----
    int32_t GetInstanceID() const { return m_InstanceID; }
    int32_t GetHashCode() override { return m_InstanceID; }
    void* GetCachedPtr() const { return m_CachedPtr; }
    // Any argument that is not an engine handle counts as null.
    bool Equals(zembla::Ref<zembla::Object> other) override;
    static bool compareEngineObjects(Object* a, Object* b);
    // Raises NullReferenceException for null.
    static bool hasNativeObject(Object* object);
    static bool op_Implicit(Object* object) { return object != nullptr && object->m_CachedPtr != nullptr; }
    static bool op_Equality(Object* a, Object* b) { return compareEngineObjects(a, b); }
    static bool op_Inequality(Object* a, Object* b) { return !compareEngineObjects(a, b); }
    // ArgumentException (HResult 0x80070057) with the message for a null argument.
    static void CheckNullArgument(zembla::Object* argument, const char* message);

    // ---- cloning and destruction ----
    static Object* Instantiate(Object* original);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    // The clone cast to T: InvalidCastException for another class, null stays null.
    template <class T> static T* Instantiate(T* original);
    static Object* Internal_CloneSingle(Object* original);
    static Object* Internal_InstantiateSingle(Object* original, Vector3 position, Quaternion rotation);
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets = false);
    static void DestroyObject(Object* object, float delaySeconds = 0.0f);
    static void DontDestroyOnLoad(Object* object);

    // ---- search ----
    static zembla::Array<zembla::Ref<Object>>* FindObjectsOfType(zembla::SystemType* type);
    static zembla::Array<zembla::Ref<Object>>* FindSceneObjectsOfType(zembla::SystemType* type);
    static zembla::Array<zembla::Ref<Object>>* FindObjectsOfTypeIncludingAssets(zembla::SystemType* type);
    // Null when there is none; NullReferenceException when the search gives no array.
    static Object* FindObjectOfType(zembla::SystemType* type);
    template <class T> static zembla::Array<zembla::Ref<T>>* FindObjectsOfType();
    template <class T> static T* FindObjectOfType();
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);

    // ---- name, flags, text ----
    zembla::String* get_name();
    void set_name(zembla::String* name);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags flags);
    zembla::Ref<zembla::String> ToString() override;
};

static_assert(ZEMBLA_FIELD_OFFSET(Object, m_InstanceID) == 16,
              "the bridge reads the instance ID at offset 16");
static_assert(ZEMBLA_FIELD_OFFSET(Object, m_CachedPtr) == 24,
              "the bridge reads the native pointer at offset 24");

// T's type object. The runtime keeps a class's type object for the life of
// the process and never moves it, so it is looked up once per T (the look-up
// goes through the runtime's handle table and its lock).
template <class T> zembla::SystemType* TypeOf()
{
    static zembla::SystemType* const s_Type = zembla::GetSystemType(zembla::ClassOf<T>());
    return s_Type;
}

template <class T> T* Object::Instantiate(T* original)
{
    CheckNullArgument(original, "The Object you want to instantiate is null.");
    return zembla::Ref<T>::FromObject(Internal_CloneSingle(original)).Get();
}

template <class T> zembla::Array<zembla::Ref<T>>* Object::FindObjectsOfType()
{
    // The native search makes the array with T's class as its element class.
    return reinterpret_cast<zembla::Array<zembla::Ref<T>>*>(FindObjectsOfType(TypeOf<T>()));
}

template <class T> T* Object::FindObjectOfType()
{
    return zembla::Ref<T>::FromObject(FindObjectOfType(TypeOf<T>())).Get();
}

// A script's reference to an engine object: one pointer, compared and tested
// with the handle's operators. Dereferencing null raises NullReferenceException;
// a dead handle is dereferenced and its binding raises.
template <class T> class EngineRef
{
public:
    EngineRef() = default;
    EngineRef(std::nullptr_t) {}
    EngineRef(T* object) : m_Object(object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    EngineRef(const EngineRef<U>& other) : m_Object(other.Get())
    {
    }

    T* operator->() const
    {
        if (m_Object == nullptr)
            zembla::RaiseNullReferenceException();
        return m_Object;
    }
    T* Get() const { return m_Object; }
    operator T*() const { return m_Object; }
    explicit operator bool() const { return Object::op_Implicit(m_Object); }

    template <class U> bool operator==(const EngineRef<U>& other) const
    {
        return Object::op_Equality(m_Object, other.Get());
    }
    bool operator==(std::nullptr_t) const { return Object::op_Equality(m_Object, nullptr); }

private:
    T* m_Object = nullptr;
};
static_assert(sizeof(EngineRef<Object>) == sizeof(void*), "an engine reference is one pointer");
} // namespace OrvexEngine
