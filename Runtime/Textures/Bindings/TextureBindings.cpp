// Native side of the scripts' textures (Texture, Texture2D, Texture3D).

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Conversion/PixelConversion.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/Texture2D/ScreenReadAllowed.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Texture3D.h"

namespace OrvexEngine
{
namespace
{
// The pixel functions below reinterpret whole arrays of script colours as native ones, and element
// n lands in the right place just because the sizes agree. The check covers size alone, so the
// channel order of the two types must be kept equal by hand.
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && sizeof(Color32) == sizeof(ColorRGBA32),
              "colours cross as their native layout");

// T is named by the caller and Handle is deduced, so one helper serves Texture, Texture2D and
// Texture3D handles. The compiler does not relate the two types, so each call has to name the
// native class that fits its handle.
template <class T, class Handle> T& Self(Handle* handle)
{
    return *ScriptingSelfUnwrap<T>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// Ties a new native object to the managed object that asked for it.
void LinkToManaged(::Object& native, Object* managed)
{
    ScriptingObjectPtr handle = reinterpret_cast<ScriptingObjectPtr>(managed);
    // With no managed object there is nothing to tie, and the native object is left as it is.
    if (handle == nullptr)
        return;
    // The link runs both ways: the managed object receives the native pointer and instance ID, and
    // the native object remembers the handle. Setting one side alone would leave a lookup from the
    // other side without its partner.
    ScriptingObjectSetCachedPtr(handle, &native);
    ScriptingObjectSetInstanceID(handle, native.GetInstanceID());
    native.SetCachedScriptingObject(handle);
}

// The texture behind the handle, refused with OrvexException when its pixels
// have no readable copy.
::Texture2D& Readable(Texture2D* handle)
{
    ::Texture2D& texture = Self<::Texture2D>(handle);
    // RaiseOrvexException does not return, so the reference below is handed out just for a
    // readable texture. Callers use it as their first step, which puts the refusal ahead of their
    // other argument checks.
    if (!texture.IsReadable())
        RaiseOrvexException(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
            "can make the texture readable in the Texture Import Settings.",
            texture.GetName());
    return texture;
}

// Shared by the 2D and 3D create functions. As control does not come back, whatever must be
// released has to be released before this is called.
[[noreturn]] void RaiseInvalidParameters()
{
    RaiseOrvexException("Failed to create texture because of invalid parameters.");
}

// ---- Texture ----------------------------------------------------------------------

int32_t Texture_CUSTOM_Internal_GetWidth(Texture* texture)
{
    return Self<::Texture>(texture).GetDataWidth();
}

int32_t Texture_CUSTOM_Internal_GetHeight(Texture* texture)
{
    return Self<::Texture>(texture).GetDataHeight();
}

// The three setters in this group take the script's enum or level as a plain integer and pass it
// on unchanged, which is why they can share one binding type at registration.
void Texture_Set_Custom_PropFilterMode(Texture* self, int32_t mode)
{
    Self<::Texture>(self).SetFilterMode(mode);
}

void Texture_Set_Custom_PropAnisoLevel(Texture* self, int32_t level)
{
    Self<::Texture>(self).SetAnisoLevel(level);
}

void Texture_Set_Custom_PropWrapMode(Texture* self, int32_t mode)
{
    Self<::Texture>(self).SetWrapMode(mode);
}

void Texture_CUSTOM_INTERNAL_get_texelSize(Texture* self, Vector2* value)
{
    const ::Texture& texture = Self<::Texture>(self);
    *value = Vector2(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}

// ---- Texture2D --------------------------------------------------------------------

void Texture2D_CUSTOM_Internal_Create(Texture2D* managed, int32_t width, int32_t height, int32_t format,
                                      bool mipmap, bool linear, void* nativeTexture)
{
    // The instance ID is allocated as part of creation because LinkToManaged later copies it into
    // the managed object.
    auto* texture = static_cast<::Texture2D*>(
        AllocateInstanceID(ProduceObjectOfClass<::Texture2D>(kMemTexture, kCreationModeRegister)));
    texture->Reset();
    // The mipmap switch becomes an init flag here. On failure the native texture is destroyed
    // before the exception is raised, since nothing after the raise runs; the managed object has
    // not been linked yet, so it keeps no pointer to the destroyed texture.
    if (!texture->InitTexture(width, height, static_cast<::TextureFormat>(format),
                              mipmap ? kTextureInitMipMaps : 0, 1, -1, nativeTexture))
    {
        DestroyAndFreeObject(texture);
        RaiseInvalidParameters();
    }
    // Note the inversion: a linear texture stores 0, any other stores 1.
    texture->SetStoredColorSpace(linear ? 0 : 1);
    // Linked before AwakeAfterLoad, so the native texture already knows its managed object when it
    // is awakened.
    LinkToManaged(*texture, managed);
    texture->AwakeAfterLoad(4);
}

Texture2D* Texture2D_Get_Custom_PropWhiteTexture()
{
    ::Texture2D* texture = GetBuiltinWhiteTexture();
    return texture != nullptr ? reinterpret_cast<Texture2D*>(ScriptingWrapperFor(texture)) : nullptr;
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(Texture2D* self, int32_t x, int32_t y, Color* color)
{
    // The caller's colour read where it lies, a channel at a time: copied
    // whole, its one wide load waits for the caller's two narrower stores.
    Readable(self).SetPixel(0, x, y, *reinterpret_cast<const ColorRGBAf*>(color));
}

void Texture2D_CUSTOM_INTERNAL_CALL_GetPixelBilinear(Texture2D* self, float u, float v, Color* color)
{
    // The sample is taken from mip level 0, whatever other levels the texture has.
    const ColorRGBAf value = Readable(self).GetPixelBilinear(0, u, v);
    *color = Color(value.r, value.g, value.b, value.a);
}

// Replaces the pixels of one whole mip level. A texture that is not readable raises an exception,
// while a bad level is just logged and the call returns with the texture unchanged.
void Texture2D_CUSTOM_SetAllPixels32(Texture2D* self, zembla::Array<Color32>* colors, int32_t mipLevel)
{
    ::Texture2D& texture = Readable(self);
    const int mipCount = texture.CountMipmaps();
    // Levels count from 0, so a texture with 3 levels accepts 0, 1 and 2 and refuses 3.
    if (mipLevel < 0 || mipLevel >= mipCount)
    {
        ErrorStringObject(
            FormatString("SetPixels32 failed: invalid miplevel, must be between 0 and %d", mipCount).c_str(),
            texture.GetInstanceID());
        return;
    }
    // A null array is passed on as a null pointer with count 0, so pointer and length agree and
    // Length() is not called on null.
    const int32_t count = colors != nullptr ? colors->Length() : 0;
    const ColorRGBA32* data =
        colors != nullptr ? reinterpret_cast<const ColorRGBA32*>(colors->Data()) : nullptr;
    texture.SetPixels32(mipLevel, data, count);
}

// Uses Self and not Readable, so a texture without a readable copy is accepted as the target of a
// load, unlike in the pixel getters and setters.
bool Texture2D_CUSTOM_LoadImage(Texture2D* self, zembla::Array<uint8_t>* bytes, bool markNonReadable)
{
    ::Texture2D& texture = Self<::Texture2D>(self);
    const ::TextureFormat format = texture.GetTextureFormat();
    // Compression follows the format the texture has before the load: a DXT1, DXT3 or DXT5 texture
    // asks for a compressed result, any other format does not.
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    const uint8_t* data = bytes != nullptr ? bytes->Data() : nullptr;
    const size_t size = bytes != nullptr ? static_cast<size_t>(bytes->Length()) : 0;
    return LoadImage(texture, data, size, compress, markNonReadable);
}

zembla::Array<Color>* Texture2D_CUSTOM_GetPixels(Texture2D* self, int32_t x, int32_t y, int32_t blockWidth,
                                                 int32_t blockHeight, int32_t mipLevel)
{
    ::Texture2D& texture = Readable(self);
    // A negative side is the core's to report; the block then has no pixels.
    const int64_t count = static_cast<int64_t>(std::max(blockWidth, 0)) * std::max(blockHeight, 0);
    // The product was formed in 64 bits. A block of 65536 x 65536 gives 4294967296, which 32 bits
    // would turn into 0; here it is refused before the count is narrowed to the array's 32-bit
    // length.
    if (count > INT32_MAX)
        RaiseOrvexException("GetPixels block of %d x %d pixels is too large", blockWidth, blockHeight);
    // The core writes every element of a block it reads; a failed read
    // leaves zeroed elements.
    zembla::Ref<zembla::Array<Color>> colors =
        zembla::Array<Color>::NewUninitialized(static_cast<int32_t>(count));
    if (!texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel,
                           reinterpret_cast<ColorRGBAf*>(colors->Data()), 0))
        std::memset(colors->Data(), 0, static_cast<size_t>(count) * sizeof(Color));
    return colors.Get();
}

// Returns one mip level as a new array, or null after logging an error when the level is out of
// range. A read that fails for a valid level still returns an array of full length.
zembla::Array<Color32>* Texture2D_CUSTOM_GetPixels32(Texture2D* self, int32_t mipLevel)
{
    ::Texture2D& texture = Readable(self);
    const int mipCount = texture.CountMipmaps();
    if (mipLevel < 0 || mipLevel >= mipCount)
    {
        ErrorStringObject(
            FormatString("GetPixels32 failed: invalid miplevel, must be between 0 and %d", mipCount).c_str(),
            texture.GetInstanceID());
        return nullptr;
    }
    const int minimum = GetMinimumTextureMipSizeForFormat(texture.GetTextureFormat());
    // Each level halves the side, but not below the smallest size the format can store. If that
    // minimum is 4, a 64 wide texture has 64 >> 3 = 8 at level 3, while level 5 gives 2 and is
    // raised to 4. The array length comes from these sides, so they must match the level
    // GetPixels32 writes.
    const int width = std::max(texture.GetDataWidth() >> mipLevel, minimum);
    const int height = std::max(texture.GetDataHeight() >> mipLevel, minimum);
    const int32_t count = width * height;
    // A level the core copies or converts row by row fills every element, so
    // the array is not cleared first; any other level (or a failed read) gets
    // zeroed elements as before.
    const ::TextureFormat format = texture.GetTextureFormat();
    // RGBA32 is already the target layout and needs no converter; another format qualifies just
    // when a row converter to RGBA32 exists. Answering true for a format that is not fully written
    // would hand scripts uninitialised memory.
    const bool fillsEveryElement =
        !IsCompressedTextureFormat(format) && !IsHalfFormat(format) && !IsFloatFormat(format) &&
        (format == kTexFormatRGBA32 || MakeRowConverter(format, kTexFormatRGBA32).IsValid());
    // The array from New is zeroed already, so the memset after a failed read is needed just for
    // the uninitialised one.
    zembla::Ref<zembla::Array<Color32>> colors = fillsEveryElement
                                                     ? zembla::Array<Color32>::NewUninitialized(count)
                                                     : zembla::Array<Color32>::New(count);
    // The new array's memory is cold: a large level is streamed into it.
    if (!texture.GetPixels32(mipLevel, reinterpret_cast<ColorRGBA32*>(colors->Data()), count, true) &&
        fillsEveryElement)
        std::memset(colors->Data(), 0, static_cast<size_t>(count) * sizeof(Color32));
    return colors.Get();
}

// With makeNoLongerReadable set, later calls that go through Readable can be refused, so this
// belongs after the last pixel access.
void Texture2D_CUSTOM_Apply(Texture2D* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Readable(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_CUSTOM_Internal_ResizeWH(Texture2D* self, int32_t width, int32_t height)
{
    ::Texture2D& texture = Readable(self);
    // Only the size is new: the present format and the presence of mipmaps are read from the
    // texture and passed back in.
    return texture.Resize(width, height, texture.GetTextureFormat(), texture.HasMipMap());
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(Texture2D* self, Rect* source, int32_t destX, int32_t destY,
                                               bool recalculateMipMaps)
{
    ::Texture2D& texture = Readable(self);
    // Tested after the readable check and before any pixel is fetched from the screen.
    if (!IsScreenReadAllowed())
        RaiseSecurityException(
            "Reading from the screen is not allowed when you have used a downloaded texture "
            "without proper crossdomain.xml authorization");
    // Devices whose images start at the top row hand back rows in the other order.
    const bool flip = GetGraphicsCaps().uvStartsAtTop;
    // The script rectangle is in floats and the casts cut towards zero: 10.9 becomes 10 and -0.5
    // becomes 0. Position and size are cut separately, so x 0.6 with width 1.6 reads one column
    // starting at 0.
    texture.ReadPixels(0, static_cast<int>(source->x), static_cast<int>(source->y),
                       static_cast<int>(source->width), static_cast<int>(source->height), destX, destY, flip,
                       recalculateMipMaps);
}

// Null tells the script that encoding failed; an encoder that succeeds with no bytes gives an
// empty array instead.
zembla::Array<uint8_t>* Texture2D_CUSTOM_EncodeToPNG(Texture2D* self)
{
    ::Texture2D& texture = Readable(self);
    // The encoded size is not known in advance, so the bytes gather in a temporary buffer and the
    // managed array is then created at the exact length.
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    if (!texture.EncodeToPNG(encoded))
        return nullptr;
    // Every element is copied from the encoded bytes.
    zembla::Ref<zembla::Array<uint8_t>> bytes =
        zembla::Array<uint8_t>::NewUninitialized(static_cast<int32_t>(encoded.size()));
    // An empty buffer may have a null data pointer, which memcpy does not allow even for a length
    // of 0.
    if (!encoded.empty())
        std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    return bytes.Get();
}

// ---- Texture3D --------------------------------------------------------------------

void Texture3D_CUSTOM_Internal_Create(Texture3D* managed, int32_t width, int32_t height, int32_t depth,
                                      int32_t format, bool mipmap)
{
    // Follows the same order as the 2D version: create with an instance ID, reset, initialise,
    // link, awaken. There is no colour space or native texture argument for volumes.
    auto* texture = static_cast<::Texture3D*>(
        AllocateInstanceID(ProduceObjectOfClass<::Texture3D>(kMemTexture, kCreationModeRegister)));
    texture->Reset();
    if (!texture->InitTexture(width, height, depth, static_cast<::TextureFormat>(format), mipmap))
    {
        // Destroyed before the raise, which does not return, and before any link to the managed
        // object exists.
        DestroyAndFreeObject(texture);
        RaiseInvalidParameters();
    }
    LinkToManaged(*texture, managed);
    texture->AwakeAfterLoad(4);
}

void Texture3D_CUSTOM_SetPixels(Texture3D* self, zembla::Array<Color>* colors, int32_t mipLevel)
{
    ::Texture3D& texture = Self<::Texture3D>(self);
    const int32_t count = colors != nullptr ? colors->Length() : 0;
    const ColorRGBAf* data =
        colors != nullptr ? reinterpret_cast<const ColorRGBAf*>(colors->Data()) : nullptr;
    // The argument order differs from Texture2D::SetPixels32, which takes the level first. Count
    // and level are both int32_t, so swapping them would still compile. A null array again becomes
    // a null pointer with count 0.
    texture.SetPixels(data, count, mipLevel);
}

void Texture3D_CUSTOM_Apply(Texture3D* self, bool updateMipmaps)
{
    Self<::Texture3D>(self).Apply(updateMipmaps);
}
} // namespace

void RegisterTextureBindings()
{
    // Width and height have the same signature and so the same binding type; nothing but the name
    // string tells them apart for the registry.
    RegisterNativeBinding<Texture_Internal_GetSize>("OrvexEngine.Texture::Internal_GetWidth",
                                                    &Texture_CUSTOM_Internal_GetWidth);
    RegisterNativeBinding<Texture_Internal_GetSize>("OrvexEngine.Texture::Internal_GetHeight",
                                                    &Texture_CUSTOM_Internal_GetHeight);
    RegisterNativeBinding<Texture_SetInt>("OrvexEngine.Texture::set_filterMode",
                                          &Texture_Set_Custom_PropFilterMode);
    RegisterNativeBinding<Texture_SetInt>("OrvexEngine.Texture::set_anisoLevel",
                                          &Texture_Set_Custom_PropAnisoLevel);
    RegisterNativeBinding<Texture_SetInt>("OrvexEngine.Texture::set_wrapMode",
                                          &Texture_Set_Custom_PropWrapMode);
    RegisterNativeBinding<Texture_INTERNAL_get_texelSize>("OrvexEngine.Texture::INTERNAL_get_texelSize",
                                                          &Texture_CUSTOM_INTERNAL_get_texelSize);
// Member has to be a string literal, because it is joined to the class prefix by literal
// concatenation: "Apply" becomes "OrvexEngine.Texture2D::Apply". Binding is a type and Callback a
// plain function name whose address the macro takes.
#define ORVEX_REGISTER(Binding, Member, Callback)                                                            \
    RegisterNativeBinding<Binding>("OrvexEngine.Texture2D::" Member, &Callback)
    ORVEX_REGISTER(Texture2D_Internal_Create, "Internal_Create", Texture2D_CUSTOM_Internal_Create);
    ORVEX_REGISTER(Texture2D_get_whiteTexture, "get_whiteTexture", Texture2D_Get_Custom_PropWhiteTexture);
    ORVEX_REGISTER(Texture2D_INTERNAL_CALL_SetPixel, "INTERNAL_CALL_SetPixel",
                   Texture2D_CUSTOM_INTERNAL_CALL_SetPixel);
    ORVEX_REGISTER(Texture2D_INTERNAL_CALL_GetPixelBilinear, "INTERNAL_CALL_GetPixelBilinear",
                   Texture2D_CUSTOM_INTERNAL_CALL_GetPixelBilinear);
    ORVEX_REGISTER(Texture2D_SetAllPixels32, "SetAllPixels32", Texture2D_CUSTOM_SetAllPixels32);
    ORVEX_REGISTER(Texture2D_LoadImage, "LoadImage", Texture2D_CUSTOM_LoadImage);
    ORVEX_REGISTER(Texture2D_GetPixels, "GetPixels", Texture2D_CUSTOM_GetPixels);
    ORVEX_REGISTER(Texture2D_GetPixels32, "GetPixels32", Texture2D_CUSTOM_GetPixels32);
    ORVEX_REGISTER(Texture2D_Apply, "Apply", Texture2D_CUSTOM_Apply);
    ORVEX_REGISTER(Texture2D_Internal_ResizeWH, "Internal_ResizeWH", Texture2D_CUSTOM_Internal_ResizeWH);
    ORVEX_REGISTER(Texture2D_INTERNAL_CALL_ReadPixels, "INTERNAL_CALL_ReadPixels",
                   Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels);
    ORVEX_REGISTER(Texture2D_EncodeToPNG, "EncodeToPNG", Texture2D_CUSTOM_EncodeToPNG);
#undef ORVEX_REGISTER
    // Written out in full, since the macro above carries the Texture2D prefix and is undefined by
    // now.
    RegisterNativeBinding<Texture3D_Internal_Create>("OrvexEngine.Texture3D::Internal_Create",
                                                     &Texture3D_CUSTOM_Internal_Create);
    RegisterNativeBinding<Texture3D_SetPixels>("OrvexEngine.Texture3D::SetPixels",
                                               &Texture3D_CUSTOM_SetPixels);
    RegisterNativeBinding<Texture3D_Apply>("OrvexEngine.Texture3D::Apply", &Texture3D_CUSTOM_Apply);
}

ORVEX_NATIVE_BINDING_UNIT(TextureBindings);
} // namespace OrvexEngine
