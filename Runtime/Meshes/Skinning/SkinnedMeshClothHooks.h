#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Component;
class Mesh;
class Transform;

// What the cloth support in physics needs of the skinned mesh renderer that
// drives a cloth. The renderer lives above physics, so the renderer side
// fills these in at start-up; each stays null until then. Main thread.
struct SkinnedMeshClothHooks
{
    // The renderer's mesh, or null.
    Mesh* (*getMesh)(Component& renderer);
    // The transform whose world frame the renderer's cloth lives in.
    Transform* (*getRoot)(Component& renderer);
    // Links the renderer to the cloth its skinned vertices go to; null
    // clears the link.
    void (*setCloth)(Component& renderer, void* cloth);
    // The cloth stage: skins the renderers linked to a cloth and hands the
    // vertices to their cloths, listing the renderers; after the cloth step,
    // the listed renderers' vertices go to their vertex buffers.
    void (*prepareClothSkinning)(dynamic_array<Component*>& renderers);
    void (*releaseClothSkinning)(const dynamic_array<Component*>& renderers);
};

inline SkinnedMeshClothHooks& GetSkinnedMeshClothHooks()
{
    static SkinnedMeshClothHooks hooks = {};
    return hooks;
}
