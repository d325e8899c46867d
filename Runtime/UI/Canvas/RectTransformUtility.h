#pragma once

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;

// Hit tests and pixel snapping of UI rectangles. Main thread only.

// Whether the screen point lies inside the rect transform's rectangle. With a
// camera, the camera's ray through the point must hit one of the rectangle's
// two triangles; without one, the point is tested in the world x-y plane and
// a point on an edge counts as inside. False without a rect transform.
bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint,
                                  const Camera* camera);

// The point of the element's space moved so that it lands on a whole pixel of
// the canvas; unchanged for a world-space canvas, a zero scale factor or a
// missing element, canvas or canvas rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* element, const Canvas* canvas);

// The rect transform's rect with its four edges snapped as PixelAdjustPoint
// snaps points; (0, 0, 0, 0) without a rect transform.
Rectf PixelAdjustRect(RectTransform* rectTransform, const Canvas* canvas);
} // namespace UI
