/*
 * Tests the download cache on real folders below a temporary root, with a fake clock that makes
 * the age of each entry exact. Tests lay out entry folders first and only then ask for the caching
 * manager, because making it clears stale working folders and starts indexing the entries.
 * ReadyCache waits for that index before anything is checked. Locks are taken on real lock files,
 * which the cache must respect both when it evicts entries and when it starts up. SHA-1 is checked
 * separately, as the folder names are built from it.
 */
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/DownloadCache/SHA1.h"
#include "Runtime/Files/FileSystem/CachedOpenFile.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/FileSystem/tests/FilesTestFixture.h"
#include "Runtime/Foundation/Paths/Folders.h"
#include "Testing/LogCapture.h"

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
int64_t s_Now = 2000000000;
// Returns a time that moves only when a test changes s_Now, so entry ages do not depend on the
// real date.
int64_t FakeClock()
{
    return s_Now;
}
const int64_t kDay = 24 * 60 * 60;
} // namespace

// A cache root inside the test's folder and a fake calendar clock.
class DownloadCacheTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        // The cache root is derived from this variable, so it must be set before a manager is
        // made.
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        s_Now = 2000000000;
        SetCachingClock(&FakeClock);
        // Drops any manager left by an earlier test, so that the next request makes one that sees
        // this folder and this clock.
        ResetCachingManager();
        m_Shared = m_Folder + "/orvex3d/Library/OrvexCache/Shared";
    }
    void TearDown() override
    {
        // The manager goes before the clock is put back and the base fixture tears down, so that
        // it outlives neither.
        ResetCachingManager();
        SetCachingClock(nullptr);
        FilesTest::TearDown();
    }
    // An entry folder with a data file and, when time is not negative, its info file.
    std::string MakeEntry(const std::string& name, size_t size, int64_t time)
    {
        std::string folder = m_Shared + "/" + name;
        EXPECT_TRUE(CreateDirectoryRecursive(folder));
        const std::string data(size, 'x');
        EXPECT_TRUE(WriteBytesToFile(data.data(), data.size(), (folder + "/__data").c_str()));
        if (time >= 0)
        {
            // The return value is the number of bytes written, so 0 would mean that no info file
            // was made.
            EXPECT_GT(WriteCacheInfoFile(folder, {"__data"}, time), 0u);
        }
        return folder;
    }
    // Call this after MakeEntry: the entries found are those on disk when the index is built.
    // Waiting here keeps the checks from racing with the index thread.
    Cache& ReadyCache()
    {
        Cache& cache = GetCachingManager().GetCurrentCache();
        cache.WaitForIndex();
        return cache;
    }
    std::string m_Shared;
};

