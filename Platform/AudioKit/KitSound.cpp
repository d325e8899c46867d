/*
 * Opens sounds from disk files, memory blocks, user callbacks or a plain description, decodes them
 * whole into interleaved 32-bit float samples, and serves queries and edits on the result.
 * Creation builds a Sound::Impl, registers it with the system and then either opens it on the spot
 * or queues it for a single loader thread. Opening reads through a KitFile window, offers it to
 * the registered codecs and falls back to libsndfile. The system mutex guards the shared lists,
 * the loader has its own mutex, and openState publishes a finished load to other threads. Where
 * both mutexes are needed, the system one is taken first.
 */
#include "Platform/AudioKit/KitInternal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace audiokit
{
namespace
{
// The mutex has to be recursive: createSound holds it while a blocking OpenSound locks it again to
// copy the codec list.
typedef std::lock_guard<std::recursive_mutex> KitLock;

// Zero marks a format that cannot be converted. Callers must test for it before going on, because
// they divide by the result or by a frame size built from it.
int BytesPerSample(SoundFormat format)
{
    switch (format)
    {
    case kFormatPCM8:
        return 1;
    case kFormatPCM16:
        return 2;
    case kFormatPCM24:
        return 3;
    case kFormatPCM32:
    case kFormatPCMFloat:
        return 4;
    default:
        return 0;
    }
}

// Converts `samples` samples of a PCM format (8-bit signed) to floats.
void ConvertToFloat(const uint8_t* data, SoundFormat format, size_t samples, float* out)
{
    for (size_t i = 0; i < samples; ++i)
    {
        switch (format)
        {
        case kFormatPCM8:
            // The scale is the size of the negative range, so -128 gives exactly -1.0 and 127
            // gives 0.9921875.
            out[i] = static_cast<int8_t>(data[i]) / 128.0f;
            break;
        case kFormatPCM16:
        {
            int16_t v;
            // memcpy, because the bytes may start at an address that is not aligned for the sample
            // type.
            std::memcpy(&v, data + i * 2, 2);
            out[i] = v / 32768.0f;
            break;
        }
        case kFormatPCM24:
        {
            // The three little-endian bytes go into the top of a 32-bit word, so that the shift
            // back down by 8 extends the sign. Bytes 00 00 80 become 0x80000000, then -8388608,
            // and so -1.0; bytes FF FF FF become -1 and not 16777215.
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(data[i * 3]) << 8 |
                                                   static_cast<uint32_t>(data[i * 3 + 1]) << 16 |
                                                   static_cast<uint32_t>(data[i * 3 + 2]) << 24) >>
                              8;
            out[i] = v / 8388608.0f;
            break;
        }
        case kFormatPCM32:
        {
            int32_t v;
            std::memcpy(&v, data + i * 4, 4);
            // The division runs in double, which holds every 32-bit integer exactly, so rounding
            // to float happens once. The largest positive value rounds up to 1.0.
            out[i] = static_cast<float>(v / 2147483648.0);
            break;
        }
        case kFormatPCMFloat:
            std::memcpy(&out[i], data + i * 4, 4);
            break;
        default:
            out[i] = 0.0f;
            break;
        }
    }
}

// The Virtual functions are libsndfile's view of a KitFile, passed as `user`. Lengths and
// positions are those of the window chosen in KitFile::Open, so a WAV embedded at an offset looks
// to the library like a file starting at 0.
sf_count_t VirtualLength(void* user)
{
    return static_cast<KitFile*>(user)->size;
}
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    KitFile& file = *static_cast<KitFile*>(user);
    // SEEK_SET needs no branch, as the offset is then already the target.
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target += file.position;
    else if (whence == SEEK_END)
        target += file.size;
    // The range is checked in the signed 64-bit type, before the cast to unsigned. With position
    // 40, a SEEK_CUR of -50 gives -10 and is refused; cast first, it would turn into a huge
    // offset.
    if (target < 0 || target > static_cast<sf_count_t>(file.size))
        return -1;
    return file.Seek(static_cast<unsigned int>(target)) == kOk ? target : -1;
}
sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user)
{
    unsigned int read = 0;
    // The Result is dropped on purpose of the interface: libsndfile learns of an end or an error
    // only from a count smaller than it asked for.
    static_cast<KitFile*>(user)->Read(buffer, static_cast<unsigned int>(count), &read);
    return read;
}
sf_count_t VirtualWrite(const void*, sf_count_t, void*)
{
    // The library requires the callback slot, but the file is opened with SFM_READ, so nothing is
    // ever written.
    return 0;
}
sf_count_t VirtualTell(void* user)
{
    return static_cast<KitFile*>(user)->position;
}

