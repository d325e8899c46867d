#pragma once

#include "Runtime/Camera/RenderLoops/RenderObjectData.h"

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
// opaqueQueue: the camera's opaque objects (queues up to 2500); it is left
// as it is, the draw order lives in a sorted index list.
// leftovers (out): objects whose shaders have no pre-pass passes, in sorted
// order, for the forward loop (RenderLeftoverObjects).
// depthTexture / depthNormalsTexture (out): the depth and depth-normals
// textures the loop produced, or null.
// shadowCullData: the cull results' shadow data (may be null).
// depthFromLoop (out): true when the depth texture was made by the loop.
//
// Threading: main thread; the queue sort runs on job-system workers.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectDataQueue& opaqueQueue, RenderObjectDataQueue& leftovers,
                         RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                         const ShadowCullData* shadowCullData, bool& depthFromLoop);
