#pragma once

#include <cstdint>

class AABB;
struct IndexList;
struct SceneCullingParameters;
struct SceneNode;

// The optional occlusion-culling service. No module of this build registers
// one; camera culling takes its occlusion paths only while one is set.
//
// Threading contract: CreateContext, CreateQuery, DestroyQuery and
// DestroyContext run on the main thread while a camera culls; RunQueryShare,
// CullNodes, MergeQuery and FilterVisible run on job workers, each share and
// each block on its own query or index range, so an implementation must allow
// them to run at once.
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
};

IOcclusionCulling* GetOcclusionCullingInterface();
void SetOcclusionCullingInterface(IOcclusionCulling* culling);
