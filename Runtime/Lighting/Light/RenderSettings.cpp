/*
 * Holds a scene's ambient light, fog, halo, flare and reflection settings and pushes them into the
 * device, the global shader state and the light and probe managers. Class registration creates
 * those managers and hooks the lighting steps into the cameras; class cleanup undoes both.
 * Settings take effect through ApplyRenderSettings, which runs when the current settings load or
 * the active scene changes. Fog mode, builtin vectors and fog keywords are shared by the whole
 * process, so the last settings applied win. Transfer reads and writes the saved fields and
 * upgrades older data.
 */
#include "Runtime/Lighting/Light/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/Culling/SceneCulling.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/Light/HaloManager.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr int kRenderSettingsVersion = 6;
constexpr const char* kSpotCookieResource = "Soft.psd";

// The constructor of the static object below installs the class callbacks during static
// initialisation, before anything can ask for the class.
struct RenderSettingsClassRegistration
{
    RenderSettingsClassRegistration()
    {
        InstallPlayerClassCallbacks(RenderSettings::kClassID, &RenderSettings::RegisterClass,
                                    &RenderSettings::InitializeClass, nullptr, &RenderSettings::CleanupClass);
    }
} s_RenderSettingsClassRegistration;

// Belongs to the process, not to one settings object: it reflects whichever object last ran
// SetupFog.
int s_FogModeInEffect = kFogDisabled;

// Writes a built-in vector of the device by name; nothing without a device
// or when the name is not a built-in.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    int index = 0;
    if (!IsGfxDevice() || !GetBuiltinVectorParamIndex(name, &index))
        return;
    GetGfxDevice().GetBuiltinParamValues().vectors[index] = value;
}

Vector4f Splat(float value)
{
    return Vector4f(value, value, value, value);
}

