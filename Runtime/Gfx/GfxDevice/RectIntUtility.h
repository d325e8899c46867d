#pragma once

#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Transform/RectTransform.h"

// The integer rectangle whose edges are the rounded edges of the rectangle.
inline RectInt RoundRectToRectInt(const Rectf& rect)
{
    RectInt result;
    result.x = RoundfToInt(rect.x);
    result.y = RoundfToInt(rect.y);
    result.width = RoundfToInt(rect.x + rect.width) - result.x;
    result.height = RoundfToInt(rect.y + rect.height) - result.y;
    return result;
}

// Where a platform would adjust a rectangle before it reaches the device;
// nothing to adjust here.
inline void AdjustDeviceRect(RectInt& rect) { (void)rect; }
