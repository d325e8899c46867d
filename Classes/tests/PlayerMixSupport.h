#pragma once

// The audio mix a player run captured (ORVEX_AUDIO_CAPTURE) read back.
#include <cstdint>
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

inline uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline Mix ReadMix(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Mix mix;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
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
} // namespace player_mix
