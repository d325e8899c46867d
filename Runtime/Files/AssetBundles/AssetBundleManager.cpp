/*
 * Keeps the registry of loaded bundles and works out the order in which the objects of an asset or
 * scene load. Named bundles sit in a vector sorted by name for binary search, and streamed scenes
 * in a map from scene name to bundle. ResolvePreloadData drives the ordering: CollectDependencies
 * widens the requested IDs through the bundles that FindDependencyForAsset picks, then the
 * sort-info provider supplies the keys for the final sort. Public operations lock m_Mutex and call
 * one another while holding it, so the mutex must allow re-entry by its owning thread.
 */
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
const int32_t kMonoScriptClassID = 115;

AssetBundleManager* s_Manager = nullptr;
PreloadSortInfoProvider s_SortInfoProvider = &GetPersistentPreloadSortInfo;

PreloadSortInfo GetSortInfo(int32_t instanceID)
{
    if (s_SortInfoProvider != nullptr)
        return s_SortInfoProvider(instanceID);
    // Without a provider every ID gets class 0, file -1 and local ID 0, so none counts as a script
    // and all compare equal in the preload sort.
    return PreloadSortInfo{0, -1, 0};
}

void CreateAssetBundleManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager = ORVEX_NEW(AssetBundleManager, kMemManager)();
}

void DestroyAssetBundleManager(void*)
{
    ORVEX_DELETE(s_Manager, kMemManager);
    // Clearing the pointer makes GetAssetBundleManager return null again and lets a later creation
    // callback build a new manager.
    s_Manager = nullptr;
}

InitAndCleanupRegistration s_AssetBundleManagerRegistration(CreateAssetBundleManager,
                                                            DestroyAssetBundleManager, 1);
} // namespace

void SetPreloadSortInfoProvider(PreloadSortInfoProvider provider)
{
    s_SortInfoProvider = provider;
}

AssetBundleManager* GetAssetBundleManager()
{
    return s_Manager;
}

AssetBundleManager::AssetBundleManager() = default;

// Drops only the registrations: the bundle pointers are not owned here, so no bundle is deleted.
AssetBundleManager::~AssetBundleManager()
{
    ScopedMutexLock lock(m_Mutex);
    m_Scenes.clear();
    m_Bundles.clear();
}

// Binary search by strcmp byte order for the first entry not less than the name. The result is
// both the match candidate and the insertion point: with "a" and "c" stored, "b" gives 1 and "d"
// gives 2, the size, so callers check the range before they compare. The mutex must be held.
size_t AssetBundleManager::LowerBound(const char* name) const
{
    auto it = std::lower_bound(m_Bundles.begin(), m_Bundles.end(), name,
                               [](const NamedBundle& entry, const char* key)
                               { return std::strcmp(entry.name.c_str(), key) < 0; });
    return static_cast<size_t>(it - m_Bundles.begin());
}

AssetBundle* AssetBundleManager::FindByNameLocked(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const size_t index = LowerBound(name);
    if (index < m_Bundles.size() && std::strcmp(m_Bundles[index].name.c_str(), name) == 0)
        return m_Bundles[index].bundle;
    return nullptr;
}

void AssetBundleManager::AddAssetBundle(AssetBundle& bundle)
{
    ScopedMutexLock lock(m_Mutex);
    const char* name = bundle.GetAssetBundleName().c_str();
    // A bundle with an empty name is left out of the name list, but its scenes are still
    // registered.
    if (name[0] != '\0')
    {
        const size_t index = LowerBound(name);
        // A name occurs once in the list: registering it again redirects the existing entry to the
        // new bundle. Otherwise inserting at the lower bound keeps the vector sorted, which the
        // binary search depends on.
        if (index < m_Bundles.size() && std::strcmp(m_Bundles[index].name.c_str(), name) == 0)
            m_Bundles[index].bundle = &bundle;
        else
            m_Bundles.insert(m_Bundles.begin() + static_cast<ptrdiff_t>(index),
                             NamedBundle{bundle.GetAssetBundleName(), &bundle});
    }
    std::vector<EngineString> scenes;
    bundle.GetStreamedSceneNames(scenes);
    for (const EngineString& scene : scenes)
    {
        // emplace leaves an existing entry untouched, so the first bundle to register a scene
        // keeps it and the later one only causes the warning.
        if (!m_Scenes.emplace(std::string(scene.c_str()), &bundle).second)
            WarningString(
                FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str())
                    .c_str());
    }
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle& bundle)
{
    ScopedMutexLock lock(m_Mutex);
    const char* name = bundle.GetAssetBundleName().c_str();
    if (name[0] != '\0')
    {
        const size_t index = LowerBound(name);
        if (index < m_Bundles.size() && std::strcmp(m_Bundles[index].name.c_str(), name) == 0)
            m_Bundles.erase(m_Bundles.begin() + static_cast<ptrdiff_t>(index));
    }
    std::vector<EngineString> scenes;
    bundle.GetStreamedSceneNames(scenes);
    for (const EngineString& scene : scenes)
    {
        auto it = m_Scenes.find(std::string(scene.c_str()));
        // The scene may belong to another bundle that registered it first, so the entry goes only
        // when it points to this bundle.
        if (it != m_Scenes.end() && it->second == &bundle)
            m_Scenes.erase(it);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name)
{
    ScopedMutexLock lock(m_Mutex);
    return FindByNameLocked(name);
}

size_t AssetBundleManager::GetNamedBundleCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Bundles.size();
}

