/*
 * Packs 16-bit PCM into IMA ADPCM blocks of 64 frames and unpacks them again. A block takes 36
 * bytes a channel: a 4-byte header per channel with the starting predictor and step index, then
 * eight groups of four code bytes per channel. Both directions run one channel at a time through
 * an AdpcmState, and the encoder advances its state with the decoder's own step, so the two stay
 * in agreement.
 */
#include "Platform/AudioKit/KitInternal.h"

#include <algorithm>
#include <cstring>

namespace audiokit
{
namespace
{
const int kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kFramesPerBlock = 64;
constexpr int kGroupsPerBlock = 8;
// Each group holds four bytes of two codes each for every channel.
static_assert(kGroupsPerBlock * 4 * 2 == kFramesPerBlock);

struct AdpcmState
{
    int predictor;
    int index;
};

// Sums step/8 plus step, step/2 and step/4 for bits 4, 2 and 1; bit 8 negates. From predictor 0
// and index 0 (step 7), nibble 7 gives 0 + 1 + 3 + 7 = 11 and index 8.
int16_t DecodeNibble(AdpcmState& state, int nibble)
{
    const int step = kStepTable[state.index];
    int diff = step >> 3;
    if (nibble & 1)
        diff += step >> 2;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 4)
        diff += step;
    if (nibble & 8)
        diff = -diff;
    state.predictor = std::clamp(state.predictor + diff, -32768, 32767);
    state.index = std::clamp(state.index + kIndexTable[nibble], 0, 88);
    return static_cast<int16_t>(state.predictor);
}

// Takes the largest part first. With step 16, predictor 0 and sample -20: sign 8, then 4 (leaves
// 4), not 2, then 1. The code is 13 and the predictor becomes -22.
int EncodeNibble(AdpcmState& state, int sample)
{
    const int step = kStepTable[state.index];
    int diff = sample - state.predictor;
    int nibble = 0;
    if (diff < 0)
    {
        nibble = 8;
        diff = -diff;
    }
    int threshold = step;
    if (diff >= threshold)
    {
        nibble |= 4;
        diff -= threshold;
    }
    threshold >>= 1;
    if (diff >= threshold)
    {
        nibble |= 2;
        diff -= threshold;
    }
    threshold >>= 1;
    if (diff >= threshold)
        nibble |= 1;
    // Keep the encoder's state exactly the decoder's.
    DecodeNibble(state, nibble);
    return nibble;
}
} // namespace

void DecodeImaAdpcmBlock(const uint8_t* block, int channels, int16_t* out)
{
    for (int c = 0; c < channels; ++c)
    {
        const uint8_t* header = block + c * 4;
        // Low byte first; the cast restores the sign. The index is capped at the last kStepTable
        // entry, so a larger header byte can't read past it.
        AdpcmState state{static_cast<int16_t>(header[0] | header[1] << 8), std::min<int>(header[2], 88)};
        const uint8_t* codes = block + channels * 4;
        int frame = 0;
        for (int g = 0; g < kGroupsPerBlock; ++g)
        {
            // Groups alternate by channel: in stereo, group 1 of channel 1 starts (1 * 2 + 1) * 4
            // = 12 bytes into the codes.
            const uint8_t* group = codes + (g * channels + c) * 4;
            for (int b = 0; b < 4; ++b)
            {
                out[(frame++) * channels + c] = DecodeNibble(state, group[b] & 0x0F);
                out[(frame++) * channels + c] = DecodeNibble(state, group[b] >> 4);
            }
        }
    }
}

void EncodeImaAdpcmBlock(const int16_t* in, int channels, uint8_t* block)
{
    std::memset(block, 0, 36 * static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
    {
        // The first sample seeds the predictor; the step index starts where
        // the first difference sits best.
        AdpcmState state{in[c], 0};
        const int firstDiff = std::abs(in[channels + c] - in[c]);
        // A first difference of 100 stops at index 28, whose step is 107.
        while (state.index < 88 && kStepTable[state.index] < firstDiff)
            ++state.index;
        uint8_t* header = block + c * 4;
        header[0] = static_cast<uint8_t>(state.predictor & 0xFF);
        header[1] = static_cast<uint8_t>((state.predictor >> 8) & 0xFF);
        header[2] = static_cast<uint8_t>(state.index);
        uint8_t* codes = block + channels * 4;
        int frame = 0;
        for (int g = 0; g < kGroupsPerBlock; ++g)
        {
            uint8_t* group = codes + (g * channels + c) * 4;
            for (int b = 0; b < 4; ++b)
            {
                const int low = EncodeNibble(state, in[(frame++) * channels + c]);
                const int high = EncodeNibble(state, in[(frame++) * channels + c]);
                group[b] = static_cast<uint8_t>(low | high << 4);
            }
        }
    }
}
} // namespace audiokit
