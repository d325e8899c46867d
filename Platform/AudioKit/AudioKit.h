#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The audio kit: a software mixer. A System owns an output (manual, no-sound
// or a WAV file), a tree of channel groups whose units are DSPs with ordered
// inputs, the sounds it has created and the channels that play them.
//
// Threading contract: every call below takes the system's kit mutex (a
// recursive one), so it may be made from any thread; the host makes them on
// its main thread. The mixer runs on the no-sound and WAV outputs' own thread
// (paced by the DSP clock), or on the caller's thread in System::advance for
// the manual output; it calls the DSP read callbacks and the 3D rolloff
// callback with the kit mutex held. Non-blocking sounds are opened on the
// system's loader thread, which calls the file callbacks and the codecs.
// The channel-end callback and the system callback run inside System::update.
// Memory callbacks may be called from any of these threads.
namespace audiokit
{
typedef int Result;

// Result codes the host relies on.
enum : Result
{
    kOk = 0,
    kErrChannelStolen = 10,
    kErrFileBad = 19,
    kErrFileEof = 22,
    kErrFileCouldNotSeek = 20,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInvalidHandle = 33,
    kErrInvalidObject = 36,
    kErrInvalidParam = 37,
    kErrInvalidPosition = 38,
    kErrMemory = 43,
    kErrNeedsSoftware = 44,
    kErrNotReady = 46,
    // A sound or DSP connection that is not ready yet (a deferred start).
    kErrNotReadyConnection = 54,
    kErrOutputInit = 60,
    kErrTooManyChannels = 77,
    kErrUnsupported = 80,
    kErrFault = 95,
};
// The kit's text for a result ("Unknown error." above 95).
const char* ErrorText(Result result);

// Mode bits of sounds and channels.
enum : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode3D = 0x10,
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeAccurateTime = 0x4000,
    kModeMpegSearch = 0x8000,
    kModeNonBlocking = 0x10000,
    kModeIgnoreTags = 0x2000000,
    kModeLowMemory = 0x08000000,
    kModeOpenMemoryPoint = 0x10000000,
};

enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
    kFormatImaAdpcm = 7,
    kFormatMpeg = 11,
    kFormatVorbis = 15,
};

enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeRaw = 1,
    kSoundTypeWav = 2,
    kSoundTypeUser = 3,
    kSoundTypeSampleBank = 8,
};

enum OutputType : int
{
    kOutputAutodetect = 0,
    kOutputNoSound = 1,
    kOutputWavWriter = 2,
    kOutputManual = 3,
};

enum OpenState : int
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

enum TimeUnit : uint32_t
{
    kTimeUnitMs = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4,
    kTimeUnitRawBytes = 8,
};

// Delay kinds of Channel::setDelay, each a DSP-clock tick: 1 the channel
// starts there, 2 it ends there, 3 it pauses itself there.
enum DelayType : int
{
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
    kDelayDSPClockPause = 3,
};

enum ChannelIndex : int
{
    kChannelFree = -1,
    kChannelReuse = -2,
};

enum SystemCallbackType : int
{
    kSystemCallbackDeviceListChanged = 0,
};

enum DSPType : int
{
    kDSPTypeUnknown = 0,
    kDSPTypeMixer = 1,
    kDSPTypeLowPass = 4,
    kDSPTypeHighPass = 6,
    kDSPTypeEcho = 7,
    kDSPTypeSfxReverb = 19,
};

constexpr int kMaxChannels = 8;
constexpr int kMaxSoundChannels = 16;

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
struct DSPState;

typedef void* (*MemoryAllocCallback)(unsigned int size, uint32_t type, const char* source);
typedef void* (*MemoryReallocCallback)(void* block, unsigned int size, uint32_t type, const char* source);
typedef void (*MemoryFreeCallback)(void* block, uint32_t type, const char* source);

typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                   void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                   void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned int position, void* userData);

typedef Result (*SystemCallback)(System* system, int type, void* data1, void* data2);
typedef float (*Rolloff3DCallback)(Channel* channel, float distance);
typedef Result (*ChannelEndCallback)(Channel* channel);

