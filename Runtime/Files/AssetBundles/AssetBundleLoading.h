#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Foundation/Hashing/Hash128.h"

class AssetBundle;
class AssetBundleLoadFromAsyncOperation;

// The main-thread half of a bundle load that needs the persistent manager:
// refuses files that are already open (7), mounts the archive in "archive:/",
// opens every serialized file (6 on failure), refuses files whose types do
// not match the build (6, when the operation checks compatibility) and
// creates or finds the bundle object. Returns the registered bundle's
// instance ID, or 0 after setting the operation's result. The default
// integrator of every load operation.
int32_t IntegrateAssetBundle(AssetBundleLoadFromAsyncOperation& operation,
                             const std::vector<std::string>& serializedFilePaths);

// Finds the AssetBundle object at local ID 1 or 2 of the first serialized
// file, or makes an empty incompatible one; hands it the operation's archive
// and folder, runs the runtime check and registers it with the manager.
// Returns its instance ID, or 0 after setting result 6 and unloading it.
int32_t CreateAssetBundle(AssetBundleLoadFromAsyncOperation& operation,
                          const std::string& firstSerializedFilePath);

// Removes the bundle from the manager, forgets (and with unloadLoadedObjects
// deletes) the objects of its serialized files, deletes the bundle object,
// closes the files, unmounts and releases its archive and deletes its
// temporary folder. The bundle pointer is dangling afterwards.
//
// Threading: main thread; the objects are deleted under the instance-ID map lock.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadLoadedObjects);

// The hashes recorded at build time for native classes and scripts, which a
// bundle's files without type trees must match. The player's build settings
// install the source; an absent source or entry reads as the zero hash.
struct BuildTypeHashSource
{
    Hash128 (*runtimeClassHash)(int32_t classID);
    Hash128 (*scriptHash)(const Hash128& scriptID);
};
void SetBuildTypeHashSource(const BuildTypeHashSource& source);

// True when the serialized file open at the path carries type trees or every
// one of its types has the hash the build recorded; otherwise false with the
// refusal text (naming the bundle) for the first mismatching type. Called
// with the persistent manager's lock held.
bool CheckSerializedFileCompatibility(const char* serializedFilePath, const char* bundleName,
                                      std::string& errorText);

// Has the persistent manager close each path's serialized file, in order.
void UnloadSerializedFiles(const std::vector<std::string>& paths);

// Where the persistent manager keeps an instance ID: its stored class and its
// file and local ID. The default preload sort-info provider.
PreloadSortInfo GetPersistentPreloadSortInfo(int32_t instanceID);
