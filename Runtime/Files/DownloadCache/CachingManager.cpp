/*
 * Keeps downloaded content in folders on disk, with an in-memory index of their sizes and times.
 * The manager is made on first use, clears leftover temporary folders and opens a shared cache,
 * whose Init starts a thread that reads the existing folders into the index. Expired folders are
 * deleted during that read; FreeSpace later deletes from the front of the index when room is
 * needed. The index and the byte count are guarded by the cache's mutex, while the ready flag
 * tells when the index is complete and also serves to stop the thread.
 */
#include "Runtime/Files/DownloadCache/CachingManager.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "Runtime/Files/DownloadCache/SHA1.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/Folders.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
const char* const kCacheRootName = "OrvexCache";
// Used in two places with different contents: an entry's file starts with -1, while the cache's
// own file starts with its expiration time.
const char* const kInfoFileName = "__info";
// Marks a temporary folder that may still be in use; CachingManager::Init looks for it before
// deleting.
const char* const kLockFileName = "__lock";
const int kTemporaryFolderAttempts = 100;

CachingClock s_Clock = nullptr;
// Read without the mutex once the manager exists; the mutex serialises only its making and its
// reset.
std::atomic<CachingManager*> s_Manager{nullptr};
std::mutex s_ManagerMutex;

// The user domain's library folder, worked out like the other device folders
// (from the environment on every call, so tests can move it).
std::string GetPlatformLibraryFolder()
{
    const char* data = getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset. If neither variable helps, the result is
    // an empty string, which the callers take to mean that there is no cache folder.
    if (data != nullptr && data[0] != '\0')
        return std::string(data) + "/orvex3d/Library";
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/orvex3d/Library";
    return std::string();
}

std::string Join(const std::string& a, const std::string& b)
{
    return std::string(AppendPathName(a, b).c_str());
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenWrite))
        return false;
    file.GetEntry().SetPlatformFlags(10, 10);
    uint64_t written = 0;
    // A short write is a failure too, so a full disk isn't mistaken for success.
    const bool wrote = file.Write(text.size(), text.data(), &written) && written == text.size();
    // Closed in its own statement so that the file is closed after a failed write as well, and a
    // failing close is still reported.
    const bool closed = file.Close();
    return wrote && closed;
}

bool IsExistingDirectory(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    return entry.IsExistingDirectory();
}

// Lines of a text split at "\n"; a final line without "\n" counts too.
std::vector<std::string> SplitLines(const char* text, size_t length)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == '\n')
        {
            lines.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    // Text ending in a line break adds no empty last line, but empty lines in the middle are kept,
    // so line positions stay reliable for the reader.
    if (start < length)
        lines.emplace_back(text + start, length - start);
    return lines;
}

// A decimal integer line; false when it holds no number.
bool ParseInteger(const std::string& line, int64_t& value)
{
    char* end = nullptr;
    value = strtoll(line.c_str(), &end, 10);
    // strtoll leaves the end pointer at the start when it finds no digits. Text after the number
    // is ignored, so "12abc" gives 12.
    return end != line.c_str();
}
} // namespace

int64_t GetTimeSinceEpoch()
{
    if (s_Clock != nullptr)
        return s_Clock();
    return static_cast<int64_t>(time(nullptr));
}

void SetCachingClock(CachingClock clock)
{
    s_Clock = clock;
}

std::string GetCacheRootFolder()
{
    const std::string library = GetPlatformLibraryFolder();
    if (library.empty())
        return std::string();
    return Join(library, kCacheRootName);
}