// Memory: every allocation of the kit goes through these once set (before
// the first System_Create); `typeMask` selects the memory types routed.
Result Memory_Initialize(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free,
                         uint32_t typeMask);
Result Debug_SetLevel(int level);
Result System_Create(System** system);

struct Vector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// What a DSP read callback sees: the unit and its user data.
struct DSPState
{
    DSP* instance;
    void* plugindata;
};

typedef Result (*DSPCreateCallback)(DSPState* state);
typedef Result (*DSPReleaseCallback)(DSPState* state);
typedef Result (*DSPResetCallback)(DSPState* state);
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned int length, int inChannels,
                                  int outChannels);
typedef Result (*DSPSetPositionCallback)(DSPState* state, unsigned int position);
typedef Result (*DSPSetParamCallback)(DSPState* state, int index, float value);
typedef Result (*DSPGetParamCallback)(DSPState* state, int index, float* value, char* valueText);

struct DSPParameterDesc
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

// The published DSP description (136 bytes).
struct DSPDescription
{
    char name[32];
    unsigned int version;
    int channels;
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;
    DSPReadCallback read;
    DSPSetPositionCallback setposition;
    int numparameters;
    DSPParameterDesc* paramdesc;
    DSPSetParamCallback setparameter;
    DSPGetParamCallback getparameter;
    void* config;
    void* configupdate;
    void* userdata;
};
static_assert(sizeof(DSPDescription) == 136, "the DSP description is a published layout");
static_assert(sizeof(DSPParameterDesc) == 56, "the parameter description is a published layout");

// A sample's description as a codec reports it.
struct WaveFormat
{
    char name[256];
    SoundFormat format = kFormatNone;
    int channels = 0;
    int frequency = 0;
    unsigned int lengthbytes = 0;
    unsigned int lengthpcm = 0;
    int blockalign = 0;
    int loopstart = 0;
    int loopend = 0;
    uint32_t mode = 0;
    uint32_t channelmask = 0;
};

struct CodecState;
typedef Result (*CodecOpenCallback)(CodecState* codec, uint32_t mode, const struct CreateSoundExInfo* exinfo);
typedef Result (*CodecCloseCallback)(CodecState* codec);
typedef Result (*CodecReadCallback)(CodecState* codec, void* buffer, unsigned int size,
                                    unsigned int* bytesRead);
typedef Result (*CodecSetPositionCallback)(CodecState* codec, int subsound, unsigned int position,
                                           TimeUnit unit);
typedef Result (*CodecGetPositionCallback)(CodecState* codec, unsigned int* position, TimeUnit unit);
typedef Result (*CodecSoundCreateCallback)(CodecState* codec, int subsound, Sound* sound);
typedef Result (*CodecGetWaveFormatCallback)(CodecState* codec, int index, WaveFormat* format);
typedef Result (*CodecResetCallback)(CodecState* codec);
typedef Result (*CodecCanPointCallback)(CodecState* codec);
typedef Result (*CodecGetMemoryUsedCallback)(CodecState* codec, unsigned int* bytes);
typedef Result (*CodecGetCodecDataCallback)(CodecState* codec, int index, const void** data,
                                            unsigned int* size);

struct CodecDescription
{
    const char* name;
    unsigned int version;
    SoundType type;
    CodecOpenCallback open;
    CodecCloseCallback close;
    CodecReadCallback read;
    CodecSetPositionCallback setposition;
    CodecGetPositionCallback getposition;
    CodecSoundCreateCallback soundcreate;
    CodecGetWaveFormatCallback getwaveformat;
    CodecResetCallback reset;
    CodecCanPointCallback canpoint;
    CodecGetMemoryUsedCallback getmemoryused;
    CodecGetCodecDataCallback getcodecdata;
};

// What a codec gets from the kit while a sound is open: the file (read and
// seek relative to the sound's start), the subsound count it exposes, its
// own data and the system's services.
struct CodecState
{
    int numsubsounds = 0;
    void* plugindata = nullptr;
    System* system = nullptr;
    // The format of the data `read` hands back for the current subsound.
    WaveFormat waveformat;
    Result fileRead(void* buffer, unsigned int size, unsigned int* bytesRead);
    Result fileSeek(unsigned int position);
    unsigned int fileSize() const;
    // Internal: the kit's file reader of this sound.
    struct KitFile* file = nullptr;
};

