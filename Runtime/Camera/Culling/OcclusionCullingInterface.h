#pragma once

#include <cstddef>
#include <cstdint>

class AABB;
class MinMaxAABB;
struct Vector3f;
struct IndexList;
struct SceneCullingParameters;
struct SceneNode;

// The optional occlusion-culling service. No module of this build registers
// one; camera culling takes its occlusion paths only while one is set.
//
// Threading contract: CreateContext, CreateQuery, DestroyQuery and
// DestroyContext run on the main thread while a camera culls (a shadowed
// light's query is destroyed by the last job of its caster culling);
// RunQueryShare, CullNodes, MergeQuery, FilterVisible, SetShadowOccluders and
// CullShadowCasters run on job workers, each share and each block on its own
// query or index range, so an implementation must allow them to run at once.
class IOcclusionCulling
{
public:
    virtual ~IOcclusionCulling() = default;

    // The per-cull state of the scene's occlusion data seen from the camera;
    // null when the scene has none (the cull then goes without occlusion).
    virtual void* CreateContext(const SceneCullingParameters& parameters) = 0;
    virtual void DestroyContext(void* context) = 0;

    virtual void* CreateQuery(void* context) = 0;
    virtual void DestroyQuery(void* query) = 0;
    // Runs share `share` of `shareCount` of the query over the scene; false
    // when the share failed.
    virtual bool RunQueryShare(void* query, int share, int shareCount) = 0;
    // Adds what `from` found to `into`.
    virtual void MergeQuery(void* into, const void* from) = 0;

    // Keeps in the list the nodes of the given boxes that are not occluded.
    virtual void CullNodes(void* context, const AABB* bounds, IndexList& list) = 0;
    // Writes the indices of the nodes of list 0 that the query found visible
    // (at most `count`, ascending) into `out`.
    virtual void FilterVisible(const void* query, const SceneNode* nodes, int32_t count, IndexList& out) = 0;

    // A shadowed light's query (from CreateQuery) learns the shadow casters'
    // boxes as occluders and the direction the light's shadows fall along.
    virtual void SetShadowOccluders(void* query, const MinMaxAABB* occluders, size_t count,
                                    const Vector3f& lightDirection) = 0;
    // Keeps in the list the casters of the given boxes whose shadow the
    // light's query does not find hidden.
    virtual void CullShadowCasters(const void* query, const AABB* bounds, IndexList& list) = 0;
};

IOcclusionCulling* GetOcclusionCullingInterface();
void SetOcclusionCullingInterface(IOcclusionCulling* culling);
