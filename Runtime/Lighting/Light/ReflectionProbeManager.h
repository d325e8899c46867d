#pragma once

#include <cstdint>
#include <deque>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/ReflectionProbeTypes.h"
#include "Runtime/Lighting/ReflectionProbes.h"

class Camera;
class Texture;

// The process-wide reflection-probe state: the registered probes, flat
// arrays of their shading data (searched per renderer), the default
// reflection given by the render settings and the default probe data of
// renderers without probes. Main thread only; the render loops read the
// arrays after the per-frame rebuild.
class ReflectionProbeManager
{
public:
    ReflectionProbeManager();
    ~ReflectionProbeManager();
    ReflectionProbeManager(const ReflectionProbeManager&) = delete;
    ReflectionProbeManager& operator=(const ReflectionProbeManager&) = delete;

    // The registration list. A probe is listed once; removing it sets its
    // index to -1 and drops its waiting render steps and borrowed targets.
    // Its entries are refreshed by the next rebuild.
    void AddProbe(ReflectionProbeComponent& probe);
    void RemoveProbe(ReflectionProbeComponent& probe);
    const dynamic_array<ReflectionProbeComponent*>& GetProbes() const { return m_Probes; }

    // Stores the sky reflection texture (instance ID) and its intensity, then
    // rebuilds the probe data.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflectionInstanceID() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    // The default reflection's device texture (the builtin black cube when
    // the reference does not resolve) and its decode values.
    TextureID GetDefaultReflectionTextureID() const;
    Vector4f GetDefaultReflectionHDRDecode() const;

    // Refills the arrays from the registered probes, in list order, setting
    // each probe's index, and the default probe data. Keeps its storage.
    void RebuildProbeData();

    // Realtime rendering (its code is Light/ReflectionProbeRendering.cpp).
    // Schedules the realtime probes that refresh every frame, rebuilds the
    // probe data and, when the quality level allows realtime probes, runs
    // the immediate requests and the front sliced one. True when a second
    // filter step ran.
    bool Update();
    // Queues a render of the probe (slicing: its time slicing mode) whose
    // result is copied into the target render texture (instance ID, 0: the
    // probe's own texture); a queued probe is queued again only when forced.
    // Returns the frame the render was scheduled in.
    int32_t ScheduleProbeRender(ReflectionProbeComponent& probe, int32_t slicing, int32_t targetTexture,
                                bool force);
    // A free pooled pair of targets for the probe's type, resolution, HDR flag
    // and the colour space, made when none fits.
    ProbeRenderTargets* AcquireRenderTargets(const ReflectionProbeComponent& probe);
    // The hidden camera probes render with, made on first use.
    Camera* GetProbeCamera();
    const dynamic_array<ProbeRenderTargets*>& GetRenderTargetPool() const { return m_TargetPool; }
    size_t GetImmediateRequestCount() const { return m_ImmediateRequests.size(); }
    size_t GetSlicedRequestCount() const { return m_SlicedRequests.size(); }

    RendererReflectionProbes GetDefaultProbeData() const { return m_DefaultProbeData; }
    const dynamic_array<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const dynamic_array<CubeProbeData>& GetCubeData() const { return m_CubeData; }
    const dynamic_array<CardProbeFrame>& GetCardFrames() const { return m_CardFrames; }
    const dynamic_array<CardProbeData>& GetCardData() const { return m_CardData; }

private:
    void FillCubeEntry(const ReflectionProbeComponent& probe, AABB& bounds, CubeProbeData& data) const;
    void FillCardEntry(const ReflectionProbeComponent& probe, CardProbeFrame& frame,
                       CardProbeData& data) const;
    void PublishRenderLoopRecord();
    bool RunRequest(const ProbeRenderRequest& request);
    void RenderProbeFaces(ReflectionProbeComponent& probe, int32_t faceMask);
    void FilterProbe(ReflectionProbeComponent& probe, int32_t kind);
    void FinishProbeRender(ReflectionProbeComponent& probe);
    void RefillProbeEntry(const ReflectionProbeComponent& probe);
    void ReleaseRenderTargets();

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    Camera* m_ProbeCamera = nullptr;
    dynamic_array<ReflectionProbeComponent*> m_Probes;
    int32_t m_CachedRealtimeSetting = -1;
    dynamic_array<ProbeRenderTargets*> m_TargetPool;
    dynamic_array<ProbeRenderRequest> m_ImmediateRequests;
    std::deque<ProbeRenderRequest> m_SlicedRequests;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<CubeProbeData> m_CubeData;
    dynamic_array<CardProbeFrame> m_CardFrames;
    dynamic_array<CardProbeData> m_CardData;
    RendererReflectionProbes m_DefaultProbeData;
    // The cube probes as the deferred reflection pass reads them
    // (GetReflectionProbes), parallel to the cube arrays.
    dynamic_array<ReflectionProbeData> m_DeferredProbes;
};

// The global instance, made and freed with the render-settings class.
void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();
// Null outside that span.
ReflectionProbeManager* GetReflectionProbeManager();

// A new render texture for the probe's result (hidden, named like the probe,
// resolution square, the device's default or default HDR format, cube or 2D
// by the probe type, no depth, mips as asked); null when the texture refuses
// the settings (it logs why).
RenderTexture* CreateProbeTexture(const ReflectionProbeComponent& probe, bool mips);
// Whether probe textures carry mip levels: when shaders can sample explicit
// levels.
bool ProbeTexturesUseMips();
// Raised while a probe renders: the sky leaves the sun out meanwhile.
int GetReflectionProbeRendersInProgress();

// The texture a probe shades with, by its mode: the custom texture (2), the
// realtime result when it holds a finished render or else the builtin black
// cube (1), the baked texture (0). Any other mode logs "Unknown probe mode:
// %d" and gives null.
Texture* GetProbeTexture(const ReflectionProbeComponent& probe);
// The device ID of that texture; 0 when none.
TextureID GetProbeTextureID(const ReflectionProbeComponent& probe);
// The decode values of a texture for its usage mode and colour space (the
// latter only in the linear colour space) with the intensity; without a
// texture those of usage mode 0 in gamma space.
Vector4f ComputeHDRDecode(const Texture* texture, float intensity);
Vector4f GetProbeHDRDecode(const ReflectionProbeComponent& probe);
// The influence box: probe position + box offset, half the absolute box size.
AABB GetProbeBounds(const ReflectionProbeComponent& probe);
