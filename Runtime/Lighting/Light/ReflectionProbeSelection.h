#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/ReflectionProbeTypes.h"

class ReflectionProbeManager;

// The choice of the two cube probes that shade a renderer and the blend
// weight between them. Reads only the manager's arrays, which change in its
// per-frame update before cameras render.

// Renderer reflection-probe usage: 0 off (default data), 1 blend between
// probes, 2 blend a probe with the sky, 3 one probe without blending.
enum ReflectionProbeUsage : int32_t
{
    kReflectionProbesOff = 0,
    kReflectionProbesBlendProbes = 1,
    kReflectionProbesBlendProbesAndSkybox = 2,
    kReflectionProbesSimple = 3,
};

// A probe that may serve a renderer: its index in the cube arrays, its
// weight (the overlap volume) and its importance.
struct ProbeCandidate
{
    int64_t index;
    float weight;
    int32_t importance;
};

// The volume both boxes share (at least 1e-5) when they overlap, else -1.
float ProbeIntersectionVolume(const AABB& a, const AABB& b);

// The weight of the first probe against the second (w2 <= 0: no second).
float ComputeProbeBlendWeight(int32_t importance1, const AABB& box1, int32_t importance2, const AABB& box2,
                              const AABB& rendererBounds, int32_t usage, float weight1, float weight2);

// Whether candidate a serves before b: higher importance, then the clearly
// larger weight, then the probe box centre nearer the renderer's centre.
bool CompareProbeCandidates(const Vector3f& rendererCenter, const AABB* cubeBounds, const ProbeCandidate& a,
                            const ProbeCandidate& b);

// Fills the record for a renderer's world bounds. forcedIndex (>= 0) makes
// that cube probe the only candidate, with weight 1 and no blending.
void SelectReflectionProbes(const ReflectionProbeManager& manager, const AABB& bounds, int64_t forcedIndex,
                            int32_t forcedImportance, int32_t usage, RendererReflectionProbes& out);

// The registered cube probe on the anchor's game object, or null. Without one
// the bounds are centred on the anchor (extents kept); without an anchor
// nothing changes.
const ReflectionProbeComponent* FindAnchorProbe(const ReflectionProbeManager& manager,
                                                const Transform* anchor, AABB& bounds);

// The render loops' entry point: the anchor, then the selection.
void GetRendererReflectionProbes(const ReflectionProbeManager& manager, const AABB& rendererBounds,
                                 const Transform* anchor, int32_t usage, RendererReflectionProbes& out);
