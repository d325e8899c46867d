#pragma once

#include <cstdint>

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// Value types of the animation system's float curves: a switch (any value
// but 0 is on) and a plain float.
constexpr int kAnimationBoolValueType = 100001;

// The custom animation binding of Light: twelve attribute paths, recognised
// by their CRC-32, write the light's colour channels, cookie size, halo
// switch, intensity, range, spot angle and three shadow values through the
// light's copy-on-write setters, so an animated change reaches the derived
// values, the halo and the flare as a script change does.
//
// Main thread only (where the animation system applies light curves).
class LightPropertyBinding : public IAnimationBinding
{
public:
    // The attribute paths, in index order.
    static constexpr int kAttributeCount = 12;
    static constexpr const char* kAttributePaths[kAttributeCount] = {
        "m_Color.r",
        "m_Color.g",
        "m_Color.b",
        "m_Color.a",
        "m_CookieSize",
        "m_DrawHalo",
        "m_Intensity",
        "m_Range",
        "m_Shadows.m_Strength",
        "m_Shadows.m_Bias",
        "m_Shadows.m_NormalBias",
        "m_SpotAngle",
    };

    LightPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& out) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const override;

    uint32_t GetAttributeHash(int index) const { return m_Hashes[index]; }

private:
    uint32_t m_Hashes[kAttributeCount];
};

// The animation binding type under which the light binding is registered.
constexpr int kLightPropertyBindingType = 25;

// Creates the binding and registers it for class 108 when the animation
// module's interface is published; nothing otherwise. Cleanup frees it.
void InitializeLightAnimationBinding();
void CleanupLightAnimationBinding();
// The process's binding; null before initialisation or without animation.
const LightPropertyBinding* GetLightPropertyBinding();
