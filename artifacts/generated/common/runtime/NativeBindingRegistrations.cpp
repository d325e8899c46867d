// Generated at build time: every binding unit's registrar, in the build's
// order. Each registrar registers its unit's native callbacks by name
// (RegisterNativeBinding) and does nothing else.
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
// Declared by hand, with no header to check them against. Name, namespace and the void() shape
// must match the definitions, as RendererBindings.cpp has RegisterRendererBindings inside
// OrvexEngine. The same declaration in the global namespace would name a different function and
// fail at link time.
void RegisterMathBindings();
void RegisterAnimationCurveBindings();
void RegisterNetworkBindings();
void RegisterDebugBindings();
void RegisterTimeBindings();
void RegisterRandomBindings();
void RegisterPlayerPrefsBindings();
void RegisterEngineObjectBindings();
void RegisterTransformBindings();
void RegisterWebBindings();
void RegisterBehaviourBindings();
void RegisterSystemInfoBindings();
void RegisterAssetBundleBindings();
void RegisterGameCenterBindings();
void RegisterInputBindings();
void RegisteriOSBindings();
void RegisterDeviceServiceBindings();
void RegisterSceneAndResourceBindings();
void RegisterRectTransformBindings();
void RegisterCameraBindings();
void RegisterGUILayerBindings();
void RegisterShaderAndMaterialBindings();
void RegisterSpriteBindings();
void RegisterRectOffsetBindings();
void RegisterGizmosBindings();
void RegisterTextureBindings();
void RegisterRenderTextureBindings();
void RegisterQualitySettingsColorSpaceBinding();
void RegisterMeshBindings();
void RegisterGraphicsBindings();
void RegisterComputeBufferBindings();
void RegisterRendererBindings();
void RegisterCullingGroupBindings();
void RegisterBlitBindings();
} // namespace OrvexEngine

namespace
{
using NativeBindingRegistrar = void (*)();

// One entry per declaration above, in the same order. A registrar that is declared but not listed
// here still compiles, yet this table never calls it. Taking the addresses makes the linker
// resolve each name, so a listed registrar without a definition fails the build instead of leaving
// its callbacks unregistered at run time.
constexpr NativeBindingRegistrar kRegistrars[] = {
    &OrvexEngine::RegisterMathBindings,
    &OrvexEngine::RegisterAnimationCurveBindings,
    &OrvexEngine::RegisterNetworkBindings,
    &OrvexEngine::RegisterDebugBindings,
    &OrvexEngine::RegisterTimeBindings,
    &OrvexEngine::RegisterRandomBindings,
    &OrvexEngine::RegisterPlayerPrefsBindings,
    &OrvexEngine::RegisterEngineObjectBindings,
    &OrvexEngine::RegisterTransformBindings,
    &OrvexEngine::RegisterWebBindings,
    &OrvexEngine::RegisterBehaviourBindings,
    &OrvexEngine::RegisterSystemInfoBindings,
    &OrvexEngine::RegisterAssetBundleBindings,
    &OrvexEngine::RegisterGameCenterBindings,
    &OrvexEngine::RegisterInputBindings,
    &OrvexEngine::RegisteriOSBindings,
    &OrvexEngine::RegisterDeviceServiceBindings,
    &OrvexEngine::RegisterSceneAndResourceBindings,
    &OrvexEngine::RegisterRectTransformBindings,
    &OrvexEngine::RegisterCameraBindings,
    &OrvexEngine::RegisterGUILayerBindings,
    &OrvexEngine::RegisterShaderAndMaterialBindings,
    &OrvexEngine::RegisterSpriteBindings,
    &OrvexEngine::RegisterRectOffsetBindings,
    &OrvexEngine::RegisterGizmosBindings,
    &OrvexEngine::RegisterTextureBindings,
    &OrvexEngine::RegisterRenderTextureBindings,
    &OrvexEngine::RegisterQualitySettingsColorSpaceBinding,
    &OrvexEngine::RegisterMeshBindings,
    &OrvexEngine::RegisterGraphicsBindings,
    &OrvexEngine::RegisterComputeBufferBindings,
    &OrvexEngine::RegisterRendererBindings,
    &OrvexEngine::RegisterCullingGroupBindings,
    &OrvexEngine::RegisterBlitBindings,
};
} // namespace

// Lives in the global namespace, unlike the registrars. It keeps no record of having run, so a
// second call runs the whole table again. Besides the names, it also puts the RectTransform
// reapply hook in place, because RegisterRectTransformBindings sets that callback as its last
// step.
void RegisterAllNativeBindings()
{
    // Math runs first and Blit last. The registrars return nothing, so no result is looked at
    // between entries.
    for (NativeBindingRegistrar registrar : kRegistrars)
        registrar();
}
