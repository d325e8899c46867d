#pragma once

// RenderTexture: the scripts' handle of a texture the device draws into. The
// constructors make the native texture and describe it; its surfaces are
// created when first used. RenderBuffer: one of its colour or depth buffers
// by value, as Graphics takes them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
// Colour formats of render textures; the values are the core's.
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Shadowmap = 3,
    RGB565 = 4,
    ARGB4444 = 5,
    ARGB1555 = 6,
    Default = 7,
    DefaultHDR = 9,
};
ZEMBLA_ENUM(RenderTextureFormat);

enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};
ZEMBLA_ENUM(RenderTextureReadWrite);

// A face of a cube map; Unknown (-1) for none.
enum class CubemapFace : int32_t
{
    Unknown = -1,
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5,
};
ZEMBLA_ENUM(CubemapFace);

// The render texture's instance ID (0 for none) and its native colour or
// depth surface (null for none).
struct RenderBuffer
{
    ZEMBLA_VALUE_TYPE(RenderBuffer)

    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};
static_assert(offsetof(RenderBuffer, m_BufferPtr) == 8, "the surface pointer follows the instance ID");

class RenderTexture;
ORVEX_NATIVE_BINDING(RenderTexture_Internal_CreateRenderTexture, void (*)(RenderTexture*));
ORVEX_NATIVE_BINDING(RenderTexture_Internal_GetSize, int32_t (*)(RenderTexture*));
ORVEX_NATIVE_BINDING(RenderTexture_Internal_SetSize, void (*)(RenderTexture*, int32_t));
ORVEX_NATIVE_BINDING(RenderTexture_Internal_SetSRGBReadWrite, void (*)(RenderTexture*, bool));
ORVEX_NATIVE_BINDING(RenderTexture_SetInt, void (*)(RenderTexture*, int32_t));
ORVEX_NATIVE_BINDING(RenderTexture_get_format, int32_t (*)(RenderTexture*));
ORVEX_NATIVE_BINDING(RenderTexture_INTERNAL_CALL_Notify, void (*)(RenderTexture*));
ORVEX_NATIVE_BINDING(RenderTexture_GetBuffer, void (*)(RenderTexture*, RenderBuffer*));
ORVEX_NATIVE_BINDING(RenderTexture_set_active, void (*)(RenderTexture*));
ORVEX_NATIVE_BINDING(RenderTexture_GetTemporary,
                     RenderTexture* (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t));
ORVEX_NATIVE_BINDING(RenderTexture_ReleaseTemporary, void (*)(RenderTexture*));

class RenderTexture : public Texture
{
    ZEMBLA_CLASS(RenderTexture, Texture)
public:
    // depth: depth-buffer bits (0 none, up to 16 a 16-bit buffer, more a 24-bit one).
    void Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format);
    // Format Default (7).
    void Ctor(int32_t width, int32_t height, int32_t depth);

    int32_t get_width() override;
    void set_width(int32_t value) override;
    int32_t get_height() override;
    void set_height(int32_t value) override;
    void set_depth(int32_t bits);
    RenderTextureFormat get_format();
    void set_format(RenderTextureFormat format);
    void DiscardContents();
    void MarkRestoreExpected();
    // Creates the surfaces when they do not exist yet; zeros for a destroyed texture.
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
    // Null selects the back buffer.
    static void set_active(zembla::Ref<RenderTexture> texture);

    // A free texture of that kind from the pool of temporary render textures,
    // or a new one; null for a request the pool refuses. depthBuffer in bits
    // as for set_depth; antiAliasing 1, 2, 4 or 8.
    static zembla::Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                   RenderTextureFormat format,
                                                   RenderTextureReadWrite readWrite, int32_t antiAliasing);
    static zembla::Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                   RenderTextureFormat format);
    static zembla::Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer);
    static zembla::Ref<RenderTexture> GetTemporary(int32_t width, int32_t height);
    // Gives a texture of GetTemporary back to the pool; any other is refused
    // with a logged error.
    static void ReleaseTemporary(zembla::Ref<RenderTexture> texture);

    static void Internal_CreateRenderTexture(RenderTexture* texture);
    static int32_t Internal_GetWidth(RenderTexture* texture);
    static void Internal_SetWidth(RenderTexture* texture, int32_t width);
    static int32_t Internal_GetHeight(RenderTexture* texture);
    static void Internal_SetHeight(RenderTexture* texture, int32_t height);
    static void Internal_SetSRGBReadWrite(RenderTexture* texture, bool sRGB);
    static void INTERNAL_CALL_DiscardContents(RenderTexture* texture);
    static void INTERNAL_CALL_MarkRestoreExpected(RenderTexture* texture);
    void GetColorBuffer(RenderBuffer* buffer);
    void GetDepthBuffer(RenderBuffer* buffer);
};
} // namespace OrvexEngine
