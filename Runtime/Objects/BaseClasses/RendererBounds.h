#pragma once

// Renderer bounds and delayed destruction of the object model: the bound
// queries go through the functions the renderer library sets (it stands
// above the object model), the destruction through the delayed-call manager.

#include "Runtime/Foundation/Geometry/AABB.h"

class GameObject;
class Object;

// World bounds of the first renderer (class ID 25, found by class
// derivation) on the game object; false with a zeroed box when there is
// none or its extents are all 0.
bool GetRendererWorldAABB(const GameObject& gameObject, AABB& out);
// The renderer's bounds in the game object's own space; false with a zeroed
// box when the renderer has no local extent.
bool GetRendererLocalAABB(const GameObject& gameObject, AABB& out);
// The renderer library answers both bound queries through these (null: no
// renderer class, every query answers false).
typedef bool (*RendererBoundsFunction)(const GameObject& gameObject, AABB& out);
void SetRendererBoundsFunctions(RendererBoundsFunction world, RendererBoundsFunction local);
// Destroys the object after delay seconds through the delayed-call manager.
void DestroyObjectDelayed(Object* object, float delay);
