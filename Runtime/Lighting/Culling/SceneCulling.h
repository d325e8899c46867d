#pragma once

#include <cstddef>
#include <cstdint>

class Camera;
class CullResults;
struct SceneNode;

// The visible-list jobs give each sub-job at least this many visible nodes.
constexpr int kMinimumNodesPerVisibleListJob = 500;

// The end of a camera's cull, after its set-up: schedules the renderer
// culling and the visible-list jobs after it, culls the lights when the
// results compute lights and shadows, runs the after-culling callbacks once
// the renderers are culled and the per-renderer-type callbacks (for the
// types with visible renderers) once the visible lists are built, sends
// "OnWillRenderObject", refreshes renderers with dirty transforms and copies
// every visible node's render data into its record, and finally schedules
// the shadow-caster culling of the shadowed lights.
//
// Main thread; the jobs run on job workers.
void CullScene(Camera& camera, CullResults& results);

// Leaves out of the visible nodes (and their per-object light lists) the
// renderers removed from the scene since the nodes were built, while the cull
// still holds the scene's removals. The camera calls it after its scripts ran
// and before the nodes are drawn. Main thread.
void DropRenderersRemovedSinceCull(CullResults& results);

// "OnWillRenderObject" to the game object of every renderer of the nodes at
// the indices (in order), while the renderer scene holds its removals: a
// renderer destroyed or disabled by a message keeps its node (marked
// disabled) and is skipped.
void SendWillRenderObject(const SceneNode* nodes, const int32_t* indices, size_t count);
