/*
 * Builds a whole sample bank in memory from float PCM. WriteFsb5Bank walks the samples once and
 * grows the sample headers and the encoded data side by side, then builds the name table and
 * writes the fixed header last, because that header holds the sizes of all three. EncodeSample
 * turns the floats into stored bytes, and Fsb5ExpectedPcm runs the same function, so the expected
 * values go through the same rounding and ADPCM blocks as the bank. No state is kept between
 * calls.
 */
#include "Testing/Fsb5Writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <lame.h>
#include <vorbis/vorbisenc.h>

#include "Platform/AudioKit/AudioKit.h"

namespace
{
// The index of a rate is the code stored in the header, so the order must not change: 44100 is
// entry 8 and gets code 8.
const int kRates[] = {4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The low word goes first, which keeps the whole 64-bit value little-endian.
void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    PutU32(out, static_cast<uint32_t>(value));
    PutU32(out, static_cast<uint32_t>(value >> 32));
}

// The chunk's head packs three fields into one word: bit 0 tells that another chunk follows, bits
// 1 to 24 hold the size, and the type starts at bit 25. A last chunk of type 3 with 8 bytes gives
// 0x06000010. The data must stay below 2^24 bytes, or its size would run into the type.
void PutChunk(std::vector<uint8_t>& out, uint32_t type, const std::vector<uint8_t>& data, bool more)
{
    PutU32(out, (more ? 1u : 0u) | static_cast<uint32_t>(data.size()) << 1 | type << 25);
    out.insert(out.end(), data.begin(), data.end());
}

// The header has two bits for the channel count, so four layouts have a code. For the others -1
// makes WriteFsb5Bank store the count in a chunk.
int ChannelCode(int channels)
{
    switch (channels)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 6:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

// Rounded to the reader's scale (full scale 2^(bits-1)), clipped to the range.
int16_t ToPcm16(float value)
{
    // A sample of 1.0 becomes 32768, one more than 16 bits hold, and is clipped to 32767; -1.0
    // fits exactly as -32768.
    return static_cast<int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
}

int8_t ToPcm8(float value)
{
    return static_cast<int8_t>(std::clamp(std::lround(value * 128.0f), -128L, 127L));
}

// The common reflected CRC-32, worked out bit by bit without a table. Empty input gives 0, as the
// start value is inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise,
        // so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Vorbis packets, each after its 16-bit size; the setup in the kit's form.
std::vector<uint8_t> EncodeVorbis(const Fsb5SampleSpec& sample, std::vector<uint8_t>* setupData)
{
    const int channels = sample.channels;
    const size_t frames = sample.pcm.size() / static_cast<size_t>(channels);
    vorbis_info info;
    vorbis_info_init(&info);
    std::vector<uint8_t> out;
    // When the encoder refuses the rate or channel count, the result is empty and setupData stays
    // as it was. At this point the info is all there is to release.
    if (vorbis_encode_init_vbr(&info, channels, sample.frequency, 0.6f) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_packet identification, commentPacket, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &setup);
    if (setupData != nullptr)
    {
        // The header packets belong to the encoder's state, so their bytes are copied here, before
        // that state is cleared.
        setupData->resize(4 + static_cast<size_t>(identification.bytes) + static_cast<size_t>(setup.bytes));
        audiokit::VorbisMakeSetupData(identification.packet, static_cast<size_t>(identification.bytes),
                                      setup.packet, static_cast<size_t>(setup.bytes), setupData->data());
    }
    // Takes out each block the encoder has ready. It must run after every write and once more
    // after the end mark, or the packets still waiting would be missing from the result.
    auto drain = [&]
    {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // The null packet hands the block to the bitrate manager, and the finished packets are
            // then fetched from there.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                // The size goes low byte first: a packet of 300 bytes starts with 2C 01. Two bytes
                // limit a packet to 65535 bytes.
                out.push_back(static_cast<uint8_t>(packet.bytes & 0xFF));
                out.push_back(static_cast<uint8_t>(packet.bytes >> 8));
                out.insert(out.end(), packet.packet, packet.packet + packet.bytes);
            }
        }
    };
    // The input is fed in pieces of up to 1024 frames, which keeps the encoder's buffer small. The
    // encoder wants one array per channel, so the interleaved samples are split up on the way.
    for (size_t at = 0; at < frames; at += 1024)
    {
        const size_t count = std::min<size_t>(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t f = 0; f < count; ++f)
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = sample.pcm[(at + f) * channels + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // Writing zero frames marks the end of the stream; the encoder then releases the blocks it
    // held back while waiting for more input.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // The info is cleared last, because the block and the encoder state were set up from it.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The sample's data as stored, and the frames the reader should decode.
std::vector<uint8_t> EncodeSample(const Fsb5BankSpec& bank, const Fsb5SampleSpec& sample,
                                  std::vector<float>* decoded)
{
    // Bit 0 of the flags swaps the bytes of 16-bit and float samples. The bank's own header fields
    // stay little-endian either way.
    const bool bigEndian = (bank.flags & 1u) != 0;
    std::vector<uint8_t> out;
    const size_t samples = sample.pcm.size();
    if (decoded != nullptr)
        decoded->clear();
    switch (bank.codec)
    {
    case 1:
        for (float v : sample.pcm)
        {
            // 8-bit samples are stored unsigned around 128: 0.5 becomes 64, is stored as 192 and
            // is expected back as 64 / 128 = 0.5.
            const int8_t s = ToPcm8(v);
            out.push_back(static_cast<uint8_t>(s + 128));
            if (decoded != nullptr)
                decoded->push_back(s / 128.0f);
        }
        break;
    case 2:
        for (float v : sample.pcm)
        {
            const int16_t s = ToPcm16(v);
            const uint16_t u = static_cast<uint16_t>(s);
            out.push_back(static_cast<uint8_t>(bigEndian ? u >> 8 : u & 0xFF));
            out.push_back(static_cast<uint8_t>(bigEndian ? u & 0xFF : u >> 8));
            if (decoded != nullptr)
                decoded->push_back(s / 32768.0f);
        }
        break;
    case 5:
        for (float v : sample.pcm)
        {
            uint8_t bytes[4];
            // The float's bits are stored unchanged, with no clipping, so values outside -1..1
            // survive as well. The bytes are reversed for a big-endian bank, which takes a
            // little-endian host for granted.
            std::memcpy(bytes, &v, 4);
            if (bigEndian)
                std::reverse(bytes, bytes + 4);
            out.insert(out.end(), bytes, bytes + 4);
            if (decoded != nullptr)
                decoded->push_back(v);
        }
        break;
    case 7:
    {
        const int channels = sample.channels;
        const size_t frames = samples / static_cast<size_t>(channels);
        // A block holds 64 frames and takes 36 bytes per channel, and a partly filled one counts
        // as whole. 100 mono frames need (100 + 63) / 64 = 2 blocks, or 72 bytes.
        const size_t blocks = (frames + 63) / 64;
        std::vector<int16_t> in(64 * static_cast<size_t>(channels));
        std::vector<int16_t> back(in.size());
        std::vector<uint8_t> block(36 * static_cast<size_t>(channels));
        for (size_t b = 0; b < blocks; ++b)
        {
            // Clears what the block before left, so the end of the last block is silence and not
            // old samples.
            std::fill(in.begin(), in.end(), int16_t(0));
            for (size_t f = 0; f < 64 && b * 64 + f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                    in[f * channels + c] = ToPcm16(sample.pcm[(b * 64 + f) * channels + c]);
            audiokit::EncodeImaAdpcmBlock(in.data(), channels, block.data());
            out.insert(out.end(), block.begin(), block.end());
            // ADPCM loses detail, so the expected values come from decoding the block just
            // written. The silent padding is left out: 100 frames in give 100 frames expected, not
            // 128.
            audiokit::DecodeImaAdpcmBlock(block.data(), channels, back.data());
            if (decoded != nullptr)
                for (size_t f = 0; f < 64 && b * 64 + f < frames; ++f)
                    for (int c = 0; c < channels; ++c)
                        decoded->push_back(back[f * channels + c] / 32768.0f);
        }
        break;
    }
    case 11:
    {
        // Constant-bit-rate layer III frames without an info frame.
        const int channels = sample.channels;
        const size_t frames = samples / static_cast<size_t>(channels);
        lame_global_flags* lame = lame_init();
        lame_set_in_samplerate(lame, sample.frequency);
        lame_set_out_samplerate(lame, sample.frequency);
        lame_set_num_channels(lame, channels);
        lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
        lame_set_brate(lame, 192);
        lame_set_bWriteVbrTag(lame, 0);
        lame_set_quality(lame, 2);
        if (lame_init_params(lame) < 0)
        {
            // Layouts the encoder refuses (more than two channels) store no data.
            lame_close(lame);
            break;
        }
        std::vector<float> left(frames), right(frames);
        for (size_t f = 0; f < frames; ++f)
        {
            left[f] = sample.pcm[f * channels];
            // A mono sample fills both inputs with its one channel, so the encoding call is the
            // same for both layouts.
            right[f] = sample.pcm[f * channels + (channels > 1 ? 1 : 0)];
        }
        // 1.25 bytes per frame plus 7200 is the encoder's documented worst case for one call; the
        // rest leaves space for the flush, which writes behind it.
        std::vector<unsigned char> mp3(frames * 5 / 4 + 7200 + 16384);
        int size = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(frames),
                                                 mp3.data(), static_cast<int>(mp3.size()));
        size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
        lame_close(lame);
        out.assign(mp3.begin(), mp3.begin() + std::max(size, 0));
        if (decoded != nullptr)
            *decoded = sample.pcm;
        break;
    }
    // The packets alone are the sample's data. The setup a decoder needs goes into the sample's
    // header chunk, which WriteFsb5Bank makes.
    case 15:
        out = EncodeVorbis(sample, nullptr);
        if (decoded != nullptr)
            *decoded = sample.pcm;
        break;
    default:
        break;
    }
    return out;
}
} // namespace

int Fsb5RateCode(int frequency)
{
    for (int i = 0; i < 11; ++i)
        if (kRates[i] == frequency)
            return i;
    return -1;
}

// Encodes the sample again and throws the bytes away, keeping the decoded side. The index must be
// below the number of samples, as it is not checked.
std::vector<float> Fsb5ExpectedPcm(const Fsb5BankSpec& spec, size_t sample)
{
    std::vector<float> decoded;
    EncodeSample(spec, spec.samples[sample], &decoded);
    return decoded;
}

std::vector<uint8_t> WriteFsb5Bank(const Fsb5BankSpec& spec)
{
    std::vector<uint8_t> headers;
    std::vector<uint8_t> data;
    for (const Fsb5SampleSpec& sample : spec.samples)
    {
        const int rateCode = Fsb5RateCode(sample.frequency);
        const int channelCode = ChannelCode(sample.channels);
        // Offsets count units of 32 bytes. The division is exact because the data is padded after
        // each sample: 200 bytes are filled up to 224, so the next sample starts at unit 7.
        const uint64_t offset = data.size() / 32;
        const uint64_t frames = sample.Frames();
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
        if (channelCode < 0)
            chunks.push_back({1, {static_cast<uint8_t>(sample.channels)}});
        // A rate outside the table is stored in full in a chunk, while the header word carries
        // code 0 in its place.
        if (rateCode < 0)
        {
            std::vector<uint8_t> rate;
            PutU32(rate, static_cast<uint32_t>(sample.frequency));
            chunks.push_back({2, rate});
        }
        if (sample.hasLoop)
        {
            std::vector<uint8_t> loop;
            PutU32(loop, sample.loopStart);
            PutU32(loop, sample.loopEnd);
            chunks.push_back({3, loop});
        }
        if (!sample.namedSyncPoints.empty())
        {
            std::vector<uint8_t> points;
            for (const auto& point : sample.namedSyncPoints)
            {
                PutU32(points, point.first);
                // Each named point takes 260 bytes, the position and a fixed field of 256. A
                // longer name is cut to 255 characters, and the unused end of the field stays
                // zero.
                char name[256] = {};
                std::snprintf(name, sizeof(name), "%s", point.second.c_str());
                points.insert(points.end(), name, name + 256);
            }
            chunks.push_back({4, points});
        }
        if (!sample.syncPoints.empty())
        {
            std::vector<uint8_t> points;
            for (uint32_t point : sample.syncPoints)
                PutU32(points, point);
            chunks.push_back({5, points});
        }
        if (sample.channelLayout >= 0)
            chunks.push_back({8, {static_cast<uint8_t>(sample.channelLayout)}});
        if (spec.codec == 15)
        {
            // The setup's CRC, and in the older layout the setup itself.
            std::vector<uint8_t> setup;
            // This run is for the setup, and EncodeSample encodes again for the packets. Both use
            // the same rate, channels and quality, so the setup fits the packets. If the encoder
            // refuses the sample, the setup is empty and its CRC is 0.
            EncodeVorbis(sample, &setup);
            std::vector<uint8_t> vorbis;
            const uint32_t crc = Crc32(setup.data(), setup.size());
            if (spec.vorbisLayout != 0)
                PutU32(vorbis, crc);
            else
            {
                PutU32(vorbis, 0);
                PutU32(vorbis, crc);
                PutU32(vorbis, 0);
                PutU32(vorbis, static_cast<uint32_t>(setup.size()));
                vorbis.insert(vorbis.end(), setup.begin(), setup.end());
            }
            chunks.push_back({11, vorbis});
        }
        if (sample.lengthChunk)
        {
            std::vector<uint8_t> length;
            PutU32(length, static_cast<uint32_t>(frames));
            chunks.push_back({0, length});
        }
        // Made after the chunks are collected, as bit 0 tells whether there are any. Bits 1 to 4
        // hold the rate code, 5 and 6 the channel code, 7 to 33 the offset and the top 30 the
        // frames. A first mono sample of 100 frames at 44100 without chunks gives
        // 0x0000019000000010.
        const uint64_t word = (chunks.empty() ? 0u : 1u) | static_cast<uint64_t>(std::max(rateCode, 0)) << 1 |
                              static_cast<uint64_t>(std::max(channelCode, 0)) << 5 | offset << 7 |
                              frames << 34;
        PutU64(headers, word);
        for (size_t i = 0; i < chunks.size(); ++i)
            PutChunk(headers, chunks[i].first, chunks[i].second, i + 1 < chunks.size());
        std::vector<uint8_t> encoded = EncodeSample(spec, sample, nullptr);
        data.insert(data.end(), encoded.begin(), encoded.end());
        while (data.size() % 32 != 0)
            data.push_back(0);
    }
    std::vector<uint8_t> names;
    if (spec.writeNames)
    {
        std::vector<uint8_t> strings;
        // Name offsets count from the start of the table, so they begin behind the offsets
        // themselves. The names "a" and "bc" get 8 and 10; the table's 13 bytes are then padded to
        // 16.
        const uint32_t tableHead = static_cast<uint32_t>(spec.samples.size() * 4);
        for (const Fsb5SampleSpec& sample : spec.samples)
        {
            PutU32(names, tableHead + static_cast<uint32_t>(strings.size()));
            strings.insert(strings.end(), sample.name.begin(), sample.name.end());
            strings.push_back(0);
        }
        names.insert(names.end(), strings.begin(), strings.end());
        while (names.size() % 4 != 0)
            names.push_back(0);
    }

    std::vector<uint8_t> bank;
    bank.insert(bank.end(), {'F', 'S', 'B', '5'});
    PutU32(bank, spec.version);
    PutU32(bank, static_cast<uint32_t>(spec.samples.size()));
    PutU32(bank, static_cast<uint32_t>(headers.size()));
    PutU32(bank, static_cast<uint32_t>(names.size()));
    PutU32(bank, static_cast<uint32_t>(data.size()));
    PutU32(bank, spec.codec);
    PutU32(bank, spec.vorbisLayout);
    PutU32(bank, spec.flags);
    // Version 0 has one more word here, which makes its fixed header 64 bytes long instead of 60.
    if (spec.version == 0)
        PutU32(bank, 0);
    PutU64(bank, 0);
    bank.insert(bank.end(), spec.hash, spec.hash + 16);
    bank.insert(bank.end(), headers.begin(), headers.end());
    bank.insert(bank.end(), names.begin(), names.end());
    bank.insert(bank.end(), data.begin(), data.end());
    return bank;
}
