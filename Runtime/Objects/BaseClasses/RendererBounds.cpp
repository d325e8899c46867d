/*
 * Forwards the world and local bound queries to two installed functions, through one helper that
 * turns a missing function or a refusal into false and a zeroed box.
 */
#include "Runtime/Objects/BaseClasses/RendererBounds.h"

namespace
{
// Set by the renderer class at its start-up, on the main thread.
RendererBoundsFunction s_WorldBounds = nullptr;
RendererBoundsFunction s_LocalBounds = nullptr;

bool Answer(RendererBoundsFunction function, const GameObject& gameObject, AABB& out)
{
    if (function != nullptr && function(gameObject, out))
        return true;
    // Overwrites whatever the function may have written before it returned false.
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}
} // namespace

void SetRendererBoundsFunctions(RendererBoundsFunction world, RendererBoundsFunction local)
{
    s_WorldBounds = world;
    s_LocalBounds = local;
}

bool GetRendererWorldAABB(const GameObject& gameObject, AABB& out)
{
    return Answer(s_WorldBounds, gameObject, out);
}
bool GetRendererLocalAABB(const GameObject& gameObject, AABB& out)
{
    return Answer(s_LocalBounds, gameObject, out);
}