// A channel's reverb send (levels in millibels).
struct ReverbChannelProperties
{
    int Direct = 0;
    int Room = 0;
    uint32_t Flags = 0;
    DSP* ConnectionPoint = nullptr;
};

struct CreateSoundExInfo
{
    int cbsize = sizeof(CreateSoundExInfo);
    unsigned int length = 0;
    unsigned int fileoffset = 0;
    int numchannels = 0;
    int defaultfrequency = 0;
    SoundFormat format = kFormatNone;
    int numsubsounds = 0;
    const int* inclusionlist = nullptr;
    int inclusionlistnum = 0;
    SoundType suggestedsoundtype = kSoundTypeUnknown;
    void* userdata = nullptr;
    // The sound's own file callbacks (all four, or none: the system's).
    FileOpenCallback useropen = nullptr;
    FileCloseCallback userclose = nullptr;
    FileReadCallback userread = nullptr;
    FileSeekCallback userseek = nullptr;
    // The size of the decode buffer of a stream, in bytes (0: the default).
    unsigned int decodebuffersize = 0;
};

// Extra start-up data of the output (the audio-session category and flags).
struct OutputExtraData
{
    uint32_t category = 1;
    uint8_t forceSpeakerOutput = 0;
    uint8_t allowMixing = 1;
};

// Channels of a speaker mode (1 mono ... 6 7.1; 7 a stereo matrix mix).
int SpeakerModeChannels(int speakerMode);

class DSPConnection;

