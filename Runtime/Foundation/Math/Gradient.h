#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"

// The fast lookup form of a gradient, 49 32-bit words: the colours at up to
// 16 key times (0-65535, ascending, no duplicates), for each entry k >= 1
// the reciprocal 0x1000000 / (time k - time k-1) + 1 of the segment ending
// there (entry 0 unused), and the number of entries.
struct GradientTable
{
    uint32_t colors[16];
    uint32_t times[16];
    uint32_t reciprocals[16];
    uint32_t count;
};
static_assert(sizeof(GradientTable) == 49 * 4, "a baked gradient is 49 words");
static_assert(offsetof(GradientTable, count) == 48 * 4, "the entry count is word 48");

// Up to 8 colour keys and 8 alpha keys sharing the 8 key words: colour key i
// keeps its colour in r, g, b of m_Keys[i] and alpha key i its value in a.
// Times run from 0 (start) to 65535 (end); keys are in time order.
class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    Gradient();
    ~Gradient() {}

    // What every read does after the fields are in: a gradient needs at least
    // two colour keys and two alpha keys, so a missing second key repeats
    // the first one and the two span the whole range; a count above eight
    // becomes eight.
    void RepairKeyCounts();

    // The colour keys' and alpha keys' times merged into one table with the
    // gradient's colour at each; a key list of fewer than two keys gives
    // white (colour) or opaque (alpha).
    void BuildEvaluationTable(GradientTable& table) const;

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
