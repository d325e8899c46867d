#pragma once

#include <cstdint>

#include "Runtime/Foundation/Hashing/Hash128.h"

struct GIChartMap;

// The albedo and emission images of a GI system, rendered in lightmap space at
// twice the output size (RGBA bytes, alpha 0 where nothing was drawn), are
// grown over the gaps between charts and halved to the output size. Any
// thread; nothing shared.

// `passes` dilation passes, then `steps` 2 x 2 box-filter halvings; the
// destination receives (width >> steps) x (height >> steps) pixels. Each
// dilation takes an uncovered texel's colour from its covered neighbours
// weighted by their alpha, with a chart map only from neighbours of its own
// chart. A chart map of another size than the image is not used: one error
// names the system. False for an image the steps cannot halve evenly or
// missing pixels.
bool DilateAndDownsampleGIImage(const uint8_t* image, int width, int height, int steps, int passes,
                                uint8_t* destination, const GIChartMap* chartMap, const Hash128& systemHash);
