#pragma once

#include "Runtime/Lighting/Shadows/ShadowMapJob.h"

class RenderTexture;
class SharedLightData;
struct ShaderPassContext;

// Built-in shader values the shadow passes write.
enum ShadowBuiltinVector
{
    kShadowVecWorldSpaceLightPos0 = 34,
    kShadowVecLightPositionRange = 42,
    kShadowVecLightShadowBias = 50,
};

// Takes a temporary "Shadowmap" texture of the header's size and format,
// hands the header to the device (after its set-up job) and returns the
// texture at once; null when the texture cannot be created (the light then
// draws unshadowed). Main thread.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext);

// Runs the light's command buffers of one light event (0 before and 1 after
// its shadow map, 2 before and 3 after its screen-space collection).
void RunLightCommandBuffers(const SharedLightData& light, int lightEvent, ShaderPassContext& context);

// The device callback: draws every cube face, cascade or the spot view.
void RenderShadowMapOnDevice(void* header);

// Draws the casters whose record has bit `slice` of its cascade mask, sorted
// by their key, with the device's current view and projection. Returns the
// number of caster parts drawn.
int RenderShadowCasters(int slice, ShaderPassContext& passContext,
                        dynamic_array<ShadowCasterNodeRecord>& casters,
                        const dynamic_array<ShadowCasterPart>& parts, RenderNodeQueue& nodes);

// The sort items of one view (step 3 of RenderShadowCasters): one per part of
// each record that has the slice's bit; the count.
size_t BuildShadowCasterSortItems(int slice, const Matrix4x4f& worldToClip,
                                  const dynamic_array<ShadowCasterNodeRecord>& casters,
                                  const dynamic_array<ShadowCasterPart>& parts, const RenderNodeQueue& nodes,
                                  struct ShadowCasterSortItem* out);
