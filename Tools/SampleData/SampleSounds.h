#pragma once

// The sample Data's sounds. Each scene's clips live in the scene file; their
// sample data is one sample bank per scene in a resource file beside it
// ("level0.resS", "level1.resS"), each clip naming the bank's whole range and
// its own subsound. The player opens a bank by that name relative to the Data
// folder.
//
//   the sample scene   an object whose audio source plays a looping 440 Hz
//                      tone from the moment it wakes (the camera carries the
//                      scene's audio listener)
//   the sky view       the six short sounds of its audio player (clip1 ...
//                      clip6), played on the player's pool of sources

#include <cstdint>
#include <vector>

class AudioClip;
class LiveObjectFileWriter;
class OwnedObjects;

// The sample scene's tone: one second of a sine (a whole number of periods,
// so the loop is seamless), mono, 16-bit.
constexpr const char* kSampleToneObjectName = "SampleTone";
constexpr const char* kSampleToneClipName = "Tone440";
constexpr const char* kSampleToneBankFile = "level1.resS";
constexpr int kSampleToneFrequency = 440;
constexpr int kSampleToneSampleRate = 44100;
constexpr float kSampleToneAmplitude = 0.5f;

// The sky view's bank: a short sine burst per clip, rising quickly and dying
// away, so that a click never starts or ends on a step.
constexpr const char* kSkySoundBankFile = "level0.resS";
struct SkySound
{
    const char* name;
    float frequency;
    float seconds;
};
constexpr SkySound kSkySounds[] = {
    {"Tick", 1000.0f, 0.04f}, {"Press", 660.0f, 0.06f},    {"Tap", 880.0f, 0.05f},
    {"Pop", 1320.0f, 0.03f},  {"Shutter", 2000.0f, 0.12f}, {"Chime", 523.25f, 0.3f},
};
constexpr int kSkySoundCount = static_cast<int>(sizeof(kSkySounds) / sizeof(kSkySounds[0]));

// The banks' bytes.
std::vector<uint8_t> MakeSampleToneBank();
std::vector<uint8_t> MakeSkySoundBank();

// The sky view's clips in kSkySounds order, made in `owned`; the caller adds
// them to the scene's file.
std::vector<AudioClip*> MakeSkySoundClips(OwnedObjects& owned);

// Adds the tone's object (a root with a looping audio source that plays on
// awake) and its clip to the sample scene's file.
void AddSampleTone(OwnedObjects& owned, LiveObjectFileWriter& writer);
