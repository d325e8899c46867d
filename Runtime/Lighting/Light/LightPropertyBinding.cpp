/*
 * Connects animation curves to light properties through the CRC32 of the property path.
 * GenerateBinding hashes a path, BindValue pairs the hash with a target light and reports the
 * value type, and GetFloatValue and SetFloatValue find the property from that hash on each call.
 * Writes go through Light's setters or its writable record, so shared data is unshared before it
 * changes. A single binding object serves the whole class and lives from
 * InitializeLightAnimationBinding to CleanupLightAnimationBinding.
 */
#include "Runtime/Lighting/Light/LightPropertyBinding.h"

#include <cstring>

#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/Light/Light.h"

namespace
{
// The values index kAttributePaths, so their order has to match that table. The colour channels
// must stay consecutive, because SetFloatValue gets the channel number by subtracting kColorR.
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

// Has to agree with CRC32OfConstantText for the same text, or a path hashed here would match no
// case in FindAttribute.
uint32_t PathHash(const char* path)
{
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

// The table-driven hashes m_Hashes keeps, as constants for the look-up.
constexpr uint32_t AttributeHash(LightAttribute attribute)
{
    return CRC32OfConstantText(LightPropertyBinding::kAttributePaths[attribute]);
}

// -1 when the hash is none of the twelve. A switch on the constant hashes
// rather than a scan of the table: an animated write is a few comparisons
// from its setter whichever attribute it animates, the table's last as
// quickly as its first.
inline int FindAttribute(uint32_t hash)
{
    // Two paths with the same hash would become duplicate case labels and fail to compile.
    switch (hash)
    {
    case AttributeHash(kColorR):
        return kColorR;
    case AttributeHash(kColorG):
        return kColorG;
    case AttributeHash(kColorB):
        return kColorB;
    case AttributeHash(kColorA):
        return kColorA;
    case AttributeHash(kCookieSize):
        return kCookieSize;
    case AttributeHash(kDrawHalo):
        return kDrawHalo;
    case AttributeHash(kIntensity):
        return kIntensity;
    case AttributeHash(kRange):
        return kRange;
    case AttributeHash(kShadowStrength):
        return kShadowStrength;
    case AttributeHash(kShadowBias):
        return kShadowBias;
    case AttributeHash(kShadowNormalBias):
        return kShadowNormalBias;
    case AttributeHash(kSpotAngle):
        return kSpotAngle;
    default:
        return -1;
    }
}

// The cast is unchecked and relies on BindValue having been given a Light as its target.
Light& TargetLight(const BoundCurve& bound)
{
    return *static_cast<Light*>(bound.targetObject);
}

// The writes that need more than one setter call, out of line: the dispatch
// in SetFloatValue keeps no frame of its own and ends in a jump to the
// setter or to one of these.
[[gnu::noinline]] void SetColorChannel(Light& light, int channel, float value)
{
    // Starts from the whole colour so that the other three channels survive SetColor. Indexing
    // from r relies on the channels lying next to each other in r, g, b, a order.
    ColorRGBA color = light.GetColor();
    (&color.r)[channel] = value;
    light.SetColor(color);
}

[[gnu::noinline]] void SetCheckedAngleOrSize(Light& light, LightAttribute attribute, float value)
{
    SharedLightData& data = light.GetWritableLightData();
    (attribute == kCookieSize ? data.m_CookieSize : data.m_SpotAngle) = value;
    // Runs before Precalc so that the derived values, the halo and the flare are built from the
    // checked number.
    light.CheckConsistency();
    light.Precalc();
}

[[gnu::noinline]] void SetStoredField(Light& light, LightAttribute attribute, float value)
{
    SharedLightData& data = light.GetWritableLightData();
    switch (attribute)
    {
    case kDrawHalo:
        // Any value other than 0 switches the halo on, 0.5 included, and SetupHalo then adds or
        // deletes the entry to match.
        data.m_DrawHalo = value != 0.0f;
        light.SetupHalo();
        break;
    case kRange:
        // The comparison is false for NaN, so NaN is stored as 0 just like a negative range.
        data.m_Range = value > 0.0f ? value : 0.0f;
        light.Precalc();
        break;
    case kShadowStrength:
        data.m_Shadows.m_Strength = value;
        break;
    case kShadowBias:
        data.m_Shadows.m_Bias = value;
        break;
    case kShadowNormalBias:
        data.m_Shadows.m_NormalBias = value;
        break;
    default:
        break;
    }
}
} // namespace

LightPropertyBinding::LightPropertyBinding()
{
    // Entry i belongs to the attribute with value i; FindAttribute works from the constant hashes
    // and does not read this table.
    for (int i = 0; i < kAttributeCount; ++i)
        m_Hashes[i] = PathHash(kAttributePaths[i]);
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
    // An unknown hash is dropped before the target is touched; GetFloatValue answers 0 in the same
    // case.
    if (index < 0)
        return;
    Light& light = TargetLight(bound);
    switch (index)
    {
    case kColorR:
    case kColorG:
    case kColorB:
    case kColorA:
        SetColorChannel(light, index - kColorR, value);
        break;
    case kCookieSize:
    case kSpotAngle:
        SetCheckedAngleOrSize(light, static_cast<LightAttribute>(index), value);
        break;
    case kIntensity:
        light.SetIntensity(value);
        break;
    default:
        SetStoredField(light, static_cast<LightAttribute>(index), value);
        break;
    }
}

bool LightPropertyBinding::GenerateBinding(const char* attribute, bool /*isPPtrCurve*/,
                                           GenericBinding& out) const
{
    if (attribute == nullptr)
        return false;
    // The hash is stored even for an unknown path, so the return value decides whether the binding
    // can be used.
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
    // The halo switch is bound as a bool, although GetFloatValue and SetFloatValue carry it as a
    // float like the rest.
    return index == kDrawHalo ? kAnimationBoolValueType : kAnimationFloatValueType;
}

void InitializeLightAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module no binding is made, and a repeated call keeps the one already
    // registered.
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
