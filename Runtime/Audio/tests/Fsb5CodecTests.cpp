/*
 * Checks the sample-bank codec against banks made in memory by a separate writer, which also
 * supplies the PCM each sample should decode to. Many tests open a bank through the kit and read
 * its subsounds back as floats; others call the codec's own callbacks on a file and state they
 * hold, to see what the kit hides. Malformed banks must fail with set results and without large
 * allocations, and a Python script acts as a second writer and reader. Banks with a hash share one
 * parse, and the fixture checks after each test that no share is left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/KitInternal.h"
#include "Runtime/Audio/sound/Fsb5Codec.h"
#include "Testing/Fsb5Writer.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Returns interleaved samples. Each channel is shifted by one radian from the one before, so
// swapped or repeated channels show up in a comparison, and the 0.8 peak keeps the wave from
// clipping when stored as integers.
std::vector<float> Sine(size_t frames, int channels, double cycles)
{
    std::vector<float> pcm(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm[f * channels + c] = static_cast<float>(0.8 * std::sin(2 * kPi * cycles * f / frames + c));
    return pcm;
}

// The sine makes five cycles over the whole sample whatever its length. Loops, sync points and
// extra chunks stay at the writer's defaults until a test sets them.
Fsb5SampleSpec MakeSample(const char* name, int frequency, int channels, size_t frames)
{
    Fsb5SampleSpec sample;
    sample.name = name;
    sample.frequency = frequency;
    sample.channels = channels;
    sample.pcm = Sine(frames, channels, 5.0);
    return sample;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process's peak resident size so far; it grows only when a step needs
// more than any step before it.
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this value in kilobytes, which is the unit the callers' limits assume.
    return usage.ru_maxrss;
}

// A manual kit with the bank codec registered.
class Fsb5Test : public testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::ResetTestSwitches();
        ASSERT_EQ(audiokit::kOk, audiokit::System_Create(&m_System));
        // The manual output is chosen before init, so the system starts without a sound device and
        // moves only when told to.
        m_System->setOutput(audiokit::kOutputManual);
        ASSERT_EQ(audiokit::kOk, m_System->init(8, 0, nullptr));
        ASSERT_EQ(audiokit::kOk, Fsb5::RegisterCodec(*m_System));
    }
    void TearDown() override
    {
        // Several tests leave sounds open. Releasing the system first ends those too, so a parse
        // still counted afterwards is one whose reference was not given back.
        m_System->release();
        EXPECT_EQ(0, Fsb5::GetSharedParseCount());
    }

    // Opens a bank from memory: the kit takes the bytes through its name argument and their length
    // through the info. With an inclusion list, the subsound count is set to the length of that
    // list.
    audiokit::Result Open(const std::vector<uint8_t>& bank, audiokit::Sound** sound, uint32_t mode = 0,
                          const int* inclusion = nullptr, int inclusionCount = 0)
    {
        audiokit::CreateSoundExInfo info;
        info.length = static_cast<unsigned int>(bank.size());
        info.suggestedsoundtype = audiokit::kSoundTypeSampleBank;
        info.inclusionlist = inclusion;
        info.inclusionlistnum = inclusionCount;
        info.numsubsounds = inclusionCount;
        *sound = nullptr;
        const char* data = reinterpret_cast<const char*>(bank.data());
        if ((mode & audiokit::kModeCreateStream) != 0)
            return m_System->createStream(data, audiokit::kModeOpenMemory | mode, &info, sound);
        return m_System->createSound(data, audiokit::kModeOpenMemory | mode, &info, sound);
    }

    // The index counts the subsounds that were opened, not the samples stored in the bank. After
    // opening with the inclusion list {1}, index 0 is the bank's second sample.
    static audiokit::Sound* Sub(audiokit::Sound* bank, int index)
    {
        audiokit::Sound* sub = nullptr;
        EXPECT_EQ(audiokit::kOk, bank->getSubSound(index, &sub));
        return sub;
    }

    // Reads the whole sound as interleaved floats. The length is in frames, so the buffer takes
    // frames times channels: 1000 stereo frames need 2000 floats.
    static std::vector<float> Frames(audiokit::Sound* sound)
    {
        unsigned int frames = 0;
        int channels = 0;
        sound->getLength(&frames, audiokit::kTimeUnitPCM);
        sound->getFormat(nullptr, nullptr, &channels, nullptr);
        std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        sound->readData(0, out.data(), frames, nullptr);
        return out;
    }

    audiokit::System* m_System = nullptr;
};

TEST_F(Fsb5Test, OneSampleWithoutNamesHasItsDataAtOffset68)
{
    Fsb5BankSpec spec;
    spec.writeNames = false;
    spec.samples.push_back(MakeSample("x", 48000, 1, 2048));
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    // The 68 bytes are the 60-byte bank header and one 8-byte sample word, with no name table
    // between them and the data. The 2048 mono frames of 16 bits then take 4096 bytes.
    ASSERT_EQ(68u + 4096u, bank.size());
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(audiokit::kOk, Open(bank, &sound));
    EXPECT_EQ(Fsb5ExpectedPcm(spec, 0), Frames(Sub(sound, 0)));
    int16_t first = 0;
    // Reads the first value straight from the bank's bytes, so the data offset is checked without
    // relying on the writer's list of expected values.
    std::memcpy(&first, &bank[68], 2);
    EXPECT_EQ(first / 32768.0f, Frames(Sub(sound, 0))[0]);
}

TEST_F(Fsb5Test, TheHeaderWordGivesRateChannelsOffsetAndLength)
{
    Fsb5BankSpec spec;
    spec.samples.push_back(MakeSample("lead", 48000, 1, 48));
    spec.samples.push_back(MakeSample("second", 44100, 2, 1000));
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    uint64_t word = 0;
    // Takes the second sample's word, 8 bytes after the first. Bits 1 to 4 hold a rate code, 5 and
    // 6 a channel code, 7 to 33 the data offset in units of 32 bytes, and the bits from 34 up the
    // frame count. The first sample's 48 mono frames fill 96 bytes, so the offset reads 3.
    std::memcpy(&word, &bank[60 + 8], 8);
    EXPECT_EQ(8u, (word >> 1) & 15);
    EXPECT_EQ(1u, (word >> 5) & 3);
    EXPECT_EQ(3u, (word >> 7) & 0x7FFFFFF);
    EXPECT_EQ(1000u, word >> 34);
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(audiokit::kOk, Open(bank, &sound));
    audiokit::Sound* second = Sub(sound, 1);
    float rate = 0.0f;
    second->getDefaults(&rate, nullptr, nullptr, nullptr);
    EXPECT_EQ(44100.0f, rate);
    int channels = 0;
    second->getFormat(nullptr, nullptr, &channels, nullptr);
    EXPECT_EQ(2, channels);
    unsigned int frames = 0;
    second->getLength(&frames, audiokit::kTimeUnitPCM);
    EXPECT_EQ(1000u, frames);
    EXPECT_EQ(Fsb5ExpectedPcm(spec, 1), Frames(second)) << "the data sits at data start + 96";
    char name[64] = {};
    second->getName(name, sizeof(name));
    EXPECT_STREQ("second", name);
}

TEST_F(Fsb5Test, ALoopWhoseStartIsNotBelowItsEndCoversTheSample)
{
    Fsb5BankSpec spec;
    spec.samples.push_back(MakeSample("a", 22050, 1, 800));
    spec.samples[0].hasLoop = true;
    // A start of 500 with an end of 100 cannot be played as a loop, so the reader is expected to
    // use the whole sample, 0 to 799 for 800 frames. The second sample's 100 to 500 is valid and
    // must come back unchanged.
    spec.samples[0].loopStart = 500;
    spec.samples[0].loopEnd = 100;
    spec.samples.push_back(MakeSample("b", 22050, 1, 800));
    spec.samples[1].hasLoop = true;
    spec.samples[1].loopStart = 100;
    spec.samples[1].loopEnd = 500;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(audiokit::kOk, Open(WriteFsb5Bank(spec), &sound));
    // Both begin at 1, so the 0 expected for the first start has to be written by the call.
    unsigned int start = 1, end = 1;
    Sub(sound, 0)->getLoopPoints(&start, audiokit::kTimeUnitPCM, &end, audiokit::kTimeUnitPCM);
    EXPECT_EQ(0u, start);
    EXPECT_EQ(799u, end);
    Sub(sound, 1)->getLoopPoints(&start, audiokit::kTimeUnitPCM, &end, audiokit::kTimeUnitPCM);
    EXPECT_EQ(100u, start);
    EXPECT_EQ(500u, end);
}

TEST_F(Fsb5Test, AVersion0BankWithRoomFor64BytesReadsTheLongHeader)
{
    Fsb5BankSpec spec;
    spec.version = 0;
    spec.hash[0] = 0x5A;
    spec.samples.push_back(MakeSample("old", 32000, 2, 300));
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    // The long header places the hash at byte 48. The marker byte confirms that the writer used
    // that form before the reader is tried on it.
    EXPECT_EQ(0x5A, bank[48]);
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(audiokit::kOk, Open(bank, &sound));
    EXPECT_EQ(Fsb5ExpectedPcm(spec, 0), Frames(Sub(sound, 0)));

    // Any other room: the first 60 bytes are the header and the blocks
    // start where the computed size says.
    Fsb5BankSpec current = spec;
    current.version = 1;
    std::vector<uint8_t> padded = WriteFsb5Bank(current);
    // Relabels a bank with a 60-byte header as version 0, then pushes its blocks to byte 68 with 8
    // filler bytes. The room is now neither 60 nor 64, so the reader must find the blocks from the
    // sizes and skip the filler.
    padded[4] = 0;
    padded.insert(padded.begin() + 60, 8, 0xEE);
    ASSERT_EQ(audiokit::kOk, Open(padded, &sound));
    EXPECT_EQ(Fsb5ExpectedPcm(spec, 0), Frames(Sub(sound, 0)));
}

TEST_F(Fsb5Test, AMonoSampleInAStereoBankIsWidenedWhenStreamed)
{
    Fsb5BankSpec spec;
    spec.samples.push_back(MakeSample("stereo", 44100, 2, 100));
    spec.samples.push_back(MakeSample("mono", 44100, 1, 100));
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(audiokit::kOk, Open(WriteFsb5Bank(spec), &sound, audiokit::kModeCreateStream));
    // The streamed mono sample comes back with the bank's two channels, so its 100 frames give 200
    // floats and each value appears twice in a row.
    const std::vector<float> widened = Frames(Sub(sound, 1));
    const std::vector<float> mono = Fsb5ExpectedPcm(spec, 1);
    ASSERT_EQ(mono.size() * 2, widened.size());
    for (size_t f = 0; f < mono.size(); ++f)
    {
        EXPECT_EQ(mono[f], widened[f * 2]);
        EXPECT_EQ(mono[f], widened[f * 2 + 1]);
    }
    // As a sample it keeps its own channel count.
    ASSERT_EQ(audiokit::kOk, Open(WriteFsb5Bank(spec), &sound));
    EXPECT_EQ(mono, Frames(Sub(sound, 1)));
}

TEST_F(Fsb5Test, DecodedPcmMatchesTheWritersSourceForEveryCodec)
{
    for (uint32_t codec : {1u, 2u, 5u, 7u})
    {
        // Flag 1 stores the data big-endian. The decoded values must be the same in either byte
        // order.
        for (uint32_t flags : {0u, 1u})
        {
            SCOPED_TRACE(testing::Message() << "codec " << codec << " flags " << flags);
            Fsb5BankSpec spec;
            spec.codec = codec;
            spec.flags = flags;
            spec.samples.push_back(MakeSample("mono", 48000, 1, 1000));
            spec.samples.push_back(MakeSample("stereo", 24000, 2, 700));
            // A rate of 12345 has no code in the header word and travels in a chunk of its own,
            // which the rate check below reads back.
            spec.samples.push_back(MakeSample("six", 12345, 6, 130));
            audiokit::Sound* sound = nullptr;
            ASSERT_EQ(audiokit::kOk, Open(WriteFsb5Bank(spec), &sound));
            for (size_t i = 0; i < spec.samples.size(); ++i)
            {
                const std::vector<float> got = Frames(Sub(sound, static_cast<int>(i)));
                // Compared twice: exactly against what the stored form should decode to, then
                // loosely against the source. The second check catches an error that the writer
                // and its expected values have in common.
                EXPECT_EQ(Fsb5ExpectedPcm(spec, i), got) << "sample " << i;
                // The stored form is within its quantisation of the source.
                const float bound = codec == 1 ? 1.0f / 256 : codec == 7 ? 0.05f : 1.0f / 65536;
                ASSERT_EQ(spec.samples[i].pcm.size(), got.size());
                for (size_t s = 0; s < got.size(); ++s)
                    ASSERT_NEAR(spec.samples[i].pcm[s], got[s], bound) << s;
            }
            float rate = 0.0f;
            Sub(sound, 2)->getDefaults(&rate, nullptr, nullptr, nullptr);
            EXPECT_EQ(12345.0f, rate) << "the rate chunk";
            sound->release();
        }
    }
}

TEST_F(Fsb5Test, MpegAndVorbisSamplesDecodeWithinThirtyDecibelsOfTheSource)
{
    for (uint32_t codec : {11u, 15u})
        for (int channels : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << "codec " << codec << " channels " << channels);
            Fsb5BankSpec spec;
            spec.codec = codec;
            // With this layout the Vorbis bank carries its own decoder setup, so it opens without
            // help from another bank.
            spec.vorbisLayout = 0;
            Fsb5SampleSpec sample;
            sample.name = "tone";
            sample.frequency = 44100;
            sample.channels = channels;
            const size_t frames = 16384;
            for (size_t f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                {
                    // A chirp: its correlation has one clear peak at the delay.
                    const double sweep = (300.0 + 200.0 * c) + 1500.0 * static_cast<double>(f) / frames;
                    sample.pcm.push_back(static_cast<float>(0.5 * std::sin(2 * kPi * sweep * f / 44100.0)));
                }
            spec.samples.push_back(sample);
            audiokit::Sound* sound = nullptr;
            ASSERT_EQ(audiokit::kOk, Open(WriteFsb5Bank(spec), &sound));
            const std::vector<float> got = Frames(Sub(sound, 0));
            // The decoded length equals the source length even though the coder delays the signal,
            // so the last frames of the source have no decoded partner.
            ASSERT_EQ(sample.pcm.size(), got.size());
            // The coder's delay: the shift where the decoded signal best matches.
            size_t delay = 0;
            // Lower than any correlation these samples can give, so the first shift is taken even
            // when its match is negative.
            double best = -1e30;
            // The largest index read is 7999 + 2999 = 10998, well inside the 16384 frames. Only
            // the first channel is matched, since the delay is taken to be the same for both.
            for (size_t d = 0; d < 3000; ++d)
            {
                double correlation = 0.0;
                for (size_t f = 4000; f < 8000; ++f)
                    correlation += got[(f + d) * channels] * sample.pcm[f * channels];
                if (correlation > best)
                {
                    best = correlation;
                    delay = d;
                }
            }
            double signal = 0.0, noise = 0.0;
            // Leaves out 2000 frames at each end, where the coder starts up or runs out of input
            // and the error says little about its quality.
            for (size_t f = 2000; f + delay < frames - 2000; ++f)
                for (int c = 0; c < channels; ++c)
                {
                    const double source = sample.pcm[f * channels + c];
                    const double error = got[(f + delay) * channels + c] - source;
                    signal += source * source;
                    noise += error * error;
                }
            // Thirty decibels means that the error holds at most a thousandth of the signal's
            // energy.
            EXPECT_GE(10.0 * std::log10(signal / noise), 30.0) << "delay " << delay;
        }
}

TEST_F(Fsb5Test, AVorbisBankThatOnlyNamesAnUnknownSetupDoesNotOpen)
{
    Fsb5BankSpec spec;
    spec.codec = 15;
    // Layout 1 only refers to a setup by its identifier, so decoding depends on some other bank
    // having supplied that setup.
    spec.vorbisLayout = 1;
    spec.samples.push_back(MakeSample("a", 44100, 1, 4096));
    audiokit::Sound* sound = nullptr;
    EXPECT_EQ(audiokit::kErrFormat, Open(WriteFsb5Bank(spec), &sound));
    // With the setup carried by an open bank of the older layout it decodes.
    Fsb5BankSpec carrier = spec;
    carrier.vorbisLayout = 0;
    const std::vector<uint8_t> carrierBank = WriteFsb5Bank(carrier);
    audiokit::CreateSoundExInfo info;
    info.length = static_cast<unsigned int>(carrierBank.size());
    audiokit::KitFile file;
    file.Open(*m_System->impl(), reinterpret_cast<const char*>(carrierBank.data()), audiokit::kModeOpenMemory,
              &info);
    audiokit::CodecState state;
    state.file = &file;
    // Opened at the codec level because the kit closes a sample bank's codec once it has decoded
    // it. Holding this state keeps the carrier open, and with it the setup the next open needs.
    ASSERT_EQ(audiokit::kOk, Fsb5::GetCodecDescription().open(&state, 0, nullptr));
    ASSERT_EQ(audiokit::kOk, Open(WriteFsb5Bank(spec), &sound));
    unsigned int frames = 0;
    Sub(sound, 0)->getLength(&frames, audiokit::kTimeUnitPCM);
    EXPECT_EQ(4096u, frames);
    Fsb5::GetCodecDescription().close(&state);
    EXPECT_FALSE(audiokit::VorbisHasSetup(0)) << "no setup under a zero CRC";
}

TEST_F(Fsb5Test, SyncPointsChannelLayoutsAndTheInclusionList)
{
    Fsb5BankSpec spec;
    spec.samples.push_back(MakeSample("a", 48000, 1, 100));
    spec.samples.push_back(MakeSample("b", 48000, 1, 100));
    // Two unnamed points and one named one make the three counted below. The layout and length
    // chunks sit on the same sample, so the reader has to walk past them to find every point.
    spec.samples[1].syncPoints = {10, 20};
    spec.samples[1].namedSyncPoints = {{30, "cue"}};
    spec.samples[1].channelLayout = 1;
    spec.samples[1].lengthChunk = true;
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    // Only the second sample is asked for, so it becomes subsound 0 of a bank that reports a
    // single subsound.
    const int only[] = {1};
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(audiokit::kOk, Open(bank, &sound, 0, only, 1));
    int count = 0;
    sound->getNumSubSounds(&count);
    ASSERT_EQ(1, count);
    char name[16] = {};
    Sub(sound, 0)->getName(name, sizeof(name));
    EXPECT_STREQ("b", name);
    int points = 0;
    Sub(sound, 0)->getNumSyncPoints(&points);
    EXPECT_EQ(3, points);
    // The bank has samples 0 and 1, so index 2 is the first one out of range.
    const int beyond[] = {2};
    EXPECT_EQ(audiokit::kErrInvalidParam, Open(bank, &sound, 0, beyond, 1));
}

// Takes the bank by value, so the caller's good copy stays intact for the next case. The four
// bytes from the given offset must lie inside the bank.
std::vector<uint8_t> Patched(std::vector<uint8_t> bank, size_t at, uint32_t value)
{
    std::memcpy(&bank[at], &value, 4);
    return bank;
}

TEST_F(Fsb5Test, BadBanksFailWithTheKitsResults)
{
    Fsb5BankSpec spec;
    spec.samples.push_back(MakeSample("a", 48000, 1, 64));
    const std::vector<uint8_t> good = WriteFsb5Bank(spec);
    Fsb5BankSpec big = spec;
    big.flags = 1;
    Fsb5BankSpec chunked = spec;
    // Setting a layout adds a chunk, whose word lands at byte 68, after the 60-byte header and the
    // 8-byte sample word. That word holds the chunk's size from bit 1 and its type in the seven
    // bits from 25, which the cases clear before putting in another type.
    chunked.samples[0].channelLayout = 0;
    const std::vector<uint8_t> withChunk = WriteFsb5Bank(chunked);
    // The chunk word follows the 8-byte header word.
    const uint32_t layoutWord = 0u | 1u << 1 | 8u << 25;
    std::vector<uint8_t> rate11 = good;
    // Replaces bits 1 to 4 of the first sample's word, the rate code, and leaves the neighbouring
    // bits alone.
    rate11[60] = static_cast<uint8_t>((rate11[60] & ~0x1E) | 11 << 1);
    Fsb5BankSpec mpeg = spec;
    mpeg.codec = 11;
    mpeg.samples[0].channels = 6;
    // Six channels need six values a frame, so the 64 frames are written again as 384 zeros in
    // place of the mono sine.
    mpeg.samples[0].pcm.assign(64 * 6, 0.0f);
    // One damaged bank, how to open it and the kit's result number. The patch offsets are the
    // header fields at byte 0 for the magic, 4 for the version, 8 for the sample count, 24 for the
    // codec and 32 for the flags. Each case changes one thing, so a wrong result points to one
    // check.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bank;
        uint32_t mode;
        audiokit::Result expected;
    } cases[] = {
        {"no samples", Patched(good, 8, 0), 0, 19},
        {"wrong magic", Patched(good, 0, 0x36425346), 0, 25},
        {"version 2", Patched(good, 4, 2), 0, 25},
        {"codec 3", Patched(good, 24, 3), 0, 25},
        {"chunk type 6", Patched(withChunk, 68, (layoutWord & ~(127u << 25)) | 6u << 25), 0, 25},
        {"chunk type 12", Patched(withChunk, 68, (layoutWord & ~(127u << 25)) | 12u << 25), 0, 25},
        {"rate code 11", rate11, 0, 33},
        {"channel layout of 2 bytes", Patched(withChunk, 68, 0u | 2u << 1 | 8u << 25), 0, 25},
        {"flag bit 1 with a stream", Patched(good, 32, 2), audiokit::kModeCreateStream, 25},
        {"big-endian data in place", WriteFsb5Bank(big), audiokit::kModeOpenMemoryPoint, 44},
        {"six-channel MPEG as a sample", WriteFsb5Bank(mpeg), 0, 77},
    };
    for (const Case& c : cases)
    {
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(c.expected, Open(c.bank, &sound, c.mode)) << c.name;
        // Open clears the pointer before calling the kit, so anything but null here would be a
        // sound handed out by a failed open.
        EXPECT_EQ(nullptr, sound) << c.name;
    }
}

TEST_F(Fsb5Test, CodecOperationsCheckTheirArguments)
{
    Fsb5BankSpec spec;
    spec.codec = 7;
    spec.samples.push_back(MakeSample("a", 48000, 2, 300));
    spec.samples[0].hasLoop = true;
    spec.samples[0].loopStart = 1;
    spec.samples[0].loopEnd = 2;
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    audiokit::CreateSoundExInfo info;
    info.length = static_cast<unsigned int>(bank.size());
    audiokit::KitFile file;
    ASSERT_EQ(audiokit::kOk, file.Open(*m_System->impl(), reinterpret_cast<const char*>(bank.data()),
                                       audiokit::kModeOpenMemory, &info));
    audiokit::CodecState state;
    state.file = &file;
    const audiokit::CodecDescription& codec = Fsb5::GetCodecDescription();
    EXPECT_STREQ("FMOD FSB 5 Codec", codec.name);
    EXPECT_EQ(0x10100u, codec.version);
    EXPECT_EQ(audiokit::kSoundTypeSampleBank, codec.type);
    ASSERT_EQ(audiokit::kOk, codec.open(&state, 0, nullptr));
    EXPECT_EQ(1, state.numsubsounds);
    // The bank has one sample, so index 1 is just past the end and -1 is below the start; both
    // must be refused.
    EXPECT_EQ(audiokit::kErrInvalidPosition, codec.setposition(&state, 1, 0, audiokit::kTimeUnitPCM));
    EXPECT_EQ(audiokit::kErrInvalidPosition, codec.setposition(&state, -1, 0, audiokit::kTimeUnitPCM));
    unsigned int position = 0;
    EXPECT_EQ(audiokit::kErrInvalidParam, codec.getposition(&state, &position, audiokit::kTimeUnitPCM));
    EXPECT_EQ(audiokit::kErrNeedsSoftware, codec.canpoint(&state)) << "ADPCM needs a decoder";
    const void* data = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(audiokit::kErrFormat, codec.getcodecdata(&state, 0, &data, &size)) << "no codec-data chunk";
    audiokit::WaveFormat format;
    ASSERT_EQ(audiokit::kOk, codec.getwaveformat(&state, 0, &format));
    EXPECT_EQ(audiokit::kFormatPCM16, format.format);
    // A stereo ADPCM block takes 36 bytes for each of its two channels.
    EXPECT_EQ(72, format.blockalign);
    EXPECT_EQ(64u, format.mode);

    // Seeking inside a block decodes and drops the frames before it.
    ASSERT_EQ(audiokit::kOk, codec.setposition(&state, 0, 100, audiokit::kTimeUnitPCM));
    int16_t frame[2] = {};
    unsigned int read = 0;
    // Four bytes are exactly one stereo frame of 16-bit values, the smallest read that shows where
    // the seek landed.
    ASSERT_EQ(audiokit::kOk, codec.read(&state, frame, sizeof(frame), &read));
    EXPECT_EQ(4u, read);
    // Frame 100 of a stereo sample starts at value 100 * 2 = 200 in the interleaved list.
    EXPECT_EQ(Fsb5ExpectedPcm(spec, 0)[200], frame[0] / 32768.0f);
    unsigned int used = 0;
    codec.getmemoryused(&state, &used);
    EXPECT_GT(used, 0u);
    // The codec is closed before its file, since the state still points to that file.
    codec.close(&state);
    file.Close();
}

TEST_F(Fsb5Test, HashedBanksShareOneParseAndAFailedParseLeavesNoEntry)
{
    Fsb5BankSpec spec;
    // A hash marks the bank as one whose parse can be shared; both files below carry the same
    // bytes and so the same hash.
    spec.hash[3] = 7;
    spec.samples.push_back(MakeSample("a", 48000, 1, 64));
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    audiokit::Sound* first = nullptr;
    audiokit::Sound* second = nullptr;
    // Sample banks decode at open, so the kit closes the codec each time;
    // the share is visible at the codec level.
    audiokit::CreateSoundExInfo info;
    info.length = static_cast<unsigned int>(bank.size());
    audiokit::KitFile fileA, fileB;
    fileA.Open(*m_System->impl(), reinterpret_cast<const char*>(bank.data()), audiokit::kModeOpenMemory,
               &info);
    fileB.Open(*m_System->impl(), reinterpret_cast<const char*>(bank.data()), audiokit::kModeOpenMemory,
               &info);
    audiokit::CodecState a, b;
    a.file = &fileA;
    b.file = &fileB;
    const audiokit::CodecDescription& codec = Fsb5::GetCodecDescription();
    ASSERT_EQ(audiokit::kOk, codec.open(&a, 0, nullptr));
    ASSERT_EQ(audiokit::kOk, codec.open(&b, 0, nullptr));
    // Two open states count as one parse. Closing the first must keep it for the second, and only
    // the last close brings the count back to zero.
    EXPECT_EQ(1, Fsb5::GetSharedParseCount());
    codec.close(&a);
    EXPECT_EQ(1, Fsb5::GetSharedParseCount());
    codec.close(&b);
    EXPECT_EQ(0, Fsb5::GetSharedParseCount());

    // A hashed bank whose sample header is bad fails every opener alike.
    std::vector<uint8_t> bad = bank;
    // Sets all four bits of the first sample's rate code, giving 15, and leaves the bank's hash as
    // it was.
    bad[60] = static_cast<uint8_t>(bad[60] | 15 << 1);
    EXPECT_EQ(audiokit::kErrInvalidHandle, Open(bad, &first));
    // Opened a second time to see that a later opener meets the same error and not something left
    // by the first failure.
    EXPECT_EQ(audiokit::kErrInvalidHandle, Open(bad, &second));
    EXPECT_EQ(0, Fsb5::GetSharedParseCount());
    // The good bank has the same hash as the bad one, so an entry left behind by the failed parses
    // would be found here and spoil this open.
    ASSERT_EQ(audiokit::kOk, Open(bank, &first));
}

TEST_F(Fsb5Test, ConcurrentOpenersOfOneHashedBankShareItsParseOrItsFailure)
{
    Fsb5BankSpec spec;
    spec.hash[9] = 3;
    // Fifty sample headers make the parse longer, which gives the threads a better chance of
    // meeting inside it.
    for (int i = 0; i < 50; ++i)
        spec.samples.push_back(MakeSample("s", 48000, 1, 64));
    const std::vector<uint8_t> good = WriteFsb5Bank(spec);
    std::vector<uint8_t> bad = good;
    // Damages sample 40, counting from zero, at byte 60 + 320 = 380. The parse gets through forty
    // good headers before it fails, so other openers may already be waiting for its outcome.
    bad[60 + 8 * 40] = static_cast<uint8_t>(bad[60 + 8 * 40] | 15 << 1);
    const std::vector<uint8_t>* const banks[] = {&good, &bad};
    for (const std::vector<uint8_t>* bank : banks)
    {
        const audiokit::Result expected = bank == &good ? audiokit::kOk : audiokit::kErrInvalidHandle;
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [this, bank, expected, &mismatches]
                {
                    for (int i = 0; i < 25; ++i)
                    {
                        audiokit::CreateSoundExInfo info;
                        info.length = static_cast<unsigned int>(bank->size());
                        // Each round has its own file and state, so the threads share only the
                        // bank's bytes, the system and whatever the codec shares by hash.
                        audiokit::KitFile file;
                        file.Open(*m_System->impl(), reinterpret_cast<const char*>(bank->data()),
                                  audiokit::kModeOpenMemory, &info);
                        audiokit::CodecState state;
                        state.file = &file;
                        const audiokit::CodecDescription& codec = Fsb5::GetCodecDescription();
                        if (codec.open(&state, 0, nullptr) != expected)
                            ++mismatches;
                        // Close is called after a failed open too, so it has to accept a state
                        // that holds no parse.
                        codec.close(&state);
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, mismatches.load());
        // Read only after all threads have joined. A count above zero would also carry over to the
        // bad bank, which has the same hash.
        EXPECT_EQ(0, Fsb5::GetSharedParseCount());
    }
}

TEST_F(Fsb5Test, CompressedDataKeptCompressedIsReadAsStored)
{
    Fsb5BankSpec spec;
    spec.codec = 11;
    spec.samples.push_back(MakeSample("a", 44100, 2, 4000));
    const std::vector<uint8_t> bank = WriteFsb5Bank(spec);
    audiokit::CreateSoundExInfo info;
    info.length = static_cast<unsigned int>(bank.size());
    audiokit::KitFile file;
    file.Open(*m_System->impl(), reinterpret_cast<const char*>(bank.data()), audiokit::kModeOpenMemory,
              &info);
    audiokit::CodecState state;
    state.file = &file;
    const audiokit::CodecDescription& codec = Fsb5::GetCodecDescription();
    // This mode asks the codec to hand out the stored MPEG data and leave the decoding to whoever
    // plays it.
    ASSERT_EQ(audiokit::kOk, codec.open(&state, audiokit::kModeCreateCompressedSample, nullptr));
    audiokit::WaveFormat format;
    codec.getwaveformat(&state, 0, &format);
    EXPECT_EQ(audiokit::kFormatMpeg, format.format);
    EXPECT_NE(0u, format.mode & audiokit::kModeCreateCompressedSample);
    // One MPEG frame decodes to 1152 frames of two 16-bit channels, 4608 bytes in all.
    EXPECT_EQ(2304 * 2, format.blockalign);
    ASSERT_EQ(audiokit::kOk, codec.setposition(&state, 0, 0, audiokit::kTimeUnitPCM));
    uint8_t head[4] = {};
    unsigned int read = 0;
    ASSERT_EQ(audiokit::kOk, codec.read(&state, head, 4, &read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(0xFF, head[0]) << "an MPEG frame's sync word";
    // The sync word is eleven set bits: the whole first byte and the top three bits of the second.
    // Decoded PCM would not start this way, so this shows that the read returned stored bytes.
    EXPECT_EQ(0xE0, head[1] & 0xE0);
    codec.close(&state);
}

TEST_F(Fsb5Test, HostileBanksFromTheIndependentWriterFailBeforeAllocating)
{
    const std::string folder = testing::TempDir() + "fsb5_hostile";
    std::system(("mkdir -p " + folder).c_str());
    // The script writes the banks and a manifest of expected results into the folder. Everything
    // below reads those files, so the test stops here if the script fails.
    ASSERT_EQ(
        0,
        std::system(("python3 " ORVEX_SOURCE_DIR "/Testing/check_fsb5_golden.py hostile " + folder).c_str()));
    std::ifstream manifestFile(folder + "/hostile.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string manifest((std::istreambuf_iterator<char>(manifestFile)),
                               std::istreambuf_iterator<char>());
    // A null name marks a bank that must not open. The others open, and the name is what sample 0
    // should report: a bad name offset gives an empty name and does not fail the bank.
    const struct
    {
        const char* file;
        audiokit::Result result;
        const char* name;
    } cases[] = {
        {"data_size.fsb", 25, nullptr},
        {"header_block.fsb", 25, nullptr},
        {"sample_offset.fsb", 25, nullptr},
        {"chunk_size.fsb", 25, nullptr},
        {"sample_count.fsb", 25, nullptr},
        {"name_offset.fsb", 0, ""},
        {"name_unterminated.fsb", 0, "abcd"},
        {"good.fsb", 0, "a"},
        // Lengths of 0x3FFFFFFF frames over 32 data bytes.
        {"forged_length_1.fsb", 25, nullptr},
        {"forged_length_2.fsb", 25, nullptr},
        {"forged_length_5.fsb", 25, nullptr},
        {"forged_length_7.fsb", 25, nullptr},
        {"forged_length_11.fsb", 77, nullptr},
        {"forged_length_11_stereo.fsb", 0, ""},
        {"forged_length_15.fsb", 25, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The script's manifest must hold the same result as the table, so the two descriptions of
        // each bank cannot drift apart.
        EXPECT_NE(std::string::npos,
                  manifest.find(std::string("\"") + c.file + "\": " + std::to_string(c.result)));
        const std::vector<uint8_t> bank = ReadFile(folder + "/" + c.file);
        // Taken after the file is read, so the bank's own buffer is not charged to the open.
        const long peakBefore = PeakResidentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(c.result, Open(bank, &sound));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // Even at one byte a frame, 0x3FFFFFFF frames would need about 1 GiB. Staying under 8 MiB
        // shows that no buffer of the claimed length was filled.
        EXPECT_LT(PeakResidentKilobytes() - peakBefore, 8 * 1024);
        if (c.name != nullptr)
        {
            // Starts with a question mark, so an expected empty name passes only if the call
            // really wrote a terminator.
            char name[64] = {'?'};
            Sub(sound, 0)->getName(name, sizeof(name));
            EXPECT_STREQ(c.name, name);
            // A compressed sample is as long as what its data decoded to.
            unsigned int length = 0;
            ASSERT_EQ(audiokit::kOk, Sub(sound, 0)->getLength(&length, audiokit::kTimeUnitPCM));
            // The limit is two MPEG frames of 1152. The stereo MPEG bank claims far more, so its
            // length has to come from the data that was decoded.
            EXPECT_LE(length, 2304u);
            sound->release();
        }
    }
}

TEST_F(Fsb5Test, AForgedLengthOpenedInTheBackgroundFailsAndTheLoaderGoesOn)
{
    const std::string folder = testing::TempDir() + "fsb5_hostile_background";
    std::system(("mkdir -p " + folder).c_str());
    ASSERT_EQ(
        0,
        std::system(("python3 " ORVEX_SOURCE_DIR "/Testing/check_fsb5_golden.py hostile " + folder).c_str()));
    // Opens without blocking, so the call itself reports success and the real outcome arrives
    // through the open state. The poll sleeps 1 ms a round and gives up after 5000 rounds; the
    // state then still reads as loading and fails the caller's check.
    const auto openInBackground = [&](const std::vector<uint8_t>& bank, audiokit::Result* result)
    {
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(audiokit::kOk, Open(bank, &sound, audiokit::kModeNonBlocking));
        audiokit::OpenState state = audiokit::kOpenStateLoading;
        for (int i = 0; i < 5000 && state == audiokit::kOpenStateLoading; ++i)
        {
            *result = sound->getOpenState(&state, nullptr, nullptr);
            if (state == audiokit::kOpenStateLoading)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sound->release();
        return state;
    };
    audiokit::Result result = audiokit::kOk;
    EXPECT_EQ(audiokit::kOpenStateError,
              openInBackground(ReadFile(folder + "/forged_length_2.fsb"), &result));
    // The same number that a blocking open of this bank gives, so the error is not lost on its way
    // from the background.
    EXPECT_EQ(25, result);
    // Uses the same system straight after the failure, so it becomes ready only if background
    // loading still works.
    EXPECT_EQ(audiokit::kOpenStateReady, openInBackground(ReadFile(folder + "/good.fsb"), &result));
    EXPECT_EQ(audiokit::kOk, result);
}

TEST_F(Fsb5Test, TwoGoldenBanksReadTheSameByTheIndependentReader)
{
    const std::string folder = testing::TempDir() + "fsb5_golden";
    std::system(("mkdir -p " + folder).c_str());
    Fsb5BankSpec first;
    first.hash[0] = 0xAB;
    first.samples.push_back(MakeSample("kick", 44100, 1, 40));
    first.samples.push_back(MakeSample("pad", 22050, 2, 20));
    first.samples[1].hasLoop = true;
    first.samples[1].loopStart = 2;
    first.samples[1].loopEnd = 18;
    Fsb5BankSpec second;
    second.version = 0;
    second.samples.push_back(MakeSample("odd", 12345, 3, 10));
    std::string manifest = "[";
    int index = 0;
    for (const Fsb5BankSpec* spec : {&first, &second})
    {
        const std::string file = "bank" + std::to_string(index) + ".fsb";
        const std::vector<uint8_t> bytes = WriteFsb5Bank(*spec);
        std::ofstream(folder + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Sixteen hash bytes become 32 hex digits and a terminator. Each step writes two digits
        // and a terminator that the next step overwrites.
        char hash[33] = {};
        for (int i = 0; i < 16; ++i)
            std::snprintf(hash + 2 * i, 3, "%02x", spec->hash[i]);
        // The JSON is put together by hand and nothing is escaped, so file and sample names must
        // not contain quotes or backslashes. A comma goes before each entry except the first.
        manifest += std::string(index ? ", " : "") + "{\"file\": \"" + file +
                    "\", \"version\": " + std::to_string(spec->version) + ", \"codec\": 2, \"hash\": \"" +
                    hash + "\", \"samples\": [";
        for (size_t s = 0; s < spec->samples.size(); ++s)
        {
            const Fsb5SampleSpec& sample = spec->samples[s];
            std::string pcm;
            // The expected floats are 16-bit values divided by 32768, so multiplying and rounding
            // restores the stored integers for the script to compare exactly.
            for (float v : Fsb5ExpectedPcm(*spec, s))
                pcm +=
                    (pcm.empty() ? "" : ", ") + std::to_string(static_cast<int>(std::lround(v * 32768.0f)));
            manifest += std::string(s ? ", " : "") + "{\"name\": \"" + sample.name +
                        "\", \"frequency\": " + std::to_string(sample.frequency) +
                        ", \"channels\": " + std::to_string(sample.channels) +
                        ", \"frames\": " + std::to_string(sample.Frames()) +
                        (sample.hasLoop ? ", \"loop\": [" + std::to_string(sample.loopStart) + ", " +
                                              std::to_string(sample.loopEnd) + "]"
                                        : std::string()) +
                        ", \"pcm16\": [" + pcm + "]}";
        }
        manifest += "]}";
        audiokit::Sound* sound = nullptr;
        // The codec reads the same bytes that were saved for the script, so both readers are held
        // to one set of expected values.
        ASSERT_EQ(audiokit::kOk, Open(bytes, &sound));
        for (size_t s = 0; s < spec->samples.size(); ++s)
            EXPECT_EQ(Fsb5ExpectedPcm(*spec, s), Frames(Sub(sound, static_cast<int>(s))));
        ++index;
    }
    manifest += "]";
    // The temporary stream closes at the end of this statement, so the whole manifest is on disk
    // before the script starts.
    std::ofstream(folder + "/manifest.json") << manifest;
    EXPECT_EQ(0, std::system(
                     ("python3 " ORVEX_SOURCE_DIR "/Testing/check_fsb5_golden.py check " + folder).c_str()));
}
} // namespace

namespace
{
// A sample count the sample-header block cannot hold (each sample header is
// at least its 8-byte word) fails the open before anything is sized by it.
TEST_F(Fsb5Test, ASampleCountPastTheHeaderBlockFailsBeforeAllocating)
{
    Fsb5BankSpec spec;
    spec.samples.push_back(MakeSample("a", 44100, 1, 256));
    const std::vector<uint8_t> good = WriteFsb5Bank(spec);
    // The block holds one 8-byte word. A count of 2 is just one too many, while 0x7FFFFFFF would
    // need about 16 GiB for the words alone. Both versions are tried because version 0 works out
    // its header size differently.
    for (uint32_t version : {0u, 1u})
        for (uint32_t count : {2u, 0x05000002u, 0x7FFFFFFFu})
        {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(count));
            std::vector<uint8_t> bank = good;
            std::memcpy(&bank[4], &version, 4);
            // Byte 8 holds the sample count. The block sizes keep their true values, so the count
            // alone contradicts them.
            std::memcpy(&bank[8], &count, 4);
            const long peakBefore = PeakResidentKilobytes();
            audiokit::Sound* sound = nullptr;
            EXPECT_EQ(audiokit::kErrFormat, Open(bank, &sound));
            EXPECT_EQ(nullptr, sound);
            // The peak may rise by less than 8 MiB, so the count has to be refused before it is
            // used to size and fill a table.
            EXPECT_LT(PeakResidentKilobytes() - peakBefore, 8 * 1024);
        }
}
} // namespace
