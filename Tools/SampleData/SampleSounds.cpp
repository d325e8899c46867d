/*
 * Synthesises sine samples, describes them as a bank and makes clips that point into that bank.
 * The bank's bytes and its clips are produced by separate calls, yet both start from the same spec
 * function, so names, subsound order and the bank's size agree without being passed between them.
 * A change to a spec therefore has to reach both outputs: writing new clips beside an old bank
 * file would leave their sizes and indices stale.
 */
#include "Tools/SampleData/SampleSounds.h"

#include "Tools/SampleData/SampleDataParts.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/Fsb5Writer.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Mono 16-bit PCM at this rate for every sound of the Data.
constexpr int kSoundSampleRate = 44100;
constexpr uint32_t kBankCodecPcm16 = 2;
// The sky sounds rise over this long, then decay exponentially to the end.
constexpr float kSkySoundAttackSeconds = 0.002f;
constexpr float kSkySoundAmplitude = 0.6f;

Fsb5SampleSpec ToneSample()
{
    Fsb5SampleSpec sample;
    sample.name = kSampleToneClipName;
    sample.frequency = kSampleToneSampleRate;
    sample.channels = 1;
    sample.pcm.resize(kSampleToneSampleRate);
    // The phase is computed in double and narrowed only at the end. Frame 25 lies at 440 * 25 /
    // 44100 = 0.249 of a period, close to the first crest, so its value is about 0.5.
    for (size_t i = 0; i < sample.pcm.size(); ++i)
        sample.pcm[i] = kSampleToneAmplitude *
                        static_cast<float>(std::sin(2.0 * std::numbers::pi * kSampleToneFrequency *
                                                    static_cast<double>(i) / kSampleToneSampleRate));
    return sample;
}

Fsb5SampleSpec SkySample(const SkySound& sound)
{
    Fsb5SampleSpec sample;
    sample.name = sound.name;
    sample.frequency = kSoundSampleRate;
    sample.channels = 1;
    // The frame count is cut to a whole number: 0.3 s for "Chime" gives 13230 frames. The attack
    // is 88.2 frames for every sound, whatever its length.
    const size_t frames = static_cast<size_t>(sound.seconds * kSoundSampleRate);
    const double attack = kSkySoundAttackSeconds * kSoundSampleRate;
    sample.pcm.resize(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        // Frame 0 has an envelope of 0, so the sound starts from silence. The decay already runs
        // during the attack, which keeps short sounds below the full amplitude: "Pop" has 1323
        // frames, and at the end of its attack the envelope is exp(-0.46), about 0.63, for a peak
        // near 0.38.
        const double t = static_cast<double>(i);
        // Down to about -60 dB at the last frame.
        const double envelope = std::min(1.0, t / attack) * std::exp(-6.9 * t / static_cast<double>(frames));
        sample.pcm[i] =
            static_cast<float>(kSkySoundAmplitude * envelope *
                               std::sin(2.0 * std::numbers::pi * sound.frequency * t / kSoundSampleRate));
    }
    return sample;
}

Fsb5BankSpec ToneBankSpec()
{
    Fsb5BankSpec spec;
    spec.codec = kBankCodecPcm16;
    spec.samples.push_back(ToneSample());
    return spec;
}

Fsb5BankSpec SkyBankSpec()
{
    Fsb5BankSpec spec;
    spec.codec = kBankCodecPcm16;
    for (const SkySound& sound : kSkySounds)
        spec.samples.push_back(SkySample(sound));
    return spec;
}

// A clip of subsound `index` of the bank, decompressed when it loads and
// loaded with its scene.
AudioClip& MakeClip(OwnedObjects& owned, const Fsb5BankSpec& spec, size_t bankSize, const char* bankFile,
                    int index)
{
    // The index is not checked, so it has to be below the number of samples in the spec.
    const Fsb5SampleSpec& sample = spec.samples[static_cast<size_t>(index)];
    AudioClip& clip = static_cast<AudioClip&>(*owned.Produce(AudioClip::kClassID));
    clip.SetName(sample.name.c_str());
    clip.m_LoadType = 0;
    clip.m_CompressionFormat = 0;
    clip.m_Channels = sample.channels;
    clip.m_Frequency = sample.frequency;
    clip.m_BitsPerSample = 16;
    // Length in seconds, taken from the frames really generated: 13230 / 44100 = 0.3.
    clip.m_Length = static_cast<float>(sample.Frames()) / static_cast<float>(sample.frequency);
    clip.m_IsTrackerFormat = false;
    clip.m_SubsoundIndex = index;
    clip.m_PreloadAudioData = true;
    clip.m_LoadInBackground = false;
    clip.m_Legacy3D = false;
    clip.m_Resource.m_Source = bankFile;
    // The range covers the whole bank from its first byte; only the subsound index tells the clips
    // of one bank apart.
    clip.m_Resource.m_Offset = 0;
    clip.m_Resource.m_Size = bankSize;
    return clip;
}
} // namespace

std::vector<uint8_t> MakeSampleToneBank()
{
    return WriteFsb5Bank(ToneBankSpec());
}

std::vector<uint8_t> MakeSkySoundBank()
{
    return WriteFsb5Bank(SkyBankSpec());
}

std::vector<AudioClip*> MakeSkySoundClips(OwnedObjects& owned)
{
    const Fsb5BankSpec spec = SkyBankSpec();
    // The bank is encoded here only to learn its size. MakeSkySoundBank builds the bytes for the
    // file from the same spec, so the two sizes match.
    const size_t bankSize = WriteFsb5Bank(spec).size();
    std::vector<AudioClip*> clips;
    for (int i = 0; i < kSkySoundCount; ++i)
        clips.push_back(&MakeClip(owned, spec, bankSize, kSkySoundBankFile, i));
    return clips;
}

void AddSampleTone(OwnedObjects& owned, LiveObjectFileWriter& writer)
{
    const Fsb5BankSpec spec = ToneBankSpec();
    // The tone's bank holds a single sample, hence subsound 0. Its bytes are not added here; they
    // come from MakeSampleToneBank.
    AudioClip& clip = MakeClip(owned, spec, WriteFsb5Bank(spec).size(), kSampleToneBankFile, 0);
    GameObject& tone = CreateGameObject(kSampleToneObjectName, "Transform", "AudioSource", nullptr);
    owned.AdoptHierarchy(tone);
    // Index 1 is the audio source, the second name in the component list above.
    AudioSource& source = static_cast<AudioSource&>(tone.GetComponentAtIndex(1));
    source.SetAudioClip(&clip);
    source.SetPlayOnAwake(true);
    source.SetLoop(true);
    source.SetVolume(1.0f);
    writer.AddHierarchy(tone);
    writer.Add(clip);
}