std::string GetCacheFolder(const std::string& name, bool create)
{
    const std::string root = GetCacheRootFolder();
    if (root.empty())
        return std::string();
    // An empty name means the cache root itself.
    std::string folder = name.empty() ? root : Join(root, name);
    // A failed creation gives the same empty string as a missing root, so callers have one case to
    // test. Without create, the path is returned whether or not the folder exists.
    if (create && !CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}

std::string GetCachingTempFolder()
{
    const std::string temp = GetCacheFolder("Temp", true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return std::string();
    }
    return std::string(CreateTemporaryCacheDirectory(temp + "/", kTemporaryFolderAttempts).c_str());
}

bool MoveCacheFolder(const std::string& from, const std::string& to)
{
    FileSystemEntry source(from.c_str());
    FileSystemEntry destination(to.c_str());
    // An existing destination is refused, so a move never merges into or replaces a folder that is
    // already cached.
    if (destination.Exists())
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': destination exists", from.c_str(),
                                 to.c_str())
                        .c_str());
        return false;
    }
    if (!MoveFileOrDirectory(source, destination, 0))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(),
                                 to.c_str(), source.m_ErrorCode)
                        .c_str());
        return false;
    }
    FileSystemEntry moved(to.c_str());
    moved.SetPlatformFlags(1, 0);
    return true;
}

// Writes the marker, the time, the number of names and then the names, one per line. Time 1000
// with names "a" and "b" gives the lines -1, 1000, 2, a, b: 14 bytes, which is the result. A
// failure gives 0. Names must not contain a line break, because the reader splits on it.
size_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteWholeFile(Join(folder, kInfoFileName), text) ? text.size() : 0;
}

size_t WriteCacheInfoFileNow(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteCacheInfoFile(folder, names, GetTimeSinceEpoch());
}

bool ReadCacheInfoFile(const std::string& folder, int64_t* time, std::vector<std::string>* names)
{
    EngineString text;
    if (!ReadTextFile(text, Join(folder, kInfoFileName).c_str()))
        return false;
    const std::vector<std::string> lines = SplitLines(text.c_str(), text.size());
    int64_t marker = 0;
    // The marker has to be negative. This rejects the cache's own info file, whose first line is a
    // time.
    if (lines.empty() || !ParseInteger(lines[0], marker) || marker >= 0)
        return false;
    int64_t stamp = 0;
    if (lines.size() < 2 || !ParseInteger(lines[1], stamp))
        return false;
    // Stored before the remaining lines are checked, so the caller's time may have changed even
    // when the result is false. AddEntryFromDisk sets it back to 0 in that case.
    if (time != nullptr)
        *time = stamp;
    // The count line must be there even when no names are wanted, but its value is then not looked
    // at.
    if (lines.size() < 3)
        return false;
    if (names == nullptr)
        return true;
    // The count comes from outside: it is trusted only as far as the lines
    // that follow it go, so a forged count cannot size anything.
    int64_t count = 0;
    // With 5 lines there is room for 2 names, so a count of 3 fails. The subtraction can't wrap,
    // because at least 3 lines are present here. A smaller count leaves the extra lines unread.
    if (!ParseInteger(lines[2], count) || count < 0 || static_cast<uint64_t>(count) > lines.size() - 3)
        return false;
    names->assign(lines.begin() + 3, lines.begin() + 3 + count);
    return true;
}

uint64_t GetFolderSize(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    // A path to a single file gives that file's size, and a missing path gives 0.
    if (!entry.IsDirectory())
        return entry.Exists() ? entry.Size() : 0;
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return 0;
    dynamic_array<FileEntryInfo> items(kMemDynamicArray);
    fileSystem->Enumerate(path.c_str(), items, true, 0);
    uint64_t total = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!items[i].m_IsDirectory)
            total += GetFileSize(items[i].m_Path);
    }
    return total;
}

// The limit is 0 until SetMaximumBytes is called. The ready flag starts false, so WaitForIndex
// would keep waiting on a cache whose Init was never called.
Cache::Cache()
    : m_PerApplication(true), m_ExpirationTime(0x7FFFFFFF), m_UsedBytes(0), m_MaximumBytes(0),
      m_ExpirationPeriod(kExpirationPeriod), m_IndexReady(false)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // Setting the ready flag early tells ReadIndex to stop at its next folder. The thread must
    // then be waited for, because it works on this object's members.
    m_IndexReady.store(true, std::memory_order_release);
    if (m_IndexStarted)
        m_IndexThread.WaitForExit(true);
}

