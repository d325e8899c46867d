#include "Runtime/Lighting/Light/LightPropertyBinding.h"

#include <cstring>

#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/Light/Light.h"

namespace
{
enum LightAttribute
{
    kColorR = 0,
    kColorG = 1,
    kColorB = 2,
    kColorA = 3,
    kCookieSize = 4,
    kDrawHalo = 5,
    kIntensity = 6,
    kRange = 7,
    kShadowStrength = 8,
    kShadowBias = 9,
    kShadowNormalBias = 10,
    kSpotAngle = 11,
};

LightPropertyBinding* s_LightPropertyBinding = nullptr;

uint32_t PathHash(const char* path)
{
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

Light& TargetLight(const BoundCurve& bound)
{
    return *static_cast<Light*>(bound.targetObject);
}
} // namespace

const char* const LightPropertyBinding::kAttributePaths[kAttributeCount] = {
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

LightPropertyBinding::LightPropertyBinding()
{
    for (int i = 0; i < kAttributeCount; ++i)
        m_Hashes[i] = PathHash(kAttributePaths[i]);
}

int LightPropertyBinding::FindAttribute(uint32_t hash) const
{
    for (int i = 0; i < kAttributeCount; ++i)
        if (m_Hashes[i] == hash)
            return i;
    return -1;
}

float LightPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const SharedLightData& light = *TargetLight(bound).GetSharedLightData();
    switch (FindAttribute(bound.attribute))
    {
    case kColorR:
        return light.m_Color.x;
    case kColorG:
        return light.m_Color.y;
    case kColorB:
        return light.m_Color.z;
    case kColorA:
        return light.m_Color.w;
    case kCookieSize:
        return light.m_CookieSize;
    case kDrawHalo:
        return light.m_DrawHalo ? 1.0f : 0.0f;
    case kIntensity:
        return light.m_Intensity;
    case kRange:
        return light.m_Range;
    case kShadowStrength:
        return light.m_Shadows.m_Strength;
    case kShadowBias:
        return light.m_Shadows.m_Bias;
    case kShadowNormalBias:
        return light.m_Shadows.m_NormalBias;
    case kSpotAngle:
        return light.m_SpotAngle;
    default:
        return 0.0f;
    }
}

void LightPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const int index = FindAttribute(bound.attribute);
    if (index < 0)
        return;
    Light& light = TargetLight(bound);
    switch (index)
    {
    case kColorR:
    case kColorG:
    case kColorB:
    case kColorA:
    {
        ColorRGBA color = light.GetColor();
        (&color.r)[index - kColorR] = value;
        light.SetColor(color);
        break;
    }
    case kCookieSize:
    case kSpotAngle:
    {
        SharedLightData& data = light.GetWritableLightData();
        (index == kCookieSize ? data.m_CookieSize : data.m_SpotAngle) = value;
        light.CheckConsistency();
        light.Precalc();
        break;
    }
    case kDrawHalo:
        light.GetWritableLightData().m_DrawHalo = value != 0.0f;
        light.SetupHalo();
        break;
    case kIntensity:
        light.SetIntensity(value);
        break;
    case kRange:
        light.GetWritableLightData().m_Range = value > 0.0f ? value : 0.0f;
        light.Precalc();
        break;
    case kShadowStrength:
        light.GetWritableLightData().m_Shadows.m_Strength = value;
        break;
    case kShadowBias:
        light.GetWritableLightData().m_Shadows.m_Bias = value;
        break;
    case kShadowNormalBias:
        light.GetWritableLightData().m_Shadows.m_NormalBias = value;
        break;
    default:
        break;
    }
}

bool LightPropertyBinding::GenerateBinding(const char* attribute, bool /*isPPtrCurve*/,
                                           GenericBinding& out) const
{
    if (attribute == nullptr)
        return false;
    out.attribute = PathHash(attribute);
    return FindAttribute(out.attribute) >= 0;
}

int LightPropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const
{
    if (binding.isPPtrCurve)
        return -1;
    out.targetObject = &target;
    out.attribute = binding.attribute;
    const int index = FindAttribute(binding.attribute);
    if (index < 0)
        return -1;
    return index == kDrawHalo ? kAnimationBoolValueType : kAnimationFloatValueType;
}

void InitializeLightAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_LightPropertyBinding != nullptr)
        return;
    s_LightPropertyBinding = ORVEX_NEW(LightPropertyBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(Light::kClassID, kLightPropertyBindingType, s_LightPropertyBinding);
}

void CleanupLightAnimationBinding()
{
    if (s_LightPropertyBinding == nullptr)
        return;
    // The animation module's binding cache must not keep the binding freed here.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(Light::kClassID, kLightPropertyBindingType, nullptr);
    ORVEX_DELETE(s_LightPropertyBinding, kMemAnimation);
    s_LightPropertyBinding = nullptr;
}

const LightPropertyBinding* GetLightPropertyBinding()
{
    return s_LightPropertyBinding;
}
