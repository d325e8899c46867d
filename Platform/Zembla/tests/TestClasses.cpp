/*
 * Describes the test types to the runtime so that they can be found and used by name. For each
 * type a ZemblaDescribe overload fills a ClassBuilder with the name, image and flags and, where
 * there are some to show, the fields, methods and attributes; ZEMBLA_REGISTER then registers the
 * type. The managed names are given as text and can differ from the C++ names, so tests that look
 * a member up by name depend on the strings here.
 */
#include "Platform/Zembla/tests/TestClasses.h"

namespace zembla_test
{
using namespace zembla;

void ZemblaDescribe(ClassBuilder<SerializeField>& c)
{
    c.Name("OrvexEngine", "SerializeField").Image("OrvexEngine").Flags(kTypeAttrPublic | kTypeAttrSealed);
}
ZEMBLA_REGISTER(SerializeField);

void ZemblaDescribe(ClassBuilder<FormerlySerializedAsAttribute>& c)
{
    c.Name("OrvexEngine.Serialization", "FormerlySerializedAsAttribute")
        .Image("OrvexEngine")
        .Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, FormerlySerializedAsAttribute, m_oldName, kFieldAttrPrivate);
    // The ordinary C++ method Ctor gets the managed constructor name. Its single string parameter
    // matches the argument given with this attribute on Circle's position field.
    c.Method<&FormerlySerializedAsAttribute::Ctor>(".ctor", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(FormerlySerializedAsAttribute);

void ZemblaDescribe(ClassBuilder<Mood>& c)
{
    c.Name("AppScripts", "Mood").Image("AppScripts").Flags(kTypeAttrPublic);
}
void ZemblaDescribe(ClassBuilder<Small>& c)
{
    c.Name("AppScripts", "Small").Image("AppScripts").Flags(kTypeAttrPublic);
}
void ZemblaDescribe(ClassBuilder<Flag>& c)
{
    c.Name("AppScripts", "Flag").Image("AppScripts").Flags(kTypeAttrPublic);
}
ZEMBLA_REGISTER(Mood);
ZEMBLA_REGISTER(Small);
ZEMBLA_REGISTER(Flag);

void ZemblaDescribe(ClassBuilder<Vector3>& c)
{
    c.Name("OrvexEngine", "Vector3").Image("OrvexEngine").Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Vector3, x, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector3, y, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vector3, z, kFieldAttrPublic);
}
ZEMBLA_REGISTER(Vector3);

void ZemblaDescribe(ClassBuilder<Tagged>& c)
{
    c.Name("AppScripts", "Tagged").Image("AppScripts").Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Tagged, tag, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Tagged, count, kFieldAttrPublic);
}
ZEMBLA_REGISTER(Tagged);

void ZemblaDescribe(ClassBuilder<EngineObject>& c)
{
    // The managed name is "Object" in the "OrvexEngine" namespace, not EngineObject, so a lookup
    // by text has to use that name.
    c.Name("OrvexEngine", "Object").Image("OrvexEngine").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, EngineObject, m_InstanceID, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, EngineObject, m_CachedPtr, kFieldAttrPrivate);
}
ZEMBLA_REGISTER(EngineObject);

void ZemblaDescribe(ClassBuilder<Shape>& c)
{
    c.Name("AppScripts", "Shape").Image("AppScripts").Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Shape, sides, kFieldAttrPublic);
    c.Method<&Shape::Area>("Area", kMethodAttrPublic | kMethodAttrVirtual);
    // Two entries share the name "Describe" and a single int32 parameter: this plain method and
    // the generic definition after it. Name and parameter count alone don't tell them apart.
    c.Method<&Shape::Describe>("Describe", kMethodAttrPublic);
    c.GenericMethodDefinition("Describe", {&ClassOf<int32_t>()->byvalType}, kMethodAttrPublic);
}
ZEMBLA_REGISTER(Shape);

// The one storage for the static field. The description of Circle passes its address, as a static
// has no offset inside an instance.
int32_t Circle::s_Created = 0;

void ZemblaDescribe(ClassBuilder<Circle>& c)
{
    c.Name("AppScripts", "Circle").Image("AppScripts").Flags(kTypeAttrPublic | kTypeAttrSealed);
    c.Implements<IDisposable>();
    c.Attribute<SerializeField>();
    ZEMBLA_FIELD(c, Circle, radius, kFieldAttrPublic);
    // The fields mix visibility and markers: label is private but carries SerializeField, disposed
    // is private and flagged as not serialized, and radius is simply public. Changing a flag here
    // changes which of these combinations the tests see.
    ZEMBLA_FIELD(c, Circle, label, kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, Circle, disposed, kFieldAttrPrivate | kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, Circle, position, kFieldAttrPublic)
        .Attribute<FormerlySerializedAsAttribute>("m_Position");
    ZEMBLA_FIELD(c, Circle, mood, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Circle, samples, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Circle, names, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Circle, tagged, kFieldAttrPublic);
    c.StaticField("s_Created", &Circle::s_Created, kFieldAttrPublic);
    c.GenericMethodDefinition("Scale", {&ClassOf<float>()->byvalType}, kMethodAttrPublic);
    // The generic definition of Scale above has no C++ body behind it; this entry supplies one,
    // the float version, marked as an instance of a generic method.
    c.Method<&Circle::Scale>("Scale", kMethodAttrPublic).GenericInstance();
    c.Method<&Circle::Area>("Area", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&Circle::Dispose>("Dispose", kMethodAttrPublic | kMethodAttrVirtual).Attribute<SerializeField>();
    c.Method<&Circle::Add>("Add", kMethodAttrPublic);
    c.Method<&Circle::Greet>("Greet", kMethodAttrPublic);
    c.Method<&Circle::Split>("Split", kMethodAttrPublic);
    c.Method<&Circle::Double>("Double", kMethodAttrPublic);
    c.Method<&Circle::Fail>("Fail", kMethodAttrPublic);
    // The cast spells out the signature with two ints. In C++ this Describe hides the one that
    // Shape declares with one int, while in the metadata each class lists its own.
    c.Method<static_cast<int32_t (Circle::*)(int32_t, int32_t)>(&Circle::Describe)>("Describe",
                                                                                    kMethodAttrPublic);
}
ZEMBLA_REGISTER(Circle);
} // namespace zembla_test