// Fills the sound from whatever libsndfile recognises in the file. The fields are set before the
// samples are read, so after an error the sound is partly filled and only the returned Result
// counts.
Result OpenWav(KitFile& file, Sound::Impl& sound)
{
    SF_VIRTUAL_IO io{&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    SF_INFO info{};
    // Codecs tried earlier may have left the position anywhere, and libsndfile looks for the
    // header from the current start.
    file.Seek(0);
    SNDFILE* wav = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (wav == nullptr)
        return kErrFormat;
    // The upper bound on frames keeps the later cast to unsigned int exact, and a file without
    // frames is refused here.
    if (info.channels < 1 || info.channels > kMaxSoundChannels || info.frames <= 0 ||
        info.frames > 0x7FFFFFFF)
    {
        sf_close(wav);
        return kErrFormat;
    }
    sound.type = kSoundTypeWav;
    sound.format = kFormatPCMFloat;
    sound.channels = info.channels;
    sound.frequency = static_cast<float>(info.samplerate);
    sound.lengthFrames = static_cast<unsigned int>(info.frames);
    sound.pcm.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0.0f);
    // sf_readf_float counts frames, not samples: 1000 stereo frames fill 2000 floats, which is why
    // the buffer was sized by frames times channels.
    const sf_count_t read = sf_readf_float(wav, sound.pcm.data(), info.frames);
    sf_close(wav);
    if (read != info.frames)
        return kErrFileEof;
    return kOk;
}

// Decodes subsound `index` of an opened codec into `sound`. The order matters: the wave format
// comes first, then soundcreate, which may change the codec's channel count, then the seek to the
// start, and only then the reads. An error from any of these steps ends the decoding with that
// Result.
Result DecodeCodecSample(CodecState& state, const CodecDescription& codec, int index, Sound::Impl& sound)
{
    WaveFormat format;
    if (codec.getwaveformat == nullptr)
        return kErrFormat;
    if (Result result = codec.getwaveformat(&state, index, &format))
        return result;
    sound.name = format.name;
    sound.frequency = static_cast<float>(format.frequency);
    sound.lengthFrames = format.lengthpcm;
    sound.mode |= format.mode & ~kModeCreateCompressedSample;
    // Loop ends are inclusive. Without a usable loop from the codec the loop covers the whole
    // sample, so 1000 frames give 0 to 999; an empty sample stays at 0 because 0 - 1 would wrap.
    if (format.loopend > format.loopstart)
    {
        sound.loopStart = static_cast<unsigned int>(format.loopstart);
        sound.loopEnd = static_cast<unsigned int>(format.loopend);
    }
    else
    {
        sound.loopStart = 0;
        sound.loopEnd = format.lengthpcm > 0 ? format.lengthpcm - 1 : 0;
    }
    // The codec reads at its own channel count, which creating the subsound
    // may set; a codec that sets none reads at the sample's.
    if (state.waveformat.channels == 0)
        state.waveformat.channels = format.channels;
    if (codec.soundcreate != nullptr)
    {
        if (Result result = codec.soundcreate(&state, index, &sound.facade))
            return result;
    }
    // The codec may widen the data to its own channel count.
    const int channels = state.waveformat.channels;
    sound.channels = channels;
    sound.format = format.format;
    const int bytes = BytesPerSample(format.format);
    if (bytes == 0 || channels < 1 || channels > kMaxSoundChannels)
        return kErrFormat;
    if (codec.setposition != nullptr)
    {
        if (Result result = codec.setposition(&state, index, 0, kTimeUnitPCM))
            return result;
    }
    // The stated length is only an upper bound: the memory grows with what
    // the codec delivers, so a length the data cannot back costs nothing.
    const size_t total = static_cast<size_t>(format.lengthpcm) * static_cast<size_t>(channels);
    sound.pcm.clear();
    // Room for 4096 frames, for example 16384 bytes for 16-bit stereo.
    std::vector<uint8_t> chunk(static_cast<size_t>(bytes) * static_cast<size_t>(channels) * 4096);
    size_t done = 0;
    while (done < total)
    {
        // `total` and `done` count samples while the codec counts bytes. For 10000 samples of
        // 16-bit stereo the first request is 16384 bytes (8192 samples) and the second is 3616
        // bytes (the other 1808).
        const size_t want = std::min(chunk.size(), (total - done) * static_cast<size_t>(bytes));
        unsigned int got = 0;
        // An end-of-file result may still come with data, so it is not treated as an error here;
        // the bytes are converted first and the loop ends afterwards.
        const Result result = codec.read(&state, chunk.data(), static_cast<unsigned int>(want), &got);
        if (result != kOk && result != kErrFileEof)
            return result;
        // Capped by what is left, so the decoded data never exceeds the stated length.
        const size_t samples =
            std::min(static_cast<size_t>(got / static_cast<unsigned int>(bytes)), total - done);
        sound.pcm.resize(done + samples);
        ConvertToFloat(chunk.data(), format.format, samples, sound.pcm.data() + done);
        done += samples;
        if (got == 0 || result == kErrFileEof)
            break;
    }
    // Whole frames only; the sound is as long as what was decoded.
    sound.pcm.resize(done / static_cast<size_t>(channels) * static_cast<size_t>(channels));
    sound.lengthFrames = static_cast<unsigned int>(done / static_cast<size_t>(channels));
    // The loop was set from the stated length and must now fit the decoded one. With 600 frames
    // decoded, a loop of 700 to 999 gets the end 599, and its start, now past the end, goes back
    // to 0.
    if (sound.loopEnd >= sound.lengthFrames)
        sound.loopEnd = sound.lengthFrames > 0 ? sound.lengthFrames - 1 : 0;
    if (sound.loopStart > sound.loopEnd)
        sound.loopStart = 0;
    // From here on the samples are floats whatever the codec delivered; its own format was only
    // needed for the conversion.
    sound.format = kFormatPCMFloat;
    return kOk;
}
} // namespace

