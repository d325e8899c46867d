#pragma once

#include <cstdint>

// Xorshift generator with 128 bits of state. Not thread-safe: each thread
// (or the single global kept beside the job system) owns its instance.
class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed, then each word is the previous one * 1812433253 + 1 (32-bit).
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // One draw: the new w.
    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        t ^= t >> 8;
        x = y;
        y = z;
        z = w;
        w = t ^ w ^ (w >> 19);
        return w;
    }

    // The low 23 bits times the float one unit above 2^-23, so both 0 and 1
    // can come out.
    float GetFloat() { return static_cast<float>(Get() & 0x7FFFFFu) * 1.1920930376e-7f; }

    // Uniform in [min, max] (f * min + (1 - f) * max).
    float Range(float minimum, float maximum)
    {
        float f = GetFloat();
        return f * minimum + (1.0f - f) * maximum;
    }

    // min .. max - 1 for min < max; max + 1 .. min for min > max; min when equal (no draw).
    int32_t RangeInt(int32_t minimum, int32_t maximum)
    {
        if (minimum < maximum)
            return static_cast<int32_t>(
                static_cast<uint32_t>(minimum) +
                Get() % (static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum)));
        if (minimum > maximum)
            return static_cast<int32_t>(
                static_cast<uint32_t>(minimum) -
                Get() % (static_cast<uint32_t>(minimum) - static_cast<uint32_t>(maximum)));
        return minimum;
    }

    uint32_t x, y, z, w;
};

typedef Rand RandomGenerator;
