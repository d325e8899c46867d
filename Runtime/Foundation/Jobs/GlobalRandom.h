#pragma once

#include "Runtime/Foundation/Math/Random.h"

// The engine-wide random generator, kept beside the job system. It is seeded
// from the clock when the program loads. Not thread-safe: main thread only.
RandomGenerator& GetGlobalRandom();
// Seeds the global generator from the current time in whole seconds.
void SeedGlobalRandomFromTime();
