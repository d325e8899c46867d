#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"

class Polygon2D;

// What outline generation needs from a sprite: the RGBA32 pixels of its
// rectangle and where those pixels sit in sprite space. The textures side
// fills it in from the sprite and its texture.
struct SpriteOutlineSource
{
    // width*height RGBA32 pixels (alpha in the fourth byte), rows in memory
    // order; null when the texture's pixels could not be read.
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Added to every outline point (pixels) before the division by
    // pixelsPerUnit: moves the rectangle's corner to the sprite's origin.
    Vector2f pixelOrigin;
    float pixelsPerUnit = 100.0f;
    // The sprite's own extrude, used when the caller asks with a negative one.
    int extrude = 1;
};

// Fills polygon with the sprite's outline paths in sprite units (extrude
// limited to 1..32, area-cost simplification keeping about clamp(detail, 0, 1)
// of the vertices, a negative detail choosing automatically, one pixel of
// outward offset). False, with the polygon untouched, when the pixels could
// not be read.
bool GenerateSpriteOutline(const SpriteOutlineSource& sprite, uint32_t alphaTolerance, uint32_t holeFlags,
                           Polygon2D& polygon, int extrude, float detail);
