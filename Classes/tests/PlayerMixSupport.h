#pragma once

// The audio mix a player run captured (ORVEX_AUDIO_CAPTURE) read back.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace player_mix
{
namespace fs = std::filesystem;

// The first channel of a 16-bit PCM WAV file, and its rate; empty when the
// file is not one.
struct Mix
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> first;
};

inline uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline Mix ReadMix(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    Mix mix;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return mix;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = Le32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        if (at + 8 + size > bytes.size())
            break;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && Le16(body) == 1)
        {
            mix.channels = Le16(body + 2);
            mix.sampleRate = static_cast<int>(Le32(body + 4));
            bits = Le16(body + 14);
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0 && bits == 16 && mix.channels > 0)
        {
            const size_t frame = 2u * static_cast<size_t>(mix.channels);
            for (size_t i = 0; i + frame <= size; i += frame)
                mix.first.push_back(static_cast<int16_t>(Le16(body + i)));
        }
        at += 8 + size + (size & 1u);
    }
    return mix;
}

// The level of a tone of `frequency` (Hz) in the first channel's samples
// [begin, begin + count): the amplitude, in sample steps, of the steady sine
// of that frequency whose Hann-windowed power at it is the same. The window
// keeps tones a few bins away (60 Hz over four frames at 44.1 kHz) out of it;
// a short burst inside the span reads as its share of the span.
inline double ToneLevel(const Mix& mix, double frequency, size_t begin, size_t count)
{
    if (mix.sampleRate <= 0 || count < 2 || begin >= mix.first.size())
        return 0.0;
    if (begin + count > mix.first.size())
        count = mix.first.size() - begin;
    constexpr double kTwoPi = 6.28318530717958647692;
    const double step = kTwoPi * frequency / mix.sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double window =
            0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(count - 1));
        const double sample = window * mix.first[begin + i];
        re += sample * std::cos(step * static_cast<double>(i));
        im -= sample * std::sin(step * static_cast<double>(i));
    }
    // A sine of amplitude A gives A N / 4 under the window (its sum is N / 2).
    return 4.0 * std::sqrt(re * re + im * im) / static_cast<double>(count);
}

// The first channel's largest magnitude over samples [begin, begin + count).
inline int Peak(const Mix& mix, size_t begin, size_t count)
{
    int peak = 0;
    for (size_t i = begin; i < begin + count && i < mix.first.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(mix.first[i])));
    return peak;
}
} // namespace player_mix
