/*
 * Creates render textures for scripts and forwards their properties, buffers and temporary
 * textures to native bindings. A constructor first makes the native texture, then sets its size,
 * depth, format and sRGB mode through the same setters scripts use. Temporary textures take
 * another path: every GetTemporary overload ends in the one with six arguments, and
 * ReleaseTemporary hands the texture back. Enums cross to the native side as 32-bit integers, and
 * references as plain pointers. The descriptions at the end publish the types and methods to the
 * runtime.
 */
#include "managed/OrvexEngine/RenderTexture.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

namespace
{
// QualitySettings.activeColorSpace, read through its binding: 1 is linear.
int32_t ActiveColorSpace()
{
    // The slot names a binding of another class, QualitySettings. The value is asked for on every
    // call and not cached, so each new texture sees the setting of that moment.
    static constinit BindingSlot<int32_t (*)()> s_Binding{
        "OrvexEngine.QualitySettings::get_activeColorSpace()"};
    return s_Binding();
}
} // namespace

void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
{
    // Has to come first: the setters below act on the native texture that this call makes.
    Internal_CreateRenderTexture(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    // The mode is fixed from the colour space at construction: 1 (linear) passes true, any other
    // value passes false. Nothing here updates it if the setting changes afterwards.
    Internal_SetSRGBReadWrite(this, ActiveColorSpace() == 1);
}

void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth)
{
    // Delegates the whole construction, so the order of creation and setters is kept in one place.
    Ctor(width, height, depth, RenderTextureFormat::Default);
}

void RenderTexture::Internal_CreateRenderTexture(RenderTexture* texture)
{
    static constinit BindingSlot<RenderTexture_Internal_CreateRenderTexture::Function> s_Binding{
        "OrvexEngine.RenderTexture::Internal_CreateRenderTexture(OrvexEngine.RenderTexture)"};
    // Nothing is returned, so the native texture can only be reached afterwards through the object
    // passed in.
    s_Binding(texture);
}

// Size accessors go through static functions that take the texture as an argument, because the
// bindings are declared that way: their signatures list a RenderTexture. Depth and format are
// bound as instance members, and their signatures do not list it.
int32_t RenderTexture::get_width()
{
    return Internal_GetWidth(this);
}

void RenderTexture::set_width(int32_t value)
{
    Internal_SetWidth(this, value);
}

int32_t RenderTexture::get_height()
{
    return Internal_GetHeight(this);
}

void RenderTexture::set_height(int32_t value)
{
    Internal_SetHeight(this, value);
}

int32_t RenderTexture::Internal_GetWidth(RenderTexture* texture)
{
    // Width and height share one function type, so the compiler cannot notice a swapped name. Only
    // the text selects which dimension is read.
    static constinit BindingSlot<RenderTexture_Internal_GetSize::Function> s_Binding{
        "OrvexEngine.RenderTexture::Internal_GetWidth(OrvexEngine.RenderTexture)"};
    return s_Binding(texture);
}

void RenderTexture::Internal_SetWidth(RenderTexture* texture, int32_t width)
{
    // Shares its function type with the height setter in the same way. The value is passed on
    // without a check for zero or negative sizes.
    static constinit BindingSlot<RenderTexture_Internal_SetSize::Function> s_Binding{
        "OrvexEngine.RenderTexture::Internal_SetWidth(OrvexEngine.RenderTexture,System.Int32)"};
    s_Binding(texture, width);
}

int32_t RenderTexture::Internal_GetHeight(RenderTexture* texture)
{
    static constinit BindingSlot<RenderTexture_Internal_GetSize::Function> s_Binding{
        "OrvexEngine.RenderTexture::Internal_GetHeight(OrvexEngine.RenderTexture)"};
    return s_Binding(texture);
}

void RenderTexture::Internal_SetHeight(RenderTexture* texture, int32_t height)
{
    static constinit BindingSlot<RenderTexture_Internal_SetSize::Function> s_Binding{
        "OrvexEngine.RenderTexture::Internal_SetHeight(OrvexEngine.RenderTexture,System.Int32)"};
    s_Binding(texture, height);
}

void RenderTexture::Internal_SetSRGBReadWrite(RenderTexture* texture, bool sRGB)
{
    // The signature uses the managed names, so the C++ bool appears as System.Boolean; it must not
    // be written as the C++ type.
    static constinit BindingSlot<RenderTexture_Internal_SetSRGBReadWrite::Function> s_Binding{
        "OrvexEngine.RenderTexture::Internal_SetSRGBReadWrite(OrvexEngine.RenderTexture,System.Boolean)"};
    s_Binding(texture, sRGB);
}

void RenderTexture::set_depth(int32_t bits)
{
    static constinit BindingSlot<RenderTexture_SetInt::Function> s_Binding{
        "OrvexEngine.RenderTexture::set_depth(System.Int32)"};
    // The depth is a number of bits, not an enum, and is passed on as given.
    s_Binding(this, bits);
}

