#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/RenderLoops/RenderObjectData.h"

class Material;
class MinMaxAABB;
class RenderLoop;
class RenderTexture;
struct LayerStencilTable;

// Slots of the RenderLoop that hold the G-buffer (RT0..RT3 at 10..13).
constexpr int kDeferredGBufferFirstSlot = 10;
constexpr int kDeferredGBufferCount = 4;

// One run of the deferred shading loop: its RenderLoop, the opaque queue and
// the sorted index array over that queue. The lighting and reflection stages
// read the same run.
struct DeferredRun
{
    RenderLoop* loop = nullptr;
    RenderObjectDataQueue* queue = nullptr;
    const int32_t* order = nullptr;
    size_t count = 0;
    // HDR is in use for the camera (RT3 is the camera target).
    bool hdr = false;
};

// The two built-in materials of the deferred path, created once and kept:
// "m_Deferred" of the graphics settings with at least 2 passes (lights,
// final copy) and "m_DeferredReflections" with at least 1 pass. Null when the
// setting has no usable shader.
Material* GetDeferredShadingMaterial();
Material* GetDeferredReflectionsMaterial();

// Renders the opaque queue of a deferred-shading camera: G-buffer, depth,
// reflections, lights and (without HDR) the final copy into the camera
// target. The outputs are cleared first; on return `leftovers` holds the
// objects whose shader has no deferred pass, in sorted order, which the
// caller draws forward. Without a deferred shading material nothing is drawn.
void RenderDeferredShading(RenderLoop& loop, RenderObjectDataQueue& queue, RenderObjectDataQueue& leftovers,
                           RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                           bool& outDepthFromLoop);

// Draws every object with a deferred pass into the four G-buffer targets
// (filled into `outTargets`), with its stencil bits; objects without one go to
// `leftovers`. `outLeftoverReceivers` is raised when a left-over object within
// the shadow distance receives shadows; `receiverBounds` grows by every
// shadow receiver within the shadow distance.
void RenderGBufferPass(DeferredRun& run, RenderTexture* cameraTarget, const LayerStencilTable& stencilTable,
                       RenderObjectDataQueue& leftovers, bool& outLeftoverReceivers,
                       MinMaxAABB& receiverBounds, RenderTexture* outTargets[kDeferredGBufferCount],
                       bool rt3IsCameraTarget, bool reflectionsEnabled);

// Copies the light buffer into the camera target with the deferred shading
// material's pass 1, between camera events 8 and 9.
void RenderDeferredFinalPass(DeferredRun& run, RenderTexture* cameraTarget, RenderTexture* lightBuffer);
