#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"

class ArchiveStorageReader;
class AssetBundleLoadFromAsyncOperation;

// Results of an asset-bundle load; each failure has a standard message.
enum AssetBundleLoadResult : int32_t
{
    kAssetBundleLoadNone = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadCRCMismatch = 2,
    kAssetBundleLoadCacheFailure = 3,
    kAssetBundleLoadNotABundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailure = 8,
    kAssetBundleLoadDecompressionFailure = 9,
    kAssetBundleLoadInternalError = 10,
};

// The folder of a bundle in the "archive:/" file system, from the first node
// of its archive: "CustomAssetBundle..." and "CAB..." give the node path, a
// "BuildPlayer..." node its last component without extension, each followed by
// "/"; anything else gives "".
std::string GetArchiveNodeFolderName(const std::string& nodePath);
// "archive:/" followed by the folder name.
std::string GetArchiveNodeMountPath(const std::string& nodePath);

// The part of the main-thread step that belongs to the persistent manager,
// the "archive:/" file system and the AssetBundle class: refuse files that are
// already open (7), mount the archive, open the serialized files (6), run the
// compatibility checks (6) and find or create the bundle object, taking over
// the operation's archive and folder (TakeArchive, TakeFolderToDelete), and
// register it. Returns the bundle's instance ID, or 0 after SetResult. The
// default is IntegrateAssetBundle; with none installed the step ends with an
// internal error.
typedef int32_t (*AssetBundleIntegrator)(AssetBundleLoadFromAsyncOperation& operation,
                                         const std::vector<std::string>& serializedFilePaths);
void SetAssetBundleIntegrator(AssetBundleIntegrator integrator);

// Loads an AssetBundle from an opened archive. Reference counted: a new
// operation holds two references, both its creator's.
//
// Threading: the result is tested and stored without a lock and published
// with a barrier (the first result wins); the error text is guarded by
// m_Mutex; the bundle instance ID is stored last, with a barrier.
// IntegrateMainThread runs on the main thread.
class AssetBundleLoadFromAsyncOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(const char* name);

    void Retain();
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    virtual float GetProgress() { return 0.0f; }
    virtual int32_t GetPriority() const { return m_Priority; }
    virtual void SetPriority(int32_t priority) { m_Priority = priority; }
    // True once the main-thread step has run.
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

    // Mounts the archive and creates the bundle object (main thread).
    virtual void IntegrateMainThread();

    // Sets the first result and its text (the standard message when null),
    // logging it as an error unless it is a cancellation.
    void SetResult(int32_t code, const char* text = nullptr);
    int32_t GetResult() const { return m_Result.load(std::memory_order_acquire); }
    // The error text; empty when there is none.
    std::string GetErrorMessage() const;
    // The standard message of a result for this operation's name.
    std::string GetResultMessage(int32_t code) const;

    // Called once after the last byte; true when the archive is open.
    virtual bool FinishStream() { return false; }

    const std::string& GetName() const { return m_Name; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void SetCompatibilityChecks(bool on) { m_CompatibilityChecks = on; }
    int32_t GetBundleInstanceID() const { return m_Bundle.load(std::memory_order_acquire); }

    ArchiveStorageReader* GetArchive() const { return m_Archive; }
    const std::string& GetFolderToDelete() const { return m_FolderToDelete; }
    // The bundle object takes these over; the operation's fields become empty.
    ArchiveStorageReader* TakeArchive();
    std::string TakeFolderToDelete();

protected:
    virtual ~AssetBundleLoadFromAsyncOperation();

    // Opens the archive at path; with rememberFolder its folder is deleted with
    // the operation (or the bundle that takes it).
    bool OpenArchive(const std::string& path, bool rememberFolder);
    // Checks the archive's uncompressed data against the expected CRC.
    bool VerifyCRC();
    void DestroyArchive();

    ArchiveStorageReader* m_Archive;
    std::string m_FolderToDelete;
    std::atomic<int32_t> m_Bundle;
    uint32_t m_ExpectedCRC;
    std::atomic<int32_t> m_Result;
    std::string m_ErrorText;
    mutable Mutex m_Mutex;
    std::string m_Name;
    bool m_CompatibilityChecks;
    int32_t m_Priority;
    std::atomic<bool> m_Done;
    std::atomic<int32_t> m_RefCount;
};
