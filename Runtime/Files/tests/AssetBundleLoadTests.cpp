/*
 * Loads asset bundles from bytes streamed in pieces and checks what comes out. The load tests
 * build a small archive, pass it to an operation through FeedStream, close it with FinishStream
 * and then read the archive, the folders, the result code or the message. The main-thread step
 * ends in a recording integrator, so no real bundle object is created. The cache lives inside the
 * test's own folder, which has to be set before the caching manager is reset.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/tests/ArchiveTestSupport.h"
#include "Runtime/Foundation/Paths/Folders.h"
#include "Testing/LogCapture.h"

#include <zlib.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Static because the integrator is installed as a plain function pointer and has no fixture to
// write to. SetUp clears it, so paths from one test can't satisfy the next.
std::vector<std::string> s_IntegratedPaths;
// Takes the archive out of the operation and releases it here, drops the folder name, and returns
// 1234, the ID that GetBundleInstanceID must report afterwards.
int32_t RecordingIntegrator(AssetBundleLoadFromAsyncOperation& operation,
                            const std::vector<std::string>& paths)
{
    s_IntegratedPaths = paths;
    ArchiveStorageReader* archive = operation.TakeArchive();
    archive->Release(kMemFile);
    operation.TakeFolderToDelete();
    return 1234;
}

// Gives back two references per operation, whether the load finished, failed or never started, so
// a test may leave early through an ASSERT without cleanup of its own.
struct OperationRelease
{
    void operator()(AssetBundleLoadFromStreamAsyncOperation* operation) const
    {
        operation->Release();
        operation->Release();
    }
};
typedef std::unique_ptr<AssetBundleLoadFromStreamAsyncOperation, OperationRelease> OperationPtr;
} // namespace

class AssetBundleLoadTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        // Has to follow setenv: the cached-bundle test expects the Shared folder below m_Folder,
        // so the manager must pick its path from the new value.
        ResetCachingManager();
        s_IntegratedPaths.clear();
        SetAssetBundleIntegrator(&RecordingIntegrator);
    }
    void TearDown() override
    {
        SetAssetBundleIntegrator(nullptr);
        ResetCachingManager();
        ArchiveTest::TearDown();
    }
    // Applies all settings before any byte is fed. A crc of 0 lets data with any checksum load,
    // and without a cache name the files unpack into a mem:/ folder.
    OperationPtr MakeOperation(uint32_t crc = 0, const std::string& cacheName = std::string(),
                               bool threaded = false)
    {
        OperationPtr operation(new AssetBundleLoadFromStreamAsyncOperation("http://host/bundle"));
        operation->SetExpectedCRC(crc);
        operation->SetCacheName(cacheName);
        operation->SetConvertOnThread(threaded);
        return operation;
    }
    // Feeds the bytes in order and stops at the first refused piece. The last piece may be
    // shorter: 2500 bytes in pieces of 1024 go in as 1024, 1024 and 452. piece must be above zero,
    // as it is the loop's step.
    static bool FeedAll(AssetBundleLoadFromStreamAsyncOperation& operation, const std::string& bytes,
                        size_t piece)
    {
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            if (!operation.FeedStream(bytes.data() + at, std::min(piece, bytes.size() - at)))
                return false;
        }
        return true;
    }
    // Builds one block and one node that spans all of the data. nodeFlags 4 makes the node count
    // as a serialized file; with 0 the operation refuses the archive as not being a bundle.
    std::string Bundle(const std::string& data, uint32_t type = kCompressionLzma, uint32_t nodeFlags = 4)
    {
        return WriteArchiveFixtureFS({{type, false, data}},
                                     {{"CAB-0123", 0, int64_t(data.size()), nodeFlags}});
    }
    // The checksum covers the unpacked data, not the archive bytes, so it doesn't depend on the
    // compression that Bundle uses.
    static uint32_t Crc(const std::string& data)
    {
        return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    }
};

TEST_F(AssetBundleLoadTest, StreamedBundleOpensFromMemoryAndIntegratesItsSerializedFiles)
{
    const std::string data = Sample(150 * 1024, 1);
    for (bool threaded : {false, true})
    {
        OperationPtr operation = MakeOperation(Crc(data), std::string(), threaded);
        ASSERT_TRUE(operation->FeedStream(nullptr, 0));
        ASSERT_TRUE(FeedAll(*operation, Bundle(data), 3000));
        ASSERT_TRUE(operation->FinishStream());
        // A stream can be finished once. The second call reports false but must leave the opened
        // archive in place, as the next check shows.
        EXPECT_FALSE(operation->FinishStream());
        ASSERT_NE(operation->GetArchive(), nullptr);
        // rfind with position 0 is a starts-with test, so the folder name may go on after
        // CAB-0123.
        EXPECT_EQ(operation->GetFolderToDelete().rfind("mem:/CAB-0123", 0), 0u)
            << operation->GetFolderToDelete();
        operation->IntegrateMainThread();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNone);
        EXPECT_EQ(operation->GetBundleInstanceID(), 1234);
        EXPECT_EQ(s_IntegratedPaths, std::vector<std::string>{"archive:/CAB-0123/CAB-0123"});
    }
}

TEST_F(AssetBundleLoadTest, CrcMismatchIsRefusedWithItsOwnText)
{
    const std::string data = Sample(10000, 2);
    struct Case
    {
        uint32_t type; // LZMA is re-encoded (writer CRC), LZ4 copied (CRC read back)
    } cases[] = {{kCompressionLzma}, {kCompressionLz4}};
    for (const Case& c : cases)
    {
        OperationPtr operation = MakeOperation(0xDEADBEEF);
        LogCapture capture;
        capture.Expect("CRC Mismatch. Provided deadbeef, calculated");
        // Feeding succeeds because the checksum is complete only after the last byte. The mismatch
        // shows in FinishStream, which leaves no archive and closes the operation to further data.
        ASSERT_TRUE(FeedAll(*operation, Bundle(data, c.type), 1024));
        EXPECT_FALSE(operation->FinishStream());
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadCRCMismatch);
        EXPECT_NE(operation->GetErrorMessage().find("Will not load AssetBundle 'http://host/bundle'"),
                  std::string::npos);
        EXPECT_EQ(operation->GetArchive(), nullptr);
        EXPECT_FALSE(operation->FeedStream("x", 1));
    }
}

TEST_F(AssetBundleLoadTest, ArchiveWithoutSerializedFileIsNotABundle)
{
    OperationPtr operation = MakeOperation();
    LogCapture capture;
    capture.Expect("The 'http://host/bundle' file is not a valid AssetBundle.");
    // A piece of 1 MiB holds the whole archive, so there is a single feed, and that feed already
    // refuses it without FinishStream.
    EXPECT_FALSE(FeedAll(*operation, Bundle("plain data", kCompressionNone, 0), 1 << 20));
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNotABundle);
}

TEST_F(AssetBundleLoadTest, TruncatedStreamFailsAsDecompressionFailure)
{
    const std::string bundle = Bundle(Sample(50000, 3));
    OperationPtr operation = MakeOperation();
    LogCapture capture;
    capture.Expect("Failed to decompress data for the AssetBundle 'http://host/bundle'.");
    // The 10 missing bytes look like data still to come, so the feed passes and only FinishStream
    // can tell that the stream ended early.
    ASSERT_TRUE(operation->FeedStream(bundle.data(), bundle.size() - 10));
    EXPECT_FALSE(operation->FinishStream());
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadDecompressionFailure);
}

TEST_F(AssetBundleLoadTest, CachedBundleMovesIntoItsEntryFolderAndIsIndexed)
{
    const std::string data = Sample(70000, 4);
    const std::string name =
        GetCachingManager().GetCurrentCache().GetFolderNameForURL("http://host/bundle", 0, 0);
    OperationPtr operation = MakeOperation(0, name);
    ASSERT_TRUE(FeedAll(*operation, Bundle(data), 8192));
    ASSERT_TRUE(operation->FinishStream());
    const std::string entry = m_Folder + "/orvex3d/Library/OrvexCache/Shared/" + name;
    EXPECT_EQ(operation->GetOutputFolder(), entry);
    // Nothing is marked for deletion, because a cached entry has to outlive the operation, unlike
    // a mem:/ folder.
    EXPECT_TRUE(operation->GetFolderToDelete().empty());
    EXPECT_TRUE(FileExists((entry + "/__data").c_str()));
    EXPECT_FALSE(FileExists((entry + "/__lock").c_str()));
    int64_t time = 0;
    std::vector<std::string> names;
    EXPECT_TRUE(ReadCacheInfoFile(entry, &time, &names));
    EXPECT_EQ(names, std::vector<std::string>{"__data"});
    Cache& cache = GetCachingManager().GetCurrentCache();
    // Without this wait the new entry might not be in the index yet when the loop reads it.
    cache.WaitForIndex();
    bool indexed = false;
    for (const CacheEntry& cached : cache.GetEntries())
        indexed = indexed || cached.path == entry;
    EXPECT_TRUE(indexed);
    operation.reset();
    EXPECT_TRUE(FileExists((entry + "/__data").c_str()));
}

TEST_F(AssetBundleLoadTest, UndeletableOldEntryFallsBackToAnUncachedMemoryFolder)
{
    if (getuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    const std::string name = "entry";
    const std::string entry = m_Folder + "/orvex3d/Library/OrvexCache/Shared/entry";
    // The inner folder matters: removing it needs write permission on entry, which mode 0500 takes
    // away, so clearing the old entry fails.
    ASSERT_TRUE(CreateDirectoryRecursive(entry + "/inner"));
    ASSERT_EQ(chmod(entry.c_str(), 0500), 0);
    OperationPtr operation = MakeOperation(0, name);
    LogCapture capture;
    capture.Expect("Couldn't remove existing cached file");
    const bool fed = FeedAll(*operation, Bundle("abc"), 100);
    // Permissions come back before the ASSERTs, since a failing ASSERT returns at once and would
    // leave a folder that cleanup can't empty.
    chmod(entry.c_str(), 0700);
    ASSERT_TRUE(fed);
    ASSERT_TRUE(operation->FinishStream());
    EXPECT_TRUE(operation->GetCacheName().empty());
    EXPECT_EQ(operation->GetOutputFolder().rfind("mem:/", 0), 0u);
}

TEST_F(AssetBundleLoadTest, ResultMessagesNameTheBundleAndTheFirstResultWins)
{
    OperationPtr operation = MakeOperation();
    const struct
    {
        int32_t code;
        const char* text;
    } cases[] = {
        {1, "Cancelled loading AssetBundle 'http://host/bundle'."},
        {3, "Failed to initialize cache for the AssetBundle 'http://host/bundle'."},
        {5, "The AssetBundle 'http://host/bundle' can't be loaded because it doesn't have serialized data."},
        {7,
         "The AssetBundle 'http://host/bundle' can't be loaded because another AssetBundle with the same files is "
         "already loaded."},
        {8, "Failed to read data for the AssetBundle 'http://host/bundle'."},
        {42, "The AssetBundle 'http://host/bundle' can't be loaded because of internal error."},
    };
    // Code 42 has no text of its own and gets the internal error message.
    for (const auto& c : cases)
        EXPECT_EQ(operation->GetResultMessage(c.code), c.text);
    operation->SetResult(kAssetBundleLoadCancelled);
    operation->SetResult(kAssetBundleLoadReadFailure);
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadCancelled);
    EXPECT_EQ(operation->GetErrorMessage(), "Cancelled loading AssetBundle 'http://host/bundle'.");
}

TEST_F(AssetBundleLoadTest, ArchiveNodeFolderNames)
{
    EXPECT_EQ(GetArchiveNodeFolderName("CAB-12"), "CAB-12/");
    EXPECT_EQ(GetArchiveNodeFolderName("CustomAssetBundle-1"), "CustomAssetBundle-1/");
    EXPECT_EQ(GetArchiveNodeFolderName("BuildPlayer-Scene.sharedAssets"), "BuildPlayer-Scene/");
    EXPECT_EQ(GetArchiveNodeFolderName("other"), "");
    EXPECT_EQ(GetArchiveNodeMountPath("CAB-12"), "archive:/CAB-12/");
}