RenderTextureFormat RenderTexture::get_format()
{
    static constinit BindingSlot<RenderTexture_get_format::Function> s_Binding{
        "OrvexEngine.RenderTexture::get_format()"};
    // The integer is cast back without a check, so a number outside the C++ enum would come
    // through unchanged.
    return static_cast<RenderTextureFormat>(s_Binding(this));
}

void RenderTexture::set_format(RenderTextureFormat format)
{
    // The text names the enum type while the function type takes an int32_t. Both setters that use
    // RenderTexture_SetInt pass a plain integer.
    static constinit BindingSlot<RenderTexture_SetInt::Function> s_Binding{
        "OrvexEngine.RenderTexture::set_format(OrvexEngine.RenderTextureFormat)"};
    s_Binding(this, static_cast<int32_t>(format));
}

void RenderTexture::DiscardContents()
{
    // Split in two like the size accessors: the instance method is what scripts call, and the
    // static one carries the binding with the texture as its argument.
    INTERNAL_CALL_DiscardContents(this);
}

void RenderTexture::INTERNAL_CALL_DiscardContents(RenderTexture* texture)
{
    static constinit BindingSlot<RenderTexture_INTERNAL_CALL_Notify::Function> s_Binding{
        "OrvexEngine.RenderTexture::INTERNAL_CALL_DiscardContents(OrvexEngine.RenderTexture)"};
    s_Binding(texture);
}

void RenderTexture::MarkRestoreExpected()
{
    INTERNAL_CALL_MarkRestoreExpected(this);
}

void RenderTexture::INTERNAL_CALL_MarkRestoreExpected(RenderTexture* texture)
{
    // Has the same function type as the discard binding, so again only the text separates two
    // calls with different effects.
    static constinit BindingSlot<RenderTexture_INTERNAL_CALL_Notify::Function> s_Binding{
        "OrvexEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected(OrvexEngine.RenderTexture)"};
    s_Binding(texture);
}

RenderBuffer RenderTexture::get_colorBuffer()
{
    // Zeroed first because the result arrives through the pointer; without that, a call that wrote
    // nothing would return indeterminate fields. What is returned is a copy of the two small
    // fields of RenderBuffer, not of any pixels.
    RenderBuffer buffer{};
    GetColorBuffer(&buffer);
    return buffer;
}

RenderBuffer RenderTexture::get_depthBuffer()
{
    RenderBuffer buffer{};
    GetDepthBuffer(&buffer);
    return buffer;
}

void RenderTexture::GetColorBuffer(RenderBuffer* buffer)
{
    // The trailing & in the signature marks a by-reference parameter, which on this side is the
    // pointer.
    static constinit BindingSlot<RenderTexture_GetBuffer::Function> s_Binding{
        "OrvexEngine.RenderTexture::GetColorBuffer(OrvexEngine.RenderBuffer&)"};
    s_Binding(this, buffer);
}

void RenderTexture::GetDepthBuffer(RenderBuffer* buffer)
{
    static constinit BindingSlot<RenderTexture_GetBuffer::Function> s_Binding{
        "OrvexEngine.RenderTexture::GetDepthBuffer(OrvexEngine.RenderBuffer&)"};
    s_Binding(this, buffer);
}

// Static, as the active texture is a single setting and not a property of one texture. The
// reference is unwrapped to a plain pointer without a null test here.
void RenderTexture::set_active(zembla::Ref<RenderTexture> texture)
{
    static constinit BindingSlot<RenderTexture_set_active::Function> s_Binding{
        "OrvexEngine.RenderTexture::set_active(OrvexEngine.RenderTexture)"};
    s_Binding(texture.Get());
}

zembla::Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                       RenderTextureFormat format,
                                                       RenderTextureReadWrite readWrite, int32_t antiAliasing)
{
    static constinit BindingSlot<RenderTexture_GetTemporary::Function> s_Binding{
        "OrvexEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,"
        "OrvexEngine.RenderTextureFormat,OrvexEngine.RenderTextureReadWrite,System.Int32)"};
    // The binding returns a plain pointer, which is wrapped at once so that callers hold a managed
    // reference. Size, depth and sample count are not checked on the way in.
    return zembla::Ref<RenderTexture>(s_Binding(width, height, depthBuffer, static_cast<int32_t>(format),
                                                static_cast<int32_t>(readWrite), antiAliasing));
}

zembla::Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                       RenderTextureFormat format)
{
    // The shorter overloads each call the full one directly and not each other. The defaults are
    // therefore repeated in all three, and a changed default has to be changed in each.
    return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1);
}

zembla::Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer)
{
    return GetTemporary(width, height, depthBuffer, RenderTextureFormat::Default,
                        RenderTextureReadWrite::Default, 1);
}

