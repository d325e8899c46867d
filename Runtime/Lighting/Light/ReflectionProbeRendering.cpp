// The realtime half of the reflection-probe manager: scheduling, the per-frame
// update, the pooled render targets, the probe camera and the steps of a
// probe render (faces, two filter steps, finish).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Hashing/SpookyHash.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/CubemapFilter.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
constexpr int kHideAndDontSave = 61;
// Six bits, one for each cube face: 0b111111. Individual faces are 1 << 0 up to 1 << 5, that is 1
// to 32.
constexpr int kAllFaces = 63;
constexpr int kDimension2D = 2;
constexpr int kDimensionCube = 4;

// Raised and lowered by RenderCubeProbe and read from outside through
// GetReflectionProbeRendersInProgress. Each increment needs its decrement, or later frames would
// still look as if a probe were rendering.
int s_ProbeRendersInProgress = 0;

// Gives 0 when there is no time manager, so scheduledFrame and lastRenderFrame are then 0 too.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Falls back to one bounce without render settings. That value also selects the path in
// RenderProbeFaces where probes are hidden from one another.
int ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->m_ReflectionBounces : 1;
}

bool RealtimeProbesAllowed()
{
    // The level list is tested for emptiness before GetCurrent is called; no settings or no levels
    // means realtime probes are not allowed.
    QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr && !quality->GetQualitySettings().empty() &&
           quality->GetCurrent().realtimeReflectionProbes;
}

// Swaps in the probe's shadow distance while it renders.
class ProbeShadowDistance
{
public:
    explicit ProbeShadowDistance(float distance) : m_Quality(GetQualitySettingsIfExists())
    {
        if (m_Quality == nullptr || m_Quality->GetQualitySettings().empty())
        {
            // Null doubles as the mark for "nothing was changed", which the destructor tests
            // before restoring.
            m_Quality = nullptr;
            return;
        }
        m_Saved = m_Quality->GetShadowDistance();
        m_Quality->SetShadowDistance(distance);
    }
    ~ProbeShadowDistance()
    {
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistance(m_Saved);
    }
    // A copy would write the saved distance back a second time, possibly over a value set in
    // between.
    ProbeShadowDistance(const ProbeShadowDistance&) = delete;
    ProbeShadowDistance& operator=(const ProbeShadowDistance&) = delete;

private:
    QualitySettings* m_Quality;
    float m_Saved = 0.0f;
};

