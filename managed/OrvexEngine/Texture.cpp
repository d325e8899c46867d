/*
 * Lets scripts read a texture's size and texel size and set its sampler state, by forwarding each
 * call to the core. Every native call goes through a function-local binding slot that pairs a C++
 * function type with the text of a managed signature. Nothing is cached on this side, so each read
 * asks the core again. The size setters are the exception: they raise instead of calling the core.
 * The describe functions at the end give the class and its enums their managed names and flags.
 */
#include "managed/OrvexEngine/Texture.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Exception.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

namespace
{
[[noreturn]] void RaiseFixedSize()
{
    zembla::Raise(zembla::New<zembla::Exception>(zembla::String::FromUtf8(
        "Only render textures can change their size; other textures keep the size they "
        "were made with.")));
}
} // namespace

int32_t Texture::get_width()
{
    return Internal_GetWidth(this);
}

// The value is ignored, so even assigning the current width raises. The method is virtual, and a
// texture type whose size can change has to override it together with set_height.
void Texture::set_width(int32_t)
{
    RaiseFixedSize();
}

int32_t Texture::get_height()
{
    return Internal_GetHeight(this);
}

void Texture::set_height(int32_t)
{
    RaiseFixedSize();
}

int32_t Texture::Internal_GetWidth(Texture* texture)
{
    // Width and height share one function type, so the signature text is all that tells the two
    // slots apart; swapping the texts would still compile and would exchange the sizes. Being
    // constinit, the slot is ready before any call and needs no initialisation guard.
    static constinit BindingSlot<Texture_Internal_GetSize::Function> s_Binding{
        "OrvexEngine.Texture::Internal_GetWidth(OrvexEngine.Texture)"};
    return s_Binding(texture);
}

int32_t Texture::Internal_GetHeight(Texture* texture)
{
    static constinit BindingSlot<Texture_Internal_GetSize::Function> s_Binding{
        "OrvexEngine.Texture::Internal_GetHeight(OrvexEngine.Texture)"};
    return s_Binding(texture);
}

void Texture::set_filterMode(FilterMode mode)
{
    static constinit BindingSlot<Texture_SetInt::Function> s_Binding{
        "OrvexEngine.Texture::set_filterMode(OrvexEngine.FilterMode)"};
    // The enum crosses as its int32_t value, so Trilinear arrives as 2. The enumerators therefore
    // have to keep the core's numbering.
    s_Binding(this, static_cast<int32_t>(mode));
}

void Texture::set_anisoLevel(int32_t level)
{
    static constinit BindingSlot<Texture_SetInt::Function> s_Binding{
        "OrvexEngine.Texture::set_anisoLevel(System.Int32)"};
    s_Binding(this, level);
}

void Texture::set_wrapMode(TextureWrapMode mode)
{
    static constinit BindingSlot<Texture_SetInt::Function> s_Binding{
        "OrvexEngine.Texture::set_wrapMode(OrvexEngine.TextureWrapMode)"};
    s_Binding(this, static_cast<int32_t>(mode));
}

Vector2 Texture::get_texelSize()
{
    // The core writes its answer through the pointer. For a 256 x 128 texture that is (0.00390625,
    // 0.0078125).
    Vector2 value(0.0f, 0.0f);
    INTERNAL_get_texelSize(this, &value);
    return value;
}

void Texture::INTERNAL_get_texelSize(Texture* texture, Vector2* value)
{
    static constinit BindingSlot<Texture_INTERNAL_get_texelSize::Function> s_Binding{
        "OrvexEngine.Texture::INTERNAL_get_texelSize(OrvexEngine.Vector2&)"};
    s_Binding(texture, value);
}

void ZemblaDescribe(zembla::ClassBuilder<TextureFormat>& c)
{
    c.Name("OrvexEngine", "TextureFormat").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<FilterMode>& c)
{
    c.Name("OrvexEngine", "FilterMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextureWrapMode>& c)
{
    c.Name("OrvexEngine", "TextureWrapMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Texture>& c)
{
    using T = Texture;
    c.Name("OrvexEngine", "Texture").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // These flags have to agree with the header: the four size accessors are virtual there, and
    // the sampler setters and get_texelSize are not.
    constexpr auto kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrVirtual;
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_width>("get_width", kVirtual);
    c.Method<&T::set_width>("set_width", kVirtual);
    c.Method<&T::get_height>("get_height", kVirtual);
    c.Method<&T::set_height>("set_height", kVirtual);
    c.Method<&T::set_filterMode>("set_filterMode", kAccessor);
    c.Method<&T::set_anisoLevel>("set_anisoLevel", kAccessor);
    c.Method<&T::set_wrapMode>("set_wrapMode", kAccessor);
    c.Method<&T::get_texelSize>("get_texelSize", kAccessor);
}
ZEMBLA_REGISTER(Texture);
ZEMBLA_REGISTER(TextureFormat);
ZEMBLA_REGISTER(FilterMode);
ZEMBLA_REGISTER(TextureWrapMode);
} // namespace OrvexEngine