// ---------------------------------------------------------------------------
// Files.

Result KitFile::Open(System::Impl& owner, const char* nameOrData, uint32_t mode,
                     const CreateSoundExInfo* exinfo)
{
    system = &owner;
    const unsigned int offset = exinfo != nullptr ? exinfo->fileoffset : 0;
    if ((mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0)
    {
        if (exinfo == nullptr || exinfo->length == 0)
            return kErrInvalidParam;
        // The block is used in place and not copied, so it must outlive the KitFile. The offset is
        // folded into the pointer, which leaves `base` out of memory reads.
        memory = reinterpret_cast<const uint8_t*>(nameOrData) + offset;
        size = exinfo->length;
        return kOk;
    }
    base = offset;
    unsigned int fileSize = 0;
    // The callbacks are taken as one set: a caller that gives useropen must also give userread and
    // userseek, and they are never mixed with the system's. Only the close callback may be
    // missing. With no open callback from either side the C library is used.
    const bool ownCallbacks = exinfo != nullptr && exinfo->useropen != nullptr;
    open = ownCallbacks ? exinfo->useropen : owner.fileOpen;
    close = ownCallbacks ? exinfo->userclose : owner.fileClose;
    read = ownCallbacks ? exinfo->userread : owner.fileRead;
    seek = ownCallbacks ? exinfo->userseek : owner.fileSeek;
    if (open != nullptr)
    {
        if (read == nullptr || seek == nullptr)
            return kErrInvalidParam;
        if (Result result = open(nameOrData, 0, &fileSize, &handle, &userData))
            return result;
    }
    else
    {
        stdFile = std::fopen(nameOrData, "rb");
        if (stdFile == nullptr)
            return kErrFileNotFound;
        std::fseek(stdFile, 0, SEEK_END);
        fileSize = static_cast<unsigned int>(std::ftell(stdFile));
    }
    // Checked before the subtraction below, which would otherwise wrap. An offset equal to the
    // file size passes and gives an empty window.
    if (offset > fileSize)
    {
        Close();
        return kErrFileBad;
    }
    // The window never reaches past the file. For 1000 bytes and offset 200, a length of 500 gives
    // 500, while 900 or 0 (meaning the rest) gives 800.
    size = exinfo != nullptr && exinfo->length != 0 ? std::min(exinfo->length, fileSize - offset)
                                                    : fileSize - offset;
    // Moves the underlying file to `base`, so that position 0 and the real read position agree
    // from the start.
    return Seek(0);
}

// Clearing both handles makes a second call do nothing.
void KitFile::Close()
{
    if (handle != nullptr && close != nullptr)
        close(handle, userData);
    handle = nullptr;
    if (stdFile != nullptr)
        std::fclose(stdFile);
    stdFile = nullptr;
}

// Reads from the current position, cut off at the window's end. Asking for 100 bytes at position
// 450 of 500 delivers 50 and returns kErrFileEof, while asking for exactly 50 returns kOk.
// `countRead` must not be null and is set on failure too.
Result KitFile::Read(void* buffer, unsigned int count, unsigned int* countRead)
{
    *countRead = 0;
    const unsigned int available = position < size ? size - position : 0;
    const unsigned int want = std::min(count, available);
    unsigned int got = 0;
    Result result = kOk;
    if (memory != nullptr)
    {
        std::memcpy(buffer, memory + position, want);
        got = want;
    }
    else if (handle != nullptr)
    {
        result = read(handle, buffer, want, &got, userData);
        // The end is judged below by comparing `got` with `count`, so all three sources report it
        // in the same way.
        if (result == kErrFileEof)
            result = kOk;
    }
    else if (stdFile != nullptr)
        got = static_cast<unsigned int>(std::fread(buffer, 1, want, stdFile));
    position += got;
    *countRead = got;
    if (result != kOk)
        return result;
    return got < count ? kErrFileEof : kOk;
}

// Takes an offset within the window and adds `base` for the real file. Seeking to exactly `size`
// is allowed and makes the next non-empty read report the end.
Result KitFile::Seek(unsigned int offset)
{
    if (offset > size)
        return kErrInvalidPosition;
    position = offset;
    if (handle != nullptr)
        return seek(handle, base + offset, userData);
    if (stdFile != nullptr && std::fseek(stdFile, static_cast<long>(base) + offset, SEEK_SET) != 0)
        return kErrFileBad;
    return kOk;
}

// Codecs reach the file through these forwarders and so are confined to the same window and get
// the same end-of-file rule as KitFile::Read.
Result CodecState::fileRead(void* buffer, unsigned int size, unsigned int* bytesRead)
{
    return file->Read(buffer, size, bytesRead);
}
Result CodecState::fileSeek(unsigned int position)
{
    return file->Seek(position);
}
unsigned int CodecState::fileSize() const
{
    return file->size;
}

// ---------------------------------------------------------------------------
// Opening.

Result System::Impl::OpenSound(Sound::Impl& sound)
{
    const uint32_t mode = sound.mode;
    const CreateSoundExInfo* exinfo = sound.hasExinfo ? &sound.exinfo : nullptr;
    if ((mode & kModeOpenUser) != 0)
    {
        if (exinfo == nullptr || exinfo->numchannels < 1 || exinfo->numchannels > kMaxSoundChannels ||
            exinfo->defaultfrequency <= 0 || exinfo->length == 0)
            return kErrInvalidParam;
        sound.type = kSoundTypeUser;
        sound.format = kFormatPCMFloat;
        sound.channels = exinfo->numchannels;
        sound.frequency = static_cast<float>(exinfo->defaultfrequency);
        // In this mode the length counts frames, not bytes: 48000 with two channels allocates
        // 96000 floats of silence, which Sound::lock then gives access to. The check for zero
        // above also keeps loopEnd from wrapping.
        sound.lengthFrames = exinfo->length;
        sound.pcm.assign(static_cast<size_t>(exinfo->length) * static_cast<size_t>(exinfo->numchannels),
                         0.0f);
        sound.loopEnd = sound.lengthFrames - 1;
        return kOk;
    }
    const char* source = sound.userName != nullptr  ? sound.userName
                         : sound.memoryCopy.empty() ? sound.source.c_str()
                                                    : reinterpret_cast<const char*>(sound.memoryCopy.data());
    CreateSoundExInfo fileInfo = exinfo != nullptr ? *exinfo : CreateSoundExInfo{};
    // CreateSound already skipped the offset when it made the copy, so applying it again would
    // start too far in.
    if (!sound.memoryCopy.empty())
        fileInfo.fileoffset = 0;
    KitFile file;
    if (Result result = file.Open(*this, source, mode, &fileInfo))
        return result;
    Result result = kErrFormat;
    if ((mode & kModeOpenRaw) != 0)
    {
        const int bytes = exinfo != nullptr ? BytesPerSample(exinfo->format) : 0;
        // The test for zero bytes has to come first: it is also true when exinfo is null and stops
        // the later tests from reading through it.
        if (bytes == 0 || exinfo->numchannels < 1 || exinfo->numchannels > kMaxSoundChannels ||
            exinfo->defaultfrequency <= 0)
            result = kErrInvalidParam;
        else
        {
            const size_t frameBytes = static_cast<size_t>(bytes) * static_cast<size_t>(exinfo->numchannels);
            // Only whole frames are kept. A window of 1003 bytes holding 16-bit stereo has 4-byte
            // frames, so 250 frames are read and the last 3 bytes are ignored.
            const size_t frames = file.size / frameBytes;
            std::vector<uint8_t> data(frames * frameBytes);
            unsigned int got = 0;
            result = file.Read(data.data(), static_cast<unsigned int>(data.size()), &got);
            if (result == kOk)
            {
                sound.type = kSoundTypeRaw;
                sound.channels = exinfo->numchannels;
                sound.frequency = static_cast<float>(exinfo->defaultfrequency);
                sound.lengthFrames = static_cast<unsigned int>(frames);
                sound.pcm.assign(frames * static_cast<size_t>(exinfo->numchannels), 0.0f);
                ConvertToFloat(data.data(), exinfo->format, sound.pcm.size(), sound.pcm.data());
                sound.format = kFormatPCMFloat;
            }
        }
    }
    else
    {
        // The suggested type's codecs first, then the others, then WAV.
        std::vector<RegisteredCodec> registered;
        {
            // The lock covers only the copy. Codecs then run on this local list, so a load on the
            // loader thread does not hold the system mutex while decoding. `order` points into the
            // copy, which must therefore stay unchanged below.
            KitLock lock(mutex);
            registered = codecs;
        }
        std::vector<const RegisteredCodec*> order;
        const SoundType suggested = exinfo != nullptr ? exinfo->suggestedsoundtype : kSoundTypeUnknown;
        for (const RegisteredCodec& codec : registered)
            if (codec.description.type == suggested)
                order.push_back(&codec);
        for (const RegisteredCodec& codec : registered)
            if (codec.description.type != suggested)
                order.push_back(&codec);
        for (const RegisteredCodec* codec : order)
        {
            CodecState state;
            state.system = &facade;
            state.file = &file;
            // Each codec has to see the file from the start, whatever the previous one read while
            // probing it.
            file.Seek(0);
            // Samples are decoded whole here, so the codec need not keep
            // them compressed.
            result = codec->description.open(&state, mode & ~kModeCreateCompressedSample, exinfo);
            // kErrFormat means that this codec does not know the data and the next may try.
            // Success and any other error both end the search, so a real read error is not hidden
            // by a later codec.
            if (result == kErrFormat)
                continue;
            if (result == kOk)
            {
                sound.type = codec->description.type;
                for (int i = 0; i < state.numsubsounds && result == kOk; ++i)
                {
                    Sound::Impl* sub = KitNew<Sound::Impl>();
                    sub->system = this;
                    sub->parent = &sound;
                    // These bits describe how the parent was opened. The subsound has no source of
                    // its own, only decoded samples.
                    sub->mode = mode & ~(kModeNonBlocking | kModeOpenMemory | kModeOpenMemoryPoint);
                    sub->type = sound.type;
                    // Attached before decoding, so that after a failure FreeSound on the parent
                    // deletes this one as well.
                    sound.subsounds.push_back(sub);
                    result = DecodeCodecSample(state, codec->description, i, *sub);
                }
                // Runs after a failed decode too, and only once no subsound needs the state any
                // more.
                if (codec->description.close != nullptr)
                    codec->description.close(&state);
            }
            break;
        }
        if (result == kErrFormat)
            result = OpenWav(file, sound);
    }
    file.Close();
    // Raw and WAV sounds get a loop over their full length here. A length of 0 is left out because
    // subtracting 1 would wrap.
    if (result == kOk && sound.lengthFrames > 0)
        sound.loopEnd = sound.lengthFrames - 1;
    return result;
}

// Must be called with the system mutex held, since it changes the `sounds` list and may call
// FreeSound. For a non-blocking sound kOk only says that it was queued; the outcome of the load
// shows up in getOpenState, and the caller still has to release a sound that failed.
Result System::Impl::CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo,
                                 Sound** out)
{
    if (out == nullptr)
        return kErrInvalidParam;
    *out = nullptr;
    if ((mode & kModeOpenUser) == 0 && nameOrData == nullptr)
        return kErrInvalidParam;
    Sound::Impl* sound = KitNew<Sound::Impl>();
    if (sound == nullptr)
        return kErrMemory;
    sound->system = this;
    sound->mode = mode;
    if ((mode & (kModeLoopOff | kModeLoopNormal)) == 0)
        sound->mode |= kModeLoopOff;
    if (exinfo != nullptr)
    {
        sound->exinfo = *exinfo;
        sound->hasExinfo = true;
        if (exinfo->inclusionlist != nullptr && exinfo->inclusionlistnum > 0)
        {
            // The struct copy above still points at the caller's list. Pointing it at an owned
            // copy lets the loader read it after the caller's array is gone.
            sound->inclusion.assign(exinfo->inclusionlist, exinfo->inclusionlist + exinfo->inclusionlistnum);
            sound->exinfo.inclusionlist = sound->inclusion.data();
        }
    }
    const bool memoryMode = (mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0;
    const bool nonBlocking = (mode & kModeNonBlocking) != 0;
    if (nameOrData != nullptr && !memoryMode && exinfo != nullptr && exinfo->useropen != nullptr)
        sound->userName = nameOrData;
    else if (nameOrData != nullptr && !memoryMode)
        sound->source = nameOrData;
    // Registered before opening, so that the failure path below can undo everything through
    // FreeSound.
    sounds.push_back(sound);
    if (nonBlocking)
    {
        // The loader may run after the caller's block is gone.
        if (memoryMode && nameOrData != nullptr && exinfo != nullptr)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(nameOrData) + exinfo->fileoffset;
            sound->memoryCopy.assign(bytes, bytes + exinfo->length);
        }
        // Set before the sound enters the queue. In the other order the loader could finish first
        // and this store would put a ready sound back to loading for good.
        sound->openState.store(kOpenStateLoading, std::memory_order_release);
        StartLoader();
        {
            std::lock_guard<std::mutex> lock(loader.mutex);
            loader.queue.push_back(sound);
        }
        loader.wake.notify_one();
        *out = &sound->facade;
        return kOk;
    }
    if (memoryMode && nameOrData != nullptr)
    {
        const uint8_t* bytes =
            reinterpret_cast<const uint8_t*>(nameOrData) + (exinfo != nullptr ? exinfo->fileoffset : 0);
        sound->memoryCopy.assign(bytes, bytes + (exinfo != nullptr ? exinfo->length : 0));
    }
    const Result result = OpenSound(*sound);
    // The decoded samples no longer depend on the source bytes. clear alone would keep the
    // capacity, hence the request to shrink.
    sound->memoryCopy.clear();
    sound->memoryCopy.shrink_to_fit();
    if (result != kOk)
    {
        FreeSound(sound);
        return result;
    }
    *out = &sound->facade;
    return kOk;
}

