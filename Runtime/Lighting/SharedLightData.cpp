#include "Runtime/Lighting/SharedLightData.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"

namespace
{
// Registered during static initialisation; the property table serves the
// queued names when it is created at start-up.
struct LightPropertyNames
{
    FastPropertyName lightTextureB0;
    FastPropertyName haloFalloff;

    LightPropertyNames()
    {
        lightTextureB0.Init("_LightTextureB0");
        haloFalloff.Init("_HaloFalloff");
    }
};
LightPropertyNames s_LightPropertyNames;

bool IsSingleLightmappingBit(int32_t value)
{
    return (value & 7) != 0 && (value & (value - 1)) == 0;
}
} // namespace

int32_t GetLightTextureB0PropertyID()
{
    return s_LightPropertyNames.lightTextureB0.index;
}
int32_t GetHaloFalloffPropertyID()
{
    return s_LightPropertyNames.haloFalloff.index;
}

void ShadowSettings::CheckConsistency()
{
    m_Bias = std::clamp(m_Bias, 0.0f, 10.0f);
    m_NormalBias = std::clamp(m_NormalBias, 0.0f, 3.0f);
    m_NearPlane = std::clamp(m_NearPlane, 0.1f, 10.0f);
}

SharedLightData::SharedLightData(const SharedLightData& other) : ThreadSharedObject()
{
    CopyFields(other);
}

SharedLightData& SharedLightData::operator=(const SharedLightData& other)
{
    if (this != &other)
    {
        ReleaseCommandBuffers();
        CopyFields(other);
    }
    return *this;
}

SharedLightData::~SharedLightData()
{
    ReleaseCommandBuffers();
}

void SharedLightData::CopyFields(const SharedLightData& other)
{
    m_OwnerInstanceID = other.m_OwnerInstanceID;
    m_Color = other.m_Color;
    m_CullingMask = other.m_CullingMask;
    m_Type = other.m_Type;
    m_Intensity = other.m_Intensity;
    m_Range = other.m_Range;
    m_SpotAngle = other.m_SpotAngle;
    m_CookieSize = other.m_CookieSize;
    m_CotanHalfSpotAngle = other.m_CotanHalfSpotAngle;
    m_InvCosHalfSpotAngle = other.m_InvCosHalfSpotAngle;
    m_PrecalcSpotAngle = other.m_PrecalcSpotAngle;
    m_RenderMode = other.m_RenderMode;
    m_Lightmapping = other.m_Lightmapping;
    m_HasCookie = other.m_HasCookie;
    m_DrawHalo = other.m_DrawHalo;
    m_ActuallyLightmapped = other.m_ActuallyLightmapped;
    m_Cookie = other.m_Cookie;
    m_FlareInstanceID = other.m_FlareInstanceID;
    m_Shadows = other.m_Shadows;
    m_VertexLight = other.m_VertexLight;
    m_ColorLinear = other.m_ColorLinear;
    m_FinalColor = other.m_FinalColor;
    m_LocalToWorld = other.m_LocalToWorld;
    m_WorldToLight = other.m_WorldToLight;
    m_WorldPosition = other.m_WorldPosition;
    m_Direction = other.m_Direction;
    for (int e = 0; e < kLightEventCount; ++e)
        for (size_t i = 0; i < other.m_CommandBuffers[e].size(); ++i)
            AddCommandBuffer(e, other.m_CommandBuffers[e][i], other.m_CommandBufferLabels[e][i]);
}

void SharedLightData::Reset()
{
    m_Color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_CotanHalfSpotAngle = 3.732051f;
    m_InvCosHalfSpotAngle = 1.035276f;
    m_PrecalcSpotAngle = std::numeric_limits<float>::quiet_NaN();
    m_RenderMode = 0;
    m_Lightmapping = 4;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_Shadows.Reset();
    m_ColorLinear = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
}

Texture* SharedLightData::GetCookie() const
{
    // A cookie referenced but not resident is loaded on the main thread, where
    // the light is validated and precalculated; the culling jobs and the render
    // thread only find what is resident (or being integrated).
    const int32_t cookieID = m_Cookie.GetInstanceID();
    Object* object = CurrentThread::IsMainThread()
                         ? DereferenceInstanceID(cookieID)
                         : InstanceIDToObject(cookieID, kInstanceIDToObjectThreadSafe);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Texture::kClassID)
               ? static_cast<Texture*>(object)
               : nullptr;
}