void Cache::Init(const char* path)
{
    m_Path = path != nullptr ? path : "";
    // A default for a cache without a readable info file; otherwise the first number in that file
    // replaces it below.
    m_ExpirationTime = GetTimeSinceEpoch() + m_ExpirationPeriod;
    const std::string folder = GetCacheFolder(m_Path, false);
    if (!folder.empty())
    {
        EngineString text;
        unsigned long long expiration = 0;
        if (ReadTextFile(text, Join(folder, kInfoFileName).c_str()) &&
            sscanf(text.c_str(), "%llu", &expiration) == 1)
            m_ExpirationTime = static_cast<int64_t>(expiration);
    }
    // Must be cleared before the thread starts: ReadIndex takes a set flag as the order to stop
    // and would leave the index empty.
    m_IndexReady.store(false, std::memory_order_release);
    {
        ScopedMutexLock lock(m_Mutex);
        m_UsedBytes = 0;
        m_Index.clear();
    }
    // Tells the destructor that there is a thread to wait for.
    m_IndexStarted = true;
    m_IndexThread.Run(&Cache::ReadIndex, this);
}

void* Cache::ReadIndex(void* user)
{
    Cache& cache = *static_cast<Cache*>(user);
    const std::string folder = GetCacheFolder(cache.m_Path, false);
    if (!folder.empty())
    {
        std::set<EngineString> paths;
        ListDirectory(folder.c_str(), paths);
        for (const EngineString& path : paths)
        {
            // Checked once per folder, so destroying the cache waits for at most the folder being
            // measured.
            if (cache.m_IndexReady.load(std::memory_order_acquire))
                break;
            // Skips plain files, among them the cache's own info file.
            if (!IsExistingDirectory(path.c_str()))
                continue;
            cache.AddEntryFromDisk(path.c_str(), static_cast<int64_t>(GetFolderSize(path.c_str())));
        }
    }
    // WriteCacheInfoFile locks the same mutex again on this thread, so the mutex has to allow
    // nested locking.
    ScopedMutexLock lock(cache.m_Mutex);
    // Written only now, with the index filled, so that the file gets the real oldest time. The
    // false keeps the expiration time as it is.
    cache.WriteCacheInfoFile(false);
    // Set last, so whoever sees it also sees the finished index.
    cache.m_IndexReady.store(true, std::memory_order_release);
    return nullptr;
}

void Cache::WaitForIndex()
{
    while (!m_IndexReady.load(std::memory_order_acquire))
        Thread::Sleep(0.001);
}

// Builds a key from the last part of the URL, the application string if wanted and the version
// hash, and returns its SHA-1 as hex. The same inputs give the same folder, so this order can't
// change without losing sight of folders already on disk.
std::string Cache::GetFolderNameForURL(const std::string& url, uint64_t versionHashLow,
                                       uint64_t versionHashHigh) const
{
    const size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // Drops the query: "a/b/data.bundle?x=1" is reduced to "data.bundle". Downloads that differ
    // only in folder or query therefore share a key unless their version hash differs.
    const size_t query = name.find('?');
    if (query != std::string::npos)
        name.erase(query);
    if (m_PerApplication)
        name += m_ApplicationString;
    // Two zero halves mean that there is no version hash, and nothing is added.
    if (versionHashLow != 0 || versionHashHigh != 0)
    {
        static const char kHex[] = "0123456789abcdef";
        const uint64_t halves[2] = {versionHashLow, versionHashHigh};
        for (uint64_t half : halves)
        {
            for (int byte = 0; byte < 8; ++byte)
            {
                // Takes the lowest byte first, so a half of 0x0123 becomes "2301" followed by
                // twelve zeros.
                const uint8_t value = static_cast<uint8_t>(half >> (byte * 8));
                name.push_back(kHex[value >> 4]);
                name.push_back(kHex[value & 15]);
            }
        }
    }
    return ComputeSHA1Hex(name.data(), name.size());
}

