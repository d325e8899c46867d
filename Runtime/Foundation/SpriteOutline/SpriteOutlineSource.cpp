/*
 * Turns a sprite's RGBA pixels into polygon paths in sprite units. Settings are normalised first,
 * the generator then traces and simplifies in pixel space, and each finished path is shifted and
 * scaled on its way into the polygon.
 */
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineSource.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Polygon/Polygon2D.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"

bool GenerateSpriteOutline(const SpriteOutlineSource& sprite, uint32_t alphaTolerance, uint32_t holeFlags,
                           Polygon2D& polygon, int extrude, float detail)
{
    if (sprite.pixels == nullptr)
    {
        ErrorString(
            "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the "
            "texture readable?");
        return false;
    }
    int reach = extrude < 0 ? sprite.extrude : extrude;
    // Clamped after the fallback, so a sprite whose own extrude is 0 still gets 1.
    reach = std::clamp(reach, 1, 32);
    // The generator's scale runs the other way: detail 0.75 becomes 0.25. Negative values pass
    // through unchanged.
    float generatorDetail = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;

    SpriteOutlineGenerator generator;
    generator.Generate(sprite.pixels, sprite.width, sprite.height, alphaTolerance, holeFlags, reach,
                       OutlinePath::kSimplifyAreaCost, generatorDetail, 1.0f);
    polygon.SetPathCount(generator.GetPathCount());
    for (size_t i = 0; i < generator.GetPathCount(); ++i)
    {
        dynamic_array<Vector2f> path = generator.GetPath(i);
        for (Vector2f& point : path)
            point = (point + sprite.pixelOrigin) / sprite.pixelsPerUnit;
        polygon.SetPath(static_cast<int>(i), path);
    }
    return true;
}
