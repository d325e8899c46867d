#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/FloatToHalf.h"

// The exact widening of a half to a float, through a 65536-entry table.
float FloatFromHalf(uint16_t half);
// The table itself, for row loops that convert many halves.
const uint32_t* GetHalfToFloatTable();

// Rounds to nearest, ties away from zero; a negative zero loses its sign.
// Used by every image conversion.
uint16_t HalfFromFloatRounded(float value);

// Truncates the mantissa; used by the per-pixel access.
inline uint16_t HalfFromFloatTruncated(float value)
{
    return FloatToHalf(value);
}
