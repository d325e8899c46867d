/*
 * Keeps the list of reflection probes and turns it into packed arrays for cube and card probes and
 * into the record the render loops read. Adding and removing only edit the list and the waiting
 * requests; a rebuild gives each probe its index in the arrays, and a refill uses that index to
 * refresh one entry. Rebuilds and cube refills end by publishing the record, which points into the
 * manager's own storage. The free query functions work out a probe's texture, decode values and
 * bounds from the component alone, and the fill functions build on them.
 */
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
ReflectionProbeManager* s_Manager = nullptr;

Texture* ResolveTexture(int32_t instanceID)
{
    // ID 0 means no texture and skips the lookup. An object that is not a texture gives null as
    // well.
    return instanceID != 0 ? dynamic_cast<Texture*>(DereferenceInstanceID(instanceID)) : nullptr;
}

TextureID TextureIDOf(const Texture* texture)
{
    // Returns 0 without a texture, whereas the entry fill functions substitute a built-in black
    // one.
    return texture != nullptr ? texture->GetTextureID() : 0;
}

Vector3f AbsoluteHalf(const Vector3f& size)
{
    // The absolute value keeps the extents from going negative: a size of -4 gives 2.
    return Vector3f(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f);
}
} // namespace

// ---- Probe queries

Texture* GetProbeTexture(const ReflectionProbeComponent& probe)
{
    // Baked and custom probes can return null, and callers choose their own substitute. A realtime
    // probe gives the black cube until it has content.
    switch (probe.mode)
    {
    case ReflectionProbeComponent::kModeBaked:
        return ResolveTexture(probe.bakedTexture);
    case ReflectionProbeComponent::kModeRealtime:
        // The texture can exist before anything has been rendered into it, so the flag is tested
        // too.
        if (probe.ownTexture != nullptr && probe.hasRealtimeContent)
            return probe.ownTexture;
        return GetBuiltinBlackCubeTexture();
    case ReflectionProbeComponent::kModeCustom:
        return ResolveTexture(probe.customTexture);
    default:
        ErrorString(FormatString("Unknown probe mode: %d", probe.mode).c_str());
        return nullptr;
    }
}

TextureID GetProbeTextureID(const ReflectionProbeComponent& probe)
{
    return TextureIDOf(GetProbeTexture(probe));
}

Vector4f ComputeHDRDecode(const Texture* texture, float intensity)
{
    float values[4];
    if (texture == nullptr)
    {
        // The intensity still goes into the values when there is no texture; the encoding is then
        // 0 and not linear.
        GetTextureDecodeValuesForIntensity(0, false, intensity, values);
    }
    else
    {
        // The texture's stored colour space counts only while the active one is linear. Otherwise
        // 0 takes its place.
        const int colorSpace =
            GetActiveColorSpace() == kLinearColorSpace ? texture->GetStoredColorSpace() : 0;
        GetTextureDecodeValuesForIntensity(texture->GetUsageMode(), colorSpace == kLinearColorSpace,
                                           intensity, values);
    }
    return Vector4f(values[0], values[1], values[2], values[3]);
}

Vector4f GetProbeHDRDecode(const ReflectionProbeComponent& probe)
{
    return ComputeHDRDecode(GetProbeTexture(probe), probe.intensity);
}

AABB GetProbeBounds(const ReflectionProbeComponent& probe)
{
    // Only the position comes from the transform. The offset is added along the world axes and the
    // box stays axis-aligned, whatever the rotation or scale. A probe without a transform sits at
    // the origin.
    const Vector3f position =
        probe.transform != nullptr ? probe.transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return AABB(position + probe.boxOffset, AbsoluteHalf(probe.boxSize));
}

// ---- The manager

ReflectionProbeManager::ReflectionProbeManager() = default;

ReflectionProbeManager::~ReflectionProbeManager()
{
    // The probes are not owned and outlive the manager, so their index and render target pointers
    // are cleared once the targets have been released.
    ReleaseRenderTargets();
    for (ReflectionProbeComponent* probe : m_Probes)
    {
        probe->index = -1;
        probe->renderTargets = nullptr;
    }
    // The camera's whole game object is destroyed, not only the component.
    if (m_ProbeCamera != nullptr)
        DestroyObjectImmediate(&m_ProbeCamera->GetGameObject(), 0);
    // The render loops' record points into this manager's storage.
    GetReflectionProbes() = ReflectionProbes();
}

