// Native side of the scripts' render textures (RenderTexture, RenderBuffer).

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace OrvexEngine
{
namespace
{
::RenderTexture& Self(RenderTexture* handle)
{
    // Inside this namespace the plain name RenderTexture is the managed object and ::RenderTexture
    // the native one. The plain getters and setters below go through this reference and have no
    // null branch of their own; the functions that accept null look up the cached pointer instead.
    return *ScriptingSelfUnwrap<::RenderTexture>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// Depth-buffer bits to the depth format: none, 16-bit up to 16 bits, else 24-bit.
int DepthFormatFromBits(int32_t bits)
{
    // Negative counts are treated like zero.
    if (bits <= 0)
        return kDepthFormatNone;
    // A request for 1 to 16 bits gives the 16-bit format; 24 and 32 both give the 24-bit one, so
    // the exact number asked for is not kept.
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

// Builds the native texture behind a managed object that already exists, then ties the two
// together. Width, height and formats are not passed in; they come through the separate setters.
void RenderTexture_CUSTOM_Internal_CreateRenderTexture(RenderTexture* managed)
{
    // The instance ID is assigned at this point, before it is copied into the managed object
    // below.
    auto* texture = static_cast<::RenderTexture*>(
        AllocateInstanceID(ProduceObjectOfClass<::RenderTexture>(kMemTexture, kCreationModeRegister)));
    texture->SetCreatedFromScript(true);
    texture->Reset();
    ScriptingObjectPtr handle = reinterpret_cast<ScriptingObjectPtr>(managed);
    // Without a managed object only the linking is skipped; the native texture is still made and
    // awakened.
    if (handle != nullptr)
    {
        // The link runs both ways: the managed object gets the native pointer and ID, and the
        // native texture gets the managed handle. GetBuffer, set_active and ReleaseTemporary find
        // the native texture through this cached pointer.
        ScriptingObjectSetCachedPtr(handle, texture);
        ScriptingObjectSetInstanceID(handle, texture->GetInstanceID());
        texture->SetCachedScriptingObject(handle);
    }
    // Runs last, so the texture already has its ID and its managed object when it awakes.
    texture->AwakeAfterLoad(4);
}

int32_t RenderTexture_CUSTOM_Internal_GetWidth(RenderTexture* texture)
{
    return Self(texture).GetWidth();
}

void RenderTexture_CUSTOM_Internal_SetWidth(RenderTexture* texture, int32_t width)
{
    // Width and height arrive in separate calls, so between the two the texture holds the new
    // width with the old height.
    Self(texture).SetWidth(width);
}

int32_t RenderTexture_CUSTOM_Internal_GetHeight(RenderTexture* texture)
{
    return Self(texture).GetHeight();
}

void RenderTexture_CUSTOM_Internal_SetHeight(RenderTexture* texture, int32_t height)
{
    Self(texture).SetHeight(height);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(RenderTexture* texture, bool sRGB)
{
    Self(texture).SetSRGBReadWrite(sRGB);
}

// Scripts give a bit count, not a format; the same mapping serves GetTemporary, so both ways of
// making a texture agree on depth.
void RenderTexture_Set_Custom_PropDepth(RenderTexture* self, int32_t bits)
{
    Self(self).SetDepthFormat(DepthFormatFromBits(bits));
}

int32_t RenderTexture_Get_Custom_PropFormat(RenderTexture* self)
{
    return Self(self).GetColorFormat();
}

void RenderTexture_Set_Custom_PropFormat(RenderTexture* self, int32_t format)
{
    Self(self).SetColorFormat(format);
}

void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(RenderTexture* texture)
{
    // The script call takes no arguments, so both flags are fixed to true here.
    Self(texture).DiscardContents(true, true);
}

void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(RenderTexture* texture)
{
    Self(texture).MarkRestoreExpected();
}

// A live texture gets its surfaces made when it has none yet; a null or
// destroyed one leaves the buffer at zero without raising.
template <bool Color> void GetBuffer(RenderTexture* self, RenderBuffer* buffer)
{
    // Both fields are cleared before the lookup, so the early return below still leaves the
    // caller's struct with defined values.
    buffer->m_RenderTextureInstanceID = 0;
    buffer->m_BufferPtr = nullptr;
    ::Object* native =
        self != nullptr ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(self)) : nullptr;
    if (native == nullptr)
        return;
    // The cast is unchecked: it relies on the cached pointer of a managed RenderTexture holding a
    // native RenderTexture, as the create function stores it.
    auto& texture = static_cast<::RenderTexture&>(*native);
    buffer->m_RenderTextureInstanceID = texture.GetInstanceID();
    // Has to come before the surface is read. A temporary texture made lazily may have no surfaces
    // until this call.
    texture.Create();
    // Color is a template argument, so each of the two instantiations always reads the same kind
    // of surface.
    buffer->m_BufferPtr = Color ? texture.GetColorSurface() : texture.GetDepthSurface();
}

void RenderTexture_CUSTOM_GetColorBuffer(RenderTexture* self, RenderBuffer* buffer)
{
    GetBuffer<true>(self, buffer);
}

void RenderTexture_CUSTOM_GetDepthBuffer(RenderTexture* self, RenderBuffer* buffer)
{
    GetBuffer<false>(self, buffer);
}

// Null is a valid argument here: a null or destroyed texture reaches SetActive as a null pointer
// instead of going through Self.
void RenderTexture_Set_Custom_PropActive(RenderTexture* texture)
{
    ::Object* native = texture != nullptr
                           ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(texture))
                           : nullptr;
    ::RenderTexture::SetActive(static_cast<::RenderTexture*>(native), 0, -1, 0);
}
// Temporary textures are made lazily: their surfaces come when first used.
RenderTexture* RenderTexture_CUSTOM_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                 int32_t format, int32_t readWrite, int32_t antiAliasing)
{
    ::RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
        width, height, DepthFormatFromBits(depthBuffer), format, kRBCreateLazily, readWrite, antiAliasing);
    // Scripts receive the managed wrapper of the pooled texture, or null when the manager returns
    // none.
    return texture != nullptr ? reinterpret_cast<RenderTexture*>(ScriptingWrapperFor(texture)) : nullptr;
}

void RenderTexture_CUSTOM_ReleaseTemporary(RenderTexture* texture)
{
    ::Object* native = texture != nullptr
                           ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(texture))
                           : nullptr;
    // As with set_active, a null or destroyed texture is passed on as null, and the manager gets
    // the call either way.
    GetRenderBufferManager().ReleaseTempBuffer(static_cast<::RenderTexture*>(native));
}
} // namespace

