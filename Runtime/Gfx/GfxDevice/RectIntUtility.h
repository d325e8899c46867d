#pragma once

#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Transform/RectTransform.h"

// The integer rectangle of a float one: the origin rounded down from half a
// pixel on, the far edges rounded towards zero from half a pixel on.
inline RectInt RoundRectToRectInt(const Rectf& rect)
{
    RectInt result;
    result.x = RoundfToInt(rect.x);
    result.y = RoundfToInt(rect.y);
    result.width = static_cast<int>(rect.x + rect.width + 0.5f) - result.x;
    result.height = static_cast<int>(rect.y + rect.height + 0.5f) - result.y;
    return result;
}

// Applied to viewport and scissor rectangles before they reach the device
// (cameras, render loops, image filters); no device of this engine needs the
// rectangle changed.
inline void AdjustDeviceRect(RectInt& rect)
{
    (void)rect;
}