void ReflectionProbeManager::AddProbe(ReflectionProbeComponent& probe)
{
    // A second add of the same probe changes nothing. The probe gets its array index at the next
    // rebuild, not here.
    if (std::find(m_Probes.begin(), m_Probes.end(), &probe) == m_Probes.end())
        m_Probes.push_back(&probe);
}

void ReflectionProbeManager::RemoveProbe(ReflectionProbeComponent& probe)
{
    // A probe that is not in the list is accepted: its requests and state are still cleared below.
    ReflectionProbeComponent** found = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (found != m_Probes.end())
        m_Probes.erase(found);
    // A negative index makes RefillProbeEntry return at once.
    probe.index = -1;
    // Its waiting steps go with it: nothing may reach the probe afterwards.
    const auto forProbe = [&](const ProbeRenderRequest& request) { return request.probe == &probe; };
    m_ImmediateRequests.erase(
        std::remove_if(m_ImmediateRequests.begin(), m_ImmediateRequests.end(), forProbe),
        m_ImmediateRequests.end());
    m_SlicedRequests.erase(std::remove_if(m_SlicedRequests.begin(), m_SlicedRequests.end(), forProbe),
                           m_SlicedRequests.end());
    probe.queued = false;
    probe.renderPending = false;
    // The targets are only marked free, not destroyed, and this has to happen before the pointer
    // to them is dropped.
    if (probe.renderTargets != nullptr)
        probe.renderTargets->free = true;
    probe.renderTargets = nullptr;
}

void ReflectionProbeManager::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultIntensity = intensity;
    // The default reflection is copied into the default samples and the published record, so a
    // change needs a rebuild to show.
    RebuildProbeData();
}

TextureID ReflectionProbeManager::GetDefaultReflectionTextureID() const
{
    const Texture* texture = ResolveTexture(m_DefaultReflection);
    return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackCubeTextureID();
}

Vector4f ReflectionProbeManager::GetDefaultReflectionHDRDecode() const
{
    return ComputeHDRDecode(ResolveTexture(m_DefaultReflection), m_DefaultIntensity);
}

void ReflectionProbeManager::FillCubeEntry(const ReflectionProbeComponent& probe, AABB& bounds,
                                           CubeProbeData& data) const
{
    bounds = GetProbeBounds(probe);
    const Texture* texture = GetProbeTexture(probe);
    // A missing texture is replaced by the black cube for the ID only. The decode values are still
    // computed for null.
    data.textureID = texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackCubeTextureID();
    data.hdrDecode = ComputeHDRDecode(texture, probe.intensity);
    data.position = probe.transform != nullptr ? probe.transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // Stored as a number; publishing turns it back into a switch by comparing with 0.
    data.boxProjection = probe.boxProjection ? 1.0f : 0.0f;
    data.importance = probe.importance;
}

void ReflectionProbeManager::FillCardEntry(const ReflectionProbeComponent& probe, CardProbeFrame& frame,
                                           CardProbeData& data) const
{
    Matrix4x4f axes;
    Vector3f scale(1.0f, 1.0f, 1.0f);
    // Without a transform the scale stays 1 and the matrix keeps its default-constructed value.
    if (probe.transform != nullptr)
    {
        axes = probe.transform->GetLocalToWorldMatrixNoScale();
        scale = probe.transform->GetLossyScale();
    }
    frame.position = axes.GetPosition();
    frame.forward = axes.GetAxisZ();
    // Dividing a unit axis by the scale makes a dot product give card coordinates: with scale 4
    // the axis has length 0.25, and an offset of 2 along it gives 0.5. The lower bound of 0.01
    // avoids a division by zero and also catches negative scales.
    data.right = axes.GetAxisX() / std::max(scale.x, 0.01f);
    data.up = axes.GetAxisY() / std::max(scale.y, 0.01f);
    const Texture* texture = GetProbeTexture(probe);
    // Cards are flat, so their substitute is the black 2D texture and not the cube.
    data.textureID = texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
    data.hdrDecode = ComputeHDRDecode(texture, probe.intensity);
}

