#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes "FSB5" sample banks for tests and the sample data: both header
// versions, the PCM (8-, 16-bit and float), 4-bit ADPCM, MPEG and Vorbis codecs, the
// sample-header chunks (channels, rate, loop, sync points, channel layout),
// the name table and the bank hash. The source of each sample is float PCM;
// the writer encodes it and keeps what it stored so tests can compare.
struct Fsb5SampleSpec
{
    std::string name;
    int frequency = 44100;
    int channels = 1;
    // Interleaved frames in -1..1.
    std::vector<float> pcm;
    // A loop chunk when set (start, end in frames).
    bool hasLoop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    std::vector<uint32_t> syncPoints;
    std::vector<std::pair<uint32_t, std::string>> namedSyncPoints;
    // A channel-layout chunk (0, 1 or 2) when not -1.
    int channelLayout = -1;
    // A length chunk (type 0) when set.
    bool lengthChunk = false;

    uint32_t Frames() const
    {
        return channels > 0 ? static_cast<uint32_t>(pcm.size() / static_cast<size_t>(channels)) : 0;
    }
};

struct Fsb5BankSpec
{
    uint32_t version = 1;
    uint32_t codec = 2;
    uint32_t flags = 0;
    uint32_t vorbisLayout = 1;
    // All zero: no hash.
    uint8_t hash[16] = {};
    bool writeNames = true;
    std::vector<Fsb5SampleSpec> samples;
};

// The bank's bytes.
std::vector<uint8_t> WriteFsb5Bank(const Fsb5BankSpec& spec);

// What the writer stores of a sample, as the reader should give it back
// decoded to floats (interleaved, the sample's channels): exact for PCM, the
// encoder's own decode for ADPCM, the source for MPEG and Vorbis (which
// decode only close to it, MPEG after the coder's delay).
std::vector<float> Fsb5ExpectedPcm(const Fsb5BankSpec& spec, size_t sample);

// The header rate code of a frequency (-1 when the frequency has none).
int Fsb5RateCode(int frequency);
