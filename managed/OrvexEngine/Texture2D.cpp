/*
 * Creates 2D textures and moves pixels between script arrays and the core. The short overloads
 * fill in defaults and call the fuller ones, which end in one binding slot per native function.
 * SetPixel and SetPixels32 work on the CPU copy, so a caller makes its edits first and then calls
 * Apply once to upload them. Nothing is validated here: sizes, levels and coordinates reach the
 * core as given, and results come back as the core returned them.
 */
#include "managed/OrvexEngine/Texture2D.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

#include <algorithm>

namespace OrvexEngine
{
using zembla::Array;
using zembla::BindingSlot;
using zembla::Ref;

void Texture2D::Ctor(int32_t width, int32_t height)
{
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    // The false marks the data as sRGB; a caller with linear data, such as a normal map, needs the
    // overload that takes linear.
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear)
{
    Internal_Create(this, width, height, format, mipmap, linear, nullptr);
}

// All three constructors meet here and pass null for nativeTexture, which asks the core to make
// the texture itself. The format travels as its number, so RGBA32 arrives as 4.
void Texture2D::Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, void* nativeTexture)
{
    static constinit BindingSlot<Texture2D_Internal_Create::Function> s_Binding{
        "OrvexEngine.Texture2D::Internal_Create(OrvexEngine.Texture2D,System.Int32,System.Int32,"
        "OrvexEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)"};
    s_Binding(texture, width, height, static_cast<int32_t>(format), mipmap, linear, nativeTexture);
}

Ref<Texture2D> Texture2D::get_whiteTexture()
{
    static constinit BindingSlot<Texture2D_get_whiteTexture::Function> s_Binding{
        "OrvexEngine.Texture2D::get_whiteTexture()"};
    // No texture is created on this side; the core's pointer is only wrapped in a Ref.
    return Ref<Texture2D>(s_Binding());
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    // The address is that of this call's own copy of the colour, so it is valid only until the
    // call returns. ReadPixels passes its rectangle in the same way.
    INTERNAL_CALL_SetPixel(this, x, y, &color);
}

void Texture2D::INTERNAL_CALL_SetPixel(Texture2D* texture, int32_t x, int32_t y, Color* color)
{
    static constinit BindingSlot<Texture2D_INTERNAL_CALL_SetPixel::Function> s_Binding{
        "OrvexEngine.Texture2D::INTERNAL_CALL_SetPixel(OrvexEngine.Texture2D,System.Int32,System.Int32,"
        "OrvexEngine.Color&)"};
    s_Binding(texture, x, y, color);
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    // The core fills this local through the pointer; it starts as transparent black so that it
    // never holds an indeterminate value.
    Color color(0.0f, 0.0f, 0.0f, 0.0f);
    INTERNAL_CALL_GetPixelBilinear(this, u, v, &color);
    return color;
}

void Texture2D::INTERNAL_CALL_GetPixelBilinear(Texture2D* texture, float u, float v, Color* color)
{
    static constinit BindingSlot<Texture2D_INTERNAL_CALL_GetPixelBilinear::Function> s_Binding{
        "OrvexEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(OrvexEngine.Texture2D,System.Single,System.Single,"
        "OrvexEngine.Color&)"};
    s_Binding(texture, u, v, color);
}

void Texture2D::SetPixels32(Ref<Array<Color32>> colors)
{
    // Level 0 is the full-size image. The smaller levels are left alone until Apply rebuilds them
    // or they are set one by one.
    SetPixels32(colors, 0);
}

void Texture2D::SetPixels32(Ref<Array<Color32>> colors, int32_t miplevel)
{
    SetAllPixels32(colors.Get(), miplevel);
}

void Texture2D::SetAllPixels32(Array<Color32>* colors, int32_t miplevel)
{
    static constinit BindingSlot<Texture2D_SetAllPixels32::Function> s_Binding{
        "OrvexEngine.Texture2D::SetAllPixels32(OrvexEngine.Color32[],System.Int32)"};
    s_Binding(this, colors, miplevel);
}

bool Texture2D::LoadImage(Ref<Array<uint8_t>> data)
{
    // False keeps the CPU copy, so the pixels can still be read or changed after loading.
    return LoadImage(data, false);
}

bool Texture2D::LoadImage(Ref<Array<uint8_t>> data, bool markNonReadable)
{
    static constinit BindingSlot<Texture2D_LoadImage::Function> s_Binding{
        "OrvexEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)"};
    return s_Binding(this, data.Get(), markNonReadable);
}

Ref<Array<Color>> Texture2D::GetPixels()
{
    return GetPixels(0);
}

Ref<Array<Color>> Texture2D::GetPixels(int32_t miplevel)
{
    // The shift count wraps at 32 as the managed shift does.
    const int32_t shift = miplevel & 31;
    // Halving stops at one texel, because the shift alone would reach 0 on the short side. A 256 x
    // 64 texture at level 7 gives 256 >> 7 = 2 and 64 >> 7 = 0, raised to 1, so the block asked
    // for is 2 x 1.
    const int32_t width = std::max(1, get_width() >> shift);
    const int32_t height = std::max(1, get_height() >> shift);
    // The level is passed on unmasked, so only the block size wraps. Level 32 asks for a full-size
    // block but still names level 32, and the core decides what to do with it.
    return GetPixels(0, 0, width, height, miplevel);
}

Ref<Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                       int32_t miplevel)
{
    static constinit BindingSlot<Texture2D_GetPixels::Function> s_Binding{
        "OrvexEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)"};
    // The binding hands back a plain array pointer that is wrapped without a type check, so the
    // element type in the binding's declaration must match the Ref. GetPixels32 and EncodeToPNG
    // rely on the same match.
    return Ref<Array<Color>>::FromObjectUnchecked(s_Binding(this, x, y, blockWidth, blockHeight, miplevel));
}