// Clamps to 0..1 and snaps to the nearest of 256 steps. For example 0.5 gives 127.5, rounds to 128
// and returns 128/255, about 0.502; 1.7 returns 1.
float Quantize8(float value)
{
    return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

// The camera is shared by all probes, so these values are written again before each render;
// otherwise the previous probe's settings would carry over. The background alpha is fixed at 1
// whatever the probe's colour holds.
void SetCommonCameraValues(Camera& camera, const ReflectionProbeComponent& probe)
{
    camera.SetNear(probe.nearClip);
    camera.SetFar(probe.farClip);
    camera.SetClearFlags(probe.clearFlags);
    const ColorRGBA& c = probe.backgroundColor;
    camera.SetBackgroundColor(ColorRGBA(Quantize8(c.r), Quantize8(c.g), Quantize8(c.b), 1.0f));
    camera.SetCullingMask(probe.cullingMask);
}

void RenderCubeProbe(Camera& camera, ProbeRenderTargets& targets, const ReflectionProbeComponent& probe,
                     int32_t faceMask, bool occlusion)
{
    // The first argument is true only for a full render. With a partial mask such as 4, the faces
    // drawn by earlier sliced steps are still in this texture and have to survive until filtering.
    targets.a->DiscardContents(faceMask == kAllFaces, true);
    Transform& transform = camera.GetGameObject().GetTransform();
    const Vector3f position = probe.transform != nullptr ? probe.transform->GetPosition() : Vector3f(0, 0, 0);
    // The rotation is reset to identity, so the cube faces follow the world axes and the probe's
    // own rotation has no effect. It also clears the rotation a card render left on the shared
    // camera.
    transform.SetPositionAndRotation(position, Quaternionf::identity());
    camera.SetOrthographic(false);
    ++s_ProbeRendersInProgress;
    {
        // The inner scope ends the shadow override before the counter is lowered, so the quality
        // setting is back to its old value once the render no longer counts as in progress.
        ProbeShadowDistance shadows(probe.shadowDistance);
        SetCommonCameraValues(camera, probe);
        camera.SetAspect(1.0f);
        camera.SetOcclusionCulling(occlusion);
        camera.RenderToCubemap(targets.a, faceMask);
    }
    --s_ProbeRendersInProgress;
}

void RenderCardProbe(Camera& camera, ProbeRenderTargets& targets, const ReflectionProbeComponent& probe)
{
    // A card takes its position, axes and extent from the transform, so nothing is drawn without
    // one; a cube falls back to the origin instead.
    if (probe.transform == nullptr)
        return;
    const Matrix4x4f axes = probe.transform->GetLocalToWorldMatrixNoScale();
    const Vector3f forward = axes.GetAxisZ();
    const Vector3f scale = probe.transform->GetLossyScale();
    Quaternionf rotation = Quaternionf::identity();
    // The camera stands nearClip in front of the probe and looks back along the negated forward
    // axis, with the negated Y axis as up. Since the near distance is also nearClip, the near
    // plane passes through the probe's position.
    LookRotationToQuaternion(-forward, -axes.GetAxisY(), &rotation);
    camera.GetGameObject().GetTransform().SetPositionAndRotation(
        axes.GetPosition() + forward * probe.nearClip, rotation);
    ProbeShadowDistance shadows(probe.shadowDistance);
    SetCommonCameraValues(camera, probe);
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetOrthographic(true);
    // The lower bound of 0.01 keeps the aspect division valid for a flat transform. A scale of x
    // 4, y 2 gives size 2 and aspect 2; x 3, y 0 gives size 0.01 and aspect 300.
    const float size = std::max(scale.y, 0.01f);
    camera.SetOrthographicSize(size);
    camera.SetAspect(std::max(scale.x, 0.01f) / size);
    camera.SetTargetTexture(targets.a);
    camera.Render(0);
    // The camera outlives this render while the target goes back to the pool, so the link between
    // them is cut here.
    camera.SetTargetTexture(nullptr);
}

// Type 0 renders a cube, type 1 a card, others nothing; nothing without a
// texture to render into.
void RenderProbe(Camera& camera, ProbeRenderTargets& targets, const ReflectionProbeComponent& probe,
                 int32_t faceMask, bool occlusion)
{
    if (targets.a == nullptr)
        return;
    if (probe.type == ReflectionProbeComponent::kTypeCube)
        RenderCubeProbe(camera, targets, probe, faceMask, occlusion);
    else if (probe.type == ReflectionProbeComponent::kTypeCard)
        RenderCardProbe(camera, targets, probe);
}

const char* ProbeName(const ReflectionProbeComponent& probe)
{
    const GameObject* object = probe.transform != nullptr ? probe.transform->GetGameObjectPtr() : nullptr;
    return object != nullptr ? object->GetName() : "";
}
} // namespace

int GetReflectionProbeRendersInProgress()
{
    return s_ProbeRendersInProgress;
}

bool ProbeTexturesUseMips()
{
    return CanSampleExplicitMipLevels();
}

RenderTexture* CreateProbeTexture(const ReflectionProbeComponent& probe, bool mips)
{
    // The settings below have to be in place before Create, which builds the texture from them.
    // The caller owns the result and frees it with DestroyObjectImmediate.
    RenderTexture* texture = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName(ProbeName(probe));
    texture->SetWidth(probe.resolution);
    texture->SetHeight(probe.resolution);
    const bool hasDevice = IsGfxDevice();
    const int defaultFormat = hasDevice ? GetGfxDevice().GetDefaultRTFormat() : 0;
    const int hdrFormat = hasDevice ? GetGfxDevice().GetDefaultHDRRTFormat() : 2;
    texture->SetColorFormat(probe.hdr ? hdrFormat : defaultFormat);
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.type == ReflectionProbeComponent::kTypeCube ? kDimensionCube : kDimension2D);
    // sRGB conversion is on only for non-HDR probes in the linear colour space, the same condition
    // as linearLDR in the key of AcquireRenderTargets.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && !probe.hdr);
    texture->SetMipMap(mips);
    // Automatic generation stays off because FilterProbe writes the mip levels itself.
    texture->SetGenerateMips(false);
    const bool created = texture->Create();
    texture->AwakeAfterLoad(4);
    if (!created)
    {
        // The texture has said why; the probe keeps its black cube.
        DestroyObjectImmediate(texture, 0);
        return nullptr;
    }
    return texture;
}