// Starts the one loader thread at the first non-blocking sound; later calls return early while it
// exists. After StopLoader has joined it, a new call can start another.
void System::Impl::StartLoader()
{
    if (loader.thread.joinable())
        return;
    loader.stop = false;
    loader.thread = std::thread(
        [this]
        {
            std::unique_lock<std::mutex> lock(loader.mutex);
            for (;;)
            {
                loader.wake.wait(lock, [this] { return loader.stop || !loader.queue.empty(); });
                if (loader.stop)
                    return;
                Sound::Impl* sound = loader.queue.front();
                loader.queue.pop_front();
                // Set under the same lock as the removal from the queue, so FreeSound finds a
                // sound either waiting or current, with no gap between the two. The lock is then
                // dropped so that others can queue sounds during the load.
                loader.current = sound;
                lock.unlock();
                WaitWhileLoaderHeld(loader.stop, lock);
                // The sound is not reachable by others until its state says ready.
                const Result result = OpenSound(*sound);
                sound->openResult = result;
                sound->memoryCopy.clear();
                // Must be the last write to the sound. The release store pairs with the acquire
                // loads in the Sound methods, so a thread that sees ready also sees the finished
                // samples and result.
                sound->openState.store(result == kOk ? kOpenStateReady : kOpenStateError,
                                       std::memory_order_release);
                lock.lock();
                // Until this point FreeSound holds back from deleting the sound, so the loader may
                // not touch it afterwards.
                loader.current = nullptr;
                loader.done.notify_all();
            }
        });
}

