#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class RenderLoop;
class RenderTexture;
struct DeferredRun;
struct ReflectionProbeData;
struct RenderSurfaceBase;
struct ShaderPassContext;

// RenderLoop slots of the textures made here.
constexpr int kDeferredReflectionsSlot = 14;
constexpr int kDeferredDepthSlot = 5;
constexpr int kBasePassDepthSlot = 6;
constexpr int kCameraDepthNormalsSlot = 4;

// Fills the screen-sized "Deferred Reflections" buffer from the default
// reflection and the reflection probes (between camera events 21 and 22).
// `outReflections` is null when the buffer could not be made.
void RenderDeferredReflections(DeferredRun& run, RenderTexture* cameraTarget, RenderTexture*& outReflections);

// Adds the reflections buffer to the light buffer with pass 1 of the
// deferred reflections material: (one, one) with HDR, (destination colour,
// zero) without.
void CombineDeferredReflections(DeferredRun& run, RenderTexture* reflections, RenderTexture* lightBuffer);

// The probe draw order: lower importance first; at equal importance the
// larger box first. A null probe counts as importance 1 and size 0.
bool CompareReflectionProbes(const ReflectionProbeData* a, const ReflectionProbeData* b);

// On OpenGL ES 3 class devices copies the bound depth buffer into the
// "Deferred Depth" texture (slot 5) and hands it out with its texture ID and
// the depth-from-loop flag set; elsewhere does nothing.
void ResolveDeferredDepth(GfxDevice& device, RenderLoop& loop, int depthFormat,
                          RenderTexture*& outDepthTexture, TextureID& outDepthTextureID,
                          bool& outDepthFromLoop);

// Draws the PREPASSBASE passes of the queue, in `order`, into a fresh
// "Deferred BasePassDepth" texture (slot 6) and returns it.
RenderTexture* RenderBasePassDepth(RenderLoop& loop, RenderObjectDataQueue& queue, const int32_t* order,
                                   size_t orderCount, ShaderPassContext& globalProperties);

// Adds the left-over objects to the depth buffer bound as (colorSurface,
// depthSurface): all of them when the camera asks for a depth texture, else
// only shadow receivers with a shadow-caster pass. Nothing for a null or
// empty queue.
void RenderLeftoverShadowDepth(RenderLoop& loop, RenderTexture* cameraTarget,
                               RenderObjectDataQueue* leftovers, RenderSurfaceBase* colorSurface,
                               RenderSurfaceBase* depthSurface, bool cameraWantsDepthTexture);

// Makes "Camera DepthNormals" (slot 4) from the depth and G-buffer with
// "Hidden/Internal-CombineDepthNormals"; null (and no message) without that
// shader.
RenderTexture* RenderCameraDepthNormals(RenderLoop& loop);
// Destroys the combine material RenderCameraDepthNormals keeps (made again on
// its next use).
void CleanupDepthNormalsCombineMaterial();
