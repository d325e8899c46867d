/*
 * Converts between 32-bit floats and 16-bit halves with two tables that are built once and never
 * freed. Widening is a plain lookup. HalfFromFloatRounded uses its table for ordinary normal
 * values and works out subnormals, infinities, NaNs and magnitudes from 32768 up step by step.
 */
#include "Runtime/Textures/Conversion/HalfConversion.h"

#include "Runtime/Foundation/Math/MathUtilities.h"

namespace
{
struct HalfTables
{
    uint32_t halfToFloat[65536];
    // Indexed by a float's sign and biased exponent; 0 outside the exponents
    // that map straight onto a normal half.
    uint16_t floatToHalfBase[512];

    HalfTables()
    {
        for (uint32_t h = 0; h < 65536; ++h)
            halfToFloat[h] = FloatBits(HalfToFloat(static_cast<uint16_t>(h)));
        for (uint32_t i = 0; i < 512; ++i)
        {
            uint32_t exponent = i & 0xFF;
            uint16_t sign = (i & 0x100) ? 0x8000 : 0;
            floatToHalfBase[i] = (exponent >= 113 && exponent <= 141)
                                     ? static_cast<uint16_t>(sign | (exponent - 112) << 10)
                                     : 0;
        }
    }
};

const HalfTables& Tables()
{
    static const HalfTables* tables = new HalfTables();
    return *tables;
}

// Built by a static initialiser so that the first conversion finds them ready.
[[maybe_unused]] const HalfTables& gHalfTablesAtStartup = Tables();

void RaiseOverflow()
{
    // The second squaring already overflows, which sets the floating-point overflow flag; volatile
    // keeps the compiler from dropping the loop.
    volatile float f = 1e10f;
    for (int i = 0; i < 10; ++i)
        f = f * f;
}
} // namespace

const uint32_t* GetHalfToFloatTable()
{
    return Tables().halfToFloat;
}

float FloatFromHalf(uint16_t half)
{
    return FloatFromBits(Tables().halfToFloat[half]);
}

uint16_t HalfFromFloatRounded(float value)
{
    uint32_t f = FloatBits(value);
    if ((f & 0x7FFFFFFFu) == 0)
        return 0;
    uint32_t exponent = (f >> 23) & 0xFF;
    uint32_t mantissa = f & 0x7FFFFF;
    uint32_t sign = (f >> 16) & 0x8000;
    // A rounding carry may run into the exponent, which gives the right half: 0x3FFFFFFF becomes
    // 0x3C00 + 0x400 = 0x4000, which is 2.0.
    if (exponent >= 113 && exponent <= 141)
        return static_cast<uint16_t>(Tables().floatToHalfBase[f >> 23] + ((mantissa + 0x1000) >> 13));
    if (exponent <= 112)
    {
        // Exponent 102 starts at 2^-25, half the smallest subnormal, and rounds up to 1; anything
        // smaller becomes 0.
        if (exponent < 102)
            return 0;
        uint32_t v = (mantissa | 0x800000) >> (113 - exponent);
        if (v & 0x1000)
            v += 0x2000;
        return static_cast<uint16_t>(sign | (v >> 13));
    }
    if (exponent == 255)
    {
        if (mantissa == 0)
            return static_cast<uint16_t>(sign | 0x7C00);
        uint32_t payload = mantissa >> 13;
        // A NaN whose payload lies below the kept bits stays a (quiet) NaN.
        if (payload == 0)
            payload = 0x200;
        return static_cast<uint16_t>(sign | 0x7C00 | payload);
    }
    uint32_t e = exponent - 112;
    // 65504 (mantissa 0x7FE000) stays 0x7BFF, while 65520 (0x7FF000) carries to e = 31 and becomes
    // infinity.
    if (mantissa & 0x1000)
    {
        mantissa += 0x2000;
        if (mantissa & 0x800000)
        {
            mantissa = 0;
            ++e;
        }
    }
    if (e >= 31)
    {
        RaiseOverflow();
        return static_cast<uint16_t>(sign | 0x7C00);
    }
    return static_cast<uint16_t>(sign | e << 10 | (mantissa >> 13));
}