// Fails the sounds still queued with kErrNotReady, lets a load in progress finish and joins the
// thread. The caller must not hold the system mutex: OpenSound may need it, and the join would
// then wait forever.
void System::Impl::StopLoader()
{
    if (!loader.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(loader.mutex);
        loader.stop = true;
        for (Sound::Impl* sound : loader.queue)
        {
            sound->openResult = kErrNotReady;
            sound->openState.store(kOpenStateError, std::memory_order_release);
        }
        loader.queue.clear();
    }
    loader.wake.notify_all();
    loader.thread.join();
}

// Deletes a sound with its subsounds, first making sure that neither the loader nor a channel
// still uses them. The caller must hold the system mutex exactly once, because the wait below
// unlocks it a single time and a second level would keep the loader blocked.
void System::Impl::FreeSound(Sound::Impl* sound)
{
    {
        // A sound still waiting to load leaves the queue; one being loaded
        // is waited for.
        std::unique_lock<std::mutex> lock(loader.mutex);
        loader.queue.erase(std::remove(loader.queue.begin(), loader.queue.end(), sound), loader.queue.end());
        // A loop, since the wakeup may be spurious or concern another sound.
        while (loader.current == sound)
        {
            // The loader may need this mutex in OpenSound to finish the very load being waited
            // for.
            mutex.unlock();
            loader.done.wait(lock);
            // The loader mutex is given up before the system mutex is retaken, to keep the order
            // used in CreateSound. Taking them the other way round could deadlock with a thread
            // that is queueing a sound.
            lock.unlock();
            mutex.lock();
            lock.lock();
        }
    }
    // Channels on the sound or on one of its subsounds are stopped first. This has to precede the
    // deletions, as the test reads the parent through channel->sound.
    for (Channel::Impl* channel : channels)
    {
        if (channel->inUse && channel->sound != nullptr &&
            (channel->sound == sound || channel->sound->parent == sound))
        {
            channel->ended = false;
            StopChannel(*channel, false);
        }
    }
    for (Sound::Impl* sub : sound->subsounds)
    {
        for (Channel::Impl* channel : channels)
        {
            if (channel->inUse && channel->sound == sub)
                StopChannel(*channel, false);
        }
        KitDelete(sub);
    }
    sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
    KitDelete(sound);
}

