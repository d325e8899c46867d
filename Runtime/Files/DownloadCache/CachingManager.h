#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

// The download cache: downloaded asset bundles kept between runs, one folder
// per entry under <library>/OrvexCache/Shared, each with an "__info" text file
// (last-use time and file names) beside its data. Entries are written in a
// working folder under <library>/OrvexCache/Temp while its "__lock" file is
// held, then moved into place whole. The least recently used entries are
// evicted to make room; entries unused for the expiration period (150 days)
// are deleted when the index is read.

struct CacheEntry
{
    std::string path;
    int64_t size;
    int32_t version;
    int64_t time;

    // Oldest first; equal times keep their insertion order.
    bool operator<(const CacheEntry& other) const { return time < other.time; }
};

// One cache folder with its index of entries.
//
// Threading: the index thread ("ReadCacheIndex") and the main thread share
// used bytes and the index under m_Mutex. AddEntryFromDisk holds it for the
// index update only; FreeSpace and TouchEntry for their whole work. The index
// ready flag is written by the index thread (done) and the destructor (stop).
class Cache
{
public:
    static const int32_t kExpirationPeriod = 12960000; // 150 days, in seconds

    Cache();
    // Stops the index thread and joins it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Stores the folder name, reads the expiration time from the cache's info
    // file and starts the index thread.
    void Init(const char* path);

    // The SHA-1 (40 lower-case hex digits) of the address's last path component
    // without its query, followed by the application string when the cache is
    // per application and the version hash (32 hex digits) when it is non-zero.
    std::string GetFolderNameForURL(const std::string& url, uint64_t versionHashLow,
                                    uint64_t versionHashHigh) const;
    // The cache folder joined with name, created (with parents) when asked;
    // empty when it cannot be created or there is no cache root.
    std::string GetEntryFolder(const std::string& name, bool create) const;

    // Indexes an entry folder, or deletes it when it expired.
    void AddEntryFromDisk(const std::string& folder, int64_t size);
    void TouchEntry(const std::string& folder, int64_t time);
    // Evicts least recently used entries that are not locked until bytes fit.
    bool FreeSpace(int64_t bytes);
    int64_t GetFreeBytes();
    // Writes the cache's info file when its folder exists.
    bool WriteCacheInfoFile(bool refreshExpirationTime);

    // Blocks until the index thread has read every entry.
    void WaitForIndex();
    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }

    const std::string& GetPath() const { return m_Path; }
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int64_t GetUsedBytes();
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(int64_t bytes) { m_MaximumBytes = bytes; }
    bool IsPerApplication() const { return m_PerApplication; }
    void SetPerApplication(bool on) { m_PerApplication = on; }
    // The string that a per-application cache appends to entry names.
    void SetApplicationString(const std::string& text) { m_ApplicationString = text; }
    // A copy of the index, oldest first.
    std::vector<CacheEntry> GetEntries();

private:
    friend class CachingManager;
    static void* ReadIndex(void* cache);

    bool m_IndexStarted = false;
    bool m_PerApplication;
    std::string m_Path;
    int64_t m_ExpirationTime;
    int64_t m_UsedBytes;
    int64_t m_MaximumBytes;
    int32_t m_ExpirationPeriod;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexReady;
    std::multiset<CacheEntry> m_Index;
    std::string m_ApplicationString;
};

// The process-wide owner of the current cache ("Shared").
class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Makes the "Shared" cache current and removes working folders whose
    // "__lock" is no longer held; then the manager is ready.
    void Init();
    Cache& GetCurrentCache() { return *m_CurrentCache; }
    void SetCurrentCache(const char* path, int64_t maximumBytes, bool perApplication);
    bool IsReady() const { return m_Ready; }
    // Cached bundles are re-compressed with LZ4 when set (the default).
    bool GetCompressionEnabled() const { return m_Compression; }
    void SetCompressionEnabled(bool on) { m_Compression = on; }

private:
    Cache* m_CurrentCache;
    bool m_Ready;
    bool m_Compression;
};

// Created and initialised on first use.
CachingManager& GetCachingManager();
// Destroys the manager (joining its index thread); the next use makes a new
// one. For shutdown and for tests that change the cache's folders.
void ResetCachingManager();

// <library folder>/OrvexCache; empty when the platform gives no library folder.
std::string GetCacheRootFolder();
// The cache root joined with name; with create the folder is made (with
// parents) and an empty path returned on failure. Empty without a cache root:
// a cache never lands in the current folder.
std::string GetCacheFolder(const std::string& name, bool create);
// A new empty working folder under <root>/Temp; empty on failure.
std::string GetCachingTempFolder();
bool MoveCacheFolder(const std::string& from, const std::string& to);

// The entry info file: "-1", the last-use time, the number of names, then one
// name a line. Returns the text's length, 0 on failure.
size_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time);
size_t WriteCacheInfoFileNow(const std::string& folder, const std::vector<std::string>& names);
// True when folder/__info is valid; names (optional) receives the file names.
bool ReadCacheInfoFile(const std::string& folder, int64_t* time, std::vector<std::string>* names);

uint64_t GetFolderSize(const std::string& path);

// Seconds since 1970 from the calendar clock, or from the clock installed
// with SetCachingClock (null restores the calendar clock).
int64_t GetTimeSinceEpoch();
typedef int64_t (*CachingClock)();
void SetCachingClock(CachingClock clock);
