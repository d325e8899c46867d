/*
 * Implements an audio kit codec that opens sample banks starting with "FSB5" and hands out their
 * samples as PCM or as stored compressed data. Open checks the header, parses the sample headers
 * and sizes the decode buffers; SetPosition then picks a sample and a place in it, and Read
 * continues from there, so a Read before any SetPosition is refused. The state of one open bank
 * hangs off the codec's plugindata until Close frees it. Parsed headers can be shared by several
 * open banks through one process-wide list guarded by a mutex. The kit reaches the operations
 * through a single description table at the end.
 */
#include "Runtime/Audio/sound/Fsb5Codec.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace Fsb5
{
namespace
{
using audiokit::Result;

// Both versions have these 60 bytes. A version 0 header can be four bytes longer, and its hash
// then straddles the end of this part, so ReadHeader fetches the tail separately.
constexpr size_t kHeaderSize = 60;
constexpr size_t kVersion0HeaderSize = 64;
constexpr uint32_t kFlagBigEndian = 1u << 0;
constexpr uint32_t kFlagUnsupportedWithStreams = 1u << 1;
constexpr uint32_t kModeStream = audiokit::kModeCreateStream;
constexpr uint32_t kModeCompressed = audiokit::kModeCreateCompressedSample;
constexpr uint32_t kModeLowMemory = audiokit::kModeLowMemory;
constexpr uint32_t kModeInPlace = audiokit::kModeOpenMemoryPoint;
// Four bytes of position followed by 256 bytes of name, which is how SoundCreate takes an entry
// apart.
constexpr size_t kNamedSyncPointBytes = 260;
constexpr int kDiscardPieceFrames = 1000;

// Indexed by the 4-bit rate code of a sample's header word. Codes 11 to 15 have no entry and must
// be refused before indexing.
const int kRates[] = {4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
// Indexed by a 2-bit code, so all four possible values have an entry and no range check is needed.
const int kChannelsOfCode[] = {1, 2, 6, 8};

// Assembles the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. Bytes 01 02 00 00 give 513. The top byte is cast before its shift because 0x80 or more
// would not fit a signed int.
uint32_t ReadU32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t ReadU64(const uint8_t* p)
{
    return ReadU32(p) | static_cast<uint64_t>(ReadU32(p + 4)) << 32;
}

// The fields are decoded from the raw bytes, which are kept because OpenParsed builds the key for
// sharing from them. For version 0, headerSize is calculated rather than fixed.
struct BankHeader
{
    uint8_t bytes[kHeaderSize];
    uint32_t version;
    int32_t sampleCount;
    uint32_t sampleHeadersSize;
    uint32_t nameTableSize;
    uint32_t dataSize;
    uint32_t codec;
    uint32_t vorbisLayout;
    uint32_t flags;
    uint8_t hash[16];
    uint32_t headerSize;
};

// One sample as parsed from its header word and chunks.
struct SampleInfo
{
    int frequency = 0;
    int channels = 0;
    // Both offsets count from the start of the bank's data block, not of the file, and dataEnd is
    // exclusive. SetPosition adds dataStart to get file offsets.
    uint64_t dataOffset = 0;
    uint64_t dataEnd = 0;
    uint32_t lengthFrames = 0;
    // Loop points are in frames, and the end is inclusive. A start that is not below the end means
    // no usable loop, which is also what the zero defaults say.
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t channelMask = 0;
    // Offsets into the parsed block, -1 when absent.
    int64_t firstChunk = -1;
    int64_t namedSyncPoints = -1;
    uint32_t namedSyncPointsSize = 0;
    int64_t syncPoints = -1;
    uint32_t syncPointsSize = 0;
    int64_t vorbisData = -1;
    uint32_t vorbisDataSize = 0;
    uint32_t vorbisCrc = 0;
    char name[256] = {};
};

// The parsed headers and names of a bank, own or shared by every open bank
// with the same header.
struct ParsedBank
{
    // Releases each setup once per registration made by this parse. A parse that fails halfway has
    // listed just the setups it registered, so the same loop cleans up after it. With a shared
    // parse this runs when its last holder lets go.
    ~ParsedBank()
    {
        for (uint32_t crc : vorbisSetups)
            audiokit::VorbisReleaseSetup(crc);
    }
    std::vector<uint8_t> block;
    std::vector<SampleInfo> samples;
    int channels = 0;
    // The Vorbis setups this parse registered with the kit's decoder.
    std::vector<uint32_t> vorbisSetups;
};

// One parse in the shared list. The header copy is the search key, with its sample count replaced
// by the number of exposed samples. The parsing flag and the result are read and written under the
// list's mutex.
struct SharedEntry
{
    uint8_t header[kHeaderSize];
    std::shared_ptr<ParsedBank> parsed;
    bool parsing = true;
    Result result = audiokit::kOk;
};

struct SharedList
{
    std::mutex mutex;
    // Signalled when a parse ends, whether it worked or failed, so waiters must look at the
    // entry's result and not just wake up.
    std::condition_variable parsed;
    std::vector<std::shared_ptr<SharedEntry>> entries;
};
// The function-local static is built on first use, in a thread-safe way, and gives the whole
// process one list.
SharedList& Shared()
{
    static SharedList s_List;
    return s_List;
}

struct OpenBank
{
    BankHeader header;
    uint64_t bankSize = 0;
    uint64_t dataStart = 0;
    uint32_t mode = 0;
    std::shared_ptr<ParsedBank> parsed;
    std::shared_ptr<SharedEntry> shared;
    // Maps the kit's subsound index to the bank's sample index. With an inclusion list of 5 and 2,
    // subsound 0 is sample 5 and subsound 1 is sample 2.
    std::vector<int> exposed;
    // Stays -1 until SetPosition selects a subsound, and Read refuses to work before that.
    int current = -1;
    bool keepCompressed = false;
    // Codec 7 decoded to 16-bit PCM: one block read and decoded at a time.
    std::vector<uint8_t> blockBuffer;
    std::vector<int16_t> decoded;
    // Both values count frames of the one block held in the decoded buffer. Zero decoded frames
    // forces the next read to fetch a block, whatever the offset says.
    size_t decodedFrames = 0;
    size_t decodedOffset = 0;
    // Position and end are absolute byte offsets in the bank file. Position has to follow each
    // read of sample data, because the readers compare it with end to stay inside the sample.
    uint64_t position = 0;
    uint64_t end = 0;
    // Codec 11: the decoder, its input and its decoded output not yet read.
    audiokit::MpegDecoder* mpeg = nullptr;
    std::vector<uint8_t> mpegInput;
    std::vector<uint8_t> mpegOutput;
    // Pending and offset count bytes here, while the Vorbis pair below counts frames. Mixing the
    // two units would misplace the copy.
    size_t mpegPending = 0;
    size_t mpegOffset = 0;
    // Codec 15: the current sample's decoder and its decoded frames.
    audiokit::VorbisDecoder* vorbis = nullptr;
    uint32_t vorbisCrc = 0;
    std::vector<uint8_t> vorbisPacket;
    std::vector<int16_t> vorbisOutput;
    size_t vorbisPending = 0;
    size_t vorbisOffset = 0;
};

OpenBank* BankOf(audiokit::CodecState* codec)
{
    return static_cast<OpenBank*>(codec->plugindata);
}

// Does no range checking: callers must first test the subsound index against the size of the
// exposed list.
const SampleInfo& Sample(const OpenBank& bank, int exposed)
{
    return bank.parsed->samples[static_cast<size_t>(bank.exposed[static_cast<size_t>(exposed)])];
}

// Zero marks a codec that is not plain PCM. Read and GetWaveFormat use it as that test, so a new
// codec with a nonzero width would be sent to the PCM path.
int BitsOfCodec(uint32_t codec)
{
    switch (codec)
    {
    case kCodecPCM8:
        return 8;
    case kCodecPCM16:
        return 16;
    case kCodecPCMFloat:
        return 32;
    default:
        return 0;
    }
}

bool NeedsDecoder(const OpenBank& bank)
{
    return bank.header.codec == kCodecImaAdpcm || bank.header.codec == kCodecMpeg ||
           bank.header.codec == kCodecVorbis;
}

// Turns a short read into an end-of-file error, so callers can rely on the whole buffer being
// filled when they get kOk.
Result ReadExact(audiokit::CodecState* codec, void* buffer, unsigned int size)
{
    unsigned int got = 0;
    const Result result = codec->fileRead(buffer, size, &got);
    if (result != audiokit::kOk)
        return result;
    return got == size ? audiokit::kOk : audiokit::kErrFileEof;
}

Result ReadHeader(audiokit::CodecState* codec, OpenBank& bank)
{
    BankHeader& h = bank.header;
    if (Result result = codec->fileSeek(0))
        return result;
    if (Result result = ReadExact(codec, h.bytes, kHeaderSize))
        return result;
    if (std::memcmp(h.bytes, "FSB5", 4) != 0)
        return audiokit::kErrFormat;
    h.version = ReadU32(h.bytes + 4);
    if (h.version > 1)
        return audiokit::kErrFormat;
    h.sampleCount = static_cast<int32_t>(ReadU32(h.bytes + 8));
    h.sampleHeadersSize = ReadU32(h.bytes + 12);
    h.nameTableSize = ReadU32(h.bytes + 16);
    h.dataSize = ReadU32(h.bytes + 20);
    h.codec = ReadU32(h.bytes + 24);
    h.vorbisLayout = ReadU32(h.bytes + 28);
    h.flags = ReadU32(h.bytes + 32);
    // Widening the first term makes the whole sum 64-bit. Three 32-bit sizes could otherwise wrap
    // round to a small total and slip past the checks against the bank's size.
    const uint64_t blocks = static_cast<uint64_t>(h.sampleHeadersSize) + h.nameTableSize + h.dataSize;
    if (h.version == 1)
    {
        h.headerSize = kHeaderSize;
        std::memcpy(h.hash, h.bytes + 44, 16);
    }
    else
    {
        // The header's size is what the blocks leave of the bank.
        if (blocks > bank.bankSize || bank.bankSize - blocks < kHeaderSize)
            return audiokit::kErrFormat;
        // A bank of 1,064 bytes whose blocks add up to 1,000 has a 64-byte header. The check above
        // guarantees at least 60, so the subtraction cannot wrap.
        h.headerSize = static_cast<uint32_t>(bank.bankSize - blocks);
        std::memcpy(h.hash, h.bytes + 44, 16);
        // In a 64-byte header the hash begins four bytes later, at 48. Twelve of its bytes are
        // already in the buffer, and the last four come from the tail, which is next in the file.
        if (h.headerSize == kVersion0HeaderSize)
        {
            uint8_t tail[kVersion0HeaderSize - kHeaderSize];
            if (Result result = ReadExact(codec, tail, sizeof(tail)))
                return result;
            std::memcpy(h.hash, h.bytes + 48, 12);
            std::memcpy(h.hash + 12, tail, 4);
        }
    }
    // The count is signed, so a stored value of 2^31 or more turns negative and is refused here
    // together with zero.
    if (h.sampleCount < 1)
        return audiokit::kErrFileBad;
    // Every sample header is at least its 64-bit word: a count the block
    // cannot hold reaches past it, and nothing may be sized by it.
    if (static_cast<uint64_t>(h.sampleCount) * 8 > h.sampleHeadersSize)
        return audiokit::kErrFormat;
    // For version 0 the sum equals the bank's size by construction, so this is really the check
    // for version 1. Extra bytes after the blocks are accepted.
    if (h.headerSize + blocks > bank.bankSize)
        return audiokit::kErrFormat;
    bank.dataStart = h.headerSize + static_cast<uint64_t>(h.sampleHeadersSize) + h.nameTableSize;
    // Only these six codecs get past this point. Later branches rely on it when they treat
    // whatever is left over as one particular codec.
    switch (h.codec)
    {
    case kCodecPCM8:
    case kCodecPCM16:
    case kCodecPCMFloat:
    case kCodecImaAdpcm:
    case kCodecMpeg:
    case kCodecVorbis:
        return audiokit::kOk;
    default:
        return audiokit::kErrFormat;
    }
}

// Checks and records the chunks of one sample.
Result ParseChunks(ParsedBank& parsed, size_t headersEnd, size_t& cursor, SampleInfo& info)
{
    bool more = true;
    // GetCodecData walks the chunks again from here. Samples without chunks keep -1.
    info.firstChunk = static_cast<int64_t>(cursor);
    while (more)
    {
        if (cursor + 4 > headersEnd)
            return audiokit::kErrFormat;
        // Bit 0 says that another chunk follows, bits 1 to 24 hold the size and the top seven bits
        // the type. The word 0x06000009 is therefore type 3 with 4 bytes of data and a further
        // chunk after it.
        const uint32_t word = ReadU32(&parsed.block[cursor]);
        more = (word & 1u) != 0;
        const uint32_t size = (word >> 1) & 0xFFFFFFu;
        const uint32_t type = word >> 25;
        cursor += 4;
        // The test above ensures that cursor is not past headersEnd, so the subtraction cannot
        // wrap. Comparing this way also avoids adding an untrusted size to the cursor.
        if (size > headersEnd - cursor)
            return audiokit::kErrFormat;
        const uint8_t* data = &parsed.block[cursor];
        switch (type)
        {
        // The chunk's size is checked but its value is not used; the sample's length comes from
        // the header word.
        case kChunkLength:
            if (size != 4)
                return audiokit::kErrInvalidHandle;
            break;
        case kChunkChannels:
            if (size != 1)
                return audiokit::kErrInvalidHandle;
            if (data[0] < 1 || data[0] > audiokit::kMaxSoundChannels)
                return audiokit::kErrInvalidHandle;
            // Replaces the count from the header word, which allows counts the four-entry table
            // lacks, such as 4.
            info.channels = data[0];
            break;
        case kChunkFrequency:
            if (size != 4)
                return audiokit::kErrInvalidHandle;
            // The cast can make a large value negative, which the lower bound then catches.
            info.frequency = static_cast<int>(ReadU32(data));
            if (info.frequency <= 0 || info.frequency > 192000)
                return audiokit::kErrInvalidHandle;
            break;
        case kChunkLoop:
            if (size != 8)
                return audiokit::kErrInvalidHandle;
            info.loopStart = ReadU32(data);
            info.loopEnd = ReadU32(data + 4);
            break;
        case kChunkNamedSyncPoints:
            if (size % kNamedSyncPointBytes != 0)
                return audiokit::kErrInvalidHandle;
            // Stored as an offset into the block rather than as a pointer. The size is a multiple
            // of 260 by now, so SoundCreate can step through whole entries without further checks.
            info.namedSyncPoints = static_cast<int64_t>(cursor);
            info.namedSyncPointsSize = size;
            break;
        case kChunkSyncPoints:
            if (size % 4 != 0)
                return audiokit::kErrInvalidHandle;
            info.syncPoints = static_cast<int64_t>(cursor);
            info.syncPointsSize = size;
            break;
        case kChunkChannelLayout:
            if (size != 1)
                return audiokit::kErrInvalidHandle;
            // Layout bytes 0, 1 and 2 select one mask each. Any other value gives 0, which
            // GetWaveFormat treats as no layout, falling back to the channel count.
            info.channelMask = data[0] == 0   ? 0x10000000u
                               : data[0] == 1 ? 0x20000000u
                               : data[0] == 2 ? 0x40000000u
                                              : 0u;
            break;
        case kChunkVorbisData:
            info.vorbisData = static_cast<int64_t>(cursor);
            info.vorbisDataSize = size;
            break;
        default:
            return audiokit::kErrFormat;
        }
        cursor += size;
    }
    return audiokit::kOk;
}

// The bytes that hold a sample's stated frames when the data is read as it
// is (PCM and blocks of ADPCM); 0 for codecs whose data size says nothing of
// their length.
uint64_t StoredBytesOfFrames(uint32_t codec, uint64_t frames, uint64_t channels)
{
    if (codec == kCodecImaAdpcm)
        return (frames + kFramesPerAdpcmBlock - 1) / kFramesPerAdpcmBlock * kAdpcmBlockBytes * channels;
    // The width is 0 for MPEG and Vorbis, so the result is 0 and Parse's length check passes for
    // them. Stated lengths have at most 30 bits and are widened to 64 before multiplying.
    return frames * static_cast<uint64_t>(BitsOfCodec(codec) / 8) * channels;
}

// Works in passes: header words with their chunks first, then data ranges, which need the next
// sample's offset, then Vorbis setups and names. On failure the half-filled result stays with its
// owner, whose destructor releases what was registered.
Result Parse(audiokit::CodecState* codec, OpenBank& bank, uint32_t mode, ParsedBank& parsed)
{
    const BankHeader& h = bank.header;
    const size_t headersSize = h.sampleHeadersSize;
    // The sizes were checked against the bank's before this allocation.
    parsed.block.resize(headersSize + h.nameTableSize);
    if (Result result = codec->fileSeek(h.headerSize))
        return result;
    if (!parsed.block.empty())
    {
        if (Result result =
                ReadExact(codec, parsed.block.data(), static_cast<unsigned int>(parsed.block.size())))
            return result;
    }
    const size_t count = static_cast<size_t>(h.sampleCount);
    if (count > headersSize / 8)
        return audiokit::kErrFormat;
    parsed.samples.resize(count);
    size_t cursor = 0;
    for (size_t i = 0; i < count; ++i)
    {
        SampleInfo& info = parsed.samples[i];
        // Chunks make entries longer than their 8-byte word, so the bound on the count alone does
        // not prove that this word still lies inside the headers.
        if (cursor + 8 > headersSize)
            return audiokit::kErrFormat;
        // Bit 0 announces chunks, bits 1 to 4 hold the rate code, bits 5 and 6 the channel code,
        // the next 27 bits the data offset in units of 32 bytes and the top 30 bits the length in
        // frames. Rate code 8 means 44100 Hz, channel code 1 means stereo, and an offset field of
        // 3 means byte 96.
        const uint64_t word = ReadU64(&parsed.block[cursor]);
        cursor += 8;
        const uint32_t rateCode = static_cast<uint32_t>((word >> 1) & 0xF);
        if (rateCode > 10)
            return audiokit::kErrInvalidHandle;
        info.frequency = kRates[rateCode];
        info.channels = kChannelsOfCode[(word >> 5) & 0x3];
        info.dataOffset = ((word >> 7) & 0x7FFFFFFull) * 32;
        info.lengthFrames = static_cast<uint32_t>(word >> 34);
        // The chunks directly follow the word. They are parsed after the fields are set because a
        // chunk may override the frequency and the channel count.
        if ((word & 1u) != 0)
        {
            if (Result result = ParseChunks(parsed, headersSize, cursor, info))
                return result;
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        SampleInfo& info = parsed.samples[i];
        // A sample runs up to where the next one starts, padding included. With offsets 0 and 96
        // and 160 bytes of data, the first gets 96 bytes and the last 64. Offsets that go
        // backwards fail the next test.
        info.dataEnd = i + 1 < count ? parsed.samples[i + 1].dataOffset : h.dataSize;
        if (info.dataOffset > h.dataSize || info.dataEnd > h.dataSize || info.dataEnd < info.dataOffset)
            return audiokit::kErrFormat;
        // A length the data cannot hold would have the whole stated length
        // allocated when the sample is decoded at open.
        if (StoredBytesOfFrames(h.codec, info.lengthFrames, info.channels) > info.dataEnd - info.dataOffset)
            return audiokit::kErrFormat;
        // The widest sample decides the size of the decode buffers and the channel count announced
        // for the bank.
        parsed.channels = std::max(parsed.channels, info.channels);
        if (h.codec == kCodecMpeg && info.channels > 2 && (mode & kModeStream) == 0)
            return audiokit::kErrTooManyChannels;
    }
    if (h.codec == kCodecVorbis)
    {
        for (SampleInfo& info : parsed.samples)
        {
            if (info.vorbisData < 0)
                return audiokit::kErrFormat;
            const uint8_t* data = &parsed.block[static_cast<size_t>(info.vorbisData)];
            const uint32_t size = info.vorbisDataSize;
            // With a nonzero layout the chunk is only asked for the CRC that names a setup.
            // Nothing is registered here, so the decoder created in SetPosition depends on that
            // setup being known already.
            if (h.vorbisLayout != 0)
            {
                if (size < 4)
                    return audiokit::kErrInvalidHandle;
                info.vorbisCrc = ReadU32(data);
                continue;
            }
            if (size < 16)
                return audiokit::kErrInvalidHandle;
            // The other layout has a 16-byte head: four bytes not read here, the CRC, a byte count
            // to skip and the size of the setup.
            info.vorbisCrc = ReadU32(data + 4);
            const uint64_t skip = ReadU32(data + 8);
            const uint64_t count = ReadU32(data + 12);
            // Skip and count are 64-bit, so the sum cannot wrap. A 100-byte chunk with skip 4 and
            // count 80 just fits, and its setup starts at byte 20.
            if (16 + skip + count > size)
                return audiokit::kErrFormat;
            // An empty setup still leaves its CRC recorded above, so the sample can refer to a
            // setup registered elsewhere.
            if (count == 0)
                continue;
            if (Result result = audiokit::VorbisRegisterSetup(info.vorbisCrc, info.channels, info.frequency,
                                                              data + 16 + skip, static_cast<size_t>(count)))
                return result;
            // Recorded only after the registration worked, so the destructor releases nothing that
            // was not registered.
            parsed.vorbisSetups.push_back(info.vorbisCrc);
        }
    }
    if ((mode & kModeLowMemory) == 0 && h.nameTableSize != 0)
    {
        const uint8_t* table = parsed.block.data() + headersSize;
        const size_t tableSize = h.nameTableSize;
        // The table begins with one 4-byte offset per sample, counted from the table's own start.
        // A table too short for all samples ends the loop early and leaves the remaining names
        // empty.
        for (size_t i = 0; i < count && (i + 1) * 4 <= tableSize; ++i)
        {
            const uint32_t offset = ReadU32(table + i * 4);
            // A bad offset costs the sample its name but does not fail the bank.
            if (offset >= tableSize)
                continue;
            const uint8_t* name = table + offset;
            // Limits the scan to the end of the table and to 255 characters. An unterminated name
            // stops at the table's end, and a longer one is cut with room left for the terminator.
            const size_t available = std::min<size_t>(tableSize - offset, sizeof(SampleInfo::name) - 1);
            size_t length = 0;
            while (length < available && name[length] != 0)
                ++length;
            std::memcpy(parsed.samples[i].name, name, length);
            parsed.samples[i].name[length] = '\0';
        }
    }
    return audiokit::kOk;
}

// A hash of all zeros counts as no hash. OpenParsed then gives the bank a parse of its own, since
// nothing would tell its header apart from others.
bool HasHash(const BankHeader& header)
{
    for (uint8_t b : header.hash)
        if (b != 0)
            return true;
    return false;
}

// The first opener of a header parses it, and later ones take that result or wait for it. The bank
// must have its exposed list filled before this call, because the list's size is part of the key.
Result OpenParsed(audiokit::CodecState* codec, OpenBank& bank, uint32_t mode)
{
    if (!HasHash(bank.header))
    {
        bank.parsed = std::make_shared<ParsedBank>();
        return Parse(codec, bank, mode, *bank.parsed);
    }
    uint8_t key[kHeaderSize];
    std::memcpy(key, bank.header.bytes, kHeaderSize);
    const uint32_t exposed = static_cast<uint32_t>(bank.exposed.size());
    // Overwrites the sample count at bytes 8 to 11 of the key. Two opens of one bank that expose
    // different numbers of samples therefore do not share a parse.
    std::memcpy(key + 8, &exposed, 4);
    SharedList& list = Shared();
    std::unique_lock<std::mutex> lock(list.mutex);
    for (const std::shared_ptr<SharedEntry>& entry : list.entries)
    {
        if (std::memcmp(entry->header, key, kHeaderSize) != 0)
            continue;
        // Waiting gives up the mutex, and a failed parse erases its entry from the list meanwhile.
        // This copy keeps the entry alive, where the loop's reference could be left dangling.
        std::shared_ptr<SharedEntry> found = entry;
        list.parsed.wait(lock, [&found] { return !found->parsing; });
        // A failed first parse fails its waiters with the same result.
        if (found->result != audiokit::kOk)
            return found->result;
        bank.shared = found;
        bank.parsed = found->parsed;
        return audiokit::kOk;
    }
    std::shared_ptr<SharedEntry> entry = std::make_shared<SharedEntry>();
    std::memcpy(entry->header, key, kHeaderSize);
    entry->parsed = std::make_shared<ParsedBank>();
    // Goes into the list still marked as parsing, so another opener with the same key waits for
    // this parse instead of starting a second one.
    list.entries.push_back(entry);
    // File reads run without the mutex, so banks with other headers can open at the same time. The
    // entry's flag and result are written again only under the lock.
    lock.unlock();
    const Result result = Parse(codec, bank, mode, *entry->parsed);
    lock.lock();
    entry->parsing = false;
    entry->result = result;
    // A failed entry leaves the list so that a later open tries afresh. Those already waiting hold
    // their own reference and still see the failure.
    if (result != audiokit::kOk)
        list.entries.erase(std::remove(list.entries.begin(), list.entries.end(), entry), list.entries.end());
    list.parsed.notify_all();
    if (result != audiokit::kOk)
        return result;
    bank.shared = entry;
    bank.parsed = entry->parsed;
    return audiokit::kOk;
}

void ReleaseShared(OpenBank& bank)
{
    if (bank.shared == nullptr)
        return;
    SharedList& list = Shared();
    // References to a listed entry are taken and dropped under this mutex, which is what makes the
    // use count below dependable.
    std::lock_guard<std::mutex> lock(list.mutex);
    // The list's reference and this bank's: the last user removes the entry.
    if (bank.shared.use_count() == 2)
        list.entries.erase(std::remove(list.entries.begin(), list.entries.end(), bank.shared),
                           list.entries.end());
    // The bank's own pointer to the parse remains, so the parsed data stays valid until Close
    // deletes the bank.
    bank.shared.reset();
}

// ---------------------------------------------------------------------------
// Codec operations.

Result Close(audiokit::CodecState* codec);

Result Open(audiokit::CodecState* codec, uint32_t mode, const audiokit::CreateSoundExInfo* exinfo)
{
    OpenBank* bank = new OpenBank;
    // Attached before anything can fail, so that the fail helper can hand the codec to Close and
    // have the half-open bank freed.
    codec->plugindata = bank;
    bank->bankSize = codec->fileSize();
    bank->mode = mode;
    auto fail = [codec](Result result)
    {
        Close(codec);
        return result;
    };
    if (Result result = ReadHeader(codec, *bank))
        return fail(result);
    const int count = bank->header.sampleCount;
    // The inclusion list counts only if its length equals the number of subsounds asked for;
    // otherwise all samples are exposed in bank order. Listed indices keep their order, and a
    // repeated index becomes a separate subsound.
    if (exinfo != nullptr && exinfo->inclusionlist != nullptr && exinfo->inclusionlistnum > 0 &&
        exinfo->inclusionlistnum == exinfo->numsubsounds)
    {
        for (int i = 0; i < exinfo->inclusionlistnum; ++i)
        {
            const int index = exinfo->inclusionlist[i];
            if (index < 0 || index >= count)
                return fail(audiokit::kErrInvalidParam);
            bank->exposed.push_back(index);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
            bank->exposed.push_back(i);
    }
    if ((bank->header.flags & kFlagUnsupportedWithStreams) != 0 &&
        (mode & (audiokit::kModeSoftware | kModeStream)) != 0)
        return fail(audiokit::kErrFormat);
    const uint32_t codecID = bank->header.codec;
    // Big-endian samples are swapped by ReadPcm on their way out, which cannot happen when the kit
    // plays straight from the bank's memory.
    if ((mode & kModeInPlace) != 0 && (bank->header.flags & kFlagBigEndian) != 0 && codecID >= 2 &&
        codecID <= 5)
        return fail(audiokit::kErrNeedsSoftware);
    // Has to come before the buffers are sized, since the widest channel count is known only after
    // the parse.
    if (Result result = OpenParsed(codec, *bank, mode))
        return fail(result);
    if (codecID == kCodecVorbis)
    {
        const size_t channels = static_cast<size_t>(std::max(1, bank->parsed->channels));
        // Packet sizes are 16-bit, at most 65535, so any packet fits. The output holds 8192 frames
        // at the widest channel count, and narrower samples get more frames out of the same space.
        bank->vorbisPacket.resize(65536);
        bank->vorbisOutput.resize(8192 * channels);
    }
    bank->keepCompressed = (mode & kModeCompressed) != 0;
    // The decoder pointer stays null when the data is kept compressed. Read and SetPosition look
    // at that pointer to choose between decoding and passing the data on.
    if (codecID == kCodecMpeg && !bank->keepCompressed)
    {
        bank->mpeg = audiokit::MpegDecoderCreate();
        if (bank->mpeg == nullptr)
            return fail(audiokit::kErrMemory);
        const size_t channels = static_cast<size_t>(std::max(1, bank->parsed->channels));
        bank->mpegInput.resize(4096);
        // Room for 1152 frames of 16-bit samples: 4608 bytes in stereo and 13824 with six
        // channels. The 4608 minimum also applies to mono.
        bank->mpegOutput.resize(std::max<size_t>(4608, 2304 * channels));
    }
    if (codecID == kCodecImaAdpcm)
    {
        const size_t channels = static_cast<size_t>(std::max(1, bank->parsed->channels));
        bank->blockBuffer.resize(std::max<size_t>(72, kAdpcmBlockBytes * channels));
        bank->decoded.resize(std::max<size_t>(128, kFramesPerAdpcmBlock * channels));
    }
    codec->numsubsounds = static_cast<int>(bank->exposed.size());
    codec->waveformat = audiokit::WaveFormat{};
    // Announces the widest sample's count. A stream keeps it and has its narrower samples widened,
    // while for other sounds SoundCreate lowers it to the sample's own count.
    codec->waveformat.channels = bank->parsed->channels;
    return audiokit::kOk;
}

// Also serves as the cleanup for an Open that failed partway, so it must cope with a bank that has
// no shared entry. Clearing plugindata at the end makes a second call do nothing.
Result Close(audiokit::CodecState* codec)
{
    OpenBank* bank = BankOf(codec);
    if (bank == nullptr)
        return audiokit::kOk;
    ReleaseShared(*bank);
    audiokit::MpegDecoderRelease(bank->mpeg);
    // The decoder is released before the bank is deleted, because deleting the bank may drop the
    // last hold on the parse and with it the setup this decoder was created from.
    audiokit::VorbisDecoderRelease(bank->vorbis);
    delete bank;
    codec->plugindata = nullptr;
    return audiokit::kOk;
}

Result GetWaveFormat(audiokit::CodecState* codec, int index, audiokit::WaveFormat* format)
{
    OpenBank* bank = BankOf(codec);
    if (bank == nullptr || index < 0 || index >= static_cast<int>(bank->exposed.size()))
        return audiokit::kErrInvalidPosition;
    const SampleInfo& info = Sample(*bank, index);
    audiokit::WaveFormat& f = *format;
    f = audiokit::WaveFormat{};
    std::memcpy(f.name, info.name, sizeof(f.name));
    f.channels = info.channels;
    f.frequency = info.frequency;
    // The stored size, compressed and with any padding, so it cannot be turned into frames for the
    // compressed codecs. The length in frames is reported separately.
    f.lengthbytes = static_cast<unsigned int>(info.dataEnd - info.dataOffset);
    f.lengthpcm = info.lengthFrames;
    f.mode = audiokit::kModeSoftware;
    const uint32_t codecID = bank->header.codec;
    switch (codecID)
    {
    case kCodecPCM8:
        f.format = audiokit::kFormatPCM8;
        break;
    case kCodecPCM16:
        f.format = audiokit::kFormatPCM16;
        break;
    case kCodecPCMFloat:
        f.format = audiokit::kFormatPCMFloat;
        break;
    case kCodecImaAdpcm:
        f.format = bank->keepCompressed ? audiokit::kFormatImaAdpcm : audiokit::kFormatPCM16;
        break;
    default:
        if ((bank->mode & kModeCompressed) != 0 && (bank->mode & kModeStream) == 0)
        {
            // The codec number is used directly as the kit's format value, so the two numberings
            // have to agree for the codecs that reach this branch.
            f.format = static_cast<audiokit::SoundFormat>(codecID);
            f.mode |= kModeCompressed;
        }
        else
            f.format = audiokit::kFormatPCM16;
        break;
    }
    if (BitsOfCodec(codecID) != 0)
        f.blockalign = BitsOfCodec(codecID) / 8 * info.channels;
    else if (codecID == kCodecImaAdpcm)
        f.blockalign = kAdpcmBlockBytes * info.channels;
    else if (codecID == kCodecMpeg)
        f.blockalign = 2304 * info.channels;
    else
        f.blockalign = 1;
    uint32_t loopStart = info.loopStart;
    uint32_t loopEnd = info.loopEnd;
    // Without a usable loop the whole sample loops. A sample of 48000 frames gets 0 to 47999, and
    // an empty one gets 0 to 0 instead of wrapping below zero.
    if (loopStart >= loopEnd)
    {
        loopStart = 0;
        loopEnd = info.lengthFrames > 0 ? info.lengthFrames - 1 : 0;
    }
    if (codecID == kCodecMpeg && (bank->mode & kModeCompressed) != 0)
        loopStart -= loopStart % 576;
    f.loopstart = static_cast<int>(loopStart);
    f.loopend = static_cast<int>(loopEnd);
    // A layout chunk wins over the channel count. Without one, six channels set the lowest six
    // bits and four channels set bits 0, 1, 4 and 5; other counts leave the mask at its default.
    if (info.channelMask != 0)
        f.channelmask = info.channelMask;
    else if (info.channels == 6)
        f.channelmask = 63;
    else if (info.channels == 4)
        f.channelmask = 51;
    return audiokit::kOk;
}

Result SoundCreate(audiokit::CodecState* codec, int index, audiokit::Sound* sound)
{
    OpenBank* bank = BankOf(codec);
    if (bank == nullptr || index < 0 || index >= static_cast<int>(bank->exposed.size()))
        return audiokit::kErrInvalidPosition;
    const SampleInfo& info = Sample(*bank, index);
    // Outside streams the output takes this sample's own channel count, so Read has nothing to
    // widen. A stream has one output format for all its subsounds and keeps the widest.
    if ((bank->mode & kModeStream) == 0)
        codec->waveformat.channels = info.channels;
    const std::vector<uint8_t>& block = bank->parsed->block;
    if (info.namedSyncPoints >= 0)
    {
        for (uint32_t at = 0; at < info.namedSyncPointsSize; at += kNamedSyncPointBytes)
        {
            const uint8_t* entry = &block[static_cast<size_t>(info.namedSyncPoints) + at];
            // One byte longer than the stored name and zeroed, so a name that fills all 256 bytes
            // is still terminated.
            char name[257] = {};
            std::memcpy(name, entry + 4, 256);
            sound->addSyncPoint(ReadU32(entry), audiokit::kTimeUnitPCM, name);
        }
    }
    if (info.syncPoints >= 0)
    {
        // These entries are bare 4-byte positions, which is why the sync points are added without
        // a name.
        for (uint32_t at = 0; at < info.syncPointsSize; at += 4)
            sound->addSyncPoint(ReadU32(&block[static_cast<size_t>(info.syncPoints) + at]),
                                audiokit::kTimeUnitPCM, nullptr);
    }
    return audiokit::kOk;
}

// Loads one block for each channel into the bank's buffer, which Open sized for the widest sample.
// It advances the position itself, so callers must not do so again.
Result DecodeAdpcmBlock(audiokit::CodecState* codec, OpenBank& bank, const SampleInfo& info)
{
    const size_t bytes = static_cast<size_t>(kAdpcmBlockBytes) * static_cast<size_t>(info.channels);
    // An incomplete block at the end of the sample counts as its end. Clearing the frame count
    // makes sure that no frames of the previous block are handed out again.
    if (bank.position + bytes > bank.end)
    {
        bank.decodedFrames = 0;
        return audiokit::kErrFileEof;
    }
    if (Result result = ReadExact(codec, bank.blockBuffer.data(), static_cast<unsigned int>(bytes)))
        return result;
    bank.position += bytes;
    audiokit::DecodeImaAdpcmBlock(bank.blockBuffer.data(), info.channels, bank.decoded.data());
    bank.decodedFrames = kFramesPerAdpcmBlock;
    bank.decodedOffset = 0;
    return audiokit::kOk;
}

// Declared early because SetPosition drops leading MPEG and Vorbis frames by decoding them through
// Read.
Result Read(audiokit::CodecState* codec, void* buffer, unsigned int size, unsigned int* bytesRead);

// Turns a position into a byte offset to seek to plus a number of decoded frames to throw away.
// Plain PCM needs only the offset, so frame 100 of 16-bit stereo is 400 bytes into the sample.
// Decoders that must start at the sample's beginning need only the discard, which makes far
// positions cost more.
Result SetPosition(audiokit::CodecState* codec, int subsound, unsigned int position, audiokit::TimeUnit unit)
{
    OpenBank* bank = BankOf(codec);
    if (bank == nullptr || subsound < 0 || subsound >= static_cast<int>(bank->exposed.size()))
        return audiokit::kErrInvalidPosition;
    const SampleInfo& info = Sample(*bank, subsound);
    bank->current = subsound;
    uint64_t byte = bank->dataStart + info.dataOffset;
    bank->end = bank->dataStart + info.dataEnd;
    // Throws away the block decoded for the previous position, so the next ADPCM read cannot
    // continue with old frames.
    bank->decodedFrames = 0;
    const uint32_t codecID = bank->header.codec;
    const bool decodeAdpcm = codecID == kCodecImaAdpcm && !bank->keepCompressed;
    uint64_t discard = 0;
    const bool decodeMpeg = codecID == kCodecMpeg && bank->mpeg != nullptr;
    const bool decodeVorbis = codecID == kCodecVorbis && !bank->keepCompressed;
    if (decodeVorbis)
    {
        // Each sample names its setup; the decoder follows the sample.
        if (bank->vorbis == nullptr || bank->vorbisCrc != info.vorbisCrc)
        {
            audiokit::VorbisDecoderRelease(bank->vorbis);
            bank->vorbis = audiokit::VorbisDecoderCreate(info.vorbisCrc);
            bank->vorbisCrc = info.vorbisCrc;
            if (bank->vorbis == nullptr)
                return audiokit::kErrFormat;
        }
        else
            audiokit::VorbisDecoderReset(bank->vorbis);
        // Output left from before the move belongs to the old position and would otherwise be
        // played first.
        bank->vorbisPending = 0;
        bank->vorbisOffset = 0;
    }
    // Raw positions count stored bytes from the start of the sample, so they bypass all the frame
    // arithmetic below.
    if (unit == audiokit::kTimeUnitRawBytes)
        byte += position;
    else if (decodeVorbis)
        discard = position;
    else if (decodeMpeg)
    {
        // The decoder starts over at the sample's first frame and drops
        // what comes before the position.
        audiokit::MpegDecoderReset(bank->mpeg);
        bank->mpegPending = 0;
        bank->mpegOffset = 0;
        discard = position;
    }
    else if (decodeAdpcm)
    {
        // Goes to the start of the block that holds the frame and discards the rest. A position
        // ten frames into the third block skips two blocks and drops ten frames.
        byte += static_cast<uint64_t>(position / kFramesPerAdpcmBlock) * kAdpcmBlockBytes * info.channels;
        discard = position % kFramesPerAdpcmBlock;
    }
    else if (codecID == kCodecImaAdpcm)
        byte += static_cast<uint64_t>((position + kFramesPerAdpcmBlock - 1) / kFramesPerAdpcmBlock) *
                kAdpcmBlockBytes * info.channels;
    else if (codecID == kCodecMpeg || codecID == kCodecVorbis)
        byte += position;
    else
        byte += static_cast<uint64_t>(position) * (BitsOfCodec(codecID) / 8) * info.channels;
    // A position exactly at the end is accepted, and reads from there deliver nothing.
    if (byte > bank->end)
        return audiokit::kErrInvalidPosition;
    bank->position = byte;
    if (Result result = codec->fileSeek(static_cast<unsigned int>(byte)))
        return result;
    while ((decodeMpeg || decodeVorbis) && discard > 0)
    {
        uint8_t scratch[4096];
        const size_t frameBytes = 2 * static_cast<size_t>(info.channels);
        const size_t want =
            std::min<uint64_t>(discard * frameBytes, sizeof(scratch) / frameBytes * frameBytes);
        unsigned int got = 0;
        if (Result result = Read(codec, scratch, static_cast<unsigned int>(want), &got))
            return result;
        // A position beyond the frames that can be decoded stops here and is not reported as an
        // error.
        if (got == 0)
            break;
        discard -= got / frameBytes;
    }
    while (!decodeMpeg && !decodeVorbis && discard > 0)
    {
        // Decoded frames before the position are thrown away, a block at a time
        // (at most kDiscardPieceFrames per piece).
        if (Result result = DecodeAdpcmBlock(codec, *bank, info))
            return result;
        const size_t skip =
            std::min<uint64_t>({discard, bank->decodedFrames, static_cast<uint64_t>(kDiscardPieceFrames)});
        // The block just decoded stays in the buffer, and the offset marks where the wanted frame
        // begins, so the next read goes on from it without touching the file.
        bank->decodedOffset = skip;
        discard -= skip;
    }
    return audiokit::kOk;
}

// Widens `frames` frames of `from` channels to `to` channels in place, last
// frame first: a mono value goes to every channel, other layouts keep their
// channels and zero the rest.
template <class T> void Widen(T* data, size_t frames, int from, int to)
{
    // Going backwards is what makes working in place possible, because a frame's output lies at or
    // after its input. Mono 5, 9 widened to stereo first writes 9 to slots 3 and 2, then 5 to
    // slots 1 and 0. Going forwards, the first 5 would overwrite the 9 before it was read.
    for (size_t f = frames; f-- > 0;)
    {
        for (int c = to; c-- > 0;)
        {
            T value;
            if (from == 1)
                value = data[f];
            else
                value = c < from ? data[f * static_cast<size_t>(from) + static_cast<size_t>(c)] : T(0);
            data[f * static_cast<size_t>(to) + static_cast<size_t>(c)] = value;
        }
    }
}

// IMA ADPCM decoded block by block.
Result ReadAdpcm(audiokit::CodecState* codec, OpenBank* bank, const SampleInfo& info, int outChannels,
                 uint8_t* out, unsigned int size, unsigned int* bytesRead)
{
    const size_t outFrameBytes = 2 * static_cast<size_t>(outChannels);
    // Only whole output frames are delivered, so a size that is not a multiple of the frame size
    // leaves its last bytes untouched.
    size_t frames = size / outFrameBytes;
    size_t written = 0;
    while (frames > 0)
    {
        if (bank->decodedOffset >= bank->decodedFrames)
        {
            const Result result = DecodeAdpcmBlock(codec, *bank, info);
            // The end of the sample is not an error for the caller. It shows as a byte count
            // smaller than the one asked for, possibly zero.
            if (result == audiokit::kErrFileEof)
                break;
            if (result != audiokit::kOk)
                return result;
        }
        const size_t take = std::min(frames, bank->decodedFrames - bank->decodedOffset);
        std::memcpy(out + written * outFrameBytes,
                    bank->decoded.data() + bank->decodedOffset * static_cast<size_t>(info.channels),
                    take * 2 * static_cast<size_t>(info.channels));
        // The narrower frames were copied to the front of their own output area, which is large
        // enough for the widened ones. With equal channel counts the call changes nothing.
        Widen(reinterpret_cast<int16_t*>(out + written * outFrameBytes), take, info.channels, outChannels);
        bank->decodedOffset += take;
        written += take;
        frames -= take;
    }
    *bytesRead = static_cast<unsigned int>(written * outFrameBytes);
    return audiokit::kOk;
}

// MPEG through its decoder, the input read as the decoder empties.
Result ReadMpeg(audiokit::CodecState* codec, OpenBank* bank, const SampleInfo& info, int outChannels,
                uint8_t* out, unsigned int size, unsigned int* bytesRead)
{
    // Widening happens in place, so the decoder writes the sample's
    // channels and each piece is widened as it is copied out.
    const size_t inFrameBytes = 2 * static_cast<size_t>(info.channels);
    const size_t outFrameBytes = 2 * static_cast<size_t>(outChannels);
    size_t frames = size / outFrameBytes;
    size_t written = 0;
    while (frames > 0)
    {
        if (bank->mpegOffset >= bank->mpegPending)
        {
            // Limiting the input to the sample's end keeps the decoder from being fed the next
            // sample's data.
            const unsigned int want = static_cast<unsigned int>(
                std::min<uint64_t>(bank->mpegInput.size(), bank->end - bank->position));
            unsigned int got = 0;
            if (want > 0)
            {
                const Result result = codec->fileRead(bank->mpegInput.data(), want, &got);
                if (result != audiokit::kOk && result != audiokit::kErrFileEof)
                    return result;
                bank->position += got;
            }
            size_t produced = 0;
            // Also called with no input left, since the decoder may still hold frames. The output
            // space is cut to whole frames so that no frame is split between two calls.
            if (audiokit::MpegDecoderDecode(bank->mpeg, bank->mpegInput.data(), got, bank->mpegOutput.data(),
                                            bank->mpegOutput.size() / inFrameBytes * inFrameBytes,
                                            &produced) != audiokit::kOk)
                return audiokit::kErrFormat;
            bank->mpegPending = produced;
            bank->mpegOffset = 0;
            // The sample is finished only when there is neither new input nor new output. Input
            // without output is normal while the decoder collects a frame, and the loop simply
            // tries again.
            if (produced == 0 && got == 0)
                break;
            continue;
        }
        // Pending and offset are byte counts here, so they are divided down to frames before being
        // compared with the frames still wanted.
        const size_t take = std::min(frames, (bank->mpegPending - bank->mpegOffset) / inFrameBytes);
        std::memcpy(out + written * outFrameBytes, bank->mpegOutput.data() + bank->mpegOffset,
                    take * inFrameBytes);
        Widen(reinterpret_cast<int16_t*>(out + written * outFrameBytes), take, info.channels, outChannels);
        bank->mpegOffset += take * inFrameBytes;
        written += take;
        frames -= take;
    }
    *bytesRead = static_cast<unsigned int>(written * outFrameBytes);
    return audiokit::kOk;
}

// Vorbis packet by packet.
Result ReadVorbis(audiokit::CodecState* codec, OpenBank* bank, const SampleInfo& info, int outChannels,
                  uint8_t* out, unsigned int size, unsigned int* bytesRead)
{
    // Packets are stored one after another, each after its 16-bit size.
    const size_t outFrameBytes = 2 * static_cast<size_t>(outChannels);
    const size_t inChannels = static_cast<size_t>(info.channels);
    size_t frames = size / outFrameBytes;
    size_t written = 0;
    while (frames > 0)
    {
        if (bank->vorbisOffset >= bank->vorbisPending)
        {
            size_t produced = 0;
            // Calling without a packet first fetches output the decoder still holds from the last
            // one. A new packet is read only when that yields nothing.
            audiokit::VorbisDecoderPacket(bank->vorbis, nullptr, 0, bank->vorbisOutput.data(),
                                          bank->vorbisOutput.size() / inChannels, &produced);
            if (produced == 0)
            {
                if (bank->position + 2 > bank->end)
                    break;
                uint8_t sizeBytes[2];
                if (Result result = ReadExact(codec, sizeBytes, 2))
                    return result;
                // The size is little-endian: bytes 0x10 and 0x01 mean 272.
                const size_t packetSize = sizeBytes[0] | sizeBytes[1] << 8;
                bank->position += 2;
                // A zero size ends the sample, as zero padding after the last packet would. So
                // does a packet that would run past the sample's end.
                if (packetSize == 0 || bank->position + packetSize > bank->end)
                    break;
                if (Result result =
                        ReadExact(codec, bank->vorbisPacket.data(), static_cast<unsigned int>(packetSize)))
                    return result;
                bank->position += packetSize;
                if (audiokit::VorbisDecoderPacket(
                        bank->vorbis, bank->vorbisPacket.data(), packetSize, bank->vorbisOutput.data(),
                        bank->vorbisOutput.size() / inChannels, &produced) != audiokit::kOk)
                    return audiokit::kErrFormat;
            }
            // A packet may decode to no frames at all. The loop then finds nothing pending and
            // moves on to the next packet.
            bank->vorbisPending = produced;
            bank->vorbisOffset = 0;
            continue;
        }
        const size_t take = std::min(frames, bank->vorbisPending - bank->vorbisOffset);
        std::memcpy(out + written * outFrameBytes,
                    bank->vorbisOutput.data() + bank->vorbisOffset * inChannels, take * 2 * inChannels);
        Widen(reinterpret_cast<int16_t*>(out + written * outFrameBytes), take, info.channels, outChannels);
        bank->vorbisOffset += take;
        written += take;
        frames -= take;
    }
    *bytesRead = static_cast<unsigned int>(written * outFrameBytes);
    return audiokit::kOk;
}

// Uncompressed samples: 8-bit made signed, big-endian swapped, channels
// widened in place.
Result ReadPcm(audiokit::CodecState* codec, OpenBank* bank, const SampleInfo& info, int outChannels,
               uint8_t* out, unsigned int size, unsigned int* bytesRead)
{
    const uint32_t codecID = bank->header.codec;
    const int bits = BitsOfCodec(codecID);
    const size_t sampleBytes = static_cast<size_t>(bits / 8);
    const size_t inFrameBytes = sampleBytes * static_cast<size_t>(info.channels);
    const size_t outFrameBytes = sampleBytes * static_cast<size_t>(outChannels);
    size_t frames = size / outFrameBytes;
    // Limits the request to the whole frames left in the sample, so a read near the end cannot run
    // into the next one.
    frames = std::min<uint64_t>(frames, (bank->end - bank->position) / inFrameBytes);
    // Reads stored frames straight into the caller's buffer. They fit because Read makes the
    // output at least as wide as the sample.
    const unsigned int want = static_cast<unsigned int>(frames * inFrameBytes);
    unsigned int got = 0;
    const Result result = codec->fileRead(out, want, &got);
    if (result != audiokit::kOk && result != audiokit::kErrFileEof)
        return result;
    bank->position += got;
    // A partial frame at the end of a short read is dropped, although the position has moved past
    // all the bytes read.
    frames = got / inFrameBytes;
    if (codecID == kCodecPCM8)
    {
        // Shifts unsigned 8-bit to signed: 0 becomes -128, 128 becomes 0 and 255 becomes 127. It
        // must come before the widening, so that the zeros added for missing channels mean
        // silence.
        for (size_t i = 0; i < frames * static_cast<size_t>(info.channels); ++i)
            out[i] = static_cast<uint8_t>(out[i] - 128);
    }
    // Single bytes have no order, so 8-bit samples skip the swap.
    if ((bank->header.flags & kFlagBigEndian) != 0 && sampleBytes > 1)
    {
        for (size_t i = 0; i < frames * static_cast<size_t>(info.channels); ++i)
            std::reverse(out + i * sampleBytes, out + (i + 1) * sampleBytes);
    }
    if (outChannels != info.channels)
    {
        if (sampleBytes == 1)
            Widen(reinterpret_cast<uint8_t*>(out), frames, info.channels, outChannels);
        else if (sampleBytes == 2)
            Widen(reinterpret_cast<int16_t*>(out), frames, info.channels, outChannels);
        else
            Widen(reinterpret_cast<float*>(out), frames, info.channels, outChannels);
    }
    *bytesRead = static_cast<unsigned int>(frames * outFrameBytes);
    return audiokit::kOk;
}

// Picks the reader by codec and by whether a decoder is in use. The byte count is zeroed first, so
// a failed or empty read reports no data.
Result Read(audiokit::CodecState* codec, void* buffer, unsigned int size, unsigned int* bytesRead)
{
    *bytesRead = 0;
    OpenBank* bank = BankOf(codec);
    if (bank == nullptr || bank->current < 0)
        return audiokit::kErrInvalidPosition;
    const SampleInfo& info = Sample(*bank, bank->current);
    // A mono sample in a stream that announced six channels goes out as six. The maximum keeps the
    // output from being narrower than the sample, which Widen could not handle.
    const int outChannels = std::max(codec->waveformat.channels, info.channels);
    const uint32_t codecID = bank->header.codec;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (codecID == kCodecImaAdpcm && !bank->keepCompressed)
        return ReadAdpcm(codec, bank, info, outChannels, out, size, bytesRead);
    if (codecID == kCodecMpeg && bank->mpeg != nullptr)
        return ReadMpeg(codec, bank, info, outChannels, out, size, bytesRead);
    if (codecID == kCodecVorbis && bank->vorbis != nullptr)
        return ReadVorbis(codec, bank, info, outChannels, out, size, bytesRead);
    // Any codec without a PCM width that got past the decoders above is passed on as stored bytes,
    // without widening or whole-frame rounding.
    if (BitsOfCodec(codecID) == 0)
    {
        // Compressed data kept compressed goes out as it is stored.
        const unsigned int want =
            static_cast<unsigned int>(std::min<uint64_t>(size, bank->end - bank->position));
        unsigned int got = 0;
        const Result result = codec->fileRead(out, want, &got);
        if (result != audiokit::kOk && result != audiokit::kErrFileEof)
            return result;
        bank->position += got;
        *bytesRead = got;
        return audiokit::kOk;
    }
    return ReadPcm(codec, bank, info, outChannels, out, size, bytesRead);
}

// Reports no position for any unit and leaves the output untouched, so callers must check the
// result.
Result GetPosition(audiokit::CodecState*, unsigned int*, audiokit::TimeUnit)
{
    return audiokit::kErrInvalidParam;
}

// Drops decoded frames that have not been read yet. It neither seeks nor changes the bank's
// position; going to a new place is SetPosition's work.
Result ResetDecoders(audiokit::CodecState* codec)
{
    if (OpenBank* bank = BankOf(codec))
    {
        bank->decodedFrames = 0;
        bank->decodedOffset = 0;
        bank->mpegPending = 0;
        bank->mpegOffset = 0;
        if (bank->mpeg != nullptr)
            audiokit::MpegDecoderReset(bank->mpeg);
    }
    return audiokit::kOk;
}

// Only the PCM codecs can be played straight from memory. A codec that has not been opened also
// answers kOk.
Result CanPoint(audiokit::CodecState* codec)
{
    OpenBank* bank = BankOf(codec);
    return bank != nullptr && NeedsDecoder(*bank) ? audiokit::kErrNeedsSoftware : audiokit::kOk;
}

// A shared parse is counted in full for each bank that uses it, so adding up several banks gives
// more than is really held.
Result GetMemoryUsed(audiokit::CodecState* codec, unsigned int* bytes)
{
    OpenBank* bank = BankOf(codec);
    *bytes = 0;
    if (bank == nullptr)
        return audiokit::kOk;
    size_t total = sizeof(OpenBank) + bank->exposed.size() * sizeof(int) + bank->blockBuffer.size() +
                   bank->decoded.size() * sizeof(int16_t);
    if (bank->parsed != nullptr)
        total += bank->parsed->block.size() + bank->parsed->samples.size() * sizeof(SampleInfo);
    if (bank->shared != nullptr)
        total += sizeof(SharedEntry);
    *bytes = static_cast<unsigned int>(total);
    return audiokit::kOk;
}

// The returned pointer leads into the parsed block and is not a copy, so it is valid only while
// the parse is held, which the open bank ensures.
Result GetCodecData(audiokit::CodecState* codec, int index, const void** data, unsigned int* size)
{
    OpenBank* bank = BankOf(codec);
    *data = nullptr;
    *size = 0;
    if (bank == nullptr || index < 0 || index >= static_cast<int>(bank->exposed.size()))
        return audiokit::kErrInvalidPosition;
    const SampleInfo& info = Sample(*bank, index);
    if (info.firstChunk < 0)
        return audiokit::kErrFormat;
    const std::vector<uint8_t>& block = bank->parsed->block;
    size_t cursor = static_cast<size_t>(info.firstChunk);
    for (bool more = true; more;)
    {
        // Read without bounds checks, because ParseChunks has already walked this same chain and
        // refused any chunk reaching past the headers.
        const uint32_t word = ReadU32(&block[cursor]);
        more = (word & 1u) != 0;
        const uint32_t chunkSize = (word >> 1) & 0xFFFFFFu;
        const uint32_t type = word >> 25;
        if (type == 6 || type == 7 || type == 9 || type == 10 || type == kChunkVorbisData)
        {
            *data = &block[cursor + 4];
            *size = chunkSize;
            return audiokit::kOk;
        }
        cursor += 4 + chunkSize;
    }
    return audiokit::kErrFormat;
}

// Filled by position, so the order of the entries has to match the kit's structure. RegisterCodec
// passes its address on, and static storage keeps that address valid.
const audiokit::CodecDescription s_Description = {
    "FMOD FSB 5 Codec",
    kCodecVersion,
    audiokit::kSoundTypeSampleBank,
    &Open,
    &Close,
    &Read,
    &SetPosition,
    &GetPosition,
    &SoundCreate,
    &GetWaveFormat,
    &ResetDecoders,
    &CanPoint,
    &GetMemoryUsed,
    &GetCodecData,
};
} // namespace

const audiokit::CodecDescription& GetCodecDescription()
{
    return s_Description;
}

audiokit::Result RegisterCodec(audiokit::System& system)
{
    return system.registerCodec(&s_Description, nullptr, 0);
}

// Uses the table that Parse uses and answers 0 for codes it lacks, so callers must not divide by
// the result unchecked.
int SampleRateOfCode(uint32_t code)
{
    return code < 11 ? kRates[code] : 0;
}

// Counts entries still being parsed as well as finished ones. Banks without a hash are not in the
// list and do not show up.
int GetSharedParseCount()
{
    SharedList& list = Shared();
    std::lock_guard<std::mutex> lock(list.mutex);
    return static_cast<int>(list.entries.size());
}
} // namespace Fsb5
