/*
 * Grows the covered texels of a four-channel 8-bit image into its empty ones, then halves the
 * image a number of times. Alpha 0 marks a texel as empty. Dilation runs first because the halving
 * averages plainly, without alpha weights, and empty texels next to covered ones would otherwise
 * pull their colour into the result. An optional chart map keeps colour from spreading between
 * charts. The work is done on private copies, and the destination is written once at the end.
 */
#include "Runtime/Lighting/GI/GIImageDilation.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/GI/GIChartMap.h"

namespace
{
// One pass grows the image by one texel. The two buffers must differ: writing into the source
// would let texels filled in this pass feed their neighbours.
void DilatePass(const uint8_t* from, uint8_t* to, int width, int height, const int32_t* charts)
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const size_t texel = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* source = from + texel * 4;
            uint8_t* out = to + texel * 4;
            if (source[3] != 0)
            {
                std::memcpy(out, source, 4);
                continue;
            }
            float weighted[3] = {0.0f, 0.0f, 0.0f};
            float weight = 0.0f;
            int counted = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny)
            {
                if (ny < 0 || ny >= height)
                    continue;
                for (int nx = x - 1; nx <= x + 1; ++nx)
                {
                    if (nx < 0 || nx >= width)
                        continue;
                    const size_t neighbour = size_t(ny) * size_t(width) + size_t(nx);
                    const uint8_t* pixel = from + neighbour * 4;
                    // Also skips the centre texel, whose alpha is 0. With a chart map, only
                    // neighbours carrying the same chart value contribute.
                    if (pixel[3] == 0 || (charts != nullptr && charts[neighbour] != charts[texel]))
                        continue;
                    const float a = float(pixel[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        weighted[c] += float(pixel[c]) / 255.0f * a;
                    weight += a;
                    ++counted;
                }
            }
            // The output keeps what it held. Its alpha is 0 there: the second buffer starts
            // cleared, and a texel with alpha is copied unchanged by later passes.
            if (counted == 0)
                continue;
            // Colour is weighted by alpha, and alpha is the mean over the neighbours counted, both
            // truncated. Neighbours with red 200, alpha 255 and red 100, alpha 128 give red 63800
            // / 383 = 166 and alpha 191.
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(weighted[c] / weight * 255.0f);
            out[3] = uint8_t(weight / float(counted) * 255.0f);
        }
    }
}

// In place: each texel of the half-size image is the 2 x 2 block below it.
void Downsample(uint8_t* pixels, int width, int height)
{
    // Working in place is possible because texels are visited in row order and an output texel
    // never lies beyond the block it is made from, so unread blocks are not overwritten.
    const int halfWidth = width / 2;
    for (int y = 0; y < height / 2; ++y)
    {
        for (int x = 0; x < halfWidth; ++x)
        {
            const uint8_t* top = pixels + (size_t(y) * 2 * size_t(width) + size_t(x) * 2) * 4;
            const uint8_t* bottom = top + size_t(width) * 4;
            uint8_t* out = pixels + (size_t(y) * size_t(halfWidth) + size_t(x)) * 4;
            // The sum, at most 1020, is formed as unsigned so it cannot wrap in a byte. The shift
            // truncates: 255, 255, 255, 254 gives 254.
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((unsigned(top[c]) + top[4 + c] + bottom[c] + bottom[4 + c]) >> 2);
        }
    }
}
} // namespace

// The destination needs (width >> steps) x (height >> steps) x 4 bytes.
bool DilateAndDownsampleGIImage(const uint8_t* image, int width, int height, int steps, int passes,
                                uint8_t* destination, const GIChartMap* chartMap, const Hash128& systemHash)
{
    // Both sides must be divisible by 2^steps so that each halving is exact: with 2 steps the mask
    // is 3, 64 x 48 passes and 50 x 48 does not. The limit of 30 keeps the shift within an int.
    if (image == nullptr || destination == nullptr || width <= 0 || height <= 0 || steps < 0 || steps > 30 ||
        ((width | height) & ((1 << steps) - 1)) != 0)
        return false;
    const int32_t* charts = nullptr;
    if (chartMap != nullptr && chartMap->m_Pixels != nullptr)
    {
        // A map of another size cannot be indexed by this image's texels, so it is reported and
        // ignored rather than failing the call.
        if (chartMap->m_Width == width && chartMap->m_Height == height)
            charts = chartMap->m_Pixels;
        else
            ErrorString(
                FormatString("GI: the chart map of system 0x%s is %dx%d, not %dx%d like its image; the "
                             "image is dilated without it.",
                             Hash128ToString(systemHash).c_str(), chartMap->m_Width, chartMap->m_Height,
                             width, height)
                    .c_str());
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> a(image, image + bytes);
    std::vector<uint8_t> b(bytes, 0);
    for (int pass = 0; pass < passes; ++pass)
    {
        DilatePass(a.data(), b.data(), width, height, charts);
        // The newest image is always in a, which also holds when there are no passes and a is
        // still the plain copy.
        std::swap(a, b);
    }
    int w = width;
    int h = height;
    for (int step = 0; step < steps; ++step)
    {
        Downsample(a.data(), w, h);
        w /= 2;
        h /= 2;
    }
    std::memcpy(destination, a.data(), size_t(w) * size_t(h) * 4);
    return true;
}