Camera* ReflectionProbeManager::GetProbeCamera()
{
    if (m_ProbeCamera != nullptr)
        return m_ProbeCamera;
    // The name is followed by a list of component class names that the null pointer ends.
    GameObject& object = CreateGameObject("Reflection Probes Camera", "Transform", "Camera", nullptr);
    object.SetHideFlags(kHideAndDontSave);
    Camera* camera = static_cast<Camera*>(object.FindComponentDerivedFrom(Camera::kClassID));
    if (camera == nullptr)
    {
        // The half-built object is removed and m_ProbeCamera stays null, so the next call tries
        // again.
        DestroyObjectImmediate(&object, 0);
        return nullptr;
    }
    camera->SetHideFlags(kHideAndDontSave);
    // Disabled, so it takes no part in normal camera rendering; it draws only when RenderProbe
    // calls it.
    camera->SetEnabled(false);
    m_ProbeCamera = camera;
    return camera;
}

ProbeRenderTargets* ReflectionProbeManager::AcquireRenderTargets(const ReflectionProbeComponent& probe)
{
    // The key: device value (0 on this engine's devices), type, resolution,
    // HDR flag, colour space, and whether a non-HDR probe renders in linear.
    const int32_t colorSpace = GetActiveColorSpace();
    // Packed by hand as 8 + 4 + 4 + 1 + 4 + 1 = 22 bytes, at offsets 0, 8, 12, 16, 17 and 21. A
    // struct could hold padding with undefined content, which would make equal probes hash
    // differently.
    uint8_t bytes[22];
    const uint64_t deviceValue = 0;
    const uint8_t hdr = probe.hdr ? 1 : 0;
    const uint8_t linearLDR = colorSpace == kLinearColorSpace && !probe.hdr ? 1 : 0;
    std::memcpy(bytes, &deviceValue, 8);
    std::memcpy(bytes + 8, &probe.type, 4);
    std::memcpy(bytes + 12, &probe.resolution, 4);
    bytes[16] = hdr;
    std::memcpy(bytes + 17, &colorSpace, 4);
    bytes[21] = linearLDR;
    uint64_t key[2] = {0, 0};
    SpookyHash::Hash128(bytes, sizeof(bytes), &key[0], &key[1]);

    for (ProbeRenderTargets* targets : m_TargetPool)
    {
        // Both halves of the 128-bit hash must match, and the entry must not be held by another
        // probe. Sliced renders keep theirs over several updates.
        if (targets->free && targets->key[0] == key[0] && targets->key[1] == key[1])
        {
            targets->free = false;
            return targets;
        }
    }
    ProbeRenderTargets* targets = new ProbeRenderTargets();
    targets->key[0] = key[0];
    targets->key[1] = key[1];
    targets->free = false;
    const bool mips = ProbeTexturesUseMips();
    // A failed creation still produces a pool entry, with a left null. RenderProbe, FilterProbe
    // and FinishProbeRender each test for that, so the render runs through its steps without
    // drawing.
    targets->a = CreateProbeTexture(probe, mips);
    targets->b = targets->a != nullptr ? CreateProbeTexture(probe, mips) : nullptr;
    m_TargetPool.push_back(targets);
    return targets;
}

// Probes hold plain pointers to these entries in renderTargets, and the pool owns them. After this
// call such a pointer must not be used again.
void ReflectionProbeManager::ReleaseRenderTargets()
{
    for (ProbeRenderTargets* targets : m_TargetPool)
    {
        if (targets->a != nullptr)
            DestroyObjectImmediate(targets->a, 0);
        if (targets->b != nullptr)
            DestroyObjectImmediate(targets->b, 0);
        delete targets;
    }
    m_TargetPool.clear();
}