// rgb x intensity, linearised when asked; alpha x intensity.
ColorRGBA ScaledColor(const ColorRGBA& color, float intensity, bool linearise)
{
    // Intensity is applied before the conversion, so it scales the gamma value: 0.5 x 2 becomes
    // 1.0 and stays 1.0 in linear space, whereas converting first would give about 0.43.
    ColorRGBA scaled(color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
    return linearise ? GammaToLinearSpace(scaled) : scaled;
}

Vector4f ToVector(const ColorRGBA& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

template <class T> T* Resolve(const PPtr<T>& reference, int classID)
{
    Object* object = DereferenceInstanceID(reference.GetInstanceID());
    // The class is checked before the static_cast, which checks nothing itself. A reference that
    // resolves to nothing or to another class gives null.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), classID) ? static_cast<T*>(object)
                                                                             : nullptr;
}

int32_t FogKeyword(int mode)
{
    // mode must be 1 to 3, since mode - 1 indexes the array; callers must filter out disabled fog
    // and unknown values.
    static const char* const kNames[] = {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
    return GetShaderKeywordIndex(kNames[mode - 1]);
}
} // namespace

RenderSettings* GetRenderSettings()
{
    // Null when the slot holds no settings; the callers in this source test for that.
    return static_cast<RenderSettings*>(GetGameManagerPtrFromSlot(kRenderSettingsSlot));
}

RenderSettings::RenderSettings(MemoryLabel label, CreationMode mode) : LevelGameManager(label, mode)
{
    // Reset does not touch the probes, so they get their starting value here.
    m_AmbientProbe.SetZero();
    m_EffectiveAmbientProbe.SetZero();
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::RegisterClass()
{
    RegisterBaseClassIfNeeded(LevelGameManager::kClassID);
    RegisterObjectClass(kClassID, LevelGameManager::kClassID, "RenderSettings", sizeof(RenderSettings),
                        &ProduceObjectOfClass<RenderSettings>, false);
}

namespace
{
// Settings woken with another mode than 0 take effect once their scene is the
// active one: its managers are in their slots by now.
void ApplyActiveSceneRenderSettings(int, int)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplyRenderSettings();
}

// The fog of the current settings at a flare's camera-space depth; none
// without settings.
float FlareFogFactorOfSettings(float depth)
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->CalculateFogFactor(depth) : 0.0f;
}

void UpdateRealtimeReflectionProbes()
{
    if (ReflectionProbeManager* probes = GetReflectionProbeManager())
        probes->Update();
}

// The lights' steps of a camera's cull and render.
void InstallCameraLightingHooks()
{
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.prepareShadowCullData = &PrepareShadowCullData;
    hooks.cullScene = &CullScene;
    hooks.createHalos = &InitializeHaloManager;
    hooks.destroyHalos = &CleanupHaloManager;
    hooks.updateRealtimeProbes = &UpdateRealtimeReflectionProbes;
    // A registry that already exists gets its halos now, in addition to the hook that creates
    // them.
    if (CameraRenderRegistry* registry = GetCameraRenderRegistryPtr())
        InitializeHaloManager(*registry);
}

// The halos leave the registry with the slots that would have removed them.
void RemoveCameraLightingHooks()
{
    CleanupHaloManager(GetCameraRenderRegistryPtr());
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    // A slot is cleared only while it still holds the function installed above, so a hook that
    // someone else has set since then stays in place.
    if (hooks.prepareShadowCullData == &PrepareShadowCullData)
        hooks.prepareShadowCullData = nullptr;
    if (hooks.cullScene == &CullScene)
        hooks.cullScene = nullptr;
    if (hooks.createHalos == &InitializeHaloManager)
        hooks.createHalos = nullptr;
    if (hooks.destroyHalos == &CleanupHaloManager)
        hooks.destroyHalos = nullptr;
    if (hooks.updateRealtimeProbes == &UpdateRealtimeReflectionProbes)
        hooks.updateRealtimeProbes = nullptr;
}
} // namespace

void RenderSettings::InitializeClass()
{
    // Data saved under the older name on the left is found when Transfer asks for the name on the
    // right.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldRename("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    LightManager::Create();
    CreateReflectionProbeManager();
    GlobalCallbacks::ActiveSceneChangedList& list = GetGlobalCallbacks().activeSceneChanged;
    // The test keeps a repeated initialisation from registering the callback twice.
    if (!list.Contains(&ApplyActiveSceneRenderSettings))
        list.Register(&ApplyActiveSceneRenderSettings);
    SetFlareFogFactor(&FlareFogFactorOfSettings);
    InstallCameraLightingHooks();
}

// Callbacks and camera hooks go first and the managers last, so that nothing installed by
// InitializeClass can still be called once the managers are gone.
void RenderSettings::CleanupClass()
{
    GetGlobalCallbacks().activeSceneChanged.Unregister(&ApplyActiveSceneRenderSettings);
    if (GetFlareFogFactor() == &FlareFogFactorOfSettings)
        SetFlareFogFactor(nullptr);
    RemoveCameraLightingHooks();
    LightManager::Destroy();
    DestroyReflectionProbeManager();
}

int RenderSettings::GetFogModeInEffect()
{
    return s_FogModeInEffect;
}

// Sets fields only. The device and the global shader state follow when ApplyRenderSettings runs.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_AmbientSkyColor = ColorRGBA(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBA(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBA(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    // Stores a reference to the builtin cookie by instance ID; ApplyRenderSettings sets the same
    // one when the reference does not resolve.
    m_SpotCookie = PPtr<Texture2D>(
        GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::kClassID, kSpotCookieResource));
    m_HaloTexture = PPtr<Texture2D>();
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<Cubemap>();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the linear fog range positive for the division in SetupFog: start 50 with end 20
    // becomes end 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeAfterLoad(int awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    // Only the settings in the manager slot may change the shared state. Others are applied by
    // ApplyActiveSceneRenderSettings once their scene becomes active.
    if (awakeMode == 0 && GetRenderSettings() == this)
        ApplyRenderSettings();
}

void RenderSettings::ApplyRenderSettings()
{
    ShaderPropertySheet& globals = GlobalPassContext().properties;
    globals.SetTexture(GetLightTextureB0PropertyID(), GetBuiltinAttenuationTexture());
    // This replaces the field itself, so a reference that is unset, missing or of the wrong class
    // stays replaced by the builtin cookie, also for GetDefaultSpotCookie.
    if (Resolve(m_SpotCookie, Texture2D::kClassID) == nullptr)
        m_SpotCookie = PPtr<Texture2D>(
            GetBuiltinResourceManager().GetResourceInstanceID(Texture2D::kClassID, kSpotCookieResource));
    SetupAmbientProbe();
    SetupFog();
    if (ReflectionProbeManager* probes = GetReflectionProbeManager())
    {
        // Mode 0 uses the reflection generated from the skybox, any other mode the custom cubemap.
        const PPtr<Cubemap>& reflection =
            m_DefaultReflectionMode != 0 ? m_CustomReflection : m_GeneratedSkyboxReflection;
        probes->SetDefaultReflection(reflection.GetInstanceID(), m_ReflectionIntensity);
    }
    Texture2D* halo = Resolve(m_HaloTexture, Texture2D::kClassID);
    // Unlike the cookie, the halo fallback is not stored; m_HaloTexture stays as it was.
    globals.SetTexture(GetHaloFalloffPropertyID(), halo != nullptr ? halo : GetBuiltinHaloTexture());
    // Each listed light refreshes its halo and flare with these values; the
    // list may not change while they do.
    dynamic_array<Light*> lights(kMemTempAlloc);
    if (const LightManager* manager = GetLightManagerPtr())
        for (const ListElement& node : *manager)
            if (node.owner != nullptr)
                lights.push_back(node.owner);
    // Runs last, after the halo texture and the fog above are in place, so the lights see the new
    // values.
    for (Light* light : lights)
    {
        light->SetupHalo();
        light->SetupFlare();
    }
}

