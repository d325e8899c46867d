/*
 * Holds the table of singleton managers and fills its project-wide slots from serialized files.
 * InitializeGameManagerClassIDs has to run first, because both loading functions compare against
 * the expected class IDs. PreloadGlobalGameManagers then brings in the few managers needed early,
 * and LoadGlobalGameManagers the slots chosen by a mask, followed by the assets listed in the
 * preload data. Both report failure as a message and success as an empty string.
 */
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"

#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

namespace
{
constexpr int kPreloadDataClassID = 150;

// The position in this list is the slot number, so it must stay in step with GameManagerSlot:
// entry 8 is DelayedCallManager, as is slot 8.
const char* const kSlotClassNames[kGameManagerSlotCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "OrvexAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "OrvexAnalyticsManager",
    "OrvexConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

// The managers the player needs before graphics exist, in loading order.
const int kPreloadedSlots[] = {kPlayerSettingsSlot,  kInputManagerSlot,
                               kBuildSettingsSlot,   kGraphicsSettingsSlot,
                               kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot};

// Zeroed at start, so each manager slot reads as null until something is loaded or set there.
GameManagerTable s_GameManagerTable = {};
PreloadDataAssetListAccessor s_PreloadDataAssetListAccessor = nullptr;
bool s_IsApplicationPlaying = true;

// In the global-managers file the manager of slot N is the object with local identifier N + 1.
Object* ResolveManagerObject(IPersistentManager& persistentManager, const char* path, int64_t localIdentifier)
{
    return DereferenceInstanceID(persistentManager.InstanceIDFromPathAndLocalID(path, localIdentifier));
}
} // namespace

GameManagerTable& GetGameManagerTable()
{
    return s_GameManagerTable;
}

const char* GetGameManagerSlotClassName(int slot)
{
    return kSlotClassNames[slot];
}

void InitializeGameManagerClassIDs()
{
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        s_GameManagerTable.expectedClassIDs[slot] = -1;
    // Needs the classes to be registered already: a name that is not found leaves -1, and
    // LoadGlobalGameManagers passes over that slot.
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        s_GameManagerTable.expectedClassIDs[slot] = StringToClassID(kSlotClassNames[slot]);
}

GameManager* FindGameManagerInSlot(int slot)
{
    return s_GameManagerTable.managers[slot];
}

EngineString PreloadGlobalGameManagers(const char* path)
{
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    // Stops at the first slot that fails; the slots before it stay filled.
    for (int i = 0; i < static_cast<int>(sizeof(kPreloadedSlots) / sizeof(kPreloadedSlots[0])); ++i)
    {
        const int slot = kPreloadedSlots[i];
        Object* object =
            persistentManager != nullptr ? ResolveManagerObject(*persistentManager, path, slot + 1) : nullptr;
        // Only managers may enter the table: the class check below needs the
        // object to be one, and anything else would be read as a manager.
        const bool isManager =
            object != nullptr && IsDerivedFrom(object->GetClassID(), GameManager::kClassID);
        s_GameManagerTable.managers[slot] = isManager ? static_cast<GameManager*>(object) : nullptr;
        // The message gives the slot and the position in kPreloadedSlots: a failure on the quality
        // settings reads #11 and i=4.
        if (!isManager || !IsDerivedFrom(object->GetClassID(), s_GameManagerTable.expectedClassIDs[slot]))
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return EngineString();
}

EngineString LoadGlobalGameManagers(const char* path, const char* assetsPath, uint32_t slotMask)
{
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        // Bit N of the mask selects slot N, so a mask of 0x81 loads slots 0 and 7. Unselected
        // slots keep the manager they have.
        if ((slotMask & (1u << slot)) == 0 || s_GameManagerTable.expectedClassIDs[slot] == -1)
            continue;
        Object* object =
            persistentManager != nullptr ? ResolveManagerObject(*persistentManager, path, slot + 1) : nullptr;
        const bool isManager =
            object != nullptr && IsDerivedFrom(object->GetClassID(), GameManager::kClassID);
        // A manager that cannot be resolved leaves null in its slot and is no error here, unlike
        // in the preload.
        s_GameManagerTable.managers[slot] = isManager ? static_cast<GameManager*>(object) : nullptr;
    }

    Object* preloadData =
        persistentManager != nullptr ? ResolveManagerObject(*persistentManager, assetsPath, 1) : nullptr;
    // This also covers a missing persistent manager: preloadData is null then, so the calls
    // through the pointer further down are not reached.
    if (preloadData == nullptr || !IsDerivedFrom(preloadData->GetClassID(), kPreloadDataClassID))
        return EngineString("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemTempJobAlloc);
    if (s_PreloadDataAssetListAccessor != nullptr)
        s_PreloadDataAssetListAccessor(*preloadData, assets);
    // The listed objects are requested before the file is loaded as a whole. Without an accessor
    // the list is empty and the count is 0.
    persistentManager->LoadObjectListThreaded(assets.data(), static_cast<int>(assets.size()));

    if (persistentManager->LoadFileCompletely(assetsPath) != 0)
        return EngineString("PlayerInitEngineGraphics: Loading game manager assets failed");

    // Reached only when the file has loaded completely; both failure paths return before it.
    persistentManager->ReserveLowInstanceIDs();
    return EngineString();
}

void SetPreloadDataAssetListAccessor(PreloadDataAssetListAccessor accessor)
{
    s_PreloadDataAssetListAccessor = accessor;
}

bool IsApplicationPlaying()
{
    return s_IsApplicationPlaying;
}
void SetApplicationPlaying(bool playing)
{
    s_IsApplicationPlaying = playing;
}
