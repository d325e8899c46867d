#pragma once

// What scripts may ask about the device: processor count, graphics
// capabilities and the device identifier.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(SystemInfo_get_processorCount, int32_t (*)());
ORVEX_NATIVE_BINDING(SystemInfo_get_graphicsShaderLevel, int32_t (*)());
ORVEX_NATIVE_BINDING(SystemInfo_get_supportsRenderTextures, int32_t (*)());
ORVEX_NATIVE_BINDING(SystemInfo_get_supportsImageEffects, int32_t (*)());
ORVEX_NATIVE_BINDING(SystemInfo_get_supports3DTextures, int32_t (*)());
ORVEX_NATIVE_BINDING(SystemInfo_get_supportsComputeShaders, int32_t (*)());
ORVEX_NATIVE_BINDING(SystemInfo_SupportsRenderTextureFormat, int32_t (*)(int32_t));
ORVEX_NATIVE_BINDING(SystemInfo_get_deviceUniqueIdentifier, zembla::String* (*)());

class SystemInfo : public zembla::Object
{
    ZEMBLA_CLASS(SystemInfo, zembla::Object)
public:
    static int32_t get_processorCount();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supports3DTextures();
    static bool get_supportsComputeShaders();
    // Raises ArgumentException for a number outside the render-texture formats.
    static bool SupportsRenderTextureFormat(int32_t format);
    // The device's identifier text, the same on every call; "" when the
    // device has none.
    static zembla::Ref<zembla::String> get_deviceUniqueIdentifier();
};
} // namespace OrvexEngine