std::string Cache::GetEntryFolder(const std::string& name, bool create) const
{
    const std::string folder = GetCacheFolder(m_Path, false);
    if (folder.empty())
        return std::string();
    // An empty name gives the cache's own folder.
    std::string entry = name.empty() ? folder : Join(folder, name);
    if (create && !CreateDirectoryRecursive(entry))
        return std::string();
    return entry;
}

void Cache::AddEntryFromDisk(const std::string& folder, int64_t size)
{
    int64_t time = 0;
    // Without a readable info file the time is 0. The test below never expires such a folder, but
    // its time makes it the oldest one in the index.
    if (!ReadCacheInfoFile(folder, &time, nullptr))
        time = 0;
    // With the clock at 1000 and a period of 300, a folder from 699 is deleted and one from 700 is
    // kept. A deleted folder is neither indexed nor counted.
    if (time > 0 && time < GetTimeSinceEpoch() - m_ExpirationPeriod)
    {
        DeletePath(folder.c_str(), true);
        return;
    }
    const std::string last = std::string(GetLastPathNameComponent(folder).c_str());
    const size_t at = last.rfind('@');
    // The version is the number after the last "@", so "name@3" gives 3; without an "@" it is 0.
    const int32_t version = at == std::string::npos ? 0 : static_cast<int32_t>(atoi(last.c_str() + at + 1));
    // Taken only now, so other threads aren't held up by the file work above.
    ScopedMutexLock lock(m_Mutex);
    m_UsedBytes += size;
    m_Index.insert(CacheEntry{folder, size, version, time});
}

void Cache::TouchEntry(const std::string& folder, int64_t time)
{
    ScopedMutexLock lock(m_Mutex);
    for (std::multiset<CacheEntry>::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == folder)
        {
            // Elements of a multiset can't be changed in place, as that could break its order. The
            // entry is copied, erased and inserted again at the position of its new time.
            CacheEntry entry = *it;
            m_Index.erase(it);
            entry.time = time;
            m_Index.insert(entry);
            // Leaves at once, since erasing made the iterator invalid. A folder that isn't in the
            // index is silently ignored.
            return;
        }
    }
}

int64_t Cache::GetFreeBytes()
{
    ScopedMutexLock lock(m_Mutex);
    // The limit may be set below what is already stored: with 120 bytes used of 100, the answer is
    // 0 and not -20.
    return m_UsedBytes > m_MaximumBytes ? 0 : m_MaximumBytes - m_UsedBytes;
}

int64_t Cache::GetUsedBytes()
{
    ScopedMutexLock lock(m_Mutex);
    return m_UsedBytes;
}

std::vector<CacheEntry> Cache::GetEntries()
{
    ScopedMutexLock lock(m_Mutex);
    // A copy, so the caller can go through it without the lock while the index changes.
    return std::vector<CacheEntry>(m_Index.begin(), m_Index.end());
}