int32_t ReflectionProbeManager::ScheduleProbeRender(ReflectionProbeComponent& probe, int32_t slicing,
                                                    int32_t targetTexture, bool force)
{
    // 1.
    if (probe.queued && !force)
        return probe.scheduledFrame;
    // 2.
    probe.queued = false;
    // A forced schedule may arrive in the middle of a render; the pair is handed back so that the
    // pool does not keep it marked as taken.
    if (probe.renderTargets != nullptr)
        probe.renderTargets->free = true;
    probe.renderTargets = nullptr;
    probe.targetTexture = targetTexture;
    const bool registered = probe.index != -1;
    if (slicing == ReflectionProbeComponent::kSliceNoTimeSlicing)
    {
        // 3.
        probe.renderPending = true;
        if (probe.mode == ReflectionProbeComponent::kModeRealtime && registered)
        {
            // A forced repeat finds its earlier request still waiting and adds no second one. That
            // request reads targetTexture when it runs, so it uses the target given last.
            const bool listed = std::any_of(m_ImmediateRequests.begin(), m_ImmediateRequests.end(),
                                            [&](const ProbeRenderRequest& r) { return r.probe == &probe; });
            if (!listed)
                m_ImmediateRequests.push_back(
                    ProbeRenderRequest{ProbeRenderRequest::kCompleteRender, &probe, kAllFaces});
            probe.queued = true;
        }
    }
    else if (registered)
    {
        // 4.
        if (slicing == ReflectionProbeComponent::kSliceIndividualFaces)
            for (int face = 0; face < 6; ++face)
                m_SlicedRequests.push_back(
                    ProbeRenderRequest{ProbeRenderRequest::kRenderFaces, &probe, 1 << face});
        else
            m_SlicedRequests.push_back(
                ProbeRenderRequest{ProbeRenderRequest::kRenderFaces, &probe, kAllFaces});
        // The filter steps go behind the faces, as they read what the faces wrote. Update takes
        // one sliced request per call, so with an otherwise empty queue individual faces need 6 +
        // 2 = 8 updates and all faces at once 1 + 2 = 3.
        m_SlicedRequests.push_back(
            ProbeRenderRequest{ProbeRenderRequest::kFirstFilterStep, &probe, kAllFaces});
        m_SlicedRequests.push_back(
            ProbeRenderRequest{ProbeRenderRequest::kSecondFilterStepAndFinish, &probe, kAllFaces});
        probe.queued = true;
    }
    // 5.
    probe.scheduledFrame = CurrentFrame();
    return probe.scheduledFrame;
}

bool ReflectionProbeManager::Update()
{
    // 1.
    for (ReflectionProbeComponent* probe : m_Probes)
        if (probe->mode == ReflectionProbeComponent::kModeRealtime &&
            probe->refreshMode == ReflectionProbeComponent::kRefreshEveryFrame)
            ScheduleProbeRender(*probe, probe->timeSlicingMode, 0, false);
    // 2.
    RebuildProbeData();
    // 3.
    const bool allowed = RealtimeProbesAllowed();
    m_CachedRealtimeSetting = allowed ? 1 : 0;
    // Scheduling has already happened, so the requests wait in their lists until the setting
    // allows them. The queued flag keeps the loop above from adding the same probe again each
    // frame.
    if (!allowed)
        return false;
    bool finished = false;
    for (size_t i = 0; i < m_ImmediateRequests.size(); ++i)
        finished |= RunRequest(m_ImmediateRequests[i]);
    m_ImmediateRequests.clear();
    if (!m_SlicedRequests.empty())
    {
        // Copied before pop_front, which destroys the element a reference would point to.
        const ProbeRenderRequest request = m_SlicedRequests.front();
        m_SlicedRequests.pop_front();
        finished |= RunRequest(request);
    }
    return finished;
}

bool ReflectionProbeManager::RunRequest(const ProbeRenderRequest& request)
{
    ReflectionProbeComponent& probe = *request.probe;
    switch (request.kind)
    {
    case ProbeRenderRequest::kRenderFaces:
        RenderProbeFaces(probe, request.faceMask);
        return false;
    case ProbeRenderRequest::kFirstFilterStep:
        FilterProbe(probe, ProbeRenderRequest::kFirstFilterStep);
        return false;
    case ProbeRenderRequest::kSecondFilterStepAndFinish:
        FilterProbe(probe, ProbeRenderRequest::kSecondFilterStepAndFinish);
        FinishProbeRender(probe);
        return true;
    case ProbeRenderRequest::kCompleteRender:
        // Each bounce is a whole render, including the finish, which refreshes the probe's entry.
        // With 3 bounces the second and third can therefore pick up the results of the one before.
        // Finishing also returns the targets, so each bounce acquires a pair anew.
        for (int bounce = 0; bounce < ReflectionBounces(); ++bounce)
        {
            RenderProbeFaces(probe, kAllFaces);
            FilterProbe(probe, ProbeRenderRequest::kFirstFilterStep);
            FilterProbe(probe, ProbeRenderRequest::kSecondFilterStepAndFinish);
            FinishProbeRender(probe);
        }
        return false;
    default:
        return false;
    }
}

