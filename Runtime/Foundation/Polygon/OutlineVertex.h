#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"

// One vertex of a traced sprite outline, in pixel-corner units of the image.
// The simplification keeps its bookkeeping next to the position so that the
// tessellator can read positions in place with the record size as stride.
struct OutlineVertex
{
    Vector2f position;
    // Unit vector pointing away from the solid area; (0, 0) when undefined.
    Vector2f normal;
    // +1 where the outline bends inward, so that cutting the vertex off only
    // adds area; -1 where removing it means moving its neighbours outward.
    int32_t convexity = 0;
    // Removal costs of earlier-removed neighbours merged into this vertex.
    float accumulatedCost = 0.0f;
    // -1: the vertex cannot be removed at present.
    float removalCost = 0.0f;
    // How far both neighbours move along their normals when this vertex is
    // removed by moving.
    float moveDistance = 0.0f;

    OutlineVertex() = default;
    explicit OutlineVertex(const Vector2f& p) : position(p) {}
};
