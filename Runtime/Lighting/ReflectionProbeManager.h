#pragma once

#include <cstdint>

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
    // index to -1. Its entries are refreshed by the next rebuild.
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

    RendererReflectionProbes GetDefaultProbeData() const { return m_DefaultProbeData; }
    const dynamic_array<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const dynamic_array<CubeProbeData>& GetCubeData() const { return m_CubeData; }
    const dynamic_array<CardProbeFrame>& GetCardFrames() const { return m_CardFrames; }
    const dynamic_array<CardProbeData>& GetCardData() const { return m_CardData; }

private:
    void FillCubeEntry(const ReflectionProbeComponent& probe, AABB& bounds, CubeProbeData& data) const;
    void FillCardEntry(const ReflectionProbeComponent& probe, CardProbeFrame& frame, CardProbeData& data) const;
    void PublishRenderLoopRecord();

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    Camera* m_ProbeCamera = nullptr;
    dynamic_array<ReflectionProbeComponent*> m_Probes;
    int32_t m_CachedRealtimeSetting = -1;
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
