/*
 * Keeps loaded plugins' effect-listing functions in one flat list behind a registry created on
 * first use; an index is a position, so removing a library shifts later ones down.
 */
#include "Runtime/Player/Plugins/NativePluginRegistry.h"

#include <algorithm>

NativePluginRegistry::AudioEffectDefinitionsFunction
NativePluginRegistry::GetAudioEffectDefinitionsFunction(int library) const
{
    if (library < 0 || library >= GetLibraryCount())
        return nullptr;
    return m_Libraries[static_cast<size_t>(library)];
}

void NativePluginRegistry::AddLibrary(AudioEffectDefinitionsFunction listAudioEffects)
{
    m_Libraries.push_back(listAudioEffects);
}

void NativePluginRegistry::RemoveLibrary(AudioEffectDefinitionsFunction listAudioEffects)
{
    // Erases each equal entry, so a function added twice goes in one call; an unknown one changes
    // nothing.
    m_Libraries.erase(std::remove(m_Libraries.begin(), m_Libraries.end(), listAudioEffects),
                      m_Libraries.end());
}

NativePluginRegistry& GetNativePluginRegistry()
{
    static NativePluginRegistry s_Registry;
    return s_Registry;
}