void ReflectionProbeManager::RebuildProbeData()
{
    // 1. The arrays keep their storage.
    const size_t count = m_Probes.size();
    // Reserving for the full count lets the loop below append without reallocating, even if all
    // probes are of one type.
    m_CubeBounds.reserve(count);
    m_CubeData.reserve(count);
    m_CardFrames.reserve(count);
    m_CardData.reserve(count);
    m_CubeBounds.resize_uninitialized(0);
    m_CubeData.resize_uninitialized(0);
    m_CardFrames.resize_uninitialized(0);
    m_CardData.resize_uninitialized(0);

    // 2. The default data: the sky reflection over an unbounded box.
    const float inf = std::numeric_limits<float>::infinity();
    ReflectionProbeSample sky;
    sky.boxExtents = Vector3f(inf, inf, inf);
    sky.textureID = GetDefaultReflectionTextureID();
    sky.hdrDecode = GetDefaultReflectionHDRDecode();
    // Both samples hold the sky, so blending between them gives the sky at any weight.
    m_DefaultProbeData.samples[0] = sky;
    m_DefaultProbeData.samples[1] = sky;
    m_DefaultProbeData.blendWeight = 0.0f;

    // 3. The probes in list order.
    for (ReflectionProbeComponent* probe : m_Probes)
    {
        // Cards and cubes are numbered separately: a list of cube, card, cube gets the indices 0,
        // 0 and 1. An index therefore means something only together with the probe's type. Bounds
        // and data, or frame and data, are appended in pairs to stay parallel.
        if (probe->type == ReflectionProbeComponent::kTypeCard)
        {
            probe->index = static_cast<int64_t>(m_CardFrames.size());
            m_CardFrames.push_back(CardProbeFrame());
            m_CardData.push_back(CardProbeData());
            FillCardEntry(*probe, m_CardFrames.back(), m_CardData.back());
        }
        else
        {
            probe->index = static_cast<int64_t>(m_CubeBounds.size());
            m_CubeBounds.push_back(AABB());
            m_CubeData.push_back(CubeProbeData());
            FillCubeEntry(*probe, m_CubeBounds.back(), m_CubeData.back());
        }
    }
    // Comes last because it copies from the cube arrays and the default sample filled above.
    PublishRenderLoopRecord();
}

void ReflectionProbeManager::RefillProbeEntry(const ReflectionProbeComponent& probe)
{
    // The probe has no entry yet, or was removed; the next rebuild covers it if it is in the list.
    if (probe.index < 0)
        return;
    const size_t index = static_cast<size_t>(probe.index);
    if (probe.type == ReflectionProbeComponent::kTypeCard)
    {
        if (index < m_CardFrames.size())
            FillCardEntry(probe, m_CardFrames[index], m_CardData[index]);
        // The record holds cube probes only, so a changed card needs no publishing.
        return;
    }
    if (index < m_CubeBounds.size())
    {
        FillCubeEntry(probe, m_CubeBounds[index], m_CubeData[index]);
        // The record works on copies, so the refreshed entry reaches the render loops only through
        // this call.
        PublishRenderLoopRecord();
    }
}

void ReflectionProbeManager::PublishRenderLoopRecord()
{
    ReflectionProbes& record = GetReflectionProbes();
    record.defaultReflection.texture = m_DefaultProbeData.samples[0].textureID;
    record.defaultReflection.hdrDecode = m_DefaultProbeData.samples[0].hdrDecode;
    const size_t count = m_CubeBounds.size();
    // Sized before the loop because the record keeps pointers to the elements, and a later resize
    // could move them. For that reason each publish sets all pointers anew.
    m_DeferredProbes.resize_uninitialized(count);
    record.probes.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        ReflectionProbeData& probe = m_DeferredProbes[i];
        const CubeProbeData& data = m_CubeData[i];
        // The resize leaves new elements uninitialised, and kept ones hold old values. The
        // assignment gives the fields not set below their defaults.
        probe = ReflectionProbeData();
        probe.bounds = m_CubeBounds[i];
        probe.importance = data.importance;
        probe.boxProjection = data.boxProjection != 0.0f;
        probe.position = data.position;
        probe.texture = data.textureID;
        probe.hdrDecode = data.hdrDecode;
        record.probes[i] = &probe;
    }
}

void CreateReflectionProbeManager()
{
    // A repeated call keeps the existing manager and its probes.
    if (s_Manager == nullptr)
        s_Manager = new ReflectionProbeManager();
}

void DestroyReflectionProbeManager()
{
    // Deleting null does nothing, so this may be called without a manager. The pointer is cleared
    // so that the getter returns null and a new manager can be created.
    delete s_Manager;
    s_Manager = nullptr;
}

ReflectionProbeManager* GetReflectionProbeManager()
{
    return s_Manager;
}
