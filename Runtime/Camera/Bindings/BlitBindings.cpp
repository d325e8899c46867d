// Native side of the scripts' blits: Graphics.Blit, the material blit and the
// multi-tap blit over the core's blits of Runtime/Camera/Blit.
#include "Runtime/Camera/Blit.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "managed/OrvexEngine/Graphics.h"

namespace OrvexEngine
{
namespace
{
// The multi-tap blit hands the managed array's elements to the core as Vector2f without copying,
// so a difference in size would shift every offset after the first.
static_assert(sizeof(Vector2) == sizeof(Vector2f), "managed and native two-vectors share their layout");

// The native object of a handle that may be null (or destroyed): null then.
template <class T, class Managed> T* NativeOrNull(Managed* handle)
{
    if (handle == nullptr)
        return nullptr;
    // The cast is unchecked: T has to agree with the managed type that the script signature
    // allows.
    return static_cast<T*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(handle)));
}

void Graphics_CUSTOM_Blit(Texture* source, RenderTexture* dest)
{
    ::Blit(NativeOrNull<::Texture>(source), NativeOrNull<::RenderTexture>(dest));
}

// Source and destination may be null and are passed on as such; only the material is required. The
// blit runs with scale (1,1) and offset (0,0), so the texture coordinates are left unchanged.
void Graphics_CUSTOM_Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                           bool setRT)
{
    ::Material* material = NativeOrNull<::Material>(mat);
    // A destroyed material ends up here too, because its handle no longer yields a native object.
    if (material == nullptr)
        RaiseArgumentException("material is null");
    ::BlitMaterial(NativeOrNull<::Texture>(source), NativeOrNull<::RenderTexture>(dest), material, pass,
                   setRT, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Graphics_CUSTOM_Internal_BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat,
                                           zembla::Array<Vector2>* offsets)
{
    ::Material* material = NativeOrNull<::Material>(mat);
    if (material == nullptr)
        RaiseArgumentException("material is null");
    // Checked after the material, so a call with both missing reports the material. An empty array
    // is not rejected and reaches the core with a count of 0.
    if (offsets == nullptr)
        RaiseArgumentException("offsets is null");
    ::BlitMultiTap(NativeOrNull<::Texture>(source), NativeOrNull<::RenderTexture>(dest), material,
                   offsets->Length(), reinterpret_cast<const Vector2f*>(offsets->Data()), -1);
}
} // namespace

// Each string spells out the managed method with its full parameter types and has to change
// together with the script declaration. The binding type in angle brackets must fit the callback's
// signature.
void RegisterBlitBindings()
{
    RegisterNativeBinding<Graphics_Blit>(
        "OrvexEngine.Graphics::Blit(OrvexEngine.Texture,OrvexEngine.RenderTexture)", &Graphics_CUSTOM_Blit);
    RegisterNativeBinding<Graphics_BlitMaterial>(
        "OrvexEngine.Graphics::Internal_BlitMaterial(OrvexEngine.Texture,OrvexEngine.RenderTexture,"
        "OrvexEngine.Material,System.Int32,System.Boolean)",
        &Graphics_CUSTOM_Internal_BlitMaterial);
    RegisterNativeBinding<Graphics_BlitMultiTap>(
        "OrvexEngine.Graphics::Internal_BlitMultiTap(OrvexEngine.Texture,OrvexEngine.RenderTexture,"
        "OrvexEngine.Material,OrvexEngine.Vector2[])",
        &Graphics_CUSTOM_Internal_BlitMultiTap);
}

ORVEX_NATIVE_BINDING_UNIT(BlitBindings);
} // namespace OrvexEngine