void ReflectionProbeManager::RenderProbeFaces(ReflectionProbeComponent& probe, int32_t faceMask)
{
    // Only the first step of a render acquires a pair; later slices find it here and add their
    // faces to the same texture.
    if (probe.renderTargets == nullptr)
        probe.renderTargets = AcquireRenderTargets(probe);
    Camera* camera = GetProbeCamera();
    if (camera == nullptr || probe.renderTargets == nullptr)
        return;
    if (ReflectionBounces() == 1)
    {
        // One bounce: probes do not see each other.
        const TextureID blackCube = GetBuiltinBlackCubeTextureID();
        const TextureID black = GetBuiltinBlackTextureID();
        // This overwrites the live shading arrays, so the order matters: replace the textures,
        // publish, render, then rebuild to bring the real texture IDs back for the rest of the
        // frame.
        for (CubeProbeData& data : m_CubeData)
            data.textureID = blackCube;
        for (CardProbeData& data : m_CardData)
            data.textureID = black;
        PublishRenderLoopRecord();
        RenderProbe(*camera, *probe.renderTargets, probe, faceMask, probe.useOcclusionCulling);
        RebuildProbeData();
        return;
    }
    // With any other bounce count the arrays stay as they are, so results of earlier probe renders
    // show up in this one.
    RenderProbe(*camera, *probe.renderTargets, probe, faceMask, probe.useOcclusionCulling);
}

void ReflectionProbeManager::FilterProbe(ReflectionProbeComponent& probe, int32_t kind)
{
    if (probe.renderTargets == nullptr)
        probe.renderTargets = AcquireRenderTargets(probe);
    ProbeRenderTargets* targets = probe.renderTargets;
    // Without mip levels there is nothing to filter into, and the rendered faces go to the finish
    // step unchanged.
    if (targets == nullptr || targets->a == nullptr || !targets->a->HasMipMap())
        return;
    // Both steps work on the same pair of textures, so the second has to follow the first before
    // the pair is released.
    if (kind == ProbeRenderRequest::kFirstFilterStep)
        ConvolveCubemap(targets->a, targets->b, 1, kAllFaces, 1, 1, false);
    else
        ConvolveCubemap(targets->a, targets->b, 1, kAllFaces, 2, -1, true);
}

void ReflectionProbeManager::FinishProbeRender(ReflectionProbeComponent& probe)
{
    RenderTexture* rendered = probe.renderTargets != nullptr ? probe.renderTargets->a : nullptr;
    // An ID that no longer resolves, or names an object that is not a render texture, gives null,
    // and the result goes to the probe's own texture instead.
    RenderTexture* target = probe.targetTexture != 0
                                ? dynamic_cast<RenderTexture*>(DereferenceInstanceID(probe.targetTexture))
                                : nullptr;
    if (target != nullptr)
    {
        // Both sources are the same texture, so the blend amounts to a copy.
        if (rendered != nullptr)
            CubemapBlend(rendered, rendered, target, 1.0f);
        if (probe.ownTexture != nullptr)
        {
            // With an outside target the probe keeps no result of its own. The content flag is
            // cleared together with the pointer, so GetProbeTexture falls back to the black cube
            // for a realtime probe.
            DestroyObjectImmediate(probe.ownTexture, 0);
            probe.ownTexture = nullptr;
            probe.hasRealtimeContent = false;
        }
    }
    else if (rendered != nullptr)
    {
        // Created on the first finished render and reused after that. If creation fails,
        // hasRealtimeContent keeps its value and the next finish tries again.
        if (probe.ownTexture == nullptr)
            probe.ownTexture = CreateProbeTexture(probe, ProbeTexturesUseMips());
        if (probe.ownTexture != nullptr)
        {
            CubemapBlend(rendered, rendered, probe.ownTexture, 1.0f);
            probe.hasRealtimeContent = true;
        }
    }
    // Both paths end the render: a later unforced schedule is accepted again.
    probe.queued = false;
    probe.lastRenderFrame = CurrentFrame();
    // Has to come after the texture and hasRealtimeContent are updated, since the entry takes its
    // texture from them.
    RefillProbeEntry(probe);
    probe.renderPending = false;
    // Released only after the copies above have read from it; from here on another probe with the
    // same key may take the pair.
    if (probe.renderTargets != nullptr)
        probe.renderTargets->free = true;
    probe.renderTargets = nullptr;
}