bool Cache::FreeSpace(int64_t bytes)
{
    ScopedMutexLock lock(m_Mutex);
    std::multiset<CacheEntry>::iterator it = m_Index.begin();
    // With a limit of 100 and 90 used, a request for 30 starts with 10 free. Deleting folders of
    // 15 and 10 bytes raises that to 25 and then 35, where the loop stops. If there is room
    // already, nothing is deleted.
    while (m_MaximumBytes - m_UsedBytes < bytes && it != m_Index.end())
    {
        FileSystemEntry folder(it->path.c_str());
        // The bytes are given back only after a successful delete. A locked, missing or
        // undeletable folder stays in the index and in the count, and the search moves on to the
        // next one.
        if (folder.IsExistingDirectory() && !folder.IsLocked() && DeletePath(it->path.c_str(), true))
        {
            m_UsedBytes -= it->size;
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    // Can be false even though some folders were deleted; those are gone all the same.
    return m_MaximumBytes - m_UsedBytes >= bytes;
}

bool Cache::WriteCacheInfoFile(bool refreshExpirationTime)
{
    const std::string folder = GetCacheFolder(m_Path, false);
    // The folder isn't created here, so a cache that has stored nothing yet leaves no trace on
    // disk.
    if (folder.empty() || !IsExistingDirectory(folder))
        return false;
    if (refreshExpirationTime)
        m_ExpirationTime = GetTimeSinceEpoch() + m_ExpirationPeriod;
    ScopedMutexLock lock(m_Mutex);
    // The index is kept with the oldest time in front, so its first entry supplies the value; an
    // empty index gives 0.
    const unsigned long long oldest =
        m_Index.empty() ? 0ull : static_cast<unsigned long long>(m_Index.begin()->time);
    // The expiration time has to stay first, because Init reads back only the first number.
    const EngineString text =
        FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime), 1, oldest);
    return WriteWholeFile(Join(folder, kInfoFileName), std::string(text.c_str(), text.size()));
}

CachingManager::CachingManager() : m_CurrentCache(nullptr), m_Ready(false), m_Compression(true) {}

CachingManager::~CachingManager()
{
    // Deleting the cache also stops its index thread and waits for it.
    delete m_CurrentCache;
}

void CachingManager::Init()
{
    delete m_CurrentCache;
    // Cleared because SetCurrentCache deletes the pointer again, which does nothing for null.
    m_CurrentCache = nullptr;
    SetCurrentCache("Shared", INT64_MAX, false);

    const std::string temp = GetCacheFolder("Temp", false);
    if (!temp.empty() && IsExistingDirectory(temp))
    {
        std::set<EngineString> paths;
        ListDirectory(temp.c_str(), paths);
        for (const EngineString& path : paths)
        {
            FileSystemEntry entry(path.c_str());
            // A folder counts as in use only if it has a lock file and is reported as locked. All
            // others are leftovers and are deleted.
            const bool held = FileExists(Join(path.c_str(), kLockFileName).c_str()) && entry.IsLocked();
            if (!held)
                DeletePath(path.c_str(), true);
        }
    }
    m_Ready = true;
}

void CachingManager::SetCurrentCache(const char* path, int64_t maximumBytes, bool perApplication)
{
    delete m_CurrentCache;
    m_CurrentCache = new Cache();
    const std::string folder = GetCacheFolder(path != nullptr ? path : "", false);
    // Set ahead of Init because WriteCacheInfoFile finds its folder through this member.
    m_CurrentCache->m_Path = path != nullptr ? path : "";
    // Writes a renewed expiration time, which Init then reads back from the file. The index is
    // still empty, so the oldest time is written as 0 until ReadIndex rewrites the file.
    if (!folder.empty() && IsExistingDirectory(folder))
        m_CurrentCache->WriteCacheInfoFile(true);
    m_CurrentCache->SetMaximumBytes(maximumBytes);
    m_CurrentCache->SetPerApplication(perApplication);
    // Comes last because it starts the index thread, so the settings above are in place before
    // that thread runs.
    m_CurrentCache->Init(path);
}

CachingManager& GetCachingManager()
{
    // Bundle streams ask first from their converter threads: the manager is
    // made once, under the lock, and published only when initialised.
    if (CachingManager* manager = s_Manager.load(std::memory_order_acquire))
        return *manager;
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    // Looked at again under the lock, as another thread may have made the manager in the meantime.
    // The mutex already gives the ordering, so a relaxed load is enough.
    CachingManager* manager = s_Manager.load(std::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = new CachingManager();
        manager->Init();
        s_Manager.store(manager, std::memory_order_release);
    }
    return *manager;
}

void ResetCachingManager()
{
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    // References returned earlier by GetCachingManager are invalid from here on, so no other
    // thread may still be using one. The next request makes a new manager.
    delete s_Manager.load(std::memory_order_relaxed);
    s_Manager.store(nullptr, std::memory_order_release);
}
