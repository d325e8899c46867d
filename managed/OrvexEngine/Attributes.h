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

// Field, class and assembly attributes of the canvas UI and the scripts:
// metadata only, nothing reads them at run time.
class FieldAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(FieldAttribute, zembla::Attribute)
public:
    void Ctor() {}
};

class HelpTextAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(HelpTextAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::String> text) { this->text = text; }

    zembla::Ref<zembla::String> text;
};

class GapAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(GapAttribute, zembla::Attribute)
public:
    static constexpr float kDefaultHeight = 8.0f;
    void Ctor() { height = kDefaultHeight; }
    void Ctor(float height) { this->height = height; }

    float height;
};

class ValueRangeAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ValueRangeAttribute, zembla::Attribute)
public:
    void Ctor(float min, float max)
    {
        this->min = min;
        this->max = max;
    }

    float min;
    float max;
};

class LineRangeAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(LineRangeAttribute, zembla::Attribute)
public:
    void Ctor(int32_t low, int32_t high)
    {
        this->low = low;
        this->high = high;
    }

    int32_t low;
    int32_t high;
};

class ComponentMarkerAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ComponentMarkerAttribute, zembla::Attribute)
public:
    void Ctor() {}
};

class PlainMarkerAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(PlainMarkerAttribute, zembla::Attribute)
public:
    void Ctor() {}
};

class ApiVersionAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ApiVersionAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::String> version) { this->version = version; }

    zembla::Ref<zembla::String> version;
};

// On an assembly: its scripts belong to the editor, never to a player.
class AssemblyIsEditorAssembly : public zembla::Attribute
{
    ZEMBLA_CLASS(AssemblyIsEditorAssembly, zembla::Attribute)
public:
    void Ctor() {}
};
} // namespace OrvexEngine
