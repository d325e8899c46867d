#pragma once

#include <cstdint>

#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/Lighting/ReflectionProbeTypes.h"
#include "Runtime/Lighting/SHProperties.h"
#include "Runtime/RenderLoops/DeferredShadingSupport.h"
#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Camera;
class GfxDevice;
class Material;
class RenderLoop;
class RenderTexture;
struct ShadowCullData;

// The light pre-pass loop of a camera whose rendering path is 2: a base pass
// of normals and specular power into "Deferred NormalsSpec" (render-texture
// slot 7) that classifies every pixel in the stencil buffer, a lighting pass
// that adds each visible light into "Light Buffer" (slot 8; a 16 x 16
// "Fake Light Buffer" when no light drew), and a final pass that draws every
// object again with its material and the light buffer.
//
// opaqueQueue: the camera's opaque objects (queues up to 2500); the draw
// order is a sorted index list over it.
// leftovers (out): objects whose shaders have no pre-pass passes, in sorted
// order, for the forward loop (RenderLeftoverObjects).
// depthTexture / depthNormalsTexture (out): the depth and depth-normals
// textures the loop produced, or null.
// shadowCullData: the cull results' shadow data (may be null).
// depthFromLoop (out): true when the depth texture was made by the loop.
//
// Threading: main thread; the queue sort runs on job-system workers.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectDataQueue& opaqueQueue,
                         RenderObjectDataQueue& leftovers, RenderTexture*& depthTexture,
                         RenderTexture*& depthNormalsTexture, const ShadowCullData* shadowCullData,
                         bool& depthFromLoop);

// RenderLoop slots of the two buffers.
constexpr int kPrePassNormalsSlot = 7;
constexpr int kPrePassLightBufferSlot = 8;

// Stencil classification of the base pass (bit 4 belongs to the light-volume
// marking and is never written by it).
constexpr uint32_t kPrePassStencilObject = 128;
constexpr uint32_t kPrePassStencilRealtimeLit = 64;
constexpr uint32_t kPrePassStencilBeyondShadows = 32;
constexpr uint32_t kPrePassStencilVolumeMark = 16;
constexpr uint8_t kPrePassStencilWriteMask = 0xEF;

// The two reflection probes an object draws with: cube texture, HDR decode
// values, box centre and extents, probe position (w 1 for box projection)
// and blend value of each. Compared byte for byte between objects.
class BaseRenderer;

struct ReflectionProbeProperties
{
    struct Probe
    {
        TextureID texture;
        Vector4f hdrDecode;
        Vector3f boxCenter;
        Vector3f boxExtents;
        Vector4f probePosition;
        float blend;
    };
    Probe probes[2];

    // Zero throughout (padding too, for the byte comparison).
    ReflectionProbeProperties();
    // The scene's default reflection over an unbounded box, taking the whole
    // weight (used while no probe manager exists).
    static ReflectionProbeProperties ForDefaultReflection();
    // The record of a renderer with the world bounds: its two probes and
    // their blend weight from the probe manager, or the manager's default
    // data when the renderer's probe usage is 0.
    static ReflectionProbeProperties GetNodeReflectionProbes(const BaseRenderer& renderer,
                                                             const AABB& worldBounds);
    // Whether two objects' records can differ: only while cube probes exist.
    // Without them every object takes the default record, which the probe
    // manager's update changes between frames, not while a loop draws.
    static bool VaryByObject();
    // The record of two chosen probe samples.
    static ReflectionProbeProperties FromProbes(const RendererReflectionProbes& probes);
    bool operator==(const ReflectionProbeProperties& other) const;
    // Writes orvex_SpecCube0 and orvex_SpecCube1 with their decode values,
    // box corners (max: centre + extents, w 1; min: centre - extents, w the
    // blend value for probe 0, 1 for probe 1) and probe positions.
    void Apply(GfxDevice& device) const;
};

class DrawBatcher;

// The probe records a pass over objects last pushed to the device: an
// object's record is applied, after the batch drawn with the previous one,
// only when it differs from that one.
struct PushedProbeRecords
{
    void PushSH(const SHProperties& sh, DrawBatcher& batcher, GfxDevice& device);
    void PushReflectionProbes(const ReflectionProbeProperties& probes, DrawBatcher& batcher,
                              GfxDevice& device);

    SHProperties lastSH;
    bool haveSH = false;
    ReflectionProbeProperties lastProbes;
    bool haveProbes = false;
};

// One run of the loop: what its passes share.
struct PrePassRun
{
    PrePassRun(RenderLoop& loop, RenderObjectDataQueue& queue);
    ~PrePassRun();
    PrePassRun(const PrePassRun&) = delete;
    PrePassRun& operator=(const PrePassRun&) = delete;

    RenderLoop* loop;
    Camera* camera;
    RenderObjectDataQueue* queue;
    // Sorted indices into the queue.
    dynamic_array<int32_t> order;
    const ShadowCullData* shadowCullData = nullptr;
    LayerStencilTable layerTable;
    VisibleLightList lights;
    bool lightsPrepared = false;
    // The camera's fade record and shadow distance.
    DeferredFadeValues fade;
    float shadowDistance = 0.0f;
    // Bounds of the shadow receivers: min x, y, z, max x, y, z (empty: +inf
    // minimum, -inf maximum).
    float receiverBounds[6];
    bool hdr = false;
    RenderTexture* normalsBuffer = nullptr;
    RenderTexture* lightBuffer = nullptr;
    RenderTexture* depthTexture = nullptr;

    bool HasReceivers() const;
};

// The base pass's stencil reference of an object (before the bits a shader
// pass hands over): 128, 64 for an object lit in real time, 32 beyond the
// shadow distance, and the layer's bit of the table.
uint32_t PrePassStencilReference(const RenderObjectData& entry, const LayerStencilTable& table,
                                 const Matrix4x4f& worldToCamera, float shadowDistance,
                                 bool* outBeyondShadowDistance = nullptr);
// Enabled, read mask 255, write mask 0xEF, always, replace on pass, keep
// otherwise, on both faces.
GfxStencilState PrePassBaseStencilState();

// The loop's three passes and the drawing of one light.
RenderTexture* PrePassBasePass(PrePassRun& run, RenderObjectDataQueue& leftovers);
void PrePassLighting(PrePassRun& run);
void PrePassRenderLight(PrePassRun& run, Material& lightMaterial, VisibleLightEntry& entry);
void PrePassFinalPass(PrePassRun& run, RenderTexture* lightBuffer);

// The light material: the graphics settings' "m_LegacyDeferred" shader with
// at least 2 passes (pass 0 for cameras without HDR, 1 with HDR); null when
// the setting has no usable shader. Created once and kept.
Material* GetPrePassLightingMaterial();
