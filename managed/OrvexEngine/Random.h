#pragma once

// Pseudo-random numbers for scripts, drawn from the engine's one script
// random state (a 128-bit xorshift generator) through three bindings.

#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Random_get_value, float (*)());
ORVEX_NATIVE_BINDING(Random_Range, float (*)(float, float));
ORVEX_NATIVE_BINDING(Random_RandomRangeInt, int32_t (*)(int32_t, int32_t));

struct Random
{
    // A fresh unit value f: the low 23 bits of a draw times the float one unit
    // above 2^-23, so both 0.0 and 1.0 can come out.
    static float get_value();
    // f * min + (1 - f) * max for a fresh unit value f: min and max both possible.
    static float Range(float min, float max);
    // min to max - 1 for min < max, max + 1 to min for min > max, min when
    // equal (no draw is made then).
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static int32_t RandomRangeInt(int32_t min, int32_t max);
};
} // namespace OrvexEngine