TEST(SHA1Test, DigestsMatchTheStandardVectors)
{
    EXPECT_EQ(ComputeSHA1Hex("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(ComputeSHA1Hex("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // These 56 bytes leave no room in one 64-byte block for the marker byte and the 8-byte length
    // (56 + 1 + 8 = 65), so the padding runs into a second block.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(ComputeSHA1Hex(twoBlocks.data(), twoBlocks.size()), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST_F(DownloadCacheTest, FolderNameHashesTheLastPathComponentWithoutQueryAndTheVersionHash)
{
    Cache& cache = ReadyCache();
    struct Case
    {
        const char* url;
        uint64_t low, high;
        // The text whose SHA-1 is the expected folder name. A version hash of zero adds nothing.
        // Otherwise each half is written from its lowest byte up, so 0x0807060504030201 gives
        // "0102030405060708", and the low half comes before the high one.
        std::string hashed;
    } cases[] = {
        {"http://host/path/bundle.orvex3d?session=1&x=2", 0, 0, "bundle.orvex3d"},
        {"bundle?x", 0, 0, "bundle"},
        {"http://host/b", 0x0807060504030201ull, 0x100f0e0d0c0b0a09ull, "b0102030405060708090a0b0c0d0e0f10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.GetFolderNameForURL(c.url, c.low, c.high),
                  ComputeSHA1Hex(c.hashed.data(), c.hashed.size()))
            << c.url;
}

TEST_F(DownloadCacheTest, InfoFileRoundTripsAndRefusesBadContent)
{
    const std::string folder = m_Folder + "/entry";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    // Does not fit in 32 bits, whose unsigned limit is 4294967295, so a narrowed time would not
    // come back intact.
    const int64_t wideTime = 5000000000ll;
    EXPECT_EQ(WriteCacheInfoFile(folder, {"__data", "other"}, wideTime),
              std::string("-1\n5000000000\n2\n__data\nother\n").size());
    int64_t time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadCacheInfoFile(folder, &time, &names));
    EXPECT_EQ(time, wideTime);
    EXPECT_EQ(names, (std::vector<std::string>{"__data", "other"}));

    // In order: a first line other than -1, a missing name count, a count of 3 with a single name,
    // and a huge count that the content does not back up.
    const char* bad[] = {"1\n100\n0\n", "-1\n100\n", "-1\n100\n3\n__data\n", "-1\n100\n2000000000\n__data\n"};
    for (const char* text : bad)
    {
        WriteFile("entry/__info", text);
        EXPECT_FALSE(ReadCacheInfoFile(folder, &time, &names)) << text;
    }
}

TEST_F(DownloadCacheTest, IndexDeletesExpiredEntriesAndKeepsUndatedOnes)
{
    const std::string fresh = MakeEntry("fresh", 100, s_Now - 10 * kDay);
    // With 10 days kept and 151 days deleted, the test only fixes that the age limit lies between
    // the two.
    const std::string expired = MakeEntry("expired", 200, s_Now - 151 * kDay);
    const std::string undated = MakeEntry("undated", 300, -1);
    const std::string zero = MakeEntry("zero", 400, 0);
    Cache& cache = ReadyCache();
    EXPECT_TRUE(DirectoryExists(fresh.c_str()));
    EXPECT_FALSE(DirectoryExists(expired.c_str()));
    EXPECT_TRUE(DirectoryExists(undated.c_str()));
    const std::vector<CacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    // Entries run from the least to the most recently used, so the two without a usable date come
    // before the fresh one.
    EXPECT_EQ(entries.back().path, fresh);
    // The info files count towards the used bytes as well. The undated entry has none and the
    // expired one is gone, which leaves 800 data bytes and two info files.
    EXPECT_EQ(cache.GetUsedBytes(), int64_t(100 + 300 + 400 + GetFileSize((fresh + "/__info").c_str()) +
                                            GetFileSize((zero + "/__info").c_str())));
}

TEST_F(DownloadCacheTest, FreeSpaceEvictsLeastRecentlyUsedAndSkipsLockedEntries)
{
    const std::string oldest = MakeEntry("a", 1000, s_Now - 3 * kDay);
    const std::string locked = MakeEntry("b", 1000, s_Now - 2 * kDay);
    const std::string newer = MakeEntry("c", 1000, s_Now - 1 * kDay);
    const std::string newest = MakeEntry("d", 1000, s_Now);
    Cache& cache = ReadyCache();
    // Setting the limit to what is already used leaves no free bytes, so any request for space has
    // to evict something.
    cache.SetMaximumBytes(cache.GetUsedBytes());
    // Makes the oldest entry the most recent one, so the eviction order becomes b, c, d, a.
    cache.TouchEntry(oldest, s_Now + 1);

    CachedOpenFile lock;
    ASSERT_TRUE(lock.Open((locked + "/__lock").c_str(), kFileOpenWrite, 0));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));
    // Each entry takes 1000 data bytes and 23 info bytes. The locked b is passed over, c frees
    // only 1023 bytes, and d brings the total to 2046, which covers 1500, so a is kept.
    EXPECT_TRUE(cache.FreeSpace(1500));
    EXPECT_TRUE(DirectoryExists(locked.c_str()));
    EXPECT_FALSE(DirectoryExists(newer.c_str()));
    EXPECT_FALSE(DirectoryExists(newest.c_str()));
    EXPECT_TRUE(DirectoryExists(oldest.c_str()));
    EXPECT_GE(cache.GetFreeBytes(), 1500);
    // Asks for 1048576 bytes from a cache limited to 4092, so it must fail, and even then the
    // locked entry has to stay.
    EXPECT_FALSE(cache.FreeSpace(1 << 20));
    EXPECT_TRUE(DirectoryExists(locked.c_str()));
    lock.Close();
}

TEST_F(DownloadCacheTest, StartUpRemovesWorkingFoldersWhoseLockIsNotHeld)
{
    const std::string temp = m_Folder + "/orvex3d/Library/OrvexCache/Temp";
    ASSERT_TRUE(CreateDirectoryRecursive(temp + "/stale"));
    ASSERT_TRUE(CreateDirectoryRecursive(temp + "/busy"));
    // The lock file exists but nobody holds a lock on it, so its mere presence must not save the
    // folder.
    WriteFile("orvex3d/Library/OrvexCache/Temp/stale/__lock", "");
    CachedOpenFile lock;
    ASSERT_TRUE(lock.Open((temp + "/busy/__lock").c_str(), kFileOpenWrite, 0));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));
    // SetUp left no manager, so this first request makes one and runs the start-up removal that is
    // checked next.
    GetCachingManager();
    EXPECT_FALSE(DirectoryExists((temp + "/stale").c_str()));
    EXPECT_TRUE(DirectoryExists((temp + "/busy").c_str()));
    lock.Close();
}

