#pragma once

// An audio manager in slot 3 over a kit whose test switches each test sets,
// with the configuration-changed call recorded instead of reaching scripts;
// the tone banks that test clips read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/Fsb5Writer.h"

namespace audio_test
{
// A bank of one mono sample at 48 kHz, `frames` long: constant 0.5, or a
// ramp from 0 to 0.5.
inline StreamedResource WriteToneBank(const std::string& name, int frames, bool ramp = false)
{
    Fsb5BankSpec spec;
    Fsb5SampleSpec sample;
    sample.name = "tone";
    sample.frequency = 48000;
    for (int i = 0; i < frames; ++i)
        sample.pcm.push_back(ramp ? 0.5f * static_cast<float>(i) / static_cast<float>(frames) : 0.5f);
    spec.samples.push_back(sample);
    const std::vector<uint8_t> bytes = WriteFsb5Bank(spec);
    // Named by the process too: ctest runs this program's tests side by side,
    // and each writes its banks under the same names.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    StreamedResource resource;
    resource.m_Source = path.c_str();
    resource.m_Offset = 0;
    resource.m_Size = bytes.size();
    return resource;
}

struct ConfigurationCalls
{
    static inline std::vector<bool> calls;
    static inline std::function<void()> handler;
    static void Record(bool deviceWasChanged)
    {
        calls.push_back(deviceWasChanged);
        if (handler)
            handler();
    }
};

class AudioManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::ResetTestSwitches();
        ConfigurationCalls::calls.clear();
        ConfigurationCalls::handler = nullptr;
        AudioManager::SetConfigurationChangedInvoker(&ConfigurationCalls::Record);
    }
    void TearDown() override
    {
        DestroyManager();
        AudioManager::SetConfigurationChangedInvoker(nullptr);
        AudioManager::SetChannelRolloffFunction(nullptr);
        ConfigurationCalls::handler = nullptr;
        audiokit::ResetTestSwitches();
    }

    // A manager with its defaults, changed by `configure`, awoken as after loading.
    AudioManager& MakeManager(const std::function<void(AudioManager&)>& configure = nullptr)
    {
        DestroyManager();
        m_Manager = static_cast<AudioManager*>(
            ProduceObject(AudioManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        EXPECT_NE(nullptr, m_Manager);
        m_Manager->Reset();
        if (configure)
            configure(*m_Manager);
        SetGameManagerInSlot(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        return *m_Manager;
    }

    // The kit reports one driver with the manual output.
    static void ManualDriver(int speakerMode = 6)
    {
        audiokit::SetTestDrivers(1, speakerMode, audiokit::kOutputManual);
    }

    void DestroyManager()
    {
        if (m_Manager == nullptr)
            return;
        SetGameManagerInSlot(kAudioManagerSlot, nullptr);
        DestroyObjectImmediate(m_Manager, 0);
        m_Manager = nullptr;
    }

    // A mono float user sound of the kit.
    static audiokit::Sound* MakeSound(audiokit::System& system, unsigned int frames, int rate,
                                      const std::function<float(unsigned int)>& value)
    {
        audiokit::CreateSoundExInfo info;
        info.length = frames;
        info.numchannels = 1;
        info.defaultfrequency = rate;
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(
            audiokit::kOk,
            system.createSound(nullptr, audiokit::kModeOpenUser | audiokit::kModeLoopNormal, &info, &sound));
        void* data = nullptr;
        unsigned int length = 0;
        sound->lock(0, frames, &data, nullptr, &length, nullptr);
        for (unsigned int i = 0; i < length; ++i)
            static_cast<float*>(data)[i] = value(i);
        return sound;
    }

    AudioManager* m_Manager = nullptr;
};
} // namespace audio_test
