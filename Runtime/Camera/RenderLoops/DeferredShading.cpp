/*
 * Gives the deferred shading entry points their results: the material getters return null, and the
 * passes set their outputs to null, false or an empty queue. Callers can read those outputs
 * without setting them first, but must check materials and textures for null.
 */
#include "Runtime/Camera/RenderLoops/DeferredShading.h"

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

Material* GetDeferredShadingMaterial()
{
    return nullptr;
}

Material* GetDeferredReflectionsMaterial()
{
    return nullptr;
}

void RenderDeferredShading(RenderLoop& loop, RenderObjectDataQueue& queue, RenderObjectDataQueue& leftovers,
                           RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                           bool& outDepthFromLoop)
{
    (void)loop;
    (void)queue;
    // Entries from an earlier run are dropped here, so the queue can be passed in again without
    // clearing it.
    leftovers.resize_uninitialized(0);
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outDepthFromLoop = false;
}

void RenderGBufferPass(DeferredRun& run, RenderTexture* cameraTarget, const LayerStencilTable& stencilTable,
                       RenderObjectDataQueue& leftovers, bool& outLeftoverReceivers, MinMaxAABB& receiverBounds,
                       RenderTexture* outTargets[kDeferredGBufferCount], bool rt3IsCameraTarget,
                       bool reflectionsEnabled)
{
    (void)run;
    (void)cameraTarget;
    (void)stencilTable;
    (void)leftovers;
    (void)receiverBounds;
    (void)rt3IsCameraTarget;
    (void)reflectionsEnabled;
    outLeftoverReceivers = false;
    // The array parameter is really a pointer, so its declared size is not enforced; the caller
    // must provide kDeferredGBufferCount slots.
    for (int i = 0; i < kDeferredGBufferCount; ++i)
        outTargets[i] = nullptr;
}

void RenderDeferredFinalPass(DeferredRun& run, RenderTexture* cameraTarget, RenderTexture* lightBuffer)
{
    (void)run;
    (void)cameraTarget;
    (void)lightBuffer;
}