TEST_F(DownloadCacheTest, WithoutLibraryFolderNothingLandsInTheCurrentFolder)
{
    unsetenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    // Copied into a string because the pointer from getenv may become invalid once the variable is
    // unset.
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("HOME");
    EXPECT_EQ(GetCacheRootFolder(), "");
    EXPECT_EQ(GetCacheFolder("Shared", true), "");
    EXPECT_EQ(GetCachingManager().GetCurrentCache().GetEntryFolder("x", true), "");
    GetCachingManager().GetCurrentCache().WaitForIndex();
    {
        LogCapture capture;
        capture.Expect("Failed to get Caching Temp directory!");
        EXPECT_EQ(GetCachingTempFolder(), "");
    }
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
    struct stat info;
    // The bare name is relative to the working directory, so a folder made from an empty root
    // would be found here and stat would return 0.
    EXPECT_NE(stat("Shared", &info), 0);
}

TEST_F(DownloadCacheTest, MoveRefusesAnExistingDestination)
{
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/from"));
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/to"));
    LogCapture capture;
    capture.Expect("destination exists");
    // The refused move must leave its source alone, since the next call moves the same folder
    // successfully.
    EXPECT_FALSE(MoveCacheFolder(m_Folder + "/from", m_Folder + "/to"));
    EXPECT_TRUE(MoveCacheFolder(m_Folder + "/from", m_Folder + "/moved"));
    EXPECT_TRUE(DirectoryExists((m_Folder + "/moved").c_str()));
}

// Bundle streams reach the manager first from their converter threads, so two
// downloads may ask for it at once: both must get the same, initialised one
// (a second manager would leak with an index thread nobody joins).
TEST_F(DownloadCacheTest, ManagerMadeOnFirstUseIsOneInstanceForConcurrentFirstUsers)
{
    MakeEntry("old", 10, s_Now);
    // A race shows up only now and then, so the first use is repeated, each round starting without
    // a manager.
    for (int round = 0; round < 20; ++round)
    {
        ResetCachingManager();
        std::atomic<bool> go{false};
        std::vector<CachingManager*> seen(4, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back(
                [&, i]
                {
                    // Holds all threads until the last one is created, so that their first calls
                    // overlap as much as possible.
                    while (!go.load())
                        std::this_thread::yield();
                    CachingManager& manager = GetCachingManager();
                    manager.GetCurrentCache().WaitForIndex();
                    // Each thread writes only its own slot and the vector is never resized, so no
                    // lock is needed. The joins below make the writes visible to the main thread.
                    seen[i] = &manager;
                });
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        for (CachingManager* manager : seen)
            ASSERT_EQ(manager, &GetCachingManager()) << "round " << round;
    }
}
