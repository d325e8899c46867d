#include "managed/OrvexEngine/Attributes.h"

#include "Platform/Zembla/Zembla.h"

namespace OrvexEngine
{
bool ValueAttribute::Equals(zembla::Ref<zembla::Object> other)
{
    if (other.Get() == nullptr || zembla_object_isinst(other.Get(), zembla::ClassOf<ValueAttribute>()) == nullptr)
        return false;
    zembla::Ref<zembla::Object> otherValue = static_cast<ValueAttribute*>(other.Get())->m_Value;
    if (m_Value.Get() == nullptr)
        return otherValue.Get() == nullptr;
    return m_Value->Equals(otherValue);
}

int32_t ValueAttribute::GetHashCode()
{
    if (m_Value.Get() == nullptr)
        return zembla::Object::GetHashCode();
    return m_Value->GetHashCode();
}

void ZemblaDescribe(zembla::ClassBuilder<FormerlySerializedAsAttribute>& c)
{
    c.Name("OrvexEngine.Serialization", "FormerlySerializedAsAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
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
ZEMBLA_REGISTER(FormerlySerializedAsAttribute);
ZEMBLA_REGISTER(ValueAttribute);
ZEMBLA_REGISTER(RuleAttribute);
ZEMBLA_REGISTER(MarkerAttribute);
ZEMBLA_REGISTER(SecondMarkerAttribute);
ZEMBLA_REGISTER(ThirdMarkerAttribute);
} // namespace OrvexEngine
