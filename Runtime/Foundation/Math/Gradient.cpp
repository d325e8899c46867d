/*
 * Sets up and repairs a colour gradient and bakes it into a GradientTable. Baking merges the
 * colour and alpha key times, removes duplicates, sorts them, then blends colour and alpha
 * separately at each time in integer arithmetic. Both key lists share m_Keys, so code changing one
 * list must leave the other's channels alone.
 */
#include "Runtime/Foundation/Math/Gradient.h"

#include <cmath>

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0u);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::RepairKeyCounts()
{
    // A stored count beyond the eight key words would index past them.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // Only r, g and b are copied, as the alpha in this word may belong to a valid alpha key.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

namespace
{
// Segment of the key times holding h (clamped to the keys' range) and the
// fixed-point blend factor 0-256 within it.
void FindSegment(const uint16_t* times, int count, uint32_t h, int& segment, uint32_t& factor)
{
    uint32_t first = times[0];
    uint32_t last = times[count - 1];
    if (h < first)
        h = first;
    if (h > last)
        h = last;
    segment = 0;
    // Stops at count - 2 so that segment + 1 is still a key; count must be at least 2.
    while (segment < count - 2 && times[segment + 1] < h)
        ++segment;
    uint32_t start = times[segment];
    uint32_t span = static_cast<uint32_t>(times[segment + 1]) - start;
    if (span == 0)
        span = 1;
    // h - start is at most 65535, so the shift fits in 32 bits. With keys at 0 and 65535, h =
    // 32768 gives 32768 >> 8 = 128, and h = 65535 gives 256.
    factor = (((h - start) << 16) / span) >> 8;
}
} // namespace

void Gradient::BuildEvaluationTable(GradientTable& table) const
{
    int colorKeys = m_NumColorKeys > kMaxKeys ? kMaxKeys : m_NumColorKeys;
    int alphaKeys = m_NumAlphaKeys > kMaxKeys ? kMaxKeys : m_NumAlphaKeys;

    int count = 0;
    for (int i = 0; i < colorKeys; ++i)
        table.times[count++] = m_ColorTimes[i];
    for (int i = 0; i < alphaKeys; ++i)
        table.times[count++] = m_AlphaTimes[i];

    // A duplicate is overwritten by the last entry, so j stays put to test the entry moved in.
    // This disturbs the order, which is why sorting comes after.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count;)
        {
            if (table.times[j] == table.times[i])
                table.times[j] = table.times[--count];
            else
                ++j;
        }

    // Moves an out-of-order entry back one place at a time until it fits.
    for (int i = 1; i < count;)
    {
        if (table.times[i] < table.times[i - 1])
        {
            uint32_t swap = table.times[i];
            table.times[i] = table.times[i - 1];
            table.times[i - 1] = swap;
            if (i > 1)
                --i;
        }
        else
            ++i;
    }

    for (int entry = 0; entry < count; ++entry)
    {
        float normalized = static_cast<float>(table.times[entry]) / 65535.0f;
        normalized = normalized < 0.0f ? 0.0f : (normalized > 1.0f ? 1.0f : normalized);
        uint32_t h = static_cast<uint32_t>(std::lround(normalized * 65535.0f));

        uint32_t packed = 0xFFFFFFFFu;
        if (colorKeys >= 2)
        {
            int k;
            uint32_t f;
            FindSegment(m_ColorTimes, colorKeys, h, k, f);
            uint32_t c0 = m_Keys[k].GetUInt32();
            uint32_t c1 = m_Keys[k + 1].GetUInt32();
            // Red and blue are blended together in one word, in bits 0-7 and 16-23. Unsigned
            // wrap-around makes falling channels work too: red 255 to 0 at f = 128 gives 127 after
            // the mask.
            uint32_t redBlueDelta = (c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu);
            uint32_t redBlue = (c0 & 0x00FF00FFu) + ((redBlueDelta * f) >> 8);
            // Green's difference is moved down eight bits first, so multiplying by f, where 256 is
            // a full step, puts it back into bits 8-15.
            uint32_t greenAlpha =
                (c0 & 0xFF00FF00u) + (((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * f;
            uint32_t r = (c0 + ((redBlueDelta * f) >> 8)) & 0xFFu;
            uint32_t g = (greenAlpha >> 8) & 0xFFu;
            uint32_t b = (redBlue >> 16) & 0xFFu;
            // Alpha comes from the alpha keys only: opaque while they are too few.
            packed = r | (g << 8) | (b << 16) | 0xFF000000u;
        }
        if (alphaKeys >= 2)
        {
            int k;
            uint32_t f;
            FindSegment(m_AlphaTimes, alphaKeys, h, k, f);
            int a0 = m_Keys[k].a;
            int a1 = m_Keys[k + 1].a;
            int a = a0 + (((a1 - a0) * static_cast<int>(f)) >> 8);
            packed = (packed & 0x00FFFFFFu) | (static_cast<uint32_t>(a & 0xFF) << 24);
        }
        table.colors[entry] = packed;
    }

    table.count = static_cast<uint32_t>(count);
    table.reciprocals[0] = 0;
    // A step of 65535 gives 256 + 1 = 257.
    for (int k = 1; k < count; ++k)
    {
        uint32_t step = table.times[k] - table.times[k - 1];
        table.reciprocals[k] = 0x1000000u / (step == 0 ? 1u : step) + 1u;
    }
}
