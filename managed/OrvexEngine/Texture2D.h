#pragma once

// Texture2D: the scripts' handle of a 2D texture of the core. The
// constructors create the native texture; pixel access works on its readable
// copy on the CPU (a texture that is not readable raises OrvexException), and
// Apply uploads the changes.

#include <cstdint>

#include "Platform/Zembla/corlib/Array.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
class Texture2D;
ORVEX_NATIVE_BINDING(Texture2D_Internal_Create,
                     void (*)(Texture2D*, int32_t, int32_t, int32_t, bool, bool, void*));
ORVEX_NATIVE_BINDING(Texture2D_get_whiteTexture, Texture2D* (*)());
ORVEX_NATIVE_BINDING(Texture2D_INTERNAL_CALL_SetPixel, void (*)(Texture2D*, int32_t, int32_t, Color*));
ORVEX_NATIVE_BINDING(Texture2D_INTERNAL_CALL_GetPixelBilinear, void (*)(Texture2D*, float, float, Color*));
ORVEX_NATIVE_BINDING(Texture2D_SetAllPixels32, void (*)(Texture2D*, zembla::Array<Color32>*, int32_t));
ORVEX_NATIVE_BINDING(Texture2D_LoadImage, bool (*)(Texture2D*, zembla::Array<uint8_t>*, bool));
ORVEX_NATIVE_BINDING(Texture2D_GetPixels,
                     zembla::Array<Color>* (*)(Texture2D*, int32_t, int32_t, int32_t, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Texture2D_GetPixels32, zembla::Array<Color32>* (*)(Texture2D*, int32_t));
ORVEX_NATIVE_BINDING(Texture2D_Apply, void (*)(Texture2D*, bool, bool));
ORVEX_NATIVE_BINDING(Texture2D_Internal_ResizeWH, bool (*)(Texture2D*, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Texture2D_INTERNAL_CALL_ReadPixels, void (*)(Texture2D*, Rect*, int32_t, int32_t, bool));
ORVEX_NATIVE_BINDING(Texture2D_EncodeToPNG, zembla::Array<uint8_t>* (*)(Texture2D*));

class Texture2D : public Texture
{
    ZEMBLA_CLASS(Texture2D, Texture)
public:
    // ARGB32 (5) with mipmaps, sRGB data, no native texture.
    void Ctor(int32_t width, int32_t height);
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear);

    // The core's built-in 4 x 4 white texture.
    static zembla::Ref<Texture2D> get_whiteTexture();

    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixelBilinear(float u, float v);
    void SetPixels32(zembla::Ref<zembla::Array<Color32>> colors);
    // A level outside 0 .. mip count - 1 is logged and changes nothing.
    void SetPixels32(zembla::Ref<zembla::Array<Color32>> colors, int32_t miplevel);
    // PNG or JPEG bytes; anything else leaves the 8 x 8 placeholder and still succeeds.
    bool LoadImage(zembla::Ref<zembla::Array<uint8_t>> data);
    bool LoadImage(zembla::Ref<zembla::Array<uint8_t>> data, bool markNonReadable);
    zembla::Ref<zembla::Array<Color>> GetPixels();
    // The whole level: each side max(1, size >> miplevel).
    zembla::Ref<zembla::Array<Color>> GetPixels(int32_t miplevel);
    zembla::Ref<zembla::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                                int32_t miplevel);
    zembla::Ref<zembla::Array<Color32>> GetPixels32();
    // Null (and a logged error) for a level outside 0 .. mip count - 1.
    zembla::Ref<zembla::Array<Color32>> GetPixels32(int32_t miplevel);
    void Apply();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int32_t width, int32_t height);
    // Copies the rectangle of the active render target to (destX, destY), mipmaps rebuilt.
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    // Null when encoding fails.
    zembla::Ref<zembla::Array<uint8_t>> EncodeToPNG();

    static void Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, void* nativeTexture);
    static void INTERNAL_CALL_SetPixel(Texture2D* texture, int32_t x, int32_t y, Color* color);
    static void INTERNAL_CALL_GetPixelBilinear(Texture2D* texture, float u, float v, Color* color);
    static void INTERNAL_CALL_ReadPixels(Texture2D* texture, Rect* source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps);
    void SetAllPixels32(zembla::Array<Color32>* colors, int32_t miplevel);
    bool Internal_ResizeWH(int32_t width, int32_t height);
};
} // namespace OrvexEngine
