/*
 * Connects the output textures of the live GI systems to the atlases of the lightmap settings.
 * BindRealtimeLightmaps goes through the atlases of the scene mapping and asks
 * GetSystemOutputTexture for the textures of each atlas's first system, found by its radiosity
 * hash; the complete list is then handed over in one call.
 */
#include "Runtime/Lighting/GI/GIRealtimeLightmaps.h"

#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/AtlasTextureSet.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/GISystemSync.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

Texture2D* GetSystemOutputTexture(const GISystemSync& sync, const Hash128& radiosityHash, int index)
{
    if (index < 0 || index >= AtlasTextureSet::kTextureCount)
        return nullptr;
    const Hash128* guid = sync.FindSystemGuid(radiosityHash);
    if (guid == nullptr)
        return nullptr;
    // The radiosity hash leads to the GUID and that to the system; dynamic_cast gives null for a
    // system of another class and for a null pointer.
    const AtlasedSystem* system = dynamic_cast<const AtlasedSystem*>(sync.FindSystem(*guid));
    const AtlasTextureSet* set = system != nullptr ? system->GetAtlasTextureSet() : nullptr;
    return set != nullptr ? static_cast<Texture2D*>(set->m_Textures[index]) : nullptr;
}

void BindRealtimeLightmaps(LightmapSettings& settings, const GISystemSync& sync)
{
    const EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
    std::vector<RealtimeLightmapTextures> entries(mapping.GetAtlasCount());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int32_t first = mapping.m_SystemAtlases[i].firstSystemId;
        // An atlas without a valid first system still gets an entry, filled with black, so that
        // entry i keeps belonging to atlas i.
        if (first < 0 || static_cast<size_t>(first) >= mapping.GetSystemCount())
        {
            for (int32_t& id : entries[i].textures)
                id = GetTextureIDOrBlack(nullptr);
            continue;
        }
        const EnlightenSystemInformation& system = mapping.m_Systems[static_cast<size_t>(first)];
        Texture2D* textures[AtlasTextureSet::kTextureCount];
        for (int t = 0; t < AtlasTextureSet::kTextureCount; ++t)
            textures[t] = GetSystemOutputTexture(sync, system.radiositySystemHash, t);
        // Texture 0 alone decides about the warning; a missing texture 1 or 2 turns black
        // silently.
        if (textures[0] == nullptr)
            WarningString(FormatString("GI output for inputsystem: %s (%s) is missing.",
                                       Hash128ToString(system.inputSystemHash).c_str(),
                                       Hash128ToString(system.radiositySystemHash).c_str())
                              .c_str());
        for (int t = 0; t < AtlasTextureSet::kTextureCount; ++t)
            entries[i].textures[t] = GetTextureIDOrBlack(textures[t]);
    }
    settings.SetRealtimeLightmapTextures(entries.data(), entries.size());
}
