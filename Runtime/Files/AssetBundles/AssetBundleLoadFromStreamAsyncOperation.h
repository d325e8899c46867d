#pragma once

#include "Runtime/Files/AssetBundles/ArchiveStorageConverter.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/FileSystem/CachedOpenFile.h"

// Loads an AssetBundle whose archive arrives in pieces while it downloads:
// the pieces go through a converter into "__data" in a folder of its own (a
// working folder of the download cache, or a "mem:/" folder), the content's
// CRC is checked, a cached folder is moved into its place in the cache, and
// the result is opened as the operation's archive.
//
// Threading: FeedStream and FinishStream are called on the thread that
// delivers the bytes; HeaderReady and DirectoryReady run on whichever thread
// converts (the converter's worker with the thread flag set). The listener
// calls never destroy the converter that calls them; FeedStream and
// FinishStream do that once it has stopped.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    static const uint32_t kOutputChunkSize = 0x20000;

    explicit AssetBundleLoadFromStreamAsyncOperation(const char* name);

    float GetProgress() override;
    void SetPriority(int32_t priority) override;

    // True while the operation takes more bytes (also for an empty piece).
    bool FeedStream(const void* data, uint64_t count);
    bool FinishStream() override;
    uint64_t GetProcessedBytes() const;

    bool HeaderReady(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool DirectoryReady(ArchiveStorageConverter& converter) override;

    const std::string& GetCacheName() const { return m_CacheName; }
    void SetCacheName(const std::string& name) { m_CacheName = name; }
    void SetConvertOnThread(bool on) { m_ConvertOnThread = on; }
    const std::string& GetOutputFolder() const { return m_OutputFolder; }

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;

private:
    bool PrepareCacheFolder();
    bool PrepareMemoryFolder();
    bool FinishConversion();
    bool StoreInCache();
    // Destroys the converter, then removes the output.
    void Cleanup();
    // Closes the lock and removes the output folder; safe inside the
    // converter's own calls.
    void RemoveOutput();

    ArchiveStorageConverter* m_Converter;
    std::string m_OutputFolder;
    CachedOpenFile m_LockFile;
    std::string m_CacheName;
    bool m_ConvertOnThread;
    bool m_Finished;
};
