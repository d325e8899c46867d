#pragma once

#include <vector>

// The native plugin libraries the player has loaded, in load order. For each
// the registry keeps the function that lists the library's audio effect
// definitions: it stores the array's address in `definitions` and returns
// their count (0 when the library has none). Nothing in the engine loads a
// plugin library on this platform, so the list stays empty unless a host adds
// one. Main thread only.
class NativePluginRegistry
{
public:
    typedef int (*AudioEffectDefinitionsFunction)(void*** definitions);

    int GetLibraryCount() const { return static_cast<int>(m_Libraries.size()); }
    // Null for an index outside the list.
    AudioEffectDefinitionsFunction GetAudioEffectDefinitionsFunction(int library) const;

    void AddLibrary(AudioEffectDefinitionsFunction listAudioEffects);
    void RemoveLibrary(AudioEffectDefinitionsFunction listAudioEffects);

private:
    std::vector<AudioEffectDefinitionsFunction> m_Libraries;
};

NativePluginRegistry& GetNativePluginRegistry();