// Derives m_EffectiveAmbientProbe from the ambient mode. It is not saved, so it must be rebuilt
// after the colours, the mode or the skybox change.
void RenderSettings::SetupAmbientProbe()
{
    // Skybox mode needs a skybox material. Without one it falls through and is lit by the sky
    // colour alone, like flat mode.
    const bool skyboxProbe = m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr;
    if (skyboxProbe || m_AmbientMode == kAmbientCustom)
    {
        // The stored probe is used as it is; m_AmbientIntensity is not applied to it here.
        m_EffectiveAmbientProbe = m_AmbientProbe;
        return;
    }
    // Converted to linear whatever the active colour space, unlike the shader colours in
    // SetupAmbientShaderColors.
    const ColorRGBA sky = ScaledColor(m_AmbientSkyColor, m_AmbientIntensity, true);
    const ColorRGBA equator = ScaledColor(m_AmbientEquatorColor, m_AmbientIntensity, true);
    const ColorRGBA ground = ScaledColor(m_AmbientGroundColor, m_AmbientIntensity, true);
    ColorRGBA base = sky;
    ColorRGBA up(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBA down(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_AmbientMode == kAmbientTrilight || m_AmbientMode == 2)
    {
        // The equator is the base and the other two are added as differences from it along +Y and
        // -Y. With sky 0.8, equator 0.5 and ground 0.2 the upper light is 0.3 and the lower one
        // -0.3, so negative light is expected here.
        base = equator;
        up = ColorRGBA(sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, 0.0f);
        down = ColorRGBA(ground.r - equator.r, ground.g - equator.g, ground.b - equator.b, 0.0f);
    }
    base.a = 0.0f;
    m_EffectiveAmbientProbe.SetZero();
    m_EffectiveAmbientProbe.AddAmbientLight(base);
    m_EffectiveAmbientProbe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), up);
    m_EffectiveAmbientProbe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), down);
}

// Writes the fog to the device's builtin vectors and the global keywords. It must run again after
// any fog field changes, as SetUseFog does.
void RenderSettings::SetupFog()
{
    s_FogModeInEffect = m_Fog ? m_FogMode : kFogDisabled;
    if (s_FogModeInEffect == kFogDisabled)
    {
        // Disabled fog still writes every vector, so values from earlier settings do not linger;
        // the distances are far out and the density is 0.
        SetBuiltinVector("orvex_FogStart", Splat(10000.0f));
        SetBuiltinVector("orvex_FogEnd", Splat(20000.0f));
        SetBuiltinVector("orvex_FogDensity", Splat(0.0f));
        SetBuiltinVector("orvex_FogParams", Splat(0.0f));
    }
    else
    {
        SetBuiltinVector("orvex_FogStart", Splat(m_LinearFogStart));
        SetBuiltinVector("orvex_FogEnd", Splat(m_LinearFogEnd));
        SetBuiltinVector("orvex_FogDensity", Splat(m_FogDensity));
        float z = 0.0f;
        float w = 0.0f;
        const float range = m_LinearFogEnd - m_LinearFogStart;
        // z and w stay 0 outside linear mode. The range test still matters after CheckConsistency,
        // because 0.01 added to a start of 1000000 is lost in float precision and the range is 0.
        if (s_FogModeInEffect == kFogLinear && std::fabs(range) > 0.0001f)
        {
            // Makes distance * z + w fall from 1 at the start to 0 at the end: for 0 to 300, w is
            // 1 and z is -1/300, so a distance of 150 gives 0.5.
            z = -1.0f / range;
            w = m_LinearFogEnd / range;
        }
        SetBuiltinVector("orvex_FogParams",
                         Vector4f(m_FogDensity * 1.2011224f, m_FogDensity * 1.442695f, z, w));
    }
    SetBuiltinVector("orvex_FogColor", ToVector(IsLinear() ? GammaToLinearSpace(m_FogColor) : m_FogColor));
    ShaderKeywordSet& keywords = GlobalPassContext().keywords;
    // All three are disabled first, so changing the mode cannot leave two fog keywords on.
    for (int mode = kFogLinear; mode <= kFogExp2; ++mode)
        keywords.Disable(FogKeyword(mode));
    // The mode comes from saved data, so it is checked before FogKeyword uses it as an index. An
    // unknown value leaves all fog keywords off.
    if (s_FogModeInEffect >= kFogLinear && s_FogModeInEffect <= kFogExp2)
        keywords.Enable(FogKeyword(s_FogModeInEffect));
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    SetupFog();
}

