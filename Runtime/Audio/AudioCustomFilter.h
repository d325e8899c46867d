#pragma once

#include "Platform/AudioKit/AudioKit.h"

class AudioListener;
class AudioSource;
class MonoBehaviour;

// The kit effect unit of a script component whose script defines
// "OnAudioFilterRead": every block the kit mixes through the unit is handed
// to the script as a managed float array and the script's result copied back.
// The unit sits in the wet group of a source on the same game object, in the
// listener's chain, or plays as a clipless source's main channel. The record
// is made and deleted through the audio module for its script component.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed) unless the audio manager runs without sound
    // or it exists.
    void CreateDSP();
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    // Stops the source that plays the unit and releases the unit.
    void ReleaseDSP();

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioListener* GetListener() const { return m_Listener; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }

    // The kit's read callback, on its mixing thread. The kit hands an output
    // block already holding the input, so a block the script does not write
    // (disabled component, no managed object, a thrown exception) passes the
    // sound through unchanged.
    static audiokit::Result ReadCallback(audiokit::DSPState* state, float* in, float* out,
                                         unsigned int length, int inChannels, int outChannels);

    bool m_SavedBypassState;

private:
    audiokit::DSP* m_DSP;
    MonoBehaviour* m_Behaviour;
    AudioSource* m_PlayingSource;
    AudioListener* m_Listener;
};
