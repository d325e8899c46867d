#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

class AssetBundle;

// What the preload ordering needs to know of an instance ID: the class its
// file stores for it and where it lives (file index -1 and local ID 0 when it
// belongs to no file). The persistent manager answers it by default
// (GetPersistentPreloadSortInfo); with none installed every ID is unfiled.
struct PreloadSortInfo
{
    int32_t storedClassID;
    int32_t fileIndex;
    int64_t localID;
};
typedef PreloadSortInfo (*PreloadSortInfoProvider)(int32_t instanceID);
void SetPreloadSortInfoProvider(PreloadSortInfoProvider provider);

// One ordering entry: scripts first, then each file's objects in file order.
struct PreloadSortEntry
{
    int32_t instanceID;
    int32_t fileIndex;
    int64_t localID;
    int32_t scriptKey;
};

// The registry of loaded asset bundles: bundles by name, streamed scenes by
// name, and the order in which the objects an asset or scene needs load.
//
// Threading: bundles are added and removed on the main thread, while the
// loading thread orders a scene's preload data through ResolvePreloadData,
// so every operation takes the manager's mutex. Lock order: the manager's
// mutex before the persistent manager's locks (the sort-info provider takes
// those), never the reverse.
class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();

    void AddAssetBundle(AssetBundle& bundle);
    void RemoveAssetBundle(AssetBundle& bundle);
    // The bundle registered under the name; null when none.
    AssetBundle* FindAssetBundleByName(const char* name);
    // "archive:/<folder of the first node>/BuildPlayer-<scene>", or empty.
    std::string GetBuildPlayerScenePath(const char* sceneName);
    // Expands the IDs with the preload slices the dependency bundles give
    // them and orders them for loading.
    void ResolvePreloadData(const std::vector<SharedNameString>& dependencies,
                            dynamic_array<int32_t>& instanceIDs, bool scriptsOnly);
    void CollectDependencies(const std::vector<SharedNameString>& dependencies,
                             const dynamic_array<int32_t>& instanceIDs, std::set<int32_t>& collected);
    AssetBundle* FindDependencyForAsset(int32_t instanceID, const std::vector<SharedNameString>& dependencies,
                                        dynamic_array<int32_t>& output);

    size_t GetNamedBundleCount();

private:
    struct NamedBundle
    {
        SharedNameString name;
        AssetBundle* bundle;
    };
    size_t LowerBound(const char* name) const;
    AssetBundle* FindByNameLocked(const char* name) const;

    std::vector<NamedBundle> m_Bundles;
    std::map<std::string, AssetBundle*> m_Scenes;
    Mutex m_Mutex;
};

// Null before the start-up callbacks ran and after the clean-up callbacks.
AssetBundleManager* GetAssetBundleManager();
