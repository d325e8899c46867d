#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

// The kit's inner records. Every field below is guarded by the system's kit
// mutex unless its comment says otherwise.
namespace audiokit
{
// Memory types the kit hands its memory callbacks.
enum : uint32_t
{
    kMemoryTypeStreamFile = 0x1,
    kMemoryTypeStreamDecode = 0x2,
    kMemoryTypeSample = 0x4,
    kMemoryTypeDSPBuffer = 0x8,
    kMemoryTypeNormal = 0x100,
};

void* KitAllocate(size_t size, uint32_t type);
void KitFree(void* block, uint32_t type);

// Container memory goes through the host's callbacks.
template <class T, uint32_t kType = kMemoryTypeNormal> struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template <class U> KitAllocator(const KitAllocator<U, kType>&) {}
    T* allocate(size_t count)
    {
        void* block = KitAllocate(count * sizeof(T), kType);
        if (block == nullptr)
            std::abort();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { KitFree(block, kType); }
    template <class U> struct rebind
    {
        typedef KitAllocator<U, kType> other;
    };
    bool operator==(const KitAllocator&) const { return true; }
    bool operator!=(const KitAllocator&) const { return false; }
};
template <class T, uint32_t kType = kMemoryTypeNormal>
using KitVector = std::vector<T, KitAllocator<T, kType>>;

template <class T, class... Args> T* KitNew(Args&&... args)
{
    void* block = KitAllocate(sizeof(T), kMemoryTypeNormal);
    if (block == nullptr)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}
template <class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, kMemoryTypeNormal);
}

bool ConsumeFault(KitCall call, Result* result);
// Adds a channel call to the test call log while it records.
void LogChannelCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether channel calls are being recorded: callers that build text for the
// record check it first.
bool ChannelCallsRecorded();
// Blocks the loader thread while a test holds it (until the loader stops).
void WaitWhileLoaderHeld(const bool& stop, std::unique_lock<std::mutex>& lock);

// A sound's bytes: a memory block or a file through the system's callbacks
// (or the C library when none are set).
struct KitFile
{
    System::Impl* system = nullptr;
    const uint8_t* memory = nullptr;
    void* handle = nullptr;
    std::FILE* stdFile = nullptr;
    unsigned int base = 0;
    unsigned int size = 0;
    unsigned int position = 0;
    // The file callbacks in use: the sound's own, else the system's.
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    FileSeekCallback seek = nullptr;
    void* userData = nullptr;

    Result Open(System::Impl& system, const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo);
    void Close();
    Result Read(void* buffer, unsigned int count, unsigned int* countRead);
    Result Seek(unsigned int offset);
};

enum class UnitKind
{
    Mixer,
    Custom,
    Voice,
    Reverb,
};

struct DSP::Impl
{
    System::Impl* system = nullptr;
    DSP facade{this};
    UnitKind kind = UnitKind::Mixer;
    DSPDescription description{};
    DSPState state{};
    void* userData = nullptr;
    bool bypass = false;
    bool active = true;
    Channel::Impl* voice = nullptr;
    ChannelGroup::Impl* group = nullptr;
    KitVector<DSP::Impl*> inputs;
    DSP::Impl* output = nullptr;
    KitVector<float, kMemoryTypeDSPBuffer> in;
    KitVector<float, kMemoryTypeDSPBuffer> out;
    uint64_t processedAt = ~0ull;
    // The last block's output: `out`, or the block of the one input that
    // sounded into a mixer (passed on without a copy). Every unit feeds one
    // output, so the unit that takes the block is its only reader: a callback
    // unit with one sounding input reads it there as its input.
    float* block = nullptr;
    // The last block's output is all zeros (a voice that did not play, a
    // mixer nothing sounded into, the reverb): the unit it feeds skips it.
    bool silent = true;
};

struct ChannelGroup::Impl
{
    System::Impl* system = nullptr;
    ChannelGroup facade{this};
    std::string name;
    DSP::Impl* head = nullptr;
    DSP::Impl* mixTarget = nullptr;
    ChannelGroup::Impl* parent = nullptr;
    KitVector<ChannelGroup::Impl*> children;
    float volume = 1.0f;
    bool paused = false;
    bool mute = false;
    void* userData = nullptr;
};

struct SyncPoint
{
    unsigned int frame;
    std::string name;
};

struct Sound::Impl
{
    System::Impl* system = nullptr;
    Sound facade{this};
    std::string name;
    uint32_t mode = 0;
    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kFormatNone;
    int channels = 0;
    float frequency = 48000.0f;
    float defaultVolume = 1.0f;
    float defaultPan = 0.0f;
    int defaultPriority = 128;
    unsigned int lengthFrames = 0;
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    KitVector<float, kMemoryTypeSample> pcm;
    KitVector<Sound::Impl*> subsounds;
    Sound::Impl* parent = nullptr;
    std::vector<SyncPoint> syncPoints;
    void* userData = nullptr;
    std::atomic<int> openState{kOpenStateReady};
    Result openResult = kOk;
    // Copies of the open's arguments for the loader thread.
    std::string source;
    // With the sound's own file callbacks the name is the caller's token,
    // handed to its open callback as it is.
    const char* userName = nullptr;
    std::vector<uint8_t> memoryCopy;
    CreateSoundExInfo exinfo{};
    bool hasExinfo = false;
    std::vector<int> inclusion;
};

