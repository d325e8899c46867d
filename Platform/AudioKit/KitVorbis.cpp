/*
 * Decodes Vorbis packets to interleaved 16-bit PCM when the codec headers are stored apart from
 * the audio. The identification and setup headers are packed into one blob, registered under a CRC
 * in a mutex-guarded, reference-counted registry, and looked up when a decoder is created.
 * Creation replays them to libvorbis with a built-in comment header between them, since the
 * library expects three headers in that order. A decoder takes its own copy of the headers, so it
 * does not depend on the registration afterwards.
 */
#include "Platform/AudioKit/KitInternal.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace audiokit
{
namespace
{
struct Setup
{
    int channels;
    int rate;
    std::vector<uint8_t> identification;
    std::vector<uint8_t> setup;
    int references;
};

struct SetupRegistry
{
    std::mutex mutex;
    std::map<uint32_t, Setup> setups;
};
SetupRegistry& Registry()
{
    static SetupRegistry s_Registry;
    return s_Registry;
}

uint32_t ReadU32(const uint8_t* p)
{
    // Little-endian, so 1E 00 00 00 reads as 30. The top byte is cast first because shifting a
    // promoted int left by 24 could reach the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A comment header with no vendor text and no comments.
std::vector<uint8_t> EmptyComment()
{
    std::vector<uint8_t> packet = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return packet;
}

// The packet borrows data rather than copying it, so the buffer must outlive every use of the
// result.
ogg_packet Packet(const uint8_t* data, size_t size, bool first, int64_t number)
{
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(data);
    packet.bytes = static_cast<long>(size);
    // libvorbis accepts an identification header only from a packet marked as beginning the
    // stream.
    packet.b_o_s = first ? 1 : 0;
    // -1 means the packet carries no known granule position.
    packet.granulepos = -1;
    packet.packetno = number;
    return packet;
}
} // namespace

class VorbisDecoder
{
public:
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // Numbers 0 to 2 belong to the three headers, so audio starts at 3.
    int64_t packetNumber = 3;
    bool started = false;
};

// Layout is a 4-byte little-endian identification size, the identification header, then the setup
// header. The caller must provide 4 + identificationSize + setupSize bytes in out.
void VorbisMakeSetupData(const void* identification, size_t identificationSize, const void* setup,
                         size_t setupSize, void* out)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    const uint32_t size = static_cast<uint32_t>(identificationSize);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(size >> (8 * i));
    std::memcpy(bytes + 4, identification, identificationSize);
    std::memcpy(bytes + 4 + identificationSize, setup, setupSize);
}

Result VorbisRegisterSetup(uint32_t crc, int channels, int rate, const void* data, size_t size)
{
    SetupRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.setups.find(crc);
    // A known CRC only gains a reference; data is not examined. Each successful registration
    // therefore needs its own release.
    if (found != registry.setups.end())
    {
        ++found->second.references;
        return kOk;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < 4)
        return kErrFormat;
    const uint32_t identificationSize = ReadU32(bytes);
    // Subtracting from size, already known to be at least 4, cannot wrap. With size 10, an
    // identification size of 6 passes and leaves an empty setup header, while 7 is rejected.
    if (identificationSize > size - 4)
        return kErrFormat;
    Setup setup;
    setup.channels = channels;
    setup.rate = rate;
    setup.identification.assign(bytes + 4, bytes + 4 + identificationSize);
    setup.setup.assign(bytes + 4 + identificationSize, bytes + size);
    setup.references = 1;
    registry.setups.emplace(crc, std::move(setup));
    return kOk;
}

void VorbisReleaseSetup(uint32_t crc)
{
    SetupRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.setups.find(crc);
    // An unknown CRC is ignored; the last reference erases the headers.
    if (found != registry.setups.end() && --found->second.references == 0)
        registry.setups.erase(found);
}

bool VorbisHasSetup(uint32_t crc)
{
    SetupRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.setups.count(crc) != 0;
}

VorbisDecoder* VorbisDecoderCreate(uint32_t crc)
{
    std::vector<uint8_t> identification, setupPacket;
    {
        // The headers are copied under the lock so that a concurrent release cannot free them
        // while libvorbis parses them below.
        SetupRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto found = registry.setups.find(crc);
        if (found == registry.setups.end())
            return nullptr;
        identification = found->second.identification;
        setupPacket = found->second.setup;
    }
    VorbisDecoder* decoder = KitNew<VorbisDecoder>();
    vorbis_info_init(&decoder->info);
    vorbis_comment_init(&decoder->comment);
    const std::vector<uint8_t> comment = EmptyComment();
    ogg_packet first = Packet(identification.data(), identification.size(), true, 0);
    ogg_packet second = Packet(comment.data(), comment.size(), false, 1);
    ogg_packet third = Packet(setupPacket.data(), setupPacket.size(), false, 2);
    if (vorbis_synthesis_headerin(&decoder->info, &decoder->comment, &first) != 0 ||
        vorbis_synthesis_headerin(&decoder->info, &decoder->comment, &second) != 0 ||
        vorbis_synthesis_headerin(&decoder->info, &decoder->comment, &third) != 0 ||
        vorbis_synthesis_init(&decoder->dsp, &decoder->info) != 0)
    {
        vorbis_comment_clear(&decoder->comment);
        vorbis_info_clear(&decoder->info);
        KitDelete(decoder);
        return nullptr;
    }
    vorbis_block_init(&decoder->dsp, &decoder->block);
    decoder->started = true;
    return decoder;
}

void VorbisDecoderRelease(VorbisDecoder* decoder)
{
    if (decoder == nullptr)
        return;
    // Teardown runs in reverse of creation: the block and DSP state refer to the info, so it is
    // cleared last.
    vorbis_block_clear(&decoder->block);
    vorbis_dsp_clear(&decoder->dsp);
    vorbis_comment_clear(&decoder->comment);
    vorbis_info_clear(&decoder->info);
    KitDelete(decoder);
}

Result VorbisDecoderReset(VorbisDecoder* decoder)
{
    // Restarting drops buffered audio but keeps the parsed headers, so decoding can resume at
    // another packet without creating a new decoder.
    decoder->packetNumber = 3;
    return vorbis_synthesis_restart(&decoder->dsp) == 0 ? kOk : kErrFormat;
}

// Feeds one packet, then writes up to maxFrames interleaved frames; out needs room for maxFrames
// times the channel count. Frames that do not fit stay in libvorbis, and passing null data fetches
// them without new input. Drain them before the next packet, because libvorbis refuses a block
// while earlier PCM is unread. Success with zero frames is normal for the first packet after a
// start or reset, which has nothing to overlap with.
Result VorbisDecoderPacket(VorbisDecoder* decoder, const void* data, size_t size, int16_t* out,
                           size_t maxFrames, size_t* frames)
{
    *frames = 0;
    if (data != nullptr)
    {
        ogg_packet packet = Packet(static_cast<const uint8_t*>(data), size, false, decoder->packetNumber++);
        if (vorbis_synthesis(&decoder->block, &packet) != 0 ||
            vorbis_synthesis_blockin(&decoder->dsp, &decoder->block) != 0)
            return kErrFormat;
    }
    float** pcm = nullptr;
    const int available = vorbis_synthesis_pcmout(&decoder->dsp, &pcm);
    const int channels = decoder->info.channels;
    const size_t count = std::min(static_cast<size_t>(std::max(available, 0)), maxFrames);
    for (size_t f = 0; f < count; ++f)
        for (int c = 0; c < channels; ++c)
        {
            // Full scale is asymmetric: -1.0 maps to -32768, but 1.0 gives 32768 and is clamped to
            // 32767. Decoded peaks may also exceed 1.0 and would overflow int16_t.
            const float value = std::clamp(pcm[c][f] * 32768.0f, -32768.0f, 32767.0f);
            out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(std::lrint(value));
        }
    // Marks only the copied frames as consumed; with 1024 available and maxFrames 1000, 24 remain
    // for the next call.
    vorbis_synthesis_read(&decoder->dsp, static_cast<int>(count));
    *frames = count;
    return kOk;
}
} // namespace audiokit
