#pragma once

// The engine API's small attribute classes, built from the custom-attribute
// data for the runtime's reflection.

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/String.h"

namespace OrvexEngine
{
// An older serialized name of the field it is attached to.
class FormerlySerializedAsAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(FormerlySerializedAsAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::String> oldName) { m_oldName = oldName; }
    zembla::Ref<zembla::String> get_oldName() { return m_oldName; }

    zembla::Ref<zembla::String> m_oldName;
};

// One value, in the engine's data always the text of a default value.
class ValueAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ValueAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::Object> value) { m_Value = value; }
    zembla::Ref<zembla::Object> get_Value() { return m_Value; }
    bool Equals(zembla::Ref<zembla::Object> other) override;
    int32_t GetHashCode() override;

    zembla::Ref<zembla::Object> m_Value;
};

// One text: given, or the text form of an enumeration value.
class RuleAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(RuleAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::String> text) { m_Text = text; }
    zembla::Ref<zembla::String> get_Text() { return m_Text; }

    zembla::Ref<zembla::String> m_Text;
};

class MarkerAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(MarkerAttribute, zembla::Attribute)
};

class SecondMarkerAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(SecondMarkerAttribute, zembla::Attribute)
};

class ThirdMarkerAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ThirdMarkerAttribute, zembla::Attribute)
};
} // namespace OrvexEngine