struct Channel::Impl
{
    System::Impl* system = nullptr;
    int index = 0;
    uint32_t generation = 1;
    // The generation whose voice was taken for another playback.
    uint32_t stolenGeneration = 0;
    bool inUse = false;
    bool playing = false;
    bool ended = false;
    bool isVirtual = false;
    Sound::Impl* sound = nullptr;
    ChannelGroup::Impl* group = nullptr;
    DSP::Impl* unit = nullptr;
    Channel* handle = nullptr;
    bool paused = false;
    float volume = 1.0f;
    float frequency = 48000.0f;
    float pan = 0.0f;
    bool mute = false;
    int priority = 128;
    double position = 0.0;
    uint64_t startTick = 0;
    uint64_t endTick = 0;
    uint64_t pauseTick = 0;
    uint32_t mode = 0;
    int loopCount = -1;
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    Vector position3D;
    Vector velocity3D;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float audibility = 0.0f;
    float dopplerLevel = 1.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    Vector coneOrientation{0.0f, 0.0f, 1.0f};
    float coneInsideAngle = 360.0f;
    float coneOutsideAngle = 360.0f;
    float coneOutsideVolume = 1.0f;
    ReverbChannelProperties reverb;
    ChannelEndCallback endCallback = nullptr;
    void* userData = nullptr;
};

struct RegisteredCodec
{
    CodecDescription description;
    unsigned int priority;
};

struct LoaderThread
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Sound::Impl*> queue;
    Sound::Impl* current = nullptr;
    bool stop = false;
};

struct System::Impl
{
    System facade{this};
    std::recursive_mutex mutex;
    bool initialized = false;
    OutputType output = kOutputAutodetect;
    OutputType activeOutput = kOutputAutodetect;
    std::string outputFile;
    int driver = 0;
    int speakerMode = 2;
    int outputChannels = 2;
    int sampleRate = 48000;
    int resampler = 1;
    unsigned int dspBufferLength = 1024;
    int dspBufferCount = 4;
    int softwareChannels = 64;
    int maxChannels = 0;
    unsigned int streamBufferSize = 16384;
    FileOpenCallback fileOpen = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileReadCallback fileRead = nullptr;
    FileSeekCallback fileSeek = nullptr;
    SystemCallback systemCallback = nullptr;
    Rolloff3DCallback rolloffCallback = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector listenerPosition, listenerVelocity, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    void* userData = nullptr;

    // The DSP clock: written by the mixer under the kit mutex, read by
    // getDSPClock under it too; atomic so the output thread's pacing reads it
    // without the lock.
    std::atomic<uint64_t> clock{0};
    DSP::Impl* root = nullptr;
    DSP::Impl* reverb = nullptr;
    ChannelGroup::Impl* master = nullptr;
    KitVector<DSP::Impl*> units;
    KitVector<ChannelGroup::Impl*> groups;
    KitVector<Sound::Impl*> sounds;
    KitVector<Channel::Impl*> channels;
    // One byte a channel, 1 while it is in use and playing: the block's voice
    // assignment walks these instead of every channel's record.
    KitVector<uint8_t> sounding;
    KitVector<Channel*> handles;
    KitVector<int> voiceOrder;
    std::vector<RegisteredCodec> codecs;
    bool deviceListChanged = false;

    std::thread outputThread;
    std::atomic<bool> outputStop{false};
    // The WAV writer's clock taken at init (SetWavWriterClock); null when the
    // output thread paces the mix.
    WavWriterClock writerClock = nullptr;
    void* wavFile = nullptr;
    KitVector<float, kMemoryTypeDSPBuffer> mixBuffer;

    LoaderThread loader;

    Result Init(int maxChannels, void* extra);
    Result Close();
    void Mix(unsigned int frames, float* out);
    void MixBlock(unsigned int frames, float* out);
    void ProcessUnit(DSP::Impl& unit, unsigned int frames);
    // False when the voice wrote nothing into the (cleared) block.
    bool RenderVoice(Channel::Impl& channel, float* out, unsigned int frames);
    void AssignVoices();
    float ChannelGain(const Channel::Impl& channel);
    bool GroupPaused(const ChannelGroup::Impl* group) const;
    DSP::Impl* NewUnit(UnitKind kind, const char* name);
    void FreeUnit(DSP::Impl* unit);
    void DisconnectUnit(DSP::Impl& unit);
    void ResizeUnitBuffers(DSP::Impl& unit);
    ChannelGroup::Impl* NewGroup(const char* name);
    void FreeGroup(ChannelGroup::Impl* group);
    void AttachChannel(Channel::Impl& channel, ChannelGroup::Impl& group);
    void StopChannel(Channel::Impl& channel, bool callback);
    Result CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Result OpenSound(Sound::Impl& sound);
    void FreeSound(Sound::Impl* sound);
    void StartLoader();
    void StopLoader();
    void OutputThreadMain();
    void WriteUpToClock();
};

Channel::Impl* Resolve(const Channel* channel, Result* result);
} // namespace audiokit