class DSP
{
public:
    Result release();
    Result getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight);
    Result getNumInputs(int* count);
    Result getNumOutputs(int* count);
    Result getInput(int index, DSP** input, DSPConnection** connection);
    Result getOutput(int index, DSP** output, DSPConnection** connection);
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectFrom(DSP* target);
    Result disconnectAll(bool inputs, bool outputs);
    Result remove();
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setActive(bool active);
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value, char* valueText, int length);
    Result reset();
    Result setUserData(void* data);
    Result getUserData(void** data);
    Result getSystemObject(System** system);

    struct Impl;
    Impl* impl() { return m_Impl; }
    explicit DSP(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getDSPHead(DSP** dsp);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setMute(bool mute);
    Result getName(char* name, int length);
    Result getNumChannels(int* count);
    Result getParentGroup(ChannelGroup** group);
    Result setUserData(void* data);
    Result getUserData(void** data);

    struct Impl;
    Impl* impl() { return m_Impl; }
    explicit ChannelGroup(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

class Sound
{
public:
    Result release();
    Result getOpenState(OpenState* state, unsigned int* percentBuffered, bool* starving);
    Result getNumSubSounds(int* count);
    Result getSubSound(int index, Sound** sound);
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result setDefaults(float frequency, float volume, float pan, int priority);
    Result getLength(unsigned int* length, TimeUnit unit);
    Result setLoopPoints(unsigned int start, TimeUnit startUnit, unsigned int end, TimeUnit endUnit);
    Result getLoopPoints(unsigned int* start, TimeUnit startUnit, unsigned int* end, TimeUnit endUnit);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result getName(char* name, int length);
    Result getNumSyncPoints(int* count);
    Result addSyncPoint(unsigned int offset, TimeUnit unit, const char* name);
    // The PCM frames of a sample as floats, interleaved (user sounds are
    // filled this way); length in frames.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    // Reads decoded frames as interleaved floats from frame `offset`.
    Result readData(unsigned int offsetFrames, float* buffer, unsigned int frames, unsigned int* framesRead);
    Result setUserData(void* data);
    Result getUserData(void** data);
    Result getSystemObject(System** system);

    struct Impl;
    Impl* impl() { return m_Impl; }
    explicit Sound(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

class Channel
{
public:
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result getPan(float* pan);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPriority(int priority);
    Result getPriority(int* priority);
    Result setPosition(unsigned int position, TimeUnit unit);
    Result getPosition(unsigned int* position, TimeUnit unit);
    Result setDelay(DelayType type, unsigned int high, unsigned int low);
    Result getDelay(DelayType type, unsigned int* high, unsigned int* low);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setLoopCount(int count);
    Result setLoopPoints(unsigned int start, TimeUnit startUnit, unsigned int end, TimeUnit endUnit);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DDopplerLevel(float level);
    Result set3DPanLevel(float level);
    Result set3DSpread(float angle);
    Result set3DConeOrientation(const Vector* orientation);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    Result setCallback(ChannelEndCallback callback);
    Result isPlaying(bool* playing);
    Result isVirtual(bool* isVirtual);
    Result getCurrentSound(Sound** sound);
    Result getDSPHead(DSP** dsp);
    Result getAudibility(float* audibility);
    Result setUserData(void* data);
    Result getUserData(void** data);
    Result getIndex(int* index);

    struct Impl;
    // A handle of one playback: once the voice is taken for another
    // playback, its calls report kErrChannelStolen.
    Channel(Impl* impl, uint32_t generation) : m_Impl(impl), m_Generation(generation) {}
    Impl* impl() const { return m_Impl; }
    uint32_t generation() const { return m_Generation; }

private:
    Impl* m_Impl;
    uint32_t m_Generation;
};

class System
{
public:
    Result release();
    Result close();
    Result init(int maxChannels, uint32_t flags, void* extraDriverData);
    Result update();

    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    // The WAV-writer output's file (set before init).
    Result setOutputFileName(const char* path);
    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
    Result setSpeakerMode(int speakerMode);
    Result getSpeakerMode(int* speakerMode);
    Result setDSPBufferSize(unsigned int length, int count);
    Result getDSPBufferSize(unsigned int* length, int* count);
    Result setSoftwareFormat(int sampleRate, SoundFormat format, int outputChannels, int maxInputChannels,
                             int resampler);
    Result getSoftwareFormat(int* sampleRate, SoundFormat* format, int* outputChannels, int* maxInputChannels,
                             int* resampler, int* bits);
    Result setSoftwareChannels(int count);
    Result setStreamBufferSize(unsigned int size, TimeUnit unit);
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                         FileSeekCallback seek, void* asyncRead, void* asyncCancel, int blockAlign);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(Rolloff3DCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward,
                                   Vector* up);
    Result getDSPClock(unsigned int* high, unsigned int* low);
    Result getChannelsPlaying(int* count);

    Result registerCodec(const CodecDescription* description, unsigned int* handle, unsigned int priority);
    Result createSound(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Result createStream(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo,
                        Sound** sound);
    Result playSound(ChannelIndex index, Sound* sound, bool paused, Channel** channel);
    Result getChannel(int index, Channel** channel);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    Result getDSPHead(DSP** dsp);
    Result lockDSP();
    Result unlockDSP();
    Result setUserData(void* data);
    Result getUserData(void** data);

    // The manual output: mixes `frames` frames on the calling thread and
    // copies them (interleaved floats, output channels wide) to `out` when
    // it is not null. Fails with kErrUnsupported on other outputs.
    Result advance(unsigned int frames, float* out);

    struct Impl;
    Impl* impl() { return m_Impl; }
    explicit System(Impl* impl) : m_Impl(impl) {}

private:
    Impl* m_Impl;
};

// The WAV writer's clock, process-wide, read by each system at its init: a
// function giving the seconds since the clock's origin. While one is set the
// WAV-writer output runs no thread of its own: each System::update mixes and
// writes the mix up to the clock's time (sample offset = seconds x rate), so
// that the file follows a clock the caller keeps (a player on a virtual
// clock writes each frame's span of sound in that frame). Called on the
// thread that calls update; null (the default) paces the writer by the
// system's own clock.
using WavWriterClock = double (*)();
void SetWavWriterClock(WavWriterClock clock);

// Test switches, process-wide (reset with ResetTestSwitches).
enum class KitCall : int
{
    SystemCreate,
    GetNumDrivers,
    GetDriverCaps,
    SetOutput,
    SetSpeakerMode,
    SetDSPBufferSize,
    GetSoftwareFormat,
    SetSoftwareFormat,
    SetSoftwareChannels,
    Init,
    SetDriver,
    SetStreamBufferSize,
    SetCallback,
    Set3DRolloffCallback,
    GetMasterChannelGroup,
    CreateChannelGroup,
    AddGroup,
    CreateDSP,
    CreateSound,
    PlaySound,
    SoundRelease,
    Count,
};
// The next `count` calls of `call` (-1 every call) fail with `result`.
void InjectFault(KitCall call, Result result, int count = -1);
// Calls of `call` made since the last reset.
int CallCount(KitCall call);
// The drivers the kit reports (0 by default) with their speaker mode and
// output; autodetect picks that output when there is a driver.
void SetTestDrivers(int count, int speakerMode, OutputType output);
// The system callback of type 0 runs at the next System::update.
void SignalDeviceListChanged(System* system);
// While held, the loader thread opens no sound (non-blocking opens stay in
// state loading); releasing lets it go on.
void HoldLoader(bool held);
// While on, every setter of a channel (also failing ones) is recorded as a
// line like "setVolume 0.5"; taking the log empties it.
void RecordChannelCalls(bool on);
std::vector<std::string> TakeChannelCallLog();
// On by default: a voice at the output rate on a whole frame mixes by copying
// its frames. Off, it steps frame by frame like a resampled voice (tests
// compare the two mixes).
void MixOutputRateVoicesByCopy(bool on);
void ResetTestSwitches();

// Decoders the kit offers its codecs.
// IMA ADPCM, 36-byte blocks of 64 frames per channel (4-byte header: the
// 16-bit predictor and the step index, then 32 bytes of 4-bit codes, low
// nibble first). `interleavedChannels` 1 or 2: a block holds the channels'
// 4-byte groups in turn after their headers.
void DecodeImaAdpcmBlock(const uint8_t* block, int channels, int16_t* out);
// The encoder the writer uses (whole blocks; the last one padded with silence).
void EncodeImaAdpcmBlock(const int16_t* in, int channels, uint8_t* block);

// MPEG audio (layer III frames of 1152 frames): compressed bytes in, 16-bit
// interleaved PCM out at the stream's own rate and channel count.
class MpegDecoder;
MpegDecoder* MpegDecoderCreate();
void MpegDecoderRelease(MpegDecoder* decoder);
// Forgets buffered input and output (a new stream follows).
Result MpegDecoderReset(MpegDecoder* decoder);
// Feeds `inSize` bytes (0 to drain) and writes up to `maxBytes` of PCM;
// `produced` is the byte count written (0 when more input is needed).
Result MpegDecoderDecode(MpegDecoder* decoder, const void* in, size_t inSize, void* out, size_t maxBytes,
                         size_t* produced);

// Vorbis: streams whose headers are stripped. A stream's setup is known by
// its CRC: a bank registers it with its channels and rate, and the setup
// data in the kit's form (a 32-bit little-endian size, the identification
// packet, then the setup packet); a bank that carries only the CRC uses a
// setup registered before. Registrations are counted per CRC.
class VorbisDecoder;
Result VorbisRegisterSetup(uint32_t crc, int channels, int rate, const void* setup, size_t size);
void VorbisReleaseSetup(uint32_t crc);
bool VorbisHasSetup(uint32_t crc);
// Null when no setup of that CRC is registered or it does not parse.
VorbisDecoder* VorbisDecoderCreate(uint32_t crc);
void VorbisDecoderRelease(VorbisDecoder* decoder);
Result VorbisDecoderReset(VorbisDecoder* decoder);
// One audio packet in; its 16-bit interleaved frames out (at most
// `maxFrames`, the rest kept for the next call with a null packet).
Result VorbisDecoderPacket(VorbisDecoder* decoder, const void* packet, size_t size, int16_t* out,
                           size_t maxFrames, size_t* frames);
// The kit's setup data of a stream from its three header packets.
void VorbisMakeSetupData(const void* identification, size_t identificationSize, const void* setup,
                         size_t setupSize, void* out);

} // namespace audiokit
