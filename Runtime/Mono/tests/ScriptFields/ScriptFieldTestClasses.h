/*
 * Pairs each managed type, written as a C++ class or struct, with a ZemblaDescribe overload that
 * states its managed name, image, flags and fields. The engine-side types are also listed in
 * s_Registrations by the address of their ClassOf function, while the script classes are not in
 * that table. StartScriptRuntime has to run before a test uses the types: it writes a manifest
 * naming the images, initialises the runtime, loads the assemblies through the MonoManager and
 * installs TestIMGUI. The native value lists, the GUIStyle call counter and Everything::s_Static
 * are shared by all tests in a process, so a value left by one test is seen by the next.
 */
#pragma once

// Managed classes for the script-field serialization tests and benchmarks:
// the engine's managed types in "OrvexEngine" and script classes in the
// script assembly "AppScripts", declared on the managed runtime, and the
// runtime started once per process with "AppScripts" loaded as a script
// assembly and an immediate-mode GUI module that answers the GUIStyle class.

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/List.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/LogCapture.h"

namespace script_test
{
using zembla::Array;
using zembla::List;
using zembla::Ref;
using zembla::String;
using namespace zembla;

// Native values owned by managed wrappers live until the process ends.
template <class T> T* NewNativeValue()
{
    // There is one list for each T. The second static owns the list and deletes it, with its
    // values, when the process exits.
    static std::deque<std::unique_ptr<T>>* s_Values = new std::deque<std::unique_ptr<T>>();
    static std::unique_ptr<std::deque<std::unique_ptr<T>>> s_Owner(s_Values);
    s_Values->push_back(std::make_unique<T>());
    // The list keeps ownership, so the caller must not delete the pointer. Each value has its own
    // heap allocation, so the address stays the same as the list grows.
    return s_Values->back().get();
}

// ---- attributes and the callback interface ----------------------------------
class SerializeField : public Attribute
{
    ZEMBLA_CLASS(SerializeField, Attribute)
};
// The overload is chosen by the ClassBuilder's type argument, so each managed type needs its own.
// An attribute needs no more than a name, an image and flags here, since it has no fields.
inline void ZemblaDescribe(ClassBuilder<SerializeField>& c)
{
    c.Name("OrvexEngine", "SerializeField").Image("OrvexEngine").Flags(kTypeAttrPublic);
}
// No class in this header carries this attribute; it is only described and registered.
class SerializePrivateVariables : public Attribute
{
    ZEMBLA_CLASS(SerializePrivateVariables, Attribute)
};
inline void ZemblaDescribe(ClassBuilder<SerializePrivateVariables>& c)
{
    c.Name("OrvexEngine", "SerializePrivateVariables").Image("OrvexEngine").Flags(kTypeAttrPublic);
}
// SettingsV2 and SettingsV3 attach it to velocity with a former field name as the argument. It may
// be attached more than once to one field, as SettingsV3 does for "speed" and "pace".
class FormerlySerializedAsAttribute : public Attribute
{
    ZEMBLA_CLASS(FormerlySerializedAsAttribute, Attribute)
};
inline void ZemblaDescribe(ClassBuilder<FormerlySerializedAsAttribute>& c)
{
    // The managed namespace is longer than that of the other engine types, though the image is the
    // same, so a look-up by namespace and name has to use the full one.
    c.Name("OrvexEngine.Serialization", "FormerlySerializedAsAttribute")
        .Image("OrvexEngine")
        .Flags(kTypeAttrPublic);
}

class ISerializationCallbackReceiver
{
    ZEMBLA_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};
inline void ZemblaDescribe(ClassBuilder<ISerializationCallbackReceiver>& c)
{
    // Abstract matches the pure virtual functions, and the new-slot flag says that the interface
    // introduces these methods instead of overriding inherited ones. Item's overrides therefore
    // carry neither flag.
    constexpr uint32_t kFlags =
        kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrAbstract | kMethodAttrNewSlot;
    c.Name("OrvexEngine", "ISerializationCallbackReceiver")
        .Image("OrvexEngine")
        .Flags(kTypeAttrPublic | kTypeAttrInterface | kTypeAttrAbstract);
    c.Method<&ISerializationCallbackReceiver::OnBeforeSerialize>("OnBeforeSerialize", kFlags);
    c.Method<&ISerializationCallbackReceiver::OnAfterDeserialize>("OnAfterDeserialize", kFlags);
}

// ---- engine objects -------------------------------------------------------------
class EngineObject : public zembla::Object
{
    ZEMBLA_CLASS(EngineObject, zembla::Object)
public:
    // These two fields lie ahead of the fields of every derived script class, so a script's own
    // data does not start at the beginning of the object.
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
inline void ZemblaDescribe(ClassBuilder<EngineObject>& c)
{
    // The managed name is "Object" although the C++ class is EngineObject, which keeps it apart
    // from zembla::Object, its base, whose namespace is also imported here.
    c.Name("OrvexEngine", "Object").Image("OrvexEngine").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, EngineObject, m_InstanceID, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, EngineObject, m_CachedPtr, kFieldAttrPrivate);
}
// Adds no fields of its own; Item and Everything use it as the type of a reference to another
// engine object.
class Texture2D : public EngineObject
{
    ZEMBLA_CLASS(Texture2D, EngineObject)
};
inline void ZemblaDescribe(ClassBuilder<Texture2D>& c)
{
    c.Name("OrvexEngine", "Texture2D").Image("OrvexEngine").Flags(kTypeAttrPublic);
}
// Base of the script classes that tests read and write as whole objects. Classes nested in them,
// such as Item and CycleA, derive from zembla::Object instead.
class MonoBehaviour : public EngineObject
{
    ZEMBLA_CLASS(MonoBehaviour, EngineObject)
};
inline void ZemblaDescribe(ClassBuilder<MonoBehaviour>& c)
{
    c.Name("OrvexEngine", "MonoBehaviour").Image("OrvexEngine").Flags(kTypeAttrPublic);
}
// No class in this header derives from it; it is only described and registered.
class ScriptableObject : public EngineObject
{
    ZEMBLA_CLASS(ScriptableObject, EngineObject)
};
inline void ZemblaDescribe(ClassBuilder<ScriptableObject>& c)
{
    c.Name("OrvexEngine", "ScriptableObject").Image("OrvexEngine").Flags(kTypeAttrPublic);
}

// ---- engine value types ---------------------------------------------------------
#define SCRIPT_TEST_STRUCT(Type, ...)                                                                        \
    struct Type                                                                                              \
    {                                                                                                        \
        ZEMBLA_VALUE_TYPE(Type)                                                                              \
        __VA_ARGS__                                                                                          \
    };
// The structs come first and their descriptions follow. Bounds holds two Vector3 by value, so
// Vector3 has to be defined before it. Some descriptions name only part of the struct: Vector4,
// Quaternion, Rect, Color and Color32 list just their first field, and Matrix4x4 lists none. Code
// that walks the described fields therefore sees less than the C++ layout holds, for instance one
// float of the four in a Quaternion.
SCRIPT_TEST_STRUCT(Vector2, float x; float y;)
SCRIPT_TEST_STRUCT(Vector3, float x; float y; float z;)
SCRIPT_TEST_STRUCT(Vector4, float x; float y; float z; float w;)
SCRIPT_TEST_STRUCT(Quaternion, float x; float y; float z; float w;)
SCRIPT_TEST_STRUCT(Rect, float m_XMin; float m_YMin; float m_Width; float m_Height;)
SCRIPT_TEST_STRUCT(Matrix4x4, float m[16];)
SCRIPT_TEST_STRUCT(Bounds, Vector3 m_Center; Vector3 m_Extents;)
SCRIPT_TEST_STRUCT(Color, float r; float g; float b; float a;)
SCRIPT_TEST_STRUCT(Color32, uint8_t r; uint8_t g; uint8_t b; uint8_t a;)
SCRIPT_TEST_STRUCT(LayerMask, int32_t m_Mask;)
#undef SCRIPT_TEST_STRUCT

#define SCRIPT_TEST_ENGINE_STRUCT(Type, ...)                                                                 \
    inline void ZemblaDescribe(ClassBuilder<Type>& c)                                                        \
    {                                                                                                        \
        c.Name("OrvexEngine", #Type).Image("OrvexEngine").Flags(kTypeAttrPublic | kTypeAttrSerializable);    \
        __VA_ARGS__                                                                                          \
    }
SCRIPT_TEST_ENGINE_STRUCT(Vector2, ZEMBLA_FIELD(c, Vector2, x, kFieldAttrPublic);
                          ZEMBLA_FIELD(c, Vector2, y, kFieldAttrPublic);)
SCRIPT_TEST_ENGINE_STRUCT(Vector3, ZEMBLA_FIELD(c, Vector3, x, kFieldAttrPublic);
                          ZEMBLA_FIELD(c, Vector3, y, kFieldAttrPublic);
                          ZEMBLA_FIELD(c, Vector3, z, kFieldAttrPublic);)
SCRIPT_TEST_ENGINE_STRUCT(Vector4, ZEMBLA_FIELD(c, Vector4, x, kFieldAttrPublic);)
SCRIPT_TEST_ENGINE_STRUCT(Quaternion, ZEMBLA_FIELD(c, Quaternion, x, kFieldAttrPublic);)
SCRIPT_TEST_ENGINE_STRUCT(Rect, ZEMBLA_FIELD(c, Rect, m_XMin, kFieldAttrPrivate);)
SCRIPT_TEST_ENGINE_STRUCT(Matrix4x4, )
SCRIPT_TEST_ENGINE_STRUCT(Bounds, ZEMBLA_FIELD(c, Bounds, m_Center, kFieldAttrPrivate);
                          ZEMBLA_FIELD(c, Bounds, m_Extents, kFieldAttrPrivate);)
SCRIPT_TEST_ENGINE_STRUCT(Color, ZEMBLA_FIELD(c, Color, r, kFieldAttrPublic);)
SCRIPT_TEST_ENGINE_STRUCT(Color32, ZEMBLA_FIELD(c, Color32, r, kFieldAttrPublic);)
SCRIPT_TEST_ENGINE_STRUCT(LayerMask, ZEMBLA_FIELD(c, LayerMask, m_Mask, kFieldAttrPrivate);)
#undef SCRIPT_TEST_ENGINE_STRUCT

// ---- managed wrappers of native values ------------------------------------------
// The first instance field points at the native value the default constructor makes.
#define SCRIPT_TEST_WRAPPER(Type, NativeType, Members, ...)                                                  \
    class Type : public zembla::Object                                                                       \
    {                                                                                                        \
        ZEMBLA_CLASS(Type, zembla::Object)                                                                   \
    public:                                                                                                  \
        void Ctor() { m_Ptr = NewNativeValue<NativeType>(); }                                                \
        NativeType& Value() { return *static_cast<NativeType*>(m_Ptr); }                                     \
        Members void* m_Ptr;                                                                                 \
    };                                                                                                       \
    inline void ZemblaDescribe(ClassBuilder<Type>& c)                                                        \
    {                                                                                                        \
        c.Name("OrvexEngine", #Type).Image("OrvexEngine").Flags(kTypeAttrPublic);                            \
        ZEMBLA_FIELD(c, Type, m_Ptr, kFieldAttrPrivate);                                                     \
        __VA_ARGS__                                                                                          \
    }
SCRIPT_TEST_WRAPPER(AnimationCurve, ::AnimationCurve, , )
SCRIPT_TEST_WRAPPER(Gradient, ::Gradient, , )
SCRIPT_TEST_WRAPPER(RectOffset, ::RectOffset, , )
SCRIPT_TEST_WRAPPER(
    GUIStyle, ::GUIStyle,
    void InternalOnAfterDeserialize() {
        // The counter is static, so it adds up the calls on all GUIStyle wrappers in the process.
        // A test has to reset it or compare it with its earlier value. It is a plain C++ member
        // that is not described to the managed runtime.
        ++s_AfterDeserializeCalls;
    } static inline int s_AfterDeserializeCalls = 0;
    , c.Method<&GUIStyle::InternalOnAfterDeserialize>("InternalOnAfterDeserialize", kMethodAttrPrivate);)
#undef SCRIPT_TEST_WRAPPER

// ---- script classes -----------------------------------------------------------
enum class Mood : int32_t
{
    // Calm is 0, so a zero-filled field reads as Calm; Angry is 1.
    Calm,
    Angry
};
inline ZEMBLA_ENUM(Mood)
{
    c.Name("AppScripts", "Mood").Image("AppScripts").Flags(kTypeAttrPublic);
}
// The underlying type sets the width in the object: a Flag takes 1 byte, a Small 2 and a Mood 4.
// Code that treats every enum as an int32_t would overwrite the bytes next to a Flag.
enum class Flag : uint8_t
{
    Off,
    On
};
inline ZEMBLA_ENUM(Flag)
{
    c.Name("AppScripts", "Flag").Image("AppScripts").Flags(kTypeAttrPublic);
}
// WithSmallEnum places an int32_t after a field of this type, leaving two bytes of padding between
// them, so a wrong width or alignment shows up in the second field.
enum class Small : int16_t
{
    A,
    B
};
inline ZEMBLA_ENUM(Small)
{
    c.Name("AppScripts", "Small").Image("AppScripts").Flags(kTypeAttrPublic);
}

// Shared by the script classes and Pair. The enums, attributes and engine classes carry the public
// flag without the serializable one.
constexpr uint32_t kScriptClassFlags = kTypeAttrPublic | kTypeAttrSerializable;

// Being a value type, it lies directly inside its owner or array element: 4 bytes of first, then 4
// of second. An array of three pairs thus has 24 bytes of element data and no references.
struct Pair
{
    ZEMBLA_VALUE_TYPE(Pair)
    int32_t first;
    float second;
};
inline void ZemblaDescribe(ClassBuilder<Pair>& c)
{
    c.Name("AppScripts", "Pair").Image("AppScripts").Flags(kScriptClassFlags);
    ZEMBLA_FIELD(c, Pair, first, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Pair, second, kFieldAttrPublic);
}

// A nested class that counts its serialization callbacks.
class Item : public zembla::Object, public ISerializationCallbackReceiver
{
    // Only the object base is given here; the interface is stated separately in the description.
    ZEMBLA_CLASS(Item, zembla::Object)
public:
    // A default other than zero tells an item whose constructor ran from one that was merely
    // zero-filled.
    void Ctor() { weight = 1; }
    // The counts belong to the single object, unlike the static counter of GUIStyle, so a test can
    // check each item of an array by itself.
    void OnBeforeSerialize() override { ++before; }
    void OnAfterDeserialize() override { ++after; }
    Ref<String> label;
    int32_t weight;
    Ref<Texture2D> texture;
    int32_t before;
    int32_t after;
};
inline void ZemblaDescribe(ClassBuilder<Item>& c)
{
    c.Name("AppScripts", "Item").Image("AppScripts").Flags(kScriptClassFlags);
    // Has to agree with the C++ base list: this call names the interface for the managed class,
    // and the two overrides are registered below under the interface's method names.
    c.Implements<ISerializationCallbackReceiver>();
    ZEMBLA_FIELD(c, Item, label, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Item, weight, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Item, texture, kFieldAttrPublic);
    // Both counters are public, so they need the not-serialized flag to stay out of the stored
    // data. Otherwise reading an item would overwrite the very counts a test wants to check.
    ZEMBLA_FIELD(c, Item, before, kFieldAttrPublic | kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, Item, after, kFieldAttrPublic | kFieldAttrNotSerialized);
    c.Method<&Item::OnBeforeSerialize>("OnBeforeSerialize", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Item::OnAfterDeserialize>("OnAfterDeserialize", kMethodAttrPublic | kMethodAttrVirtual);
}

// Every serializable field kind.
class Everything : public MonoBehaviour
{
    ZEMBLA_CLASS(Everything, MonoBehaviour)
public:
    // The narrow fields leave gaps in the object. Counted from flag, letter is at 2, tiny at 4,
    // octet at 5, shortValue at 6 and ushortValue at 8, and count starts at 12 after two bytes of
    // padding. Stored bytes and object bytes therefore cannot be assumed to line up.
    bool flag;
    char16_t letter;
    int8_t tiny;
    uint8_t octet;
    int16_t shortValue;
    uint16_t ushortValue;
    int32_t count;
    uint32_t ucount;
    int64_t big;
    uint64_t ubig;
    float ratio;
    double precise;
    Ref<String> title;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Rect rect;
    Quaternion rotation;
    Matrix4x4 matrix;
    Bounds bounds;
    Color color;
    Color32 color32;
    LayerMask mask;
    // A 4-byte enum followed by a 1-byte one covers two underlying widths.
    Mood mood;
    Flag flagEnum;
    // These four wrappers reach their native value through m_Ptr, which Ctor sets. Value()
    // dereferences that pointer without a check, so it may be called only on a wrapper whose Ctor
    // has run.
    Ref<AnimationCurve> curve;
    Ref<Gradient> gradient;
    Ref<RectOffset> offset;
    Ref<GUIStyle> style;
    Ref<Texture2D> texture;
    // pair is stored inside the object, while item is a reference to a separate object that can be
    // null.
    Pair pair;
    Ref<Item> item;
    // The containers combine arrays and lists with different element kinds: plain numbers,
    // strings, nested objects, structs, engine objects and native wrappers.
    Ref<Array<int32_t>> numbers;
    Ref<List<Ref<String>>> words;
    Ref<Array<Ref<Item>>> items;
    Ref<Array<Pair>> pairs;
    Ref<List<Vector3>> points;
    Ref<Array<Ref<Texture2D>>> textures;
    Ref<Array<Ref<GUIStyle>>> styles;
    // The last three fields differ in how they are declared, not in type: hidden is private,
    // secret is private but carries SerializeField, and s_Static is public but belongs to the
    // class. Giving each a distinct value shows which of them a transfer touches.
    int32_t hidden;
    int32_t secret;
    static int32_t s_Static;
};
// Being inline, the definition can stay in the header when several test sources include it.
inline int32_t Everything::s_Static = 0;
inline void ZemblaDescribe(ClassBuilder<Everything>& c)
{
    c.Name("AppScripts", "Everything").Image("AppScripts").Flags(kScriptClassFlags);
// Saves repeating the class and the public flag. The argument has to be the exact name of a
// member, and the macro is undefined after the list so that it does not leak into including files.
#define SCRIPT_TEST_PUBLIC(name) ZEMBLA_FIELD(c, Everything, name, kFieldAttrPublic)
    SCRIPT_TEST_PUBLIC(flag);
    SCRIPT_TEST_PUBLIC(letter);
    SCRIPT_TEST_PUBLIC(tiny);
    SCRIPT_TEST_PUBLIC(octet);
    SCRIPT_TEST_PUBLIC(shortValue);
    SCRIPT_TEST_PUBLIC(ushortValue);
    SCRIPT_TEST_PUBLIC(count);
    SCRIPT_TEST_PUBLIC(ucount);
    SCRIPT_TEST_PUBLIC(big);
    SCRIPT_TEST_PUBLIC(ubig);
    SCRIPT_TEST_PUBLIC(ratio);
    SCRIPT_TEST_PUBLIC(precise);
    SCRIPT_TEST_PUBLIC(title);
    SCRIPT_TEST_PUBLIC(v2);
    SCRIPT_TEST_PUBLIC(v3);
    SCRIPT_TEST_PUBLIC(v4);
    SCRIPT_TEST_PUBLIC(rect);
    SCRIPT_TEST_PUBLIC(rotation);
    SCRIPT_TEST_PUBLIC(matrix);
    SCRIPT_TEST_PUBLIC(bounds);
    SCRIPT_TEST_PUBLIC(color);
    SCRIPT_TEST_PUBLIC(color32);
    SCRIPT_TEST_PUBLIC(mask);
    SCRIPT_TEST_PUBLIC(mood);
    SCRIPT_TEST_PUBLIC(flagEnum);
    SCRIPT_TEST_PUBLIC(curve);
    SCRIPT_TEST_PUBLIC(gradient);
    SCRIPT_TEST_PUBLIC(offset);
    SCRIPT_TEST_PUBLIC(style);
    SCRIPT_TEST_PUBLIC(texture);
    SCRIPT_TEST_PUBLIC(pair);
    SCRIPT_TEST_PUBLIC(item);
    SCRIPT_TEST_PUBLIC(numbers);
    SCRIPT_TEST_PUBLIC(words);
    SCRIPT_TEST_PUBLIC(items);
    SCRIPT_TEST_PUBLIC(pairs);
    SCRIPT_TEST_PUBLIC(points);
    SCRIPT_TEST_PUBLIC(textures);
    SCRIPT_TEST_PUBLIC(styles);
#undef SCRIPT_TEST_PUBLIC
    ZEMBLA_FIELD(c, Everything, hidden, kFieldAttrPrivate);
    // The attribute is the only difference from the registration of hidden above.
    ZEMBLA_FIELD(c, Everything, secret, kFieldAttrPrivate).Attribute<SerializeField>();
    // A static has no offset inside the object, so it is registered by the address of the
    // variable.
    c.StaticField("s_Static", &Everything::s_Static, kFieldAttrPublic | kFieldAttrStatic);
}

// Small classes for single behaviours.
#define SCRIPT_TEST_CLASS(Type, Fields, ...)                                                                 \
    class Type : public MonoBehaviour                                                                        \
    {                                                                                                        \
        ZEMBLA_CLASS(Type, MonoBehaviour)                                                                    \
    public:                                                                                                  \
        Fields                                                                                               \
    };                                                                                                       \
    inline void ZemblaDescribe(ClassBuilder<Type>& c)                                                        \
    {                                                                                                        \
        c.Name("AppScripts", #Type).Image("AppScripts").Flags(kScriptClassFlags);                            \
        __VA_ARGS__                                                                                          \
    }
// In each use the member declarations form one macro argument, so they are separated by semicolons
// and must hold no comma outside parentheses; the field registrations follow as the variadic part.
// BoolThenInt leaves three bytes of padding, with visible at 0 and count at 4. Bytes has an
// int32_t after its array, so reading three elements without the right alignment would spoil that
// field. SettingsV2 also moves title ahead of the renamed number, so data of SettingsV1 matched by
// position would land in the wrong fields.
SCRIPT_TEST_CLASS(BoolThenInt, bool visible; int32_t count;
                  , ZEMBLA_FIELD(c, BoolThenInt, visible, kFieldAttrPublic);
                  ZEMBLA_FIELD(c, BoolThenInt, count, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(Words, Ref<Array<Ref<String>>> words;, ZEMBLA_FIELD(c, Words, words, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(Bytes, Ref<Array<uint8_t>> bytes; int32_t after;
                  , ZEMBLA_FIELD(c, Bytes, bytes, kFieldAttrPublic);
                  ZEMBLA_FIELD(c, Bytes, after, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(Points, Ref<Array<Vector3>> array; Ref<List<Vector3>> list;
                  , ZEMBLA_FIELD(c, Points, array, kFieldAttrPublic);
                  ZEMBLA_FIELD(c, Points, list, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(Numbers, Ref<List<int32_t>> values;, ZEMBLA_FIELD(c, Numbers, values, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(WithSmallEnum, Small small; int32_t after;
                  , ZEMBLA_FIELD(c, WithSmallEnum, small, kFieldAttrPublic);
                  ZEMBLA_FIELD(c, WithSmallEnum, after, kFieldAttrPublic);)
// Version 1 of a settings script, and version 2 in which "speed" became "velocity".
SCRIPT_TEST_CLASS(SettingsV1, int32_t speed; Ref<String> title;
                  , ZEMBLA_FIELD(c, SettingsV1, speed, kFieldAttrPublic);
                  ZEMBLA_FIELD(c, SettingsV1, title, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(
    SettingsV2, Ref<String> title; int32_t velocity; float added;
    , ZEMBLA_FIELD(c, SettingsV2, title, kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsV2, velocity, kFieldAttrPublic).Attribute<FormerlySerializedAsAttribute>("speed");
    ZEMBLA_FIELD(c, SettingsV2, added, kFieldAttrPublic);)
// A later rename: "speed" became "pace", then "velocity", which names both.
SCRIPT_TEST_CLASS(SettingsPaced, int32_t pace;, ZEMBLA_FIELD(c, SettingsPaced, pace, kFieldAttrPublic);)
SCRIPT_TEST_CLASS(SettingsV3, int32_t velocity;, ZEMBLA_FIELD(c, SettingsV3, velocity, kFieldAttrPublic)
                                                     .Attribute<FormerlySerializedAsAttribute>("speed")
                                                     .Attribute<FormerlySerializedAsAttribute>("pace");)

// Two classes that contain each other: a composition cycle.
class CycleB;
// CycleB is only declared at this point, which is enough for a Ref member.
class CycleA : public zembla::Object
{
    ZEMBLA_CLASS(CycleA, zembla::Object)
public:
    Ref<CycleB> b;
    // Plain data on each CycleA, so a test can tell how many levels of the cycle were transferred.
    int32_t value;
};
class CycleB : public zembla::Object
{
    ZEMBLA_CLASS(CycleB, zembla::Object)
public:
    // Closes the cycle: CycleA leads to CycleB and back to CycleA. Code that follows the field
    // types without a limit or a record of visited classes would never finish.
    Ref<CycleA> a;
};
// Both descriptions come after both classes, so CycleB is a complete type by the time field b is
// registered.
inline void ZemblaDescribe(ClassBuilder<CycleA>& c)
{
    c.Name("AppScripts", "CycleA").Image("AppScripts").Flags(kScriptClassFlags);
    ZEMBLA_FIELD(c, CycleA, b, kFieldAttrPublic);
    ZEMBLA_FIELD(c, CycleA, value, kFieldAttrPublic);
}
inline void ZemblaDescribe(ClassBuilder<CycleB>& c)
{
    c.Name("AppScripts", "CycleB").Image("AppScripts").Flags(kScriptClassFlags);
    ZEMBLA_FIELD(c, CycleB, a, kFieldAttrPublic);
}
// Entry to the cycle from a script object: root is a CycleA, its b a CycleB, whose a is a CycleA
// again.
SCRIPT_TEST_CLASS(Cyclic, Ref<CycleA> root;, ZEMBLA_FIELD(c, Cyclic, root, kFieldAttrPublic);)
#undef SCRIPT_TEST_CLASS

inline ClassRegistration s_Registrations[] = {ClassRegistration(&ClassOf<SerializeField>),
                                              ClassRegistration(&ClassOf<SerializePrivateVariables>),
                                              ClassRegistration(&ClassOf<FormerlySerializedAsAttribute>),
                                              ClassRegistration(&ClassOf<ISerializationCallbackReceiver>),
                                              ClassRegistration(&ClassOf<EngineObject>),
                                              ClassRegistration(&ClassOf<Texture2D>),
                                              ClassRegistration(&ClassOf<MonoBehaviour>),
                                              ClassRegistration(&ClassOf<ScriptableObject>),
                                              ClassRegistration(&ClassOf<Vector2>),
                                              ClassRegistration(&ClassOf<Vector3>),
                                              ClassRegistration(&ClassOf<Vector4>),
                                              ClassRegistration(&ClassOf<Quaternion>),
                                              ClassRegistration(&ClassOf<Rect>),
                                              ClassRegistration(&ClassOf<Matrix4x4>),
                                              ClassRegistration(&ClassOf<Bounds>),
                                              ClassRegistration(&ClassOf<Color>),
                                              ClassRegistration(&ClassOf<Color32>),
                                              ClassRegistration(&ClassOf<LayerMask>),
                                              ClassRegistration(&ClassOf<AnimationCurve>),
                                              ClassRegistration(&ClassOf<Gradient>),
                                              ClassRegistration(&ClassOf<RectOffset>),
                                              ClassRegistration(&ClassOf<GUIStyle>)};

// Stands in for the GUI module so that engine code asking for one gets an answer without any GUI
// running. GetGUIStyleClass is the answer with real content; the others do nothing or return a
// fixed value.
class TestIMGUI : public IIMGUI
{
public:
    bool CallOnGUI(int32_t, ObjectGUIState&, int32_t, int32_t, zembla::Method*, zembla::Object*,
                   int32_t) override
    {
        // Reports false for every call and runs no managed method.
        return false;
    }
    void AddToGUIList(ListNode<Behaviour>&) override {}
    // Hands the engine the wrapper class defined above, so fields of type GUIStyle are compared
    // with the same class object the tests use.
    zembla::Class* GetGUIStyleClass() override { return ClassOf<GUIStyle>(); }
    // Only bit 0 is set, whatever class is asked about.
    int32_t GetGUITargetDisplayMask(zembla::Class*) override { return 1; }
};

// Starts the managed runtime once; every test calls it first.
inline void StartScriptRuntime()
{
    // Local to an inline function, so the flag is one and the same for all test sources linked
    // into the program.
    static bool s_Started = false;
    if (s_Started)
        return;
    // Set before the work begins, so start-up is attempted once per process and a later call
    // returns at once.
    s_Started = true;
    // The process ID keeps test processes that run at the same time out of each other's folder:
    // process 4321 uses "script-field-tests-4321". Being static, the string also keeps the pointer
    // given to zembla_set_data_dir valid after this function returns.
    static std::string s_Folder =
        (std::filesystem::temp_directory_path() / ("script-field-tests-" + std::to_string(::getpid())))
            .string();
    // Creates the outer folder and Metadata in one call; the manifest can be written only once
    // both exist.
    std::filesystem::create_directories(s_Folder + "/Metadata");
    MetadataManifest manifest;
    // The core library is listed along with the two images that the descriptions above name. The
    // last two entries have to match the assembly names given to the manager below.
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"};
    WriteMetadataManifest(s_Folder + "/Metadata/global-metadata.dat", manifest);
    // The manifest has to be on disk and the folder set before zembla_init runs.
    zembla_set_data_dir(s_Folder.c_str());
    zembla_init("Script Field Tests", "v2.0.50727");
    // Removed only after initialisation, which needs the manifest; nothing further down uses the
    // folder, and no files stay behind in the temporary directory.
    std::filesystem::remove_all(s_Folder);
    // The scripting manager of the player, with the engine and script assemblies loaded.
    auto* manager = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // LoadAssemblies takes no arguments, so the names have to be in place before it is called. The
    // core library is not among them.
    manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    manager->LoadAssemblies();
    // The engine classes these tests define are a few of the table's: its
    // look-ups of the others are not what the tests are about.
    RemoveTestLogListener();
    // Drops each message while the test log listener is off, so look-ups of undefined classes
    // neither print nor count against a test.
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    // Called for its effect, with the result ignored: the look-ups happen here, while messages are
    // muted, and not first in the middle of a test.
    GetCommonScriptingClasses();
    // The callback is cleared before the listener returns, undoing the two steps in reverse order.
    // Messages from here on reach the listener again.
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    // Static because SetIIMGUI receives its address, and the object has to outlive this function.
    static TestIMGUI s_IMGUI;
    SetIIMGUI(&s_IMGUI);
}
} // namespace script_test
