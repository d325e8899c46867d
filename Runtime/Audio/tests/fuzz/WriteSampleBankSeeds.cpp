// Writes seeds for SampleBankFuzzer into the folder given: banks of both
// header versions in each codec, with names, loops, sync points and a
// channel layout, one and several samples. The "regression-" seeds are kept
// findings: banks whose sample count their sample-header block cannot hold.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Testing/Fsb5Writer.h"

namespace
{
// Fills the PCM with one sine over the whole array, channels included, so a sample holds frames
// times channels values, all within -0.5 to 0.5.
Fsb5SampleSpec Sample(const char* name, int frequency, int channels, size_t frames)
{
    Fsb5SampleSpec sample;
    sample.name = name;
    sample.frequency = frequency;
    sample.channels = channels;
    sample.pcm.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < sample.pcm.size(); ++i)
        sample.pcm[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
    return sample;
}
// A file that cannot be opened also gives false, since the write leaves the stream in its failed
// state.
bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (uint32_t version : {0u, 1u})
        for (uint32_t codec : {1u, 2u, 5u, 7u, 11u, 15u})
        {
            Fsb5BankSpec spec;
            spec.version = version;
            spec.codec = codec;
            // Codec 5 banks go without names, so the seeds also cover banks that have none.
            spec.writeNames = codec != 5;
            if (codec == 2)
                spec.hash[0] = 7;
            // The loop end of 200 and the sync points up to 100 below must stay inside the shorter
            // length of 256 frames.
            Fsb5SampleSpec first = Sample("first", 44100, 1, codec == 11 || codec == 15 ? 2304 : 256);
            first.hasLoop = true;
            first.loopStart = 16;
            first.loopEnd = 200;
            first.syncPoints = {10, 100};
            first.namedSyncPoints = {{50, "mark"}};
            first.lengthChunk = codec == 1;
            spec.samples.push_back(first);
            // Codec 11 banks hold one sample; the others get a second that differs in rate,
            // channel count and length.
            if (codec != 11)
            {
                Fsb5SampleSpec second = Sample("second", 22050, 2, 128);
                second.channelLayout = 1;
                spec.samples.push_back(second);
            }
            // Numbering runs on across versions: six codecs each give bank-0 to bank-5, then
            // bank-6 to bank-11. The first failed write ends the run, leaving earlier files in
            // place.
            if (!Write(folder / ("bank-" + std::to_string(written++)), WriteFsb5Bank(spec)))
                return 1;
        }
    Fsb5BankSpec one;
    one.samples.push_back(Sample("a", 44100, 1, 256));
    const std::vector<uint8_t> good = WriteFsb5Bank(one);
    for (uint32_t version : {0u, 1u})
        for (uint32_t count : {0x05000002u, 0x7FFFFFFFu})
        {
            // Each pass patches a fresh copy: bytes 4 to 7 take the version, 8 to 11 the count.
            // The rest still describes one sample, while 0x05000002 claims 83886082.
            std::vector<uint8_t> bank = good;
            std::memcpy(&bank[4], &version, 4);
            std::memcpy(&bank[8], &count, 4);
            const std::string name = "regression-sample-count-past-the-headers-" + std::to_string(version) +
                                     "-" + std::to_string(count);
            if (!Write(folder / name, bank))
                return 1;
        }
    return 0;
}
