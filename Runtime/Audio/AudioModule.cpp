/*
 * Forwards engine audio requests to the audio manager, the sound manager, clips and script filters
 * through one shared module object. RegisterAudioModule hooks start-up and clean-up into the
 * module callbacks; start-up creates the object and publishes it with SetIAudio, and clean-up
 * withdraws and frees it. Calls that need a manager look it up each time and do nothing while it
 * is null.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

namespace
{
AudioModule* s_Module = nullptr;

void UnusedAudioCallback() {}
} // namespace

void AudioModule::SetListenerPaused(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPaused(paused);
}

void AudioModule::SetPaused(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPlayerPaused(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
    // Looked up separately, so sounds still update when there is no audio manager.
    if (SoundManager* sounds = GetSoundManager())
        sounds->Update();
}

Object* AudioModule::CreateAudioClipFromStream(WWW* stream, bool streaming, bool decompress, int soundType)
{
    AudioClip* clip = static_cast<AudioClip*>(
        AllocateInstanceID(ProduceObjectOfClass<AudioClip>(kMemBaseObject, kCreationModeRegister)));
    if (clip == nullptr)
        return nullptr;
    // The new clip gets its default state before OpenStream works on it.
    clip->Reset();
    if (!clip->OpenStream(stream, streaming, decompress, soundType))
    {
        // A clip whose stream fails to open is destroyed here, so the caller gets either an opened
        // clip or null.
        DestroyAndFreeObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsFormatSupported(const char* extension)
{
    return IsAudioExtensionSupported(extension);
}

audiokit::DSP* AudioModule::GetOrCreateFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(Object* behaviour)
{
    // This test is what justifies the static_cast below; other objects yield null.
    if (behaviour == nullptr || !behaviour->IsScriptComponent())
        return nullptr;
    // The caller owns the filter and gives it back through DestroyAudioCustomFilter, which frees
    // it under the same memory label.
    return ORVEX_NEW(AudioCustomFilter, kMemAudio)(static_cast<MonoBehaviour*>(behaviour));
}

void AudioModule::DestroyAudioCustomFilter(AudioCustomFilter* filter)
{
    if (filter != nullptr)
        ORVEX_DELETE(filter, kMemAudio);
}

audiokit::DSP* AudioModule::GetFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

int AudioModule::SetFilterBypass(audiokit::DSP* dsp, bool bypass)
{
    if (dsp == nullptr)
        return audiokit::kErrInvalidParam;
    return dsp->setBypass(bypass);
}

void AudioModule::ReapplySettings(int loadMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(loadMode);
}

void RegisterAudioModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeAudioModule);
    callbacks.unused.Register(&UnusedAudioCallback);
    callbacks.cleanup.Register(&CleanupAudioModule);
}

void InitializeAudioModule()
{
    // A repeated call keeps the existing module and just publishes it again.
    if (s_Module == nullptr)
        s_Module = ORVEX_NEW(AudioModule, kMemAudio)();
    SetIAudio(s_Module);
}

void CleanupAudioModule()
{
    // Withdrawn before the delete so the interface never points at freed memory; a different
    // installed implementation is left in place.
    if (GetIAudio() == s_Module)
        SetIAudio(nullptr);
    if (s_Module != nullptr)
        ORVEX_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
}
