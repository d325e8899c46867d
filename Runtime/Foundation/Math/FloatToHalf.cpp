/*
 * Converts floats to 16-bit halves through tables indexed by the float's exponent byte, and back
 * by bit arithmetic. A half is the sign combined with the table's base plus the mantissa shifted
 * right by the table's count.
 */
#include "Runtime/Foundation/Math/FloatToHalf.h"

#include "Runtime/Foundation/Math/MathUtilities.h"

void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int i = 0; i < 256; ++i)
    {
        int e = i - 127;
        uint16_t base;
        uint8_t shift;
        // Too small for a half: shifting a 23-bit mantissa by 24 leaves zero.
        if (e < -24)
        {
            base = 0;
            shift = 24;
        }
        else if (e < -14)
        {
            // Subnormal halves: the base holds the float's implicit leading one, moved into place.
            // For e = -24 it is 0x0400 >> 10 = 1, the smallest half.
            base = static_cast<uint16_t>(0x0400 >> (-e - 14));
            shift = static_cast<uint8_t>(-e - 1);
        }
        else if (e <= 15)
        {
            // For 1.5, e is 0, so base 0x3C00 plus 0x400000 >> 13 = 0x200 gives 0x3E00.
            base = static_cast<uint16_t>((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            // Too large for a half: the mantissa is shifted out, leaving infinity.
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            base = 0x7C00;
            shift = 13;
        }
        tables.base[i] = base;
        tables.shift[i] = shift;
    }
    tables.built = true;
}

const FloatToHalfTables& GetFloatToHalfTables()
{
    static const FloatToHalfTables tables = []
    {
        FloatToHalfTables t{};
        BuildFloatToHalfTables(t);
        return t;
    }();
    return tables;
}

uint16_t FloatToHalf(float value)
{
    const FloatToHalfTables& tables = GetFloatToHalfTables();
    uint32_t bits = FloatBits(value);
    uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x007FFFFFu;
    uint32_t half = tables.base[exponent] + (mantissa >> tables.shift[exponent]);
    // A NaN whose payload sits only in the low 13 bits would otherwise turn
    // into infinity.
    if (exponent == 0xFFu && mantissa != 0)
        half |= 0x0200u;
    return static_cast<uint16_t>(sign | half);
}

float HalfToFloat(uint16_t half)
{
    uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x03FFu;
    if (exponent == 0)
    {
        if (mantissa == 0)
            return FloatFromBits(sign);
        // Subnormal half: renormalise into a normal float.
        int shift = 0;
        // Ends because the mantissa is not zero here. Half 0x0001 takes 10 shifts, giving exponent
        // 127 - 15 - 10 + 1 = 103, that is 2^-24.
        while ((mantissa & 0x0400u) == 0)
        {
            mantissa <<= 1;
            ++shift;
        }
        mantissa &= 0x03FFu;
        return FloatFromBits(sign | static_cast<uint32_t>(127 - 15 - shift + 1) << 23 | mantissa << 13);
    }
    if (exponent == 0x1F)
        return FloatFromBits(sign | 0x7F800000u | mantissa << 13);
    return FloatFromBits(sign | (exponent - 15 + 127) << 23 | mantissa << 13);
}
