#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Cubemap;
class Light;
class Material;
class Texture;
class Texture2D;

// Ambient modes: 0 skybox (the baked probe with a skybox material, else a
// flat colour), 1 trilight (2 is treated alike), 3 flat, 4 custom probe.
enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

// Fog modes in effect (0: no fog).
enum FogMode : int32_t
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

// The scene's render settings: fog, ambient light and its probe, halo and
// flare appearance, the default spot cookie and reflection, and the sun. One
// per scene; the active scene's copy sits in game-manager slot 24. Applying
// turns them into global shader state and refreshes every light's halo and
// flare; it happens when the settings awake as the active ones, never per
// frame.
//
// Main thread only; its effects reach the render thread through the device's
// built-in vectors and the global pass context.
class RenderSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 104;

    RenderSettings(MemoryLabel label, CreationMode mode);
    ~RenderSettings() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void Reset() override;
    // Fog density and halo strength 0..1, reflection resolution at least 2,
    // linear fog end at least start + 0.01, reflection bounces 1..5.
    void CheckConsistency() override;
    // Mode 0 and the settings of slot 24: applies them.
    void AwakeAfterLoad(int awakeMode) override;

    static void RegisterClass();
    // The field renames of older files; the light manager's list.
    static void InitializeClass();
    // Deletes the light manager's list and leaves the active-scene list.
    static void CleanupClass();

    void ApplyRenderSettings();
    void SetupAmbientProbe();
    void SetupFog();
    void SetUseFog(bool fog);

    // 0 without fog, else 1 - exp(-(density d)^2) whatever the mode.
    float CalculateFogFactor(float distance) const;
    // The spot cookie of lights without one; null when it does not resolve.
    Texture* GetDefaultSpotCookie() const;
    ColorRGBA GetAmbientSkyColorWithIntensity() const;
    ColorRGBA GetLightModelAmbient() const;
    // The device's ambient built-in vectors; nothing without a device.
    void SetupAmbientShaderColors() const;
    const SphericalHarmonicsL2& GetEffectiveAmbientProbe() const { return m_EffectiveAmbientProbe; }
    Material* GetSkyboxMaterial() const;
    // m_Sun, or the brightest listed directional light; null without one.
    Light* GetSun() const;

    // The fog mode the render loops draw with (0 while fog is off), as the
    // last SetupFog of any settings left it.
    static int GetFogModeInEffect();

    ColorRGBA m_AmbientSkyColor;
    ColorRGBA m_AmbientEquatorColor;
    ColorRGBA m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = kFogExp2;
    ColorRGBA m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;

private:
    SphericalHarmonicsL2 m_EffectiveAmbientProbe;
};

// The settings in game-manager slot 24; null while no scene has any.
RenderSettings* GetRenderSettings();
