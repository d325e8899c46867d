#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Files/AssetBundles/AssetBundleManager.h"

class AssetBundle;
class AssetBundleLoadFromAsyncOperation;

// The main-thread half of a bundle load that needs the persistent manager:
// refuses files that are already open (7), mounts the archive in "archive:/",
// opens every serialized file (6 on failure) and creates or finds the bundle
// object. Returns the registered bundle's instance ID, or 0 after setting the
// operation's result. The default integrator of every load operation.
int32_t IntegrateAssetBundle(AssetBundleLoadFromAsyncOperation& operation,
                             const std::vector<std::string>& serializedFilePaths);

// Finds the AssetBundle object at local ID 1 or 2 of the first serialized
// file, or makes an empty incompatible one; hands it the operation's archive
// and folder, runs the runtime check and registers it with the manager.
// Returns its instance ID, or 0 after setting result 6 and unloading it.
int32_t CreateAssetBundle(AssetBundleLoadFromAsyncOperation& operation, const std::string& firstSerializedFilePath);

// Removes the bundle from the manager, forgets (and with unloadLoadedObjects
// deletes) the objects of its serialized files, deletes the bundle object,
// closes the files, unmounts and releases its archive and deletes its
// temporary folder. The bundle pointer is dangling afterwards.
//
// Threading: main thread; the objects are deleted under the instance-ID map lock.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadLoadedObjects);

// Has the persistent manager close each path's serialized file, in order.
void UnloadSerializedFiles(const std::vector<std::string>& paths);

// Where the persistent manager keeps an instance ID: its stored class and its
// file and local ID. The default preload sort-info provider.
PreloadSortInfo GetPersistentPreloadSortInfo(int32_t instanceID);
