/*
 * Mounts a bundle's archive, opens its serialized files, finds or makes the AssetBundle object,
 * and takes all of it down again. IntegrateAssetBundle does the first part under the persistent
 * manager's lock and passes the first path to CreateAssetBundle, which moves the archive and
 * folder from the operation to the bundle. Before that move a failure leaves the archive with the
 * operation; after it, UnloadAssetBundle has to release it. Files are closed before their nodes
 * leave "archive:/", because they are read through those nodes.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"

#include <cstring>
#include <set>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleFileSystem.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

namespace
{
const int kAwakeFromLoadModeCreated = 4;

BuildTypeHashSource s_BuildTypeHashes = {nullptr, nullptr};

Hash128 HashFromWords(const uint32_t (&words)[4])
{
    Hash128 hash;
    // Takes the four 32-bit words byte for byte as two 64-bit ones. Reading them through a pointer
    // to the wider type would break the language's aliasing rules.
    std::memcpy(hash.u64, words, sizeof(hash.u64));
    return hash;
}

// Undoes a failed mount: the files opened so far are closed and the archive's
// nodes leave "archive:/"; the archive itself stays with the operation.
void AbandonMount(AssetBundleLoadFromAsyncOperation& operation, const std::vector<std::string>& paths,
                  PersistentManager& persistentManager, const char* errorText = nullptr)
{
    // The caller must hold the lock; it is given up here, so callers return without unlocking.
    // Logging the error and closing the files then happen outside it.
    persistentManager.Unlock();
    operation.SetResult(kAssetBundleLoadIncompatible, errorText);
    UnloadSerializedFiles(paths);
    GetAssetBundleFileSystem()->RemoveReader(operation.GetArchive());
}

// The "archive:/" paths of the archive's serialized files, in directory order.
std::vector<std::string> SerializedFilePathsOf(const ArchiveStorageReader& archive)
{
    std::vector<std::string> paths;
    const ArchiveDirectory& directory = archive.GetDirectory();
    if (directory.empty())
        return paths;
    // Has to give the same strings as IntegrateMainThread, because the files were opened under
    // those paths and are looked up by them. Change both together.
    const std::string mountPath = GetArchiveNodeMountPath(directory[0].m_Path.c_str());
    for (size_t i = 0; i < directory.size(); ++i)
    {
        if ((directory[i].m_Flags & kArchiveNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(mountPath, directory[i].m_Path.c_str()).c_str());
    }
    return paths;
}
} // namespace

PreloadSortInfo GetPersistentPreloadSortInfo(int32_t instanceID)
{
    // This answer stands when there is no manager. An object without an identifier keeps file
    // index -1 and local ID 0 but still gets its class ID.
    PreloadSortInfo info{0, -1, 0};
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
        return info;
    info.storedClassID = persistentManager->GetSerializedClassID(instanceID);
    FileObjectIdentifier identifier;
    if (persistentManager->InstanceIDToIdentifier(instanceID, identifier))
    {
        info.fileIndex = identifier.serializedFileIndex;
        info.localID = identifier.localIdentifierInFile;
    }
    return info;
}

void SetBuildTypeHashSource(const BuildTypeHashSource& source)
{
    s_BuildTypeHashes = source;
}

bool CheckSerializedFileCompatibility(const char* serializedFilePath, const char* bundleName,
                                      std::string& errorText)
{
    // Cleared first, so a file that passes leaves no text from an earlier check.
    errorText.clear();
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    SerializedFile* file =
        persistentManager != nullptr ? persistentManager->GetSerializedFile(serializedFilePath) : nullptr;
    // Hashes are compared only for files without type trees. A path that isn't open passes too, so
    // the check means something only after the file has been opened.
    if (file == nullptr || file->HasTypeTrees())
        return true;
    dynamic_array<int32_t> typeIDs(kMemTempAlloc);
    file->GetTypeIDs(typeIDs);
    for (int32_t typeID : typeIDs)
    {
        const SerializedTypeInfo& type = *file->FindType(typeID);
        // Negative IDs are scripts, looked up by the script's hash; the others are run-time
        // classes, looked up by number. For -1 the source is asked with type.scriptID, for 5 with
        // 5 itself.
        const bool isScript = typeID < 0;
        Hash128 expected;
        if (isScript && s_BuildTypeHashes.scriptHash != nullptr)
            expected = s_BuildTypeHashes.scriptHash(HashFromWords(type.scriptID));
        else if (!isScript && s_BuildTypeHashes.runtimeClassHash != nullptr)
            expected = s_BuildTypeHashes.runtimeClassHash(typeID);
        if (expected == HashFromWords(type.oldTypeHash))
            continue;
        const char* format =
            isScript
                ? "The AssetBundle '%s' could not be loaded because it references scripts that are not compatible "
                  "with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                : "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible "
                  "version. Rebuild the AssetBundle to fix this error.";
        // The first type that differs chooses the message and ends the check.
        errorText = FormatString(format, bundleName).c_str();
        return false;
    }
    return true;
}

void UnloadSerializedFiles(const std::vector<std::string>& paths)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
        return;
    for (const std::string& path : paths)
        persistentManager->UnloadFile(path.c_str(), true);
}

int32_t IntegrateAssetBundle(AssetBundleLoadFromAsyncOperation& operation,
                             const std::vector<std::string>& serializedFilePaths)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    // An empty list is refused because the first path is used without a test at the end.
    if (persistentManager == nullptr || serializedFilePaths.empty())
    {
        operation.SetResult(kAssetBundleLoadInternalError);
        return 0;
    }
    // Held from the check to the last open, so no other load opens these files meanwhile.
    persistentManager->Lock();
    // All paths are checked before anything is mounted, so this refusal has only the lock to undo.
    for (const std::string& path : serializedFilePaths)
    {
        if (persistentManager->IsSerializedFileOpen(path.c_str()))
        {
            persistentManager->Unlock();
            operation.SetResult(kAssetBundleLoadAlreadyLoaded);
            return 0;
        }
    }
    // The paths can't be opened until the archive's nodes are in "archive:/". No reference is
    // taken, so the operation must keep the archive alive while it is mounted.
    GetAssetBundleFileSystem()->AddReader(operation.GetArchive());
    for (const std::string& path : serializedFilePaths)
    {
        // If the second of three files fails, AbandonMount is given all three paths, not just the
        // one already opened.
        if (!persistentManager->LoadExternalStream(path.c_str(), path.c_str(), 0))
        {
            AbandonMount(operation, serializedFilePaths, *persistentManager);
            return 0;
        }
    }
    if (operation.GetCompatibilityChecks())
    {
        // A pass of its own after the opens, since the check looks each file up among the
        // manager's serialized files.
        for (const std::string& path : serializedFilePaths)
        {
            std::string error;
            if (!CheckSerializedFileCompatibility(path.c_str(), operation.GetName().c_str(), error))
            {
                AbandonMount(operation, serializedFilePaths, *persistentManager, error.c_str());
                return 0;
            }
        }
    }
    // Released before CreateAssetBundle, which may load the bundle object or run its awake step.
    persistentManager->Unlock();
    return CreateAssetBundle(operation, serializedFilePaths[0]);
}

int32_t CreateAssetBundle(AssetBundleLoadFromAsyncOperation& operation,
                          const std::string& firstSerializedFilePath)
{
    PersistentManager& persistentManager = GetPersistentManager();
    const char* path = firstSerializedFilePath.c_str();
    AssetBundle* bundle = nullptr;
    // The bundle object is looked for under local ID 1, then 2. If 1 holds another class and 2
    // does not hold an AssetBundle either, bundle stays null and a new object is made below.
    int64_t localID = 1;
    if (persistentManager.GetSerializedClassIDOfPath(path, localID) != AssetBundle::kClassID)
        localID = 2;
    if (persistentManager.GetSerializedClassIDOfPath(path, localID) == AssetBundle::kClassID)
    {
        Object* object = DereferenceInstanceID(persistentManager.InstanceIDFromPathAndLocalID(path, localID));
        // The cast is valid only for this class, so the loaded object is tested itself, not just
        // its stored class ID. A null or foreign object also leads to a new one.
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), AssetBundle::kClassID))
            bundle = static_cast<AssetBundle*>(object);
    }
    if (bundle == nullptr)
    {
        // A bundle without its table of contents is loadable only without checks.
        bundle = static_cast<AssetBundle*>(
            ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        if (bundle == nullptr)
        {
            operation.SetResult(kAssetBundleLoadInternalError);
            // Only the first path was passed in, so the full list is rebuilt from the archive. The
            // archive is still the operation's, whose destructor releases it.
            UnloadSerializedFiles(operation.GetArchive() != nullptr
                                      ? SerializedFilePathsOf(*operation.GetArchive())
                                      : std::vector<std::string>());
            GetAssetBundleFileSystem()->RemoveReader(operation.GetArchive());
            return 0;
        }
        bundle->Reset();
        bundle->AwakeAfterLoad(kAwakeFromLoadModeCreated);
        bundle->SetRuntimeCompatibility(0);
    }

    // Ownership changes here: the operation's fields are now empty, so its destructor leaves the
    // archive and folder alone. A failure further down has to unload the bundle, as
    // operation.GetArchive() is null.
    bundle->SetArchive(operation.TakeArchive());
    bundle->SetFolderToDelete(operation.TakeFolderToDelete());

    if (operation.GetCompatibilityChecks())
    {
        std::string error;
        if (!CheckAssetBundleRuntimeCompatibility(*bundle, operation.GetName().c_str(), error))
        {
            operation.SetResult(kAssetBundleLoadIncompatible, error.c_str());
            // Also deletes the bundle object, so bundle must not be used after this call.
            UnloadAssetBundle(*bundle, true);
            return 0;
        }
    }
    // Registered last, so a bundle that failed the check is never added to the manager.
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->AddAssetBundle(*bundle);
    return bundle->GetInstanceID();
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadLoadedObjects)
{
    // Also runs for a bundle that CreateAssetBundle turned down before adding it.
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->RemoveAssetBundle(bundle);
    ArchiveStorageReader* archive = bundle.GetArchive();
    if (archive == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // The folder, paths and ID are copied now because the bundle object is destroyed before the
    // last of them are used.
    const std::string folderToDelete = bundle.GetFolderToDelete();
    const std::vector<std::string> paths = SerializedFilePathsOf(*archive);
    const int32_t bundleID = bundle.GetInstanceID();

    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager != nullptr)
    {
        for (const std::string& path : paths)
        {
            if (unloadLoadedObjects)
            {
                // Gathered anew for each file. With 50, 51 and 52 live and 50 the bundle, the
                // erase leaves 51 and 52 to delete here; in a file without the bundle it changes
                // nothing.
                std::set<int32_t> live;
                persistentManager->CollectLiveObjectsOfFile(path.c_str(), live);
                // The bundle object lives in its own first file; it is deleted
                // once, below, after the other objects.
                live.erase(bundleID);
                // Held over lookup and deletion together, so a pointer found in the map can't go
                // stale between the two.
                LockInstanceIDMap();
                for (int32_t instanceID : live)
                {
                    // An ID that no longer has an object is skipped.
                    if (Object* object = GetInstanceIDMap()->Find(instanceID))
                        DeleteObjectInternal(object);
                }
                UnlockInstanceIDMap();
            }
            // Done in both modes, also when the loaded objects stay alive.
            persistentManager->ForgetFileIdentifiers(path.c_str());
        }
    }

    // The local pointer carries the archive from here on. With the field empty, the bundle has no
    // archive left to release when it is destroyed, and the one release is below.
    bundle.SetArchive(nullptr);
    UnloadObjectByInstanceID(bundleID);
    UnloadSerializedFiles(paths);

    // Comes before the release, since "archive:/" holds no reference and its nodes would otherwise
    // belong to a reader that may be gone.
    GetAssetBundleFileSystem()->RemoveReader(archive);
    archive->Release(kMemFile);
    // Deleted last, as the archive may have had its file open there. The name is empty for a
    // bundle stored in the cache, so that folder stays.
    if (!folderToDelete.empty())
        DeleteFileOrDirectory(folderToDelete.c_str());
}
