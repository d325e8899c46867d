#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

class GameManager;
class Object;

constexpr int kGameManagerSlotCount = 27;
// Slots 0 to 22 hold project-wide managers, 23 to 26 per-scene ones.
constexpr int kGlobalGameManagerSlotCount = 23;

enum GameManagerSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshAreasSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kOrvexAdsSettingsSlot = 17,
    kClusterInputManagerSlot = 18,
    kRuntimeInitializeOnLoadManagerSlot = 19,
    kCloudWebServicesManagerSlot = 20,
    kOrvexAnalyticsManagerSlot = 21,
    kOrvexConnectSettingsSlot = 22,
    kSceneSettingsSlot = 23,
    kRenderSettingsSlot = 24,
    kLightmapSettingsSlot = 25,
    kNavMeshSettingsSlot = 26,
};

// The singleton managers, one fixed slot each. Statically allocated; no lock:
// its writers are start-up, scene integration and clean-up on the main thread.
struct GameManagerTable
{
    GameManager* managers[kGameManagerSlotCount];
    int32_t expectedClassIDs[kGameManagerSlotCount];
};

GameManagerTable& GetGameManagerTable();
// Looks each slot's class name up in the class registry (-1 when absent).
void InitializeGameManagerClassIDs();
const char* GetGameManagerSlotClassName(int slot);

// Slot numbers are 0 to 26; none of these checks the range.
inline GameManager& GetGameManagerFromSlot(int slot)
{
    return *GetGameManagerTable().managers[slot];
}
inline GameManager* GetGameManagerPtrFromSlot(int slot)
{
    return GetGameManagerTable().managers[slot];
}
inline bool IsGameManagerInSlot(int slot)
{
    return GetGameManagerTable().managers[slot] != nullptr;
}
inline void SetGameManagerInSlot(int slot, GameManager* manager)
{
    GetGameManagerTable().managers[slot] = manager;
}
GameManager* FindGameManagerInSlot(int slot);

// Empty on success, otherwise the failure message.
EngineString PreloadGlobalGameManagers(const char* path);
EngineString LoadGlobalGameManagers(const char* path, const char* assetsPath, uint32_t slotMask);

// The asset list of a PreloadData object comes from that class's owner; until
// it installs its accessor, the list is empty.
typedef void (*PreloadDataAssetListAccessor)(Object& preloadData, dynamic_array<int32_t>& instanceIDs);
void SetPreloadDataAssetListAccessor(PreloadDataAssetListAccessor accessor);

// True in a player; an editor or a test that stands for one switches it off
// for edit mode.
bool IsApplicationPlaying();
void SetApplicationPlaying(bool playing);
