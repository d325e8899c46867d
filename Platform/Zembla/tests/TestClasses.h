/*
 * Declares types whose methods are simple enough for a test to predict each result. Circle sits at
 * the end of the chain EngineObject, Shape, Circle and gathers fields of many kinds, while its
 * methods cover overrides, statics, reference parameters, struct values and a raised exception.
 * The order of the members decides the memory layout, which the assertions check for EngineObject.
 */
#pragma once

// Managed classes the tests describe: a small engine-like hierarchy in
// "OrvexEngine" and script classes in "AppScripts".

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Interfaces.h"
#include "Platform/Zembla/corlib/List.h"

namespace zembla_test
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

class SerializeField : public zembla::Attribute
{
    ZEMBLA_CLASS(SerializeField, zembla::Attribute)
};

class FormerlySerializedAsAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(FormerlySerializedAsAttribute, zembla::Attribute)
public:
    void Ctor(Ref<String> oldName) { m_oldName = oldName; }
    Ref<String> m_oldName;
};

enum class Mood : int32_t
{
    Calm,
    Angry
};
ZEMBLA_ENUM(Mood);
// Small takes two bytes and Flag one, against four for Mood, so code that reads every enum as an
// int32 gets the wrong width.
enum class Small : int16_t
{
    A,
    B
};
ZEMBLA_ENUM(Small);
enum class Flag : uint8_t
{
    Off,
    On
};
ZEMBLA_ENUM(Flag);

struct Vector3
{
    float x, y, z;
    ZEMBLA_VALUE_TYPE(Vector3)
};

struct Tagged
{
    // A managed reference inside a value type: a field such as Circle::tagged therefore holds a
    // reference one level down.
    Ref<String> tag;
    int32_t count;
    ZEMBLA_VALUE_TYPE(Tagged)
};

// The engine's handle class: instance ID at 16, native pointer at 24.
class EngineObject : public zembla::Object
{
    ZEMBLA_CLASS(EngineObject, zembla::Object)
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
// The ID takes bytes 16 to 19, and the pointer is aligned up from 20 to 24. This holds for
// pointers of eight bytes.
static_assert(ZEMBLA_FIELD_OFFSET(EngineObject, m_InstanceID) == 16);
static_assert(ZEMBLA_FIELD_OFFSET(EngineObject, m_CachedPtr) == 24);

class Shape : public EngineObject
{
    ZEMBLA_CLASS(Shape, EngineObject)
public:
    void Ctor() { sides = 3; }
    virtual float Area() { return 0.0f; }
    int32_t Describe(int32_t a) { return a; }
    int32_t sides;
};

class Circle final : public Shape, public zembla::IDisposable
{
    ZEMBLA_CLASS(Circle, Shape)
public:
    void Ctor()
    {
        // Ctor is an ordinary method, so the base version doesn't run by itself; without this call
        // sides would not be set to 3.
        Shape::Ctor();
        radius = 1.0f;
    }
    // The factor is exactly 3, not pi, so a radius of 2 gives 12.
    float Area() override { return 3.0f * radius * radius; }
    void Dispose() override { disposed = true; }
    // Changes the radius and returns the new value, so repeated calls multiply up: from 1, two
    // calls with 2 return 2 and then 4.
    float Scale(float factor) { return radius *= factor; }
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    static Ref<String> Greet(Ref<String> name) { return String::Concat(String::FromUtf8("hello "), name); }
    // Doesn't divide the text: it hands the whole of it back through first and its length through
    // length.
    static void Split(Ref<String> text, Ref<String>& first, int32_t& length)
    {
        first = text;
        length = text->Length();
    }
    static Vector3 Double(Vector3 v) { return Vector3{v.x * 2, v.y * 2, v.z * 2}; }
    static void Fail(Ref<String> message) { zembla::RaiseArgumentException(message->ToUtf8().c_str()); }
    int32_t Describe(int32_t a, int32_t b) { return a + b; }

    float radius;
    Ref<String> label;
    bool disposed;
    Vector3 position;
    Mood mood;
    Ref<Array<int32_t>> samples;
    Ref<zembla::List<Ref<String>>> names;
    Tagged tagged;
    static int32_t s_Created;
};
} // namespace zembla_test
