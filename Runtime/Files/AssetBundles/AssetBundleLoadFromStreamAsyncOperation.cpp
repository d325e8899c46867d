/*
 * Turns downloaded pieces into an opened archive. FeedStream creates the converter and passes the
 * pieces on; the converter calls back HeaderReady, which chooses a folder and opens the output,
 * and DirectoryReady, which turns down archives without serialized files. FinishStream ends the
 * conversion, compares the CRC, moves a cached folder into place and opens "__data" there. An
 * empty m_CacheName stands for memory output, and m_OutputFolder names the folder that a failure
 * has to remove.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlatformUUID.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
const char* const kDataFileName = "__data";
const char* const kLockFileName = "__lock";
const int kTemporaryFolderAttempts = 100;

std::string Join(const std::string& a, const char* b)
{
    return AppendPathName(a, b).c_str();
}

// base followed by 32 hex digits of a new UUID, created through the handler
// that owns the path (the folder helpers of the foundation only know the disk).
std::string CreateUniqueFolder(const std::string& base, int attempts)
{
    static const char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        uint8_t bytes[16];
        PlatformCreateUUIDBytes(bytes);
        std::string candidate = base;
        for (uint8_t value : bytes)
        {
            // High digit first: the byte 0x3f gives "3f".
            candidate.push_back(kHex[value >> 4]);
            candidate.push_back(kHex[value & 15]);
        }
        FileSystemEntry entry(candidate.c_str());
        // A name that is taken or can't be created costs one attempt, and the next one uses a
        // fresh UUID. When all attempts fail the result is empty, which PrepareMemoryFolder
        // reports as failure.
        if (entry.Exists())
        {
            ErrorString(FormatString("Temporary cache directory '%s' exists", candidate.c_str()).c_str());
            continue;
        }
        if (!entry.CreateAsDirectory())
        {
            ErrorString(
                FormatString("Failed to create temporary cache directory '%s'", candidate.c_str()).c_str());
            continue;
        }
        return candidate;
    }
    return std::string();
}
} // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* name)
    : AssetBundleLoadFromAsyncOperation(name), m_Converter(nullptr), m_ConvertOnThread(false),
      m_Finished(false)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // An unfinished working folder goes with the operation: a memory folder
    // would otherwise hold its bytes until the process ends.
    if (!m_Finished)
        Cleanup();
    else if (m_Converter != nullptr)
        ORVEX_DELETE(m_Converter, kMemFile);
    // After a finished memory load the lock is still held here. It is closed before the base
    // destructor runs, which may delete the folder that contains the lock file.
    m_LockFile.Close();
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    return m_Converter != nullptr ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    // Stored in the base as well, so a converter that FeedStream creates later starts with this
    // priority.
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetProcessedBytes() const
{
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

void AssetBundleLoadFromStreamAsyncOperation::RemoveOutput()
{
    // The lock file lies inside the folder, so it is closed before the folder is deleted. Clearing
    // the name makes a second call harmless, as when a callback has removed the output and Cleanup
    // follows.
    m_LockFile.Close();
    if (!m_OutputFolder.empty())
        DeletePath(m_OutputFolder.c_str(), true);
    m_OutputFolder.clear();
}

void AssetBundleLoadFromStreamAsyncOperation::Cleanup()
{
    // The converter goes first because it writes to "__data" in the folder that is about to be
    // deleted.
    if (m_Converter != nullptr)
        ORVEX_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
    RemoveOutput();
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* data, uint64_t count)
{
    // The result may come from a cancellation or from a callback, which must leave its converter
    // alive; here, outside the converter's calls, it can be destroyed.
    if (GetResult() != kAssetBundleLoadNone)
    {
        Cleanup();
        return false;
    }
    if (m_Archive != nullptr || m_Finished)
        return false;
    if (m_Converter == nullptr)
    {
        // The pointer is stored before Feed runs, because the folder preparation called from
        // HeaderReady asks m_Converter for the required space and the directory.
        m_Converter = ORVEX_NEW(ArchiveStorageConverter, kMemFile)(this, m_ConvertOnThread);
        m_Converter->SetThreadPriority(GetPriority());
    }
    if (data != nullptr && count != 0 && m_Converter->Feed(data, count) < 0)
    {
        // If a callback turned the archive down, its own result is already stored and this one is
        // dropped.
        SetResult(kAssetBundleLoadDecompressionFailure);
        Cleanup();
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::HeaderReady(ArchiveStorageConverter& converter,
                                                          ArchiveStorageReader&)
{
    // Memory is the fallback for an unnamed bundle and for each cache failure, such as lack of
    // space. The load ends only when the memory folder fails too.
    if (m_CacheName.empty() || !PrepareCacheFolder())
    {
        if (!PrepareMemoryFolder())
        {
            SetResult(kAssetBundleLoadCacheFailure);
            RemoveOutput();
            return false;
        }
    }
    FileSystemEntry folder(m_OutputFolder.c_str());
    folder.SetPlatformFlags(3, 3);
    // The lock is kept until StoreInCache, RemoveOutput or the destructor closes it. A lock file
    // that can't be opened is no error: the load goes on without it.
    if (m_LockFile.Open(Join(m_OutputFolder, kLockFileName).c_str(), kFileOpenWrite, 0))
        m_LockFile.Lock(kFileLockExclusive);
    // The caching setting picks the format of memory output as well.
    const uint32_t type = GetCachingManager().GetCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    if (!converter.OpenOutput(Join(m_OutputFolder, kDataFileName).c_str(), type, kOutputChunkSize))
    {
        SetResult(kAssetBundleLoadDecompressionFailure);
        RemoveOutput();
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::DirectoryReady(ArchiveStorageConverter& converter)
{
    const ArchiveDirectory* directory = converter.GetDirectory();
    if (directory != nullptr)
    {
        for (size_t i = 0; i < directory->size(); ++i)
        {
            if (((*directory)[i].m_Flags & kArchiveNodeSerializedFile) != 0)
                return true;
        }
    }
    // Reached with no directory, and also with one in which no node carries the serialized-file
    // flag.
    SetResult(kAssetBundleLoadNotABundle);
    RemoveOutput();
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder()
{
    if (m_CacheName.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string entry = cache.GetEntryFolder(m_CacheName, false);
    if (entry.empty())
        return false;
    FileSystemEntry existing(entry.c_str());
    // An older copy is removed now, so the place is free when StoreInCache moves the new folder
    // in. If it can't be removed, HeaderReady falls back to memory.
    if (existing.Exists() && !DeletePath(entry.c_str(), true))
    {
        WarningString(FormatString("Couldn't remove existing cached file '%s'.", entry.c_str()).c_str());
        return false;
    }
    const int64_t required =
        static_cast<int64_t>(m_Converter != nullptr ? m_Converter->GetRequiredSpace() : 0);
    // FreeSpace runs only when space is short: with 30 MB free and 25 MB required it is skipped;
    // with 10 MB free it is asked for 25 MB and its answer decides.
    if (cache.GetFreeBytes() >= required || cache.FreeSpace(required))
    {
        const std::string temporary = GetCachingTempFolder();
        if (temporary.empty())
        {
            WarningString(FormatString("Couldn't create temporary cache directory '%s'!",
                                       GetCacheFolder("Temp", false).c_str())
                              .c_str());
            return false;
        }
        // Data is written to this working folder and moved later, so the entry's own folder never
        // holds a half-written download.
        m_OutputFolder = temporary;
        return true;
    }
    WarningString("Not enough space in cache to write file.");
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder()
{
    // Dropping the name turns the rest of the load into a memory load: StoreInCache does nothing,
    // and the folder is remembered for deletion when the archive is opened.
    m_CacheName.clear();
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    // Mounted before the folder is created, since the "mem:/" path below needs this file system.
    fileSystem->MountMemoryFileSystem();
    const ArchiveDirectory* directory = m_Converter != nullptr ? m_Converter->GetDirectory() : nullptr;
    // The digits make the name unique, not this base: a first node "CAB-1f" gives "mem:/CAB-1f"
    // followed by the digits. The fixed name serves when no directory or an empty one is at hand.
    const std::string base = directory != nullptr && !directory->empty()
                                 ? std::string((*directory)[0].m_Path.c_str())
                                 : "OrvexAssetBundle";
    m_OutputFolder = CreateUniqueFolder(Join("mem:/", base.c_str()), kTemporaryFolderAttempts);
    return !m_OutputFolder.empty();
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream()
{
    if (GetResult() != kAssetBundleLoadNone)
    {
        Cleanup();
        return false;
    }
    if (m_Archive != nullptr || m_Finished)
        return false;
    if (FinishConversion())
    {
        m_Finished = true;
        return true;
    }
    // Counts only where FinishConversion left no result, as when there is no converter or the
    // archive doesn't open. A CRC or cache failure keeps its own code and text.
    SetResult(kAssetBundleLoadDecompressionFailure);
    Cleanup();
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool converted = m_Converter->Finish(&crc);
    // Destroyed on success and failure alike, and before "__data" is moved or opened, as the
    // converter has been writing to it.
    ORVEX_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
    if (!converted || m_OutputFolder.empty())
        return false;
    if (m_ExpectedCRC != 0 && crc != 0)
    {
        if (crc != m_ExpectedCRC)
        {
            SetResult(
                kAssetBundleLoadCRCMismatch,
                FormatString(
                    "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                    m_ExpectedCRC, crc, m_Name.c_str())
                    .c_str());
            return false;
        }
        // Cleared so that VerifyCRC, called by OpenArchive, doesn't read the whole archive again
        // for the same check. When the converter gives 0, the expected value stays and VerifyCRC
        // does the comparison from the stored data.
        m_ExpectedCRC = 0;
    }
    if (!StoreInCache())
        return false;
    // Comes after StoreInCache, which points m_OutputFolder at the final place. A memory folder is
    // deleted with its user; a cached one has to outlive it, so it isn't remembered.
    return OpenArchive(Join(m_OutputFolder, kDataFileName), m_CacheName.empty());
}

bool AssetBundleLoadFromStreamAsyncOperation::StoreInCache()
{
    if (m_CacheName.empty())
        return true;
    // Written into the working folder, so the info file and the data reach the cache in the same
    // move.
    const size_t infoSize = WriteCacheInfoFileNow(m_OutputFolder, std::vector<std::string>{kDataFileName});
    if (infoSize == 0)
    {
        SetResult(
            kAssetBundleLoadCacheFailure,
            FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_Name.c_str())
                .c_str());
        return false;
    }
    const uint64_t dataSize = GetFileSize(Join(m_OutputFolder, kDataFileName).c_str());
    // Closed and deleted before the move, so the cache entry contains no lock file and no open
    // handle stands in the way.
    m_LockFile.Close();
    DeletePath(Join(m_OutputFolder, kLockFileName).c_str(), false);

    Cache& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetEntryFolder(std::string(), true).empty())
    {
        SetResult(kAssetBundleLoadCacheFailure,
                  FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                               m_OutputFolder.c_str(), m_Name.c_str())
                      .c_str());
        return false;
    }
    const std::string entry = cache.GetEntryFolder(m_CacheName, false);
    // On failure m_OutputFolder still names the working folder, which Cleanup in FinishStream then
    // removes.
    if (!MoveCacheFolder(m_OutputFolder, entry))
    {
        SetResult(kAssetBundleLoadCacheFailure,
                  FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                               m_OutputFolder.c_str(), entry.c_str(), m_Name.c_str())
                      .c_str());
        return false;
    }
    // From here the entry is the output: the archive is opened from it, and if that fails Cleanup
    // removes this folder.
    m_OutputFolder = entry;
    SetNoBackupFlag(Join(entry, kDataFileName).c_str(), true);
    // The size counts both files: 40 bytes of info and 1000 of data are recorded as 1040.
    cache.AddEntryFromDisk(entry, static_cast<int64_t>(infoSize + dataSize));
    return true;
}