void SharedLightData::CheckConsistency()
{
    if (const Texture* cookie = GetCookie())
    {
        const bool cubemap = cookie->GetClassID() == Cubemap::kClassID;
        if (m_Type == kLightPoint ? !cubemap : cubemap)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)",
                              m_OwnerInstanceID);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, static_cast<int32_t>(kLightSpot), static_cast<int32_t>(kLightArea));
    if (!IsSingleLightmappingBit(m_Lightmapping))
        m_Lightmapping = 4;
    m_Range = std::max(m_Range, 0.0f);
    m_SpotAngle = std::min(m_SpotAngle, 179.0f);
    m_SpotAngle = std::max(m_SpotAngle, 1.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.CheckConsistency();
}

void SharedLightData::Precalc()
{
    m_HasCookie = GetCookie() != nullptr;
    m_ColorLinear =
        Vector4f(GammaToLinearSpace(m_Intensity * m_Color.x), GammaToLinearSpace(m_Intensity * m_Color.y),
                 GammaToLinearSpace(m_Intensity * m_Color.z), m_Intensity * m_Color.w);
    m_FinalColor = Vector4f(m_Intensity * m_Color.x, m_Intensity * m_Color.y, m_Intensity * m_Color.z,
                            m_Intensity * m_Color.w);
    // The spot terms depend on the angle alone: animating colour or intensity
    // every frame leaves them as they are.
    if (m_SpotAngle != m_PrecalcSpotAngle)
    {
        const double halfAngle = static_cast<double>(m_SpotAngle) * 0.5 / 360.0 * 2.0 * M_PI;
        m_CotanHalfSpotAngle = static_cast<float>(std::cos(halfAngle) / std::sin(halfAngle));
        m_InvCosHalfSpotAngle = static_cast<float>(1.0 / std::cos(halfAngle));
        m_PrecalcSpotAngle = m_SpotAngle;
    }
    ComputeVertexLightRecord(*this, m_VertexLight);
}

void ComputeVertexLightRecord(const SharedLightData& light, VertexLightRecord& out)
{
    const float i = light.m_Intensity;
    out.color = Vector4f(i * light.m_Color.x, i * light.m_Color.y, i * light.m_Color.z, i * light.m_Color.w);
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        out.color.x = GammaToLinearSpace(out.color.x);
        out.color.y = GammaToLinearSpace(out.color.y);
        out.color.z = GammaToLinearSpace(out.color.z);
    }
    out.range = light.m_Range;
    out.type = light.m_Type;
    const Vector3f& p = light.m_WorldPosition;
    const Vector3f& d = light.m_Direction;
    // A light of no range reaches nothing: the largest attenuation, not a
    // division by zero.
    const float rangeSquared = light.m_Range * light.m_Range;
    const float attenuation = rangeSquared > 0.0f ? 25.0f / rangeSquared : std::numeric_limits<float>::max();
    switch (light.m_Type)
    {
    case kLightSpot:
        out.position = Vector4f(p.x, p.y, p.z, 1.0f);
        out.spotDirection = Vector4f(d.x, d.y, d.z, 0.0f);
        out.attenuation = attenuation;
        out.spotAngle = light.m_SpotAngle;
        break;
    case kLightDirectional:
        out.position = Vector4f(d.x, d.y, d.z, 0.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.attenuation = 0.0f;
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        out.position = Vector4f(p.x, p.y, p.z, 1.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.attenuation = attenuation;
        out.spotAngle = -1.0f;
        break;
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", light.m_OwnerInstanceID);
        break;
    }
}

void SharedLightData::SetTransform(const Transform& transform)
{
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLight = transform.GetWorldToLocalMatrixNoScale();
    m_WorldPosition = m_LocalToWorld.GetPosition();
    m_Direction = m_LocalToWorld.GetAxisZ();
}

void SharedLightData::AddCommandBuffer(int lightEvent, ThreadSharedObject* buffer, MemoryLabel label)
{
    if (lightEvent < 0 || lightEvent >= kLightEventCount || buffer == nullptr)
        return;
    buffer->AddRef();
    m_CommandBuffers[lightEvent].push_back(buffer);
    m_CommandBufferLabels[lightEvent].push_back(label);
}

void SharedLightData::ReleaseCommandBuffers()
{
    for (int e = 0; e < kLightEventCount; ++e)
    {
        for (size_t i = 0; i < m_CommandBuffers[e].size(); ++i)
            m_CommandBuffers[e][i]->Release(m_CommandBufferLabels[e][i]);
        m_CommandBuffers[e].clear();
        m_CommandBufferLabels[e].clear();
    }
}