float RenderSettings::CalculateFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Result 0 is no fog and 1 is full fog. Density 0.01 at distance 100 gives x = 1 and a factor
    // of about 0.63. Only m_Fog and the density count; m_FogMode is not consulted.
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

Texture* RenderSettings::GetDefaultSpotCookie() const
{
    return Resolve(m_SpotCookie, Texture2D::kClassID);
}

ColorRGBA RenderSettings::GetAmbientSkyColorWithIntensity() const
{
    // Stays in the space the colour was authored in, even when the active colour space is linear.
    return ScaledColor(m_AmbientSkyColor, m_AmbientIntensity, false);
}

ColorRGBA RenderSettings::GetLightModelAmbient() const
{
    // Half of the scaled sky colour, alpha included, converted first when the active space is
    // linear.
    const ColorRGBA s = ScaledColor(m_AmbientSkyColor, m_AmbientIntensity, IsLinear());
    return ColorRGBA(0.5f * s.r, 0.5f * s.g, 0.5f * s.b, 0.5f * s.a);
}

// ApplyRenderSettings does not call this, so a change to the ambient colours reaches these four
// vectors only when this runs too.
void RenderSettings::SetupAmbientShaderColors() const
{
    const bool linear = IsLinear();
    SetBuiltinVector("glstate_lightmodel_ambient", ToVector(GetLightModelAmbient()));
    SetBuiltinVector("orvex_AmbientSky",
                     ToVector(ScaledColor(m_AmbientSkyColor, m_AmbientIntensity, linear)));
    SetBuiltinVector("orvex_AmbientEquator",
                     ToVector(ScaledColor(m_AmbientEquatorColor, m_AmbientIntensity, linear)));
    SetBuiltinVector("orvex_AmbientGround",
                     ToVector(ScaledColor(m_AmbientGroundColor, m_AmbientIntensity, linear)));
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return Resolve(m_SkyboxMaterial, Material::kClassID);
}

Light* RenderSettings::GetSun() const
{
    // An assigned sun wins even when another light is brighter; the search serves only when the
    // reference does not resolve to a light.
    if (Light* sun = Resolve(m_Sun, Light::kClassID))
        return sun;
    return FindBrightestDirectionalLight(false);
}

// One body serves every transfer function, so the order, names and alignment here define the saved
// layout. Changing any of them needs a higher version and a conversion step below.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    constexpr bool kIsConverting = std::is_same_v<TransferFunction, ConvertingRead>;
    transfer.SetVersion(kRenderSettingsVersion);
    transfer.Transfer(m_Fog, "m_Fog", kShowInInspectorFlag);
    // Pads after the bool so that the colour that follows starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kShowInInspectorFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kShowInInspectorFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kShowInInspectorFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kShowInInspectorFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kShowInInspectorFlag);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kShowInInspectorFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kShowInInspectorFlag);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kShowInInspectorFlag);
    transfer.Transfer(m_Sun, "m_Sun");

    // Compiled for ConvertingRead only, so other transfer functions need not support these calls.
    // The steps run from oldest to newest, and data of version 1 passes through all of them.
    if constexpr (kIsConverting)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            ColorRGBA ambient = m_AmbientSkyColor;
            transfer.Transfer(ambient, "m_AmbientLight");
            // Data with the single old ambient colour becomes flat ambient, with that colour in
            // all three fields. Without the field, nothing changes.
            if (transfer.DidReadLastField())
            {
                m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
                m_AmbientMode = kAmbientFlat;
            }
        }
        // Flat data up to version 4 kept its colour in the equator field, while SetupAmbientProbe
        // reads the sky field. Data converted by the step above has both equal, so it is
        // unaffected.
        if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // Matches intensities to ScaledColor, which multiplies before converting to linear. An
            // intensity of 1 stays 1; trilight data and projects in gamma space keep their ambient
            // value.
            if (m_AmbientMode != kAmbientTrilight && IsLinear())
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            // The reflection intensity is converted in both colour spaces and for every ambient
            // mode.
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(RenderSettings)
