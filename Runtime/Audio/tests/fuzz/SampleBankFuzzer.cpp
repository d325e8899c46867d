// Fuzz target over the sample-bank reader: each input is opened from memory
// as a bank, once as a sound and once as a stream, and everything the open
// gives is read back (sub-sounds, names, formats, lengths, loop points, the
// first and last frames).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/Fsb5Codec.h"

namespace
{
audiokit::System* gSystem = nullptr;

void Inspect(audiokit::Sound* sound)
{
    char name[64];
    sound->getName(name, sizeof(name));
    int channels = 0;
    sound->getFormat(nullptr, nullptr, &channels, nullptr);
    unsigned int frames = 0;
    sound->getLength(&frames, audiokit::kTimeUnitPCM);
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    sound->getLoopPoints(&loopStart, audiokit::kTimeUnitPCM, &loopEnd, audiokit::kTimeUnitPCM);
    if (channels <= 0 || channels > 32 || frames == 0)
        return;
    // A few frames at the start and at the end: enough to follow every
    // offset the header gives without decoding a long sound whole.
    constexpr unsigned int kFrames = 64;
    std::vector<float> buffer(static_cast<size_t>(kFrames) * static_cast<size_t>(channels));
    unsigned int read = 0;
    sound->readData(0, buffer.data(), kFrames, &read);
    if (frames > kFrames)
        sound->readData(frames - kFrames, buffer.data(), kFrames, &read);
}

void Open(const uint8_t* data, size_t size, bool stream)
{
    audiokit::CreateSoundExInfo info;
    info.length = static_cast<unsigned int>(size);
    info.suggestedsoundtype = audiokit::kSoundTypeSampleBank;
    audiokit::Sound* bank = nullptr;
    const char* bytes = reinterpret_cast<const char*>(data);
    const audiokit::Result result =
        stream ? gSystem->createStream(bytes, audiokit::kModeOpenMemory | audiokit::kModeCreateStream, &info,
                                       &bank)
               : gSystem->createSound(bytes, audiokit::kModeOpenMemory, &info, &bank);
    if (result != audiokit::kOk || bank == nullptr)
        return;
    int count = 0;
    bank->getNumSubSounds(&count);
    for (int i = 0; i < count && i < 64; ++i)
    {
        audiokit::Sound* sub = nullptr;
        if (bank->getSubSound(i, &sub) == audiokit::kOk && sub != nullptr)
            Inspect(sub);
    }
    bank->release();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    audiokit::System_Create(&gSystem);
    gSystem->setOutput(audiokit::kOutputManual);
    gSystem->init(8, 0, nullptr);
    Fsb5::RegisterCodec(*gSystem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Open(data, size, false);
    Open(data, size, true);
    return 0;
}
