#pragma once

#include <cstdint>

#include "Runtime/RenderLoops/RenderObjectData.h"

class RenderLoop;
struct CulledLightSet;

// Forward shading of one queue: per object its lights and the passes that
// apply (base, additive per extra pixel light, or vertex-lit), the sorted pass
// list, the shadow step and the draws through the DrawBatcher, with the
// registered renderables interleaved by queue.
//
// opaque: the opaque queue (else transparent); leftover: objects a deferred
// or pre-pass loop could not draw; clear: clear the camera once the shadow
// maps are done (only the forward path's opaque pass); extraCameraSetupFlags
// are added when the camera is set up again after shadow maps.
void DoForwardRenderLoop(RenderLoop& loop, RenderObjectDataQueue& queue, bool opaque, bool leftover,
                         const CulledLightSet& activeLights, bool clear, int extraCameraSetupFlags);

// Bits of the quality level's forward options that passes may require.
enum ForwardPassOptions : uint32_t
{
    kForwardOptionSoftVegetation = 1,
};

// Whether a pass of the given light mode is drawn for an object.
bool IsForwardPassUsable(uint32_t qualityOptions, uint32_t passRequiredOptions, int lightMode,
                         bool lightmapped, bool rgbmCapable, bool vertexLit, bool hasAdditionalLights);