Ref<Array<Color32>> Texture2D::GetPixels32()
{
    return GetPixels32(0);
}

Ref<Array<Color32>> Texture2D::GetPixels32(int32_t miplevel)
{
    static constinit BindingSlot<Texture2D_GetPixels32::Function> s_Binding{
        "OrvexEngine.Texture2D::GetPixels32(System.Int32)"};
    return Ref<Array<Color32>>::FromObjectUnchecked(s_Binding(this, miplevel));
}

void Texture2D::Apply()
{
    // Rebuilds the mipmaps from level 0 and keeps the texture readable. Mip levels filled by hand
    // through SetPixels32 would be overwritten, so such a caller should use the other overload
    // with updateMipmaps false.
    Apply(true, false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    static constinit BindingSlot<Texture2D_Apply::Function> s_Binding{
        "OrvexEngine.Texture2D::Apply(System.Boolean,System.Boolean)"};
    // Passing true for makeNoLongerReadable ends pixel access: later reads and writes of pixels
    // raise OrvexException.
    s_Binding(this, updateMipmaps, makeNoLongerReadable);
}

bool Texture2D::Resize(int32_t width, int32_t height)
{
    // Goes straight to the core and does not use the inherited set_width and set_height, which
    // still raise for this class. The result is the core's own success flag.
    return Internal_ResizeWH(width, height);
}

bool Texture2D::Internal_ResizeWH(int32_t width, int32_t height)
{
    static constinit BindingSlot<Texture2D_Internal_ResizeWH::Function> s_Binding{
        "OrvexEngine.Texture2D::Internal_ResizeWH(System.Int32,System.Int32)"};
    return s_Binding(this, width, height);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    INTERNAL_CALL_ReadPixels(this, &source, destX, destY, true);
}

void Texture2D::INTERNAL_CALL_ReadPixels(Texture2D* texture, Rect* source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps)
{
    static constinit BindingSlot<Texture2D_INTERNAL_CALL_ReadPixels::Function> s_Binding{
        "OrvexEngine.Texture2D::INTERNAL_CALL_ReadPixels(OrvexEngine.Texture2D,OrvexEngine.Rect&,System.Int32,"
        "System.Int32,System.Boolean)"};
    s_Binding(texture, source, destX, destY, recalculateMipMaps);
}

Ref<Array<uint8_t>> Texture2D::EncodeToPNG()
{
    static constinit BindingSlot<Texture2D_EncodeToPNG::Function> s_Binding{
        "OrvexEngine.Texture2D::EncodeToPNG()"};
    return Ref<Array<uint8_t>>::FromObjectUnchecked(s_Binding(this));
}

void ZemblaDescribe(zembla::ClassBuilder<Texture2D>& c)
{
    using T = Texture2D;
    c.Name("OrvexEngine", "Texture2D")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The runtime recognises a constructor by the name .ctor together with both special-name
    // flags, so all three overloads carry them.
    constexpr auto kCtor =
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
    constexpr auto kPublic = zembla::kMethodAttrPublic;
    // Overloads share one managed name, so each cast picks the C++ function by its exact parameter
    // list. A changed signature in the header must be changed here too, or the cast no longer
    // compiles. The five-argument GetPixels and the internal helpers are not described.
    c.Method<static_cast<void (T::*)(int32_t, int32_t)>(&T::Ctor)>(".ctor", kCtor);
    c.Method<static_cast<void (T::*)(int32_t, int32_t, TextureFormat, bool)>(&T::Ctor)>(".ctor", kCtor);
    c.Method<static_cast<void (T::*)(int32_t, int32_t, TextureFormat, bool, bool)>(&T::Ctor)>(".ctor", kCtor);
    c.Method<&T::get_whiteTexture>("get_whiteTexture", kPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::SetPixel>("SetPixel", kPublic);
    c.Method<&T::GetPixelBilinear>("GetPixelBilinear", kPublic);
    c.Method<static_cast<void (T::*)(Ref<Array<Color32>>)>(&T::SetPixels32)>("SetPixels32", kPublic);
    c.Method<static_cast<void (T::*)(Ref<Array<Color32>>, int32_t)>(&T::SetPixels32)>("SetPixels32", kPublic);
    c.Method<static_cast<bool (T::*)(Ref<Array<uint8_t>>)>(&T::LoadImage)>("LoadImage", kPublic);
    c.Method<static_cast<bool (T::*)(Ref<Array<uint8_t>>, bool)>(&T::LoadImage)>("LoadImage", kPublic);
    c.Method<static_cast<Ref<Array<Color>> (T::*)()>(&T::GetPixels)>("GetPixels", kPublic);
    c.Method<static_cast<Ref<Array<Color>> (T::*)(int32_t)>(&T::GetPixels)>("GetPixels", kPublic);
    c.Method<static_cast<Ref<Array<Color32>> (T::*)()>(&T::GetPixels32)>("GetPixels32", kPublic);
    c.Method<static_cast<Ref<Array<Color32>> (T::*)(int32_t)>(&T::GetPixels32)>("GetPixels32", kPublic);
    c.Method<static_cast<void (T::*)()>(&T::Apply)>("Apply", kPublic);
    c.Method<static_cast<void (T::*)(bool, bool)>(&T::Apply)>("Apply", kPublic);
    c.Method<&T::Resize>("Resize", kPublic);
    c.Method<&T::ReadPixels>("ReadPixels", kPublic);
    c.Method<&T::EncodeToPNG>("EncodeToPNG", kPublic);
}
ZEMBLA_REGISTER(Texture2D);
} // namespace OrvexEngine
