#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"

// Evaluation table built from a gradient, as 32-bit words: 16 packed colours,
// 16 key times (0-65535), one unused word, up to 15 reciprocals of the time
// steps (0x1000000 / step + 1) and the number of entries.
struct GradientTable
{
    uint32_t colors[16];
    uint32_t times[16];
    uint32_t unused;
    uint32_t reciprocals[15];
    uint32_t count;
};
static_assert(offsetof(GradientTable, reciprocals) == 33 * 4, "reciprocals start at word 33");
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
    // the first one and the two span the whole range.
    void RepairKeyCounts();

    void BuildEvaluationTable(GradientTable& table) const;

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
