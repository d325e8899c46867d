#pragma once

#include <cstdint>

// Table-driven float-to-half conversion: one base value and one shift count
// per biased float exponent.
struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    bool built;
};

void BuildFloatToHalfTables(FloatToHalfTables& tables);
// The process-wide tables, built on first use.
const FloatToHalfTables& GetFloatToHalfTables();

// Truncates the mantissa; infinities stay infinite and a NaN stays a NaN.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);
