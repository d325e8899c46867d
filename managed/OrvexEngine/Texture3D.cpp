/*
 * Creates volume textures, fills their levels from colour arrays and uploads them, each step
 * through a binding slot to the core. The order for a caller is constructor, SetPixels for the
 * levels it has, then Apply. Arguments are passed on unchecked.
 */
#include "managed/OrvexEngine/Texture3D.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::Array;
using zembla::BindingSlot;
using zembla::Ref;

void Texture3D::Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, depth, format, mipmap);
}

void Texture3D::Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth,
                                TextureFormat format, bool mipmap)
{
    static constinit BindingSlot<Texture3D_Internal_Create::Function> s_Binding{
        "OrvexEngine.Texture3D::Internal_Create(OrvexEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
        "OrvexEngine.TextureFormat,System.Boolean)"};
    // The format is sent as its number, so RGBAHalf arrives as 17; the depth follows the height in
    // the argument order.
    s_Binding(texture, width, height, depth, static_cast<int32_t>(format), mipmap);
}

void Texture3D::SetPixels(Ref<Array<Color>> colors)
{
    // Fills level 0 only. For a 4 x 4 x 4 texture that level is 4 x (4 * 4) = 64 colours.
    SetPixels(colors, 0);
}

void Texture3D::SetPixels(Ref<Array<Color>> colors, int32_t miplevel)
{
    static constinit BindingSlot<Texture3D_SetPixels::Function> s_Binding{
        "OrvexEngine.Texture3D::SetPixels(OrvexEngine.Color[],System.Int32)"};
    s_Binding(this, colors.Get(), miplevel);
}

void Texture3D::Apply()
{
    // Rebuilds the smaller levels, which replaces any that were set by hand; pass false to keep
    // those.
    Apply(true);
}

void Texture3D::Apply(bool updateMipmaps)
{
    static constinit BindingSlot<Texture3D_Apply::Function> s_Binding{
        "OrvexEngine.Texture3D::Apply(System.Boolean)"};
    s_Binding(this, updateMipmaps);
}

void ZemblaDescribe(zembla::ClassBuilder<Texture3D>& c)
{
    using T = Texture3D;
    c.Name("OrvexEngine", "Texture3D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr auto kPublic = zembla::kMethodAttrPublic;
    c.Method<&T::Ctor>(".ctor", kPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName);
    // SetPixels and Apply are overloaded, so a cast has to select each one, while the single
    // constructor needs none.
    c.Method<static_cast<void (T::*)(Ref<Array<Color>>)>(&T::SetPixels)>("SetPixels", kPublic);
    c.Method<static_cast<void (T::*)(Ref<Array<Color>>, int32_t)>(&T::SetPixels)>("SetPixels", kPublic);
    c.Method<static_cast<void (T::*)()>(&T::Apply)>("Apply", kPublic);
    c.Method<static_cast<void (T::*)(bool)>(&T::Apply)>("Apply", kPublic);
}
ZEMBLA_REGISTER(Texture3D);
} // namespace OrvexEngine
