/*
 * Reads a light's colour from the core through a by-reference binding and registers the type with
 * its getter.
 */
#include "managed/OrvexEngine/Light.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
Color Light::get_color()
{
    // The binding returns no result; it fills this local through the pointer, which stays valid
    // until the method returns.
    Color value{};
    INTERNAL_get_color(&value);
    return value;
}

void Light::INTERNAL_get_color(Color* value)
{
    static constinit zembla::BindingSlot<Light_ColorByRef::Function> s_Binding{
        "OrvexEngine.Light::INTERNAL_get_color(OrvexEngine.Color&)"};
    s_Binding(this, value);
}

void ZemblaDescribe(zembla::ClassBuilder<Light>& c)
{
    c.Name("OrvexEngine", "Light")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Light::get_color>("get_color", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Light);
} // namespace OrvexEngine
