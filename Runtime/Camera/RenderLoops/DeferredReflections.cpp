/*
 * Orders reflection probes and gives the reflection and depth steps of the deferred path their
 * results. CompareReflectionProbes is the part with logic; the functions with outputs set them to
 * null, zero or false, so a caller has to check a texture before using it.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Lighting/ReflectionProbes.h"

// Overwrites the caller's pointer without releasing what it held, so a texture still owned through
// it must be given back beforehand.
void RenderDeferredReflections(DeferredRun& run, RenderTexture* cameraTarget, RenderTexture*& outReflections)
{
    (void)run;
    (void)cameraTarget;
    outReflections = nullptr;
}

void CombineDeferredReflections(DeferredRun& run, RenderTexture* reflections, RenderTexture* lightBuffer)
{
    (void)run;
    (void)reflections;
    (void)lightBuffer;
}

// Lower importance sorts first and, at equal importance, the larger probe does. A null probe
// counts as importance 1 with size 0, so it follows any importance 1 probe that has a size. Equal
// probes compare false both ways, as a sort requires.
bool CompareReflectionProbes(const ReflectionProbeData* a, const ReflectionProbeData* b)
{
    const int importanceA = a != nullptr ? a->importance : 1;
    const int importanceB = b != nullptr ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    // Size is the squared length of the doubled extent: (1, 2, 2) becomes (2, 4, 4) and gives 36.
    // Squaring keeps the order and saves a root.
    const float sizeA = a != nullptr ? SqrMagnitude(a->bounds.GetExtent() * 2.0f) : 0.0f;
    const float sizeB = b != nullptr ? SqrMagnitude(b->bounds.GetExtent() * 2.0f) : 0.0f;
    return sizeA > sizeB;
}

void ResolveDeferredDepth(GfxDevice& device, RenderLoop& loop, int depthFormat, RenderTexture*& outDepthTexture,
                          TextureID& outDepthTextureID, bool& outDepthFromLoop)
{
    (void)device;
    (void)loop;
    (void)depthFormat;
    outDepthTexture = nullptr;
    outDepthTextureID = 0;
    outDepthFromLoop = false;
}

RenderTexture* RenderBasePassDepth(RenderLoop& loop, RenderObjectDataQueue& queue, const int32_t* order,
                                   size_t orderCount, ShaderPassContext& globalProperties)
{
    (void)loop;
    (void)queue;
    (void)order;
    (void)orderCount;
    (void)globalProperties;
    return nullptr;
}

void RenderLeftoverShadowDepth(RenderLoop& loop, RenderTexture* cameraTarget, RenderObjectDataQueue* leftovers,
                               RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface,
                               bool cameraWantsDepthTexture)
{
    (void)loop;
    (void)cameraTarget;
    (void)leftovers;
    (void)colorSurface;
    (void)depthSurface;
    (void)cameraWantsDepthTexture;
}

RenderTexture* RenderCameraDepthNormals(RenderLoop& loop)
{
    (void)loop;
    return nullptr;
}
