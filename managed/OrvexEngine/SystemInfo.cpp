/*
 * Answers device and graphics queries by forwarding each one to a native function found under its
 * managed signature. No answer is stored here, so every call goes through its binding again. The
 * capability queries come back as integers and are turned into bool, and the identifier comes back
 * as a raw string pointer and is wrapped in a Ref. The class description at the end makes these
 * static methods known by name.
 */
#include "managed/OrvexEngine/SystemInfo.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

int32_t SystemInfo::get_processorCount()
{
    static constinit BindingSlot<SystemInfo_get_processorCount::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_processorCount()"};
    return s_Binding();
}

int32_t SystemInfo::get_graphicsShaderLevel()
{
    static constinit BindingSlot<SystemInfo_get_graphicsShaderLevel::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_graphicsShaderLevel()"};
    return s_Binding();
}

bool SystemInfo::get_supportsRenderTextures()
{
    static constinit BindingSlot<SystemInfo_get_supportsRenderTextures::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_supportsRenderTextures()"};
    // The binding is declared to return int32_t, not bool, so the comparison accepts every nonzero
    // value as true. The other capability queries do the same.
    return s_Binding() != 0;
}

bool SystemInfo::get_supportsImageEffects()
{
    static constinit BindingSlot<SystemInfo_get_supportsImageEffects::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_supportsImageEffects()"};
    return s_Binding() != 0;
}

bool SystemInfo::get_supports3DTextures()
{
    static constinit BindingSlot<SystemInfo_get_supports3DTextures::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_supports3DTextures()"};
    return s_Binding() != 0;
}

bool SystemInfo::get_supportsComputeShaders()
{
    static constinit BindingSlot<SystemInfo_get_supportsComputeShaders::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_supportsComputeShaders()"};
    return s_Binding() != 0;
}

bool SystemInfo::SupportsRenderTextureFormat(int32_t format)
{
    // The key names the managed enum type while the C++ signature takes a plain int32_t. The
    // number is passed on unchecked; no range test happens on this side of the call.
    static constinit BindingSlot<SystemInfo_SupportsRenderTextureFormat::Function> s_Binding{
        "OrvexEngine.SystemInfo::SupportsRenderTextureFormat(OrvexEngine.RenderTextureFormat)"};
    return s_Binding(format) != 0;
}

zembla::Ref<zembla::String> SystemInfo::get_deviceUniqueIdentifier()
{
    static constinit BindingSlot<SystemInfo_get_deviceUniqueIdentifier::Function> s_Binding{
        "OrvexEngine.SystemInfo::get_deviceUniqueIdentifier()"};
    return zembla::Ref<zembla::String>(s_Binding());
}

void ZemblaDescribe(zembla::ClassBuilder<SystemInfo>& c)
{
    using S = SystemInfo;
    // The special-name flag marks property accessors. SupportsRenderTextureFormat takes an
    // argument and is an ordinary method, so it is registered with the public flag alone.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Name("OrvexEngine", "SystemInfo")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&S::get_processorCount>("get_processorCount", kAccessor);
    c.Method<&S::get_graphicsShaderLevel>("get_graphicsShaderLevel", kAccessor);
    c.Method<&S::get_supportsRenderTextures>("get_supportsRenderTextures", kAccessor);
    c.Method<&S::get_supportsImageEffects>("get_supportsImageEffects", kAccessor);
    c.Method<&S::get_supports3DTextures>("get_supports3DTextures", kAccessor);
    c.Method<&S::get_supportsComputeShaders>("get_supportsComputeShaders", kAccessor);
    c.Method<&S::SupportsRenderTextureFormat>("SupportsRenderTextureFormat", zembla::kMethodAttrPublic);
    c.Method<&S::get_deviceUniqueIdentifier>("get_deviceUniqueIdentifier", kAccessor);
}
ZEMBLA_REGISTER(SystemInfo);
} // namespace OrvexEngine
