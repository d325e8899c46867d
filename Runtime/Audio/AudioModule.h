#pragma once

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The audio module as the core sees it: the audio manager's updates and
// pause, clips over downloads, and the script filters' records and units.
class AudioModule final : public IAudio
{
public:
    void SetListenerPaused(bool paused) override;
    void SetPaused(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    int GetMediaCount() override { return 0; }
    Object* GetMedia(int) override { return nullptr; }
    void AddMedia(Object*) override {}
    void RemoveMedia(Object*) override {}
    void ClearMedia() override {}
    Object* CreateAudioClipFromStream(WWW* stream, bool streaming, bool decompress, int soundType) override;
    bool IsFormatSupported(const char* extension) override;
    audiokit::DSP* GetOrCreateFilterDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(Object* behaviour) override;
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override;
    audiokit::DSP* GetFilterDSP(AudioCustomFilter* filter) override;
    int SetFilterBypass(audiokit::DSP* dsp, bool bypass) override;
    void ReapplySettings(int loadMode) override;
};

// Called once from the module registration list: start and stop go into the
// core's module callback lists.
void RegisterAudioModule();
// Publishes the module.
void InitializeAudioModule();
// Frees the published module and publishes null.
void CleanupAudioModule();
