/*
 * Defines value-based equality for ValueAttribute and describes fifteen attribute classes to the
 * type system. Each ZemblaDescribe overload fills a ClassBuilder with the namespace, name, image,
 * flags, fields and constructors under which a class is known, and the ZEMBLA_REGISTER lines at
 * the end put those classes on record. The strings and flags are therefore the metadata view of
 * classes whose C++ shape is declared in the header, and the two have to be changed together.
 */
#include "managed/OrvexEngine/Attributes.h"

#include "Platform/Zembla/Zembla.h"

namespace OrvexEngine
{
bool ValueAttribute::Equals(zembla::Ref<zembla::Object> other)
{
    // The type test has to come before the static_cast below, which does no checking of its own.
    // Null and objects of another kind compare unequal here.
    if (other.Get() == nullptr ||
        zembla_object_isinst(other.Get(), zembla::ClassOf<ValueAttribute>()) == nullptr)
        return false;
    zembla::Ref<zembla::Object> otherValue = static_cast<ValueAttribute*>(other.Get())->m_Value;
    // A null value cannot be asked for Equals, so it is settled here: two attributes that both
    // hold null are equal, and null against a held object is not.
    if (m_Value.Get() == nullptr)
        return otherValue.Get() == nullptr;
    // The held object's own Equals decides, so two attributes with distinct strings of the same
    // text can match. otherValue may still be null at this point and is passed on as it is.
    return m_Value->Equals(otherValue);
}

int32_t ValueAttribute::GetHashCode()
{
    if (m_Value.Get() == nullptr)
        return zembla::Object::GetHashCode();
    // The hash is that of the held value, in step with Equals, which also looks only at the value.
    return m_Value->GetHashCode();
}

void ZemblaDescribe(zembla::ClassBuilder<FormerlySerializedAsAttribute>& c)
{
    // The metadata namespace is OrvexEngine.Serialization although the C++ class sits in
    // OrvexEngine; a lookup by name has to use the longer one.
    c.Name("OrvexEngine.Serialization", "FormerlySerializedAsAttribute")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, FormerlySerializedAsAttribute, m_oldName, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<ValueAttribute>& c)
{
    c.Name("OrvexEngine", "ValueAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ValueAttribute, m_Value, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<RuleAttribute>& c)
{
    c.Name("OrvexEngine", "RuleAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RuleAttribute, m_Text, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<MarkerAttribute>& c)
{
    c.Name("OrvexEngine", "MarkerAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<SecondMarkerAttribute>& c)
{
    c.Name("OrvexEngine", "SecondMarkerAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<ThirdMarkerAttribute>& c)
{
    c.Name("OrvexEngine", "ThirdMarkerAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
namespace
{
// Shared by the sealed attributes of the OrvexEngine namespace. A class that must stay open for
// derivation, such as FieldAttribute, spells out its flags instead.
template <class A> void NameAttribute(zembla::ClassBuilder<A>& c, const char* name)
{
    c.Name("OrvexEngine", name).Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
// The flag set that .NET metadata gives an instance constructor; the two special-name bits go with
// the reserved name ".ctor".
constexpr uint32_t kCtor =
    zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<FieldAttribute>& c)
{
    c.Name("OrvexEngine", "FieldAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&FieldAttribute::Ctor>(".ctor", kCtor);
}
void ZemblaDescribe(zembla::ClassBuilder<HelpTextAttribute>& c)
{
    NameAttribute(c, "HelpTextAttribute");
    // InitOnly marks the field as readonly in the metadata only; the C++ Ctor still assigns it.
    ZEMBLA_FIELD(c, HelpTextAttribute, text, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    c.Method<&HelpTextAttribute::Ctor>(".ctor", kCtor);
}
void ZemblaDescribe(zembla::ClassBuilder<GapAttribute>& c)
{
    NameAttribute(c, "GapAttribute");
    ZEMBLA_FIELD(c, GapAttribute, height, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    // Ctor is overloaded, so its bare address would be ambiguous and the cast picks one. Both go
    // under ".ctor" and differ by parameters: the first stores the default height 8, the second
    // stores its argument, so 20 gives 20.
    c.Method<static_cast<void (GapAttribute::*)()>(&GapAttribute::Ctor)>(".ctor", kCtor);
    c.Method<static_cast<void (GapAttribute::*)(float)>(&GapAttribute::Ctor)>(".ctor", kCtor);
}
void ZemblaDescribe(zembla::ClassBuilder<ValueRangeAttribute>& c)
{
    NameAttribute(c, "ValueRangeAttribute");
    // The bounds are kept as passed, without ordering or clamping: Ctor(5, 1) leaves min at 5 and
    // max at 1.
    ZEMBLA_FIELD(c, ValueRangeAttribute, min, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    ZEMBLA_FIELD(c, ValueRangeAttribute, max, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    c.Method<&ValueRangeAttribute::Ctor>(".ctor", kCtor);
}
void ZemblaDescribe(zembla::ClassBuilder<LineRangeAttribute>& c)
{
    NameAttribute(c, "LineRangeAttribute");
    ZEMBLA_FIELD(c, LineRangeAttribute, low, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    ZEMBLA_FIELD(c, LineRangeAttribute, high, zembla::kFieldAttrPublic | zembla::kFieldAttrInitOnly);
    c.Method<&LineRangeAttribute::Ctor>(".ctor", kCtor);
}
void ZemblaDescribe(zembla::ClassBuilder<ComponentMarkerAttribute>& c)
{
    NameAttribute(c, "ComponentMarkerAttribute");
}
void ZemblaDescribe(zembla::ClassBuilder<PlainMarkerAttribute>& c)
{
    NameAttribute(c, "PlainMarkerAttribute");
}
void ZemblaDescribe(zembla::ClassBuilder<ApiVersionAttribute>& c)
{
    NameAttribute(c, "ApiVersionAttribute");
    // Described as private, though the C++ member is public, so reflection sees a non-public
    // field.
    ZEMBLA_FIELD(c, ApiVersionAttribute, version, zembla::kFieldAttrPrivate);
    c.Method<&ApiVersionAttribute::Ctor>(".ctor", kCtor);
}

void ZemblaDescribe(zembla::ClassBuilder<AssemblyIsEditorAssembly>& c)
{
    NameAttribute(c, "AssemblyIsEditorAssembly");
    c.Method<&AssemblyIsEditorAssembly::Ctor>(".ctor", kCtor);
}

// A new attribute class needs both a ZemblaDescribe overload above and a line in this list.
ZEMBLA_REGISTER(FormerlySerializedAsAttribute);
ZEMBLA_REGISTER(AssemblyIsEditorAssembly);
ZEMBLA_REGISTER(FieldAttribute);
ZEMBLA_REGISTER(HelpTextAttribute);
ZEMBLA_REGISTER(GapAttribute);
ZEMBLA_REGISTER(ValueRangeAttribute);
ZEMBLA_REGISTER(LineRangeAttribute);
ZEMBLA_REGISTER(ComponentMarkerAttribute);
ZEMBLA_REGISTER(PlainMarkerAttribute);
ZEMBLA_REGISTER(ApiVersionAttribute);
ZEMBLA_REGISTER(ValueAttribute);
ZEMBLA_REGISTER(RuleAttribute);
ZEMBLA_REGISTER(MarkerAttribute);
ZEMBLA_REGISTER(SecondMarkerAttribute);
ZEMBLA_REGISTER(ThirdMarkerAttribute);
} // namespace OrvexEngine