// When ConsumeFault reports a fault, its Result is returned before anything is created and
// `*sound` is left as it was. The stream bit is cleared even if the caller passed it.
Result System::createSound(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo,
                           Sound** sound)
{
    KitLock lock(m_Impl->mutex);
    Result fault = kOk;
    if (ConsumeFault(KitCall::CreateSound, &fault))
        return fault;
    return m_Impl->CreateSound(nameOrData, mode & ~kModeCreateStream, exinfo, sound);
}

// Follows the same path as createSound with the stream bit set; OpenSound does not branch on that
// bit, so the samples are still decoded in full at opening.
Result System::createStream(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo,
                            Sound** sound)
{
    KitLock lock(m_Impl->mutex);
    return m_Impl->CreateSound(nameOrData, mode | kModeCreateStream, exinfo, sound);
}

// ---------------------------------------------------------------------------
// Sound.

Result Sound::release()
{
    System::Impl* system = m_Impl->system;
    KitLock lock(system->mutex);
    Result fault = kOk;
    if (ConsumeFault(KitCall::SoundRelease, &fault))
        return fault;
    // Subsounds belong to their parent and are deleted with it. Releasing one alone would leave a
    // dangling pointer in the parent's list.
    if (m_Impl->parent != nullptr)
        return kErrInvalidParam;
    // Deletes m_Impl, so nothing may be read through it afterwards. The lock stays valid because
    // its mutex belongs to the system.
    system->FreeSound(m_Impl);
    return kOk;
}

