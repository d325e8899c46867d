#pragma once

// Texture: the scripts' handle of any texture of the core. It has no fields of
// its own; its size comes from the native texture through bindings, and the
// sampler setters hand their value to the core, which re-applies the sampler
// settings when the value changed. Only render textures can change size.

#include <cstdint>

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
// Texel formats of textures; the values are the core's.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    DXT1 = 10,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    RHalf = 15,
    RGHalf = 16,
    RGBAHalf = 17,
    RFloat = 18,
    RGFloat = 19,
    RGBAFloat = 20,
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
    ETC2_RGB = 45,
    ETC2_RGBA1 = 46,
    ETC2_RGBA8 = 47,
    ASTC_RGB_4x4 = 48,
    ASTC_RGBA_4x4 = 54,
};
ZEMBLA_ENUM(TextureFormat);

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};
ZEMBLA_ENUM(FilterMode);

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};
ZEMBLA_ENUM(TextureWrapMode);

class Texture;
ORVEX_NATIVE_BINDING(Texture_Internal_GetSize, int32_t (*)(Texture*));
ORVEX_NATIVE_BINDING(Texture_SetInt, void (*)(Texture*, int32_t));
ORVEX_NATIVE_BINDING(Texture_INTERNAL_get_texelSize, void (*)(Texture*, Vector2*));

class Texture : public Object
{
    ZEMBLA_CLASS(Texture, Object)
public:
    virtual int32_t get_width();
    // Throws: only render textures can change size.
    virtual void set_width(int32_t value);
    virtual int32_t get_height();
    virtual void set_height(int32_t value);
    void set_filterMode(FilterMode mode);
    void set_anisoLevel(int32_t level);
    void set_wrapMode(TextureWrapMode mode);
    // (1 / width, 1 / height) as the core keeps it.
    Vector2 get_texelSize();

    static int32_t Internal_GetWidth(Texture* texture);
    static int32_t Internal_GetHeight(Texture* texture);
    static void INTERNAL_get_texelSize(Texture* texture, Vector2* value);
};
} // namespace OrvexEngine
