// Native side of SystemInfo: the processor count and the graphics
// capabilities the device reported.

#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/SystemInfo.h"

namespace OrvexEngine
{
namespace
{
int32_t SystemInfo_CUSTOM_get_processorCount()
{
    return GetProcessorCount();
}

int32_t SystemInfo_CUSTOM_get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderLevel;
}

int32_t SystemInfo_CUSTOM_get_supportsRenderTextures()
{
    // The flag becomes exactly 1 or 0 because the binding returns int32_t. The other yes/no
    // getters here follow the same convention, so keep it when adding one.
    return GetGraphicsCaps().renderTextures ? 1 : 0;
}

int32_t SystemInfo_CUSTOM_get_supportsImageEffects()
{
    // Calls a GraphicsCaps method, where the neighbouring getters read a stored field directly.
    return GetGraphicsCaps().SupportsImageEffects() ? 1 : 0;
}

int32_t SystemInfo_CUSTOM_get_supports3DTextures()
{
    return GetGraphicsCaps().textures3D ? 1 : 0;
}

int32_t SystemInfo_CUSTOM_get_supportsComputeShaders()
{
    return GetGraphicsCaps().computeShaders ? 1 : 0;
}

int32_t SystemInfo_CUSTOM_SupportsRenderTextureFormat(int32_t format)
{
    // The check has to come before the lookup below, because format arrives from managed code as a
    // plain integer and is used there as an array index.
    if (!GraphicsCaps::IsValidRenderTextureFormat(format))
        RaiseArgumentException("%s", kInvalidRenderTextureFormatMessage);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The && binds tighter than the conditional, so both operands decide the 1 or 0. A format
    // marked as supported in the table still answers 0 when the device has no render textures at
    // all.
    return caps.renderTextures && caps.renderTextureFormatSupport[format] ? 1 : 0;
}
} // namespace

// Ties each managed method name to its native function. The template argument, the name string and
// the function pointer of one call describe the same method, so change all three together; the
// string is not checked against the other two by the C++ compiler.
void RegisterSystemInfoBindings()
{
    RegisterNativeBinding<SystemInfo_get_processorCount>("OrvexEngine.SystemInfo::get_processorCount",
                                                         &SystemInfo_CUSTOM_get_processorCount);
    RegisterNativeBinding<SystemInfo_get_graphicsShaderLevel>(
        "OrvexEngine.SystemInfo::get_graphicsShaderLevel", &SystemInfo_CUSTOM_get_graphicsShaderLevel);
    RegisterNativeBinding<SystemInfo_get_supportsRenderTextures>(
        "OrvexEngine.SystemInfo::get_supportsRenderTextures", &SystemInfo_CUSTOM_get_supportsRenderTextures);
    RegisterNativeBinding<SystemInfo_get_supportsImageEffects>(
        "OrvexEngine.SystemInfo::get_supportsImageEffects", &SystemInfo_CUSTOM_get_supportsImageEffects);
    RegisterNativeBinding<SystemInfo_get_supports3DTextures>("OrvexEngine.SystemInfo::get_supports3DTextures",
                                                             &SystemInfo_CUSTOM_get_supports3DTextures);
    RegisterNativeBinding<SystemInfo_get_supportsComputeShaders>(
        "OrvexEngine.SystemInfo::get_supportsComputeShaders", &SystemInfo_CUSTOM_get_supportsComputeShaders);
    RegisterNativeBinding<SystemInfo_SupportsRenderTextureFormat>(
        "OrvexEngine.SystemInfo::SupportsRenderTextureFormat",
        &SystemInfo_CUSTOM_SupportsRenderTextureFormat);
}

ORVEX_NATIVE_BINDING_UNIT(SystemInfoBindings);
} // namespace OrvexEngine