// Can be polled while loading without waiting for the system mutex, which is taken only to fetch
// the error. Progress is coarse: 0 until the sound is ready, then 100. The return value carries
// the load's error; a sound still loading returns kOk.
Result Sound::getOpenState(OpenState* state, unsigned int* percentBuffered, bool* starving)
{
    const int current = m_Impl->openState.load(std::memory_order_acquire);
    if (state != nullptr)
        *state = static_cast<OpenState>(current);
    if (percentBuffered != nullptr)
        *percentBuffered = current == kOpenStateReady ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    if (current == kOpenStateError)
    {
        KitLock lock(m_Impl->system->mutex);
        return m_Impl->openResult;
    }
    return kOk;
}

// Runs `body` under the system mutex once the sound is ready. It declares a variable and ends in a
// return, so it must be the last statement of a method and cannot sit under an if without braces.
// Commas in `body` must be inside parentheses, or the preprocessor takes them as further
// arguments.
#define SOUND_READY_CALL(body)                                                                               \
    KitLock lock(m_Impl->system->mutex);                                                                     \
    if (m_Impl->openState.load(std::memory_order_acquire) != kOpenStateReady)                                \
        return kErrNotReady;                                                                                 \
    body;                                                                                                    \
    return kOk

Result Sound::getNumSubSounds(int* count)
{
    SOUND_READY_CALL(*count = static_cast<int>(m_Impl->subsounds.size()));
}

Result Sound::getSubSound(int index, Sound** sound)
{
    KitLock lock(m_Impl->system->mutex);
    if (m_Impl->openState.load(std::memory_order_acquire) != kOpenStateReady)
        return kErrNotReady;
    if (index < 0 || index >= static_cast<int>(m_Impl->subsounds.size()))
        return kErrInvalidParam;
    *sound = &m_Impl->subsounds[static_cast<size_t>(index)]->facade;
    return kOk;
}

// Reports the samples as held in memory, hence always 32 bits: a file with 16-bit samples shows up
// as float. Null outputs are skipped.
Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    SOUND_READY_CALL(if (type != nullptr)* type = m_Impl->type;
                     if (format != nullptr)* format = m_Impl->format;
                     if (channels != nullptr)* channels = m_Impl->channels; if (bits != nullptr)* bits = 32);
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SOUND_READY_CALL(if (frequency != nullptr)* frequency = m_Impl->frequency;
                     if (volume != nullptr)* volume = m_Impl->defaultVolume;
                     if (pan != nullptr)* pan = m_Impl->defaultPan;
                     if (priority != nullptr)* priority = m_Impl->defaultPriority);
}

Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    // Written as a negated comparison so that a NaN frequency is refused too. The frequency must
    // be positive because getLength divides by it.
    if (!(frequency > 0.0f) || volume < 0.0f || pan < -1.0f || pan > 1.0f || priority < 0 || priority > 256)
        return kErrInvalidParam;
    SOUND_READY_CALL(m_Impl->frequency = frequency; m_Impl->defaultVolume = volume; m_Impl->defaultPan = pan;
                     m_Impl->defaultPriority = priority);
}

Result Sound::getLength(unsigned int* length, TimeUnit unit)
{
    KitLock lock(m_Impl->system->mutex);
    if (m_Impl->openState.load(std::memory_order_acquire) != kOpenStateReady)
        return kErrNotReady;
    if (unit == kTimeUnitPCM)
        *length = m_Impl->lengthFrames;
    else if (unit == kTimeUnitMs)
        *length = static_cast<unsigned int>(m_Impl->lengthFrames * 1000.0 / m_Impl->frequency);
    else if (unit == kTimeUnitPCMBytes)
        *length = m_Impl->lengthFrames * static_cast<unsigned int>(m_Impl->channels) * 4u;
    else
        return kErrInvalidParam;
    return kOk;
}

Result Sound::setLoopPoints(unsigned int start, TimeUnit startUnit, unsigned int end, TimeUnit endUnit)
{
    KitLock lock(m_Impl->system->mutex);
    if (m_Impl->openState.load(std::memory_order_acquire) != kOpenStateReady)
        return kErrNotReady;
    // The end is inclusive and must lie after the start, so a full loop over 1000 frames is 0 to
    // 999, and a loop of one frame is refused.
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM || start >= end || end >= m_Impl->lengthFrames)
        return kErrInvalidParam;
    m_Impl->loopStart = start;
    m_Impl->loopEnd = end;
    return kOk;
}

