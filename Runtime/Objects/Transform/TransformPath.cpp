/*
 * Collects a transform and its parents by climbing the parent links, then joins their names into
 * one path.
 */
#include "Runtime/Objects/Transform/TransformPath.h"

#include "Runtime/Objects/Transform/Transform.h"

EngineString BuildTransformPath(const Transform& transform, const Transform& ancestor)
{
    // Innermost first, then reversed by joining from the end.
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* current = &transform; current != nullptr && current != &ancestor;
         current = current->GetParent())
        chain.push_back(current);
    EngineString path;
    // Compares before decrementing, so the unsigned index still visits 0 and an empty chain is
    // skipped; chain {Hand, Arm} gives "Arm/Hand".
    for (size_t i = chain.size(); i-- > 0;)
    {
        path += chain[i]->GetName();
        if (i != 0)
            path += "/";
    }
    return path;
}