zembla::Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height)
{
    // GetTemporary(256, 128) becomes 256, 128, depth 0, default format, default read-write mode
    // and 1 sample. This is the only overload that chooses the depth itself.
    return GetTemporary(width, height, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Default, 1);
}

// The reference is taken by value, so the caller's own copy is not cleared and still points to the
// object after the release.
void RenderTexture::ReleaseTemporary(zembla::Ref<RenderTexture> texture)
{
    static constinit BindingSlot<RenderTexture_ReleaseTemporary::Function> s_Binding{
        "OrvexEngine.RenderTexture::ReleaseTemporary(OrvexEngine.RenderTexture)"};
    s_Binding(texture.Get());
}

void ZemblaDescribe(zembla::ClassBuilder<RenderTextureFormat>& c)
{
    c.Name("OrvexEngine", "RenderTextureFormat").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<RenderTextureReadWrite>& c)
{
    c.Name("OrvexEngine", "RenderTextureReadWrite").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<CubemapFace>& c)
{
    c.Name("OrvexEngine", "CubemapFace").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<RenderBuffer>& c)
{
    c.Name("OrvexEngine", "RenderBuffer").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Both fields are private to scripts, which receive the buffer as a value and pass it on.
    ZEMBLA_FIELD(c, RenderBuffer, m_RenderTextureInstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RenderBuffer, m_BufferPtr, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<RenderTexture>& c)
{
    using T = RenderTexture;
    c.Name("OrvexEngine", "RenderTexture")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Under the CLI rules a constructor is named .ctor and carries both special-name flags;
    // ordinary accessors carry only the first.
    constexpr auto kCtor =
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    // Used for the width and height accessors alone. Depth, format and the buffers are registered
    // without the virtual flag.
    constexpr auto kVirtual = kAccessor | zembla::kMethodAttrVirtual;
    // Ctor is overloaded, so the cast is needed to pick one; a bare &T::Ctor would be ambiguous as
    // a template argument.
    c.Method<static_cast<void (T::*)(int32_t, int32_t, int32_t, RenderTextureFormat)>(&T::Ctor)>(".ctor",
                                                                                                 kCtor);
    c.Method<static_cast<void (T::*)(int32_t, int32_t, int32_t)>(&T::Ctor)>(".ctor", kCtor);
    c.Method<static_cast<int32_t (T::*)()>(&T::get_width)>("get_width", kVirtual);
    c.Method<static_cast<void (T::*)(int32_t)>(&T::set_width)>("set_width", kVirtual);
    c.Method<static_cast<int32_t (T::*)()>(&T::get_height)>("get_height", kVirtual);
    c.Method<static_cast<void (T::*)(int32_t)>(&T::set_height)>("set_height", kVirtual);
    c.Method<&T::set_depth>("set_depth", kAccessor);
    c.Method<&T::get_format>("get_format", kAccessor);
    c.Method<&T::set_format>("set_format", kAccessor);
    c.Method<&T::DiscardContents>("DiscardContents", zembla::kMethodAttrPublic);
    c.Method<&T::MarkRestoreExpected>("MarkRestoreExpected", zembla::kMethodAttrPublic);
    c.Method<&T::get_colorBuffer>("get_colorBuffer", kAccessor);
    c.Method<&T::get_depthBuffer>("get_depthBuffer", kAccessor);
    c.Method<&T::set_active>("set_active", kAccessor);
    using Temporary6 =
        zembla::Ref<T> (*)(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite, int32_t);
    using Temporary4 = zembla::Ref<T> (*)(int32_t, int32_t, int32_t, RenderTextureFormat);
    using Temporary3 = zembla::Ref<T> (*)(int32_t, int32_t, int32_t);
    using Temporary2 = zembla::Ref<T> (*)(int32_t, int32_t);
    constexpr auto kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    // All four are registered under one name and differ only in their parameter lists. An overload
    // added to the class needs its own pointer type and line here to be described to scripts.
    c.Method<static_cast<Temporary6>(&T::GetTemporary)>("GetTemporary", kStatic);
    c.Method<static_cast<Temporary4>(&T::GetTemporary)>("GetTemporary", kStatic);
    c.Method<static_cast<Temporary3>(&T::GetTemporary)>("GetTemporary", kStatic);
    c.Method<static_cast<Temporary2>(&T::GetTemporary)>("GetTemporary", kStatic);
    c.Method<&T::ReleaseTemporary>("ReleaseTemporary", kStatic);
}
ZEMBLA_REGISTER(RenderTextureFormat);
ZEMBLA_REGISTER(RenderTextureReadWrite);
ZEMBLA_REGISTER(CubemapFace);
ZEMBLA_REGISTER(RenderBuffer);
ZEMBLA_REGISTER(RenderTexture);
} // namespace OrvexEngine