Result Sound::getLoopPoints(unsigned int* start, TimeUnit startUnit, unsigned int* end, TimeUnit endUnit)
{
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM)
        return kErrInvalidParam;
    SOUND_READY_CALL(*start = m_Impl->loopStart; *end = m_Impl->loopEnd);
}

// Changes only the loop and 3D bits and ignores the rest. Giving neither loop bit keeps the
// current loop setting, while giving both is an error. If kMode3D and 0x8 are both given, kMode3D
// wins.
Result Sound::setMode(uint32_t mode)
{
    const uint32_t loopBits = kModeLoopOff | kModeLoopNormal;
    if ((mode & loopBits) == loopBits)
        return kErrInvalidParam;
    SOUND_READY_CALL(if ((mode & loopBits) != 0) m_Impl->mode =
                         (m_Impl->mode & ~loopBits) | (mode & loopBits);
                     if ((mode & kMode3D) != 0) m_Impl->mode |= kMode3D;
                     else if ((mode & 0x8) != 0) m_Impl->mode &= ~kMode3D);
}

Result Sound::getMode(uint32_t* mode)
{
    SOUND_READY_CALL(*mode = m_Impl->mode);
}

Result Sound::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    // snprintf cuts a long name and still ends it with a null: a length of 5 leaves four
    // characters.
    SOUND_READY_CALL(std::snprintf(name, static_cast<size_t>(length), "%s", m_Impl->name.c_str()));
}

Result Sound::getNumSyncPoints(int* count)
{
    SOUND_READY_CALL(*count = static_cast<int>(m_Impl->syncPoints.size()));
}

// Works while the sound is still loading, since OpenSound does not touch the sync points. They are
// kept in the order they were added.
Result Sound::addSyncPoint(unsigned int offset, TimeUnit unit, const char* name)
{
    if (unit != kTimeUnitPCM)
        return kErrInvalidParam;
    KitLock lock(m_Impl->system->mutex);
    m_Impl->syncPoints.push_back(SyncPoint{offset, name != nullptr ? name : ""});
    return kOk;
}

// Hands out a direct pointer into the float samples, with offset and lengths in frames. The range
// is cut at the end and does not wrap, so the second part is always empty: 200 frames from 900 of
// 1000 give a `len1` of 100. The mutex is released on return and not held until unlock.
Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                   unsigned int* len2)
{
    KitLock guard(m_Impl->system->mutex);
    if (m_Impl->openState.load(std::memory_order_acquire) != kOpenStateReady)
        return kErrNotReady;
    if (offset >= m_Impl->lengthFrames || length == 0)
        return kErrInvalidParam;
    const unsigned int frames = std::min(length, m_Impl->lengthFrames - offset);
    *ptr1 = m_Impl->pcm.data() + static_cast<size_t>(offset) * static_cast<size_t>(m_Impl->channels);
    *len1 = frames;
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    return kOk;
}

Result Sound::unlock(void*, void*, unsigned int, unsigned int)
{
    // Nothing to write back, because the caller worked on the sound's own memory.
    return kOk;
}

// Copies interleaved floats, so `buffer` needs room for `frames` times the channel count. A
// request for 200 frames at 900 of 1000 copies 100, leaves the rest of the buffer as it was and
// returns kErrFileEof.
Result Sound::readData(unsigned int offsetFrames, float* buffer, unsigned int frames,
                       unsigned int* framesRead)
{
    KitLock guard(m_Impl->system->mutex);
    if (m_Impl->openState.load(std::memory_order_acquire) != kOpenStateReady)
        return kErrNotReady;
    const unsigned int available =
        offsetFrames < m_Impl->lengthFrames ? m_Impl->lengthFrames - offsetFrames : 0;
    const unsigned int count = std::min(frames, available);
    const size_t width = static_cast<size_t>(m_Impl->channels);
    std::copy(m_Impl->pcm.begin() + static_cast<std::ptrdiff_t>(offsetFrames * width),
              m_Impl->pcm.begin() + static_cast<std::ptrdiff_t>((offsetFrames + count) * width), buffer);
    if (framesRead != nullptr)
        *framesRead = count;
    return count < frames ? kErrFileEof : kOk;
}

// The pointer is only stored and handed back. It can be set in any open state, for example while
// the sound is loading.
Result Sound::setUserData(void* data)
{
    KitLock guard(m_Impl->system->mutex);
    m_Impl->userData = data;
    return kOk;
}

Result Sound::getUserData(void** data)
{
    KitLock guard(m_Impl->system->mutex);
    *data = m_Impl->userData;
    return kOk;
}

// Needs no lock, as CreateSound and OpenSound set the system pointer before the sound can be
// reached and it does not change here afterwards.
Result Sound::getSystemObject(System** system)
{
    *system = &m_Impl->system->facade;
    return kOk;
}
} // namespace audiokit