// Ties each script method name to its callback above. A callback that is not listed here is not
// registered by this function.
void RegisterRenderTextureBindings()
{
// Member has to be a string literal, because it is joined to the class prefix by literal
// concatenation: "set_depth" becomes "OrvexEngine.RenderTexture::set_depth".
#define ORVEX_REGISTER(Binding, Member, Callback)                                                            \
    RegisterNativeBinding<Binding>("OrvexEngine.RenderTexture::" Member, &Callback)
    ORVEX_REGISTER(RenderTexture_Internal_CreateRenderTexture, "Internal_CreateRenderTexture",
                   RenderTexture_CUSTOM_Internal_CreateRenderTexture);
    // Methods of the same shape share one binding type, as width and height do here. The type
    // therefore cannot tell them apart, and a swapped name or callback would still compile.
    ORVEX_REGISTER(RenderTexture_Internal_GetSize, "Internal_GetWidth",
                   RenderTexture_CUSTOM_Internal_GetWidth);
    ORVEX_REGISTER(RenderTexture_Internal_SetSize, "Internal_SetWidth",
                   RenderTexture_CUSTOM_Internal_SetWidth);
    ORVEX_REGISTER(RenderTexture_Internal_GetSize, "Internal_GetHeight",
                   RenderTexture_CUSTOM_Internal_GetHeight);
    ORVEX_REGISTER(RenderTexture_Internal_SetSize, "Internal_SetHeight",
                   RenderTexture_CUSTOM_Internal_SetHeight);
    ORVEX_REGISTER(RenderTexture_Internal_SetSRGBReadWrite, "Internal_SetSRGBReadWrite",
                   RenderTexture_CUSTOM_Internal_SetSRGBReadWrite);
    // Names starting with get_ or set_ are the accessor methods of C# properties, so set_depth
    // runs when a script assigns to depth.
    ORVEX_REGISTER(RenderTexture_SetInt, "set_depth", RenderTexture_Set_Custom_PropDepth);
    ORVEX_REGISTER(RenderTexture_get_format, "get_format", RenderTexture_Get_Custom_PropFormat);
    ORVEX_REGISTER(RenderTexture_SetInt, "set_format", RenderTexture_Set_Custom_PropFormat);
    ORVEX_REGISTER(RenderTexture_INTERNAL_CALL_Notify, "INTERNAL_CALL_DiscardContents",
                   RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents);
    ORVEX_REGISTER(RenderTexture_INTERNAL_CALL_Notify, "INTERNAL_CALL_MarkRestoreExpected",
                   RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected);
    ORVEX_REGISTER(RenderTexture_GetBuffer, "GetColorBuffer", RenderTexture_CUSTOM_GetColorBuffer);
    ORVEX_REGISTER(RenderTexture_GetBuffer, "GetDepthBuffer", RenderTexture_CUSTOM_GetDepthBuffer);
    ORVEX_REGISTER(RenderTexture_set_active, "set_active", RenderTexture_Set_Custom_PropActive);
    ORVEX_REGISTER(RenderTexture_GetTemporary, "GetTemporary", RenderTexture_CUSTOM_GetTemporary);
    ORVEX_REGISTER(RenderTexture_ReleaseTemporary, "ReleaseTemporary", RenderTexture_CUSTOM_ReleaseTemporary);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(RenderTextureBindings);
} // namespace OrvexEngine