// Looks up the bundle that registered the scene and builds the path from the first node of its
// archive. An unknown scene, a bundle without an archive, or an archive whose directory is not
// loaded or is empty gives an empty string.
std::string AssetBundleManager::GetBuildPlayerScenePath(const char* sceneName)
{
    ScopedMutexLock lock(m_Mutex);
    auto it = m_Scenes.find(std::string(sceneName != nullptr ? sceneName : ""));
    if (it == m_Scenes.end())
        return std::string();
    ArchiveStorageReader* archive = it->second->GetArchive();
    if (archive == nullptr || !archive->IsDirectoryLoaded() || archive->GetDirectory().empty())
        return std::string();
    const std::string mountPath = GetArchiveNodeMountPath(archive->GetDirectory()[0].m_Path.c_str());
    return AppendPathName(mountPath, std::string("BuildPlayer-") + sceneName).c_str();
}

// Depth-first walk that adds the IDs and everything their preload slices reach to the set. Each
// slice is resolved against the dependencies of the bundle that supplied it, not against the
// caller's list.
void AssetBundleManager::CollectDependencies(const std::vector<SharedNameString>& dependencies,
                                             const dynamic_array<int32_t>& instanceIDs,
                                             std::set<int32_t>& collected)
{
    ScopedMutexLock lock(m_Mutex);
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        // An ID already in the set is not expanded again. This ends the recursion when slices
        // refer to each other: if 10 lists 20 and 20 lists 10, the second visit to 10 stops here.
        if (!collected.insert(instanceIDs[i]).second)
            continue;
        dynamic_array<int32_t> slice(kMemTempAlloc);
        if (AssetBundle* bundle = FindDependencyForAsset(instanceIDs[i], dependencies, slice))
            CollectDependencies(bundle->GetDependencies(), slice, collected);
    }
}

// Tries the dependencies in list order and stops at the first bundle that reports preload data for
// the ID, so the order decides when several could answer. Names with no registered bundle are
// skipped.
AssetBundle* AssetBundleManager::FindDependencyForAsset(int32_t instanceID,
                                                        const std::vector<SharedNameString>& dependencies,
                                                        dynamic_array<int32_t>& output)
{
    ScopedMutexLock lock(m_Mutex);
    for (const SharedNameString& name : dependencies)
    {
        AssetBundle* bundle = FindByNameLocked(name.c_str());
        if (bundle != nullptr && bundle->AppendPreloadData(instanceID, output))
            return bundle;
    }
    return nullptr;
}

void AssetBundleManager::ResolvePreloadData(const std::vector<SharedNameString>& dependencies,
                                            dynamic_array<int32_t>& instanceIDs, bool scriptsOnly)
{
    if (instanceIDs.empty())
        return;
    ScopedMutexLock lock(m_Mutex);
    dynamic_array<PreloadSortEntry> entries(kMemTempAlloc);
    auto addEntry = [&](int32_t instanceID)
    {
        PreloadSortInfo info = GetSortInfo(instanceID);
        const bool isScript = info.storedClassID == kMonoScriptClassID;
        // The filter runs after the dependencies are expanded, so a script reached only through a
        // non-script object is still kept.
        if (scriptsOnly && !isScript)
            return;
        entries.push_back(PreloadSortEntry{instanceID, info.fileIndex, info.localID, isScript ? -1 : 0});
    };
    // Without dependencies the IDs are only filtered and sorted, and duplicates stay. With them,
    // the set yields each ID once.
    if (dependencies.empty())
    {
        for (size_t i = 0; i < instanceIDs.size(); ++i)
            addEntry(instanceIDs[i]);
    }
    else
    {
        std::set<int32_t> collected;
        CollectDependencies(dependencies, instanceIDs, collected);
        for (int32_t instanceID : collected)
            addEntry(instanceID);
    }
    // Scripts have key -1 and sort before everything else, whatever their file. A script in file 3
    // precedes an object in file 1; among non-scripts, file 1 local ID 9 precedes file 2 local ID
    // 4. IDs without a file have index -1 and lead their group.
    std::sort(entries.begin(), entries.end(),
              [](const PreloadSortEntry& a, const PreloadSortEntry& b)
              {
                  if (a.scriptKey != b.scriptKey)
                      return a.scriptKey < b.scriptKey;
                  if (a.fileIndex != b.fileIndex)
                      return a.fileIndex < b.fileIndex;
                  return a.localID < b.localID;
              });
    // The result replaces the input and can be shorter (filtered) or longer (expanded); the loop
    // below writes every slot left uninitialized.
    instanceIDs.resize_uninitialized(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        instanceIDs[i] = entries[i].instanceID;
}
