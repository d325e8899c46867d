#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Random.h"

// The per-particle random number: the first float draw of a generator
// seeded with the particle's seed plus the property's salt (wrap-around), so
// a property's value stays the same for one particle over its whole life.
inline float Random01(uint32_t seed)
{
    Rand random(seed);
    return random.GetFloat();
}

// The random byte of the gradient modes: bits 15 to 22 of that same draw.
inline uint8_t RandomByte(uint32_t seed)
{
    Rand random(seed);
    return static_cast<uint8_t>((random.Get() >> 15) & 0xFFu);
}

// The process-wide counter behind systems whose "randomSeed" is 0: adds one
// and answers the new value (1 on the first call). Any thread may call it.
uint32_t NextAutoRandomSeed();
