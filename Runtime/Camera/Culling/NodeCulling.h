#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Foundation/Geometry/AABB.h"

struct SceneNode;

// A list of node indices; the tests compact it in place, keeping the order.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
};

// The per-node tests of scene and shadow-caster culling: plain functions over
// arrays that stay unchanged while culling runs, so any number of jobs may
// run them at once on disjoint index ranges.

// Culling-mask bit of the layer, a renderer, not disabled, and (in a LOD
// group) a level that is active.
bool IsNodeVisible(const SceneNode& node, const SceneCullingParameters& params);
// The LOD fade of a node that passed IsNodeVisible, from the LOD table
// (null: none); 0 outside a LOD group.
float GetNodeLODFade(const SceneNode& node, const LODDataEntry* lodDataArray);
bool IsInsideLayerCullDistance(const SceneCullingParameters& params, const SceneNode& node,
                               const AABB& bounds);
// Writes the indices first .. end - 1 that pass IsNodeVisible.
void CullNodeRangeByLayerAndLOD(const SceneCullingParameters& params, const SceneNode* nodes, int32_t first,
                                int32_t end, IndexList& out);
void CullIndexListByFrustum(const SceneCullingParameters& params, const AABB* bounds, IndexList& list);
// Writes the indices first .. end - 1 whose box passes the plane packs.
void CullAABBRangeByFrustum(IndexList& out, const SceneCullingParameters& params, const AABB* bounds,
                            int32_t first, int32_t end);
// Without an occlusion-culling service this is the frustum test.
void CullIndexListByOcclusion(const SceneCullingParameters& params, const AABB* bounds, IndexList& list);
void CullIndexListByLayerDistance(const SceneCullingParameters& params, const SceneNode* nodes,
                                  const AABB* bounds, IndexList& list);
void CullIndexListVisibleAndInDistance(const SceneCullingParameters& params, const SceneNode* nodes,
                                       const AABB* bounds, IndexList& list);
// spheres: x, y, z, radius each. Sets `bit` in the state byte of every sphere
// in view; clears it in the others when clearWhenOut.
void CullSpheresByFrustum(const SceneCullingParameters& params, const float* spheres, int32_t first,
                          int32_t end, uint8_t* states, uint8_t bit, bool clearWhenOut);

// Shadow casters.
bool IsShadowCasterCandidate(const ShadowCasterCullingParams& params, const SceneNode& node,
                             const AABB& worldAABB);
// Directional lights: the candidates.
void CullShadowCasters(const ShadowCasterCullingParams& params, const SceneNode* nodes, const AABB* bounds,
                       IndexList& list);
// Point lights: candidates touching the light sphere.
void CullShadowCastersBySphere(const ShadowCasterCullingParams& params, const SceneNode* nodes,
                               const AABB* bounds, IndexList& list);
// Spot lights: candidates in the light's planes, then the local box against
// the planes of the light's frustum in the renderer's space.
void CullShadowCastersBySpotFrustum(const ShadowCasterCullingParams& params, const SceneNode* nodes,
                                    const AABB* bounds, IndexList& list);
bool IsAABBInShadowRange(const ShadowCullData& data, const AABB& box);
