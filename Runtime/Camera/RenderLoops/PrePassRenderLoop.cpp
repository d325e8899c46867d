/*
 * Copies the opaque queue in its unsorted order into the leftovers queue, emptied first, and sets
 * the three other outputs to say that no depth texture was produced here.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectDataQueue& opaqueQueue, RenderObjectDataQueue& leftovers,
                         RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                         const ShadowCullData* shadowCullData, bool& depthFromLoop)
{
    (void)loop;
    (void)shadowCullData;
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthFromLoop = false;
    // Least form: every object goes to the forward loop.
    leftovers.resize_uninitialized(0);
    for (const RenderObjectData& entry : opaqueQueue)
        leftovers.push_back(entry);
}
