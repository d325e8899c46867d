/*
 * Runs the iOS web request against a loopback server inside the test process, from plain GETs to
 * cached bundles, header rules and oversized bodies. Nothing is delivered unless the main loop
 * turns, so tests wait with FramesUntil, which steps frames until a condition holds or a deadline
 * passes. A body that is an archive goes on into a bundle stream, which needs its own poll in the
 * frame. Clock, cache manager, log callback and class names are global and are put back after use.
 */
#include "Runtime/iOS/WebRequest/iPhoneWWW.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/ObjectRuntime.h"
#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/iOS/WebRequest/WWWConnection.h"
#include "Testing/ArchiveFixtureWriter.h"
#include "Testing/FreshProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"

namespace
{
// Time in seconds as the cache sees it. Tests move it forward to age entries, and SetUp puts it
// back.
int64_t s_Now = 2000000000;
int64_t FakeClock()
{
    return s_Now;
}

// Returning 0 keeps the walk going even when one item could not be removed.
int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}

// Requests are reference counted, so the owning pointer releases its reference instead of
// deleting.
struct RequestRelease
{
    void operator()(WWW* request) const { request->Release(); }
};
typedef std::unique_ptr<WWW, RequestRelease> RequestPtr;
} // namespace

// A loopback server, a file system and a download cache inside a temporary
// folder; frames are stepped by hand.
class iPhoneWWWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        char pattern[] = "/tmp/orvex-www-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // The data folder is redirected and the clock installed before the cache manager is reset,
        // so that the manager made afterwards works inside the temporary folder and on fake time.
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        s_Now = 2000000000;
        SetCachingClock(&FakeClock);
        ResetCachingManager();
        ASSERT_TRUE(m_Server.Start());
    }
    void TearDown() override
    {
        m_Server.Stop();
        ResetCachingManager();
        SetCachingClock(nullptr);
        // The depth-first walk lists a folder after its contents, as remove fails on a folder that
        // is not empty. Links are not followed, so nothing outside the temporary folder is
        // touched. The cache manager was reset before this, while its folder still existed.
        nftw(m_Folder.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
        DestroyFileSystem();
    }

    // One frame: the run loop's turn, then the player loop's bundle-stream step.
    static void Frame()
    {
        ios::RunMainLoopOnce(0.005);
        WWWBundleStream::PollAll();
    }
    // The condition is tested before the deadline and before each frame, so one that already holds
    // costs no frame. False means that time ran out, which callers turn into a failure.
    static bool FramesUntil(const std::function<bool()>& done, double seconds = 20.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame();
        }
        return true;
    }
    // A null body with length -1 makes a GET. The checksum 0 stands for no check, as only a
    // nonzero one is compared in these tests.
    RequestPtr Get(const std::string& path, const WWWHeaders& headers = WWWHeaders(), uint32_t crc = 0,
                   bool cached = false)
    {
        return RequestPtr(WWW::Create(m_Server.Url(path).c_str(), nullptr, -1, headers, cached, 0, 0, crc));
    }
    static std::string Body(WWW& request)
    {
        return std::string(reinterpret_cast<const char*>(request.GetData()), request.GetSize());
    }
    // Builds an archive with a single LZMA block and one directory entry, CAB-web, that spans all
    // of the data.
    static std::string BundleArchive(const std::string& data)
    {
        return WriteArchiveFixtureFS({{kCompressionLzma, false, data}},
                                     {{"CAB-web", 0, int64_t(data.size()), 4}});
    }

    LoopbackHttpServer m_Server;
    std::string m_Folder;
};

TEST_F(iPhoneWWWTest, GetSendsTheVersionAndCallerHeadersAndReceivesBodyAndHeaders)
{
    LoopbackHttpResponse response;
    response.body = "hello";
    // The same field twice in different case. The values are joined in order under the first
    // spelling, as X-Answer: 42, later.
    response.headers = {{"X-Answer", "42"}, {"x-answer", "later"}};
    m_Server.Serve("/hello", response);
    RequestPtr request = Get("/hello", {{"X-Custom", "yes"}});
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(Body(*request), "hello");
    EXPECT_TRUE(request->HasDownloadFinished());
    EXPECT_FLOAT_EQ(request->GetProgress(), 1.0f);
    const std::string headers = request->GetResponseHeaders();
    EXPECT_NE(headers.find("Status: HTTP/1.1 200 no error\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("X-Answer: 42, later\r\n"), std::string::npos) << headers;
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].Header("X-Orvex-Version"), "5.3.0p0");
    EXPECT_EQ(sent[0].Header("X-Custom"), "yes");
}

TEST_F(iPhoneWWWTest, PostCarriesTheFormBodyAndAnEmptyBodyStaysAGet)
{
    m_Server.Serve("/form", LoopbackHttpResponse());
    const std::string form = "name=sky&count=5";
    RequestPtr post(WWW::Create(m_Server.Url("/form").c_str(), reinterpret_cast<const uint8_t*>(form.data()),
                                int32_t(form.size()), {{"Content-Type", "application/x-www-form-urlencoded"}},
                                false, 0, 0, 0));
    // The pointer is valid but the length is 0, so this goes out as a GET without a
    // Content-Length.
    RequestPtr empty(WWW::Create(m_Server.Url("/form").c_str(), reinterpret_cast<const uint8_t*>(form.data()),
                                 0, {}, false, 0, 0, 0));
    ASSERT_TRUE(FramesUntil([&] { return post->IsDone() && empty->IsDone(); }));
    EXPECT_FLOAT_EQ(post->GetUploadProgress(), 1.0f);
    std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 2u);
    // Both requests are under way at once and may reach the server in either order, so the POST is
    // moved to the front before the checks.
    if (sent[0].method != "POST")
        std::swap(sent[0], sent[1]);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, form);
    EXPECT_EQ(sent[0].Header("Content-Length"), std::to_string(form.size()));
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_FALSE(sent[1].HasHeader("Content-Length"));
}

// A failure status ends in an error holding the status text. The page sent along with it is
// dropped, so the size is 0 although the server had a body to send.
TEST_F(iPhoneWWWTest, NotFoundGivesTheStatusTextAndAnEmptyBody)
{
    LoopbackHttpResponse missing;
    missing.status = 404;
    missing.body = "no such page";
    m_Server.Serve("/missing", missing);
    RequestPtr request = Get("/missing");
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STREQ(request->GetError(), "not found");
    EXPECT_EQ(static_cast<iPhoneWWW&>(*request).GetStatusCode(), 404);
    EXPECT_EQ(request->GetSize(), 0u);
    EXPECT_NE(request->GetResponseHeaders().find("Status: HTTP/1.1 404 not found"), std::string::npos);
}

TEST_F(iPhoneWWWTest, RedirectKeepsOnlyTheFinalResponsesHeaders)
{
    LoopbackHttpResponse target;
    target.body = "arrived";
    target.headers = {{"X-Final", "1"}};
    m_Server.Serve("/target", target);
    // The two hops cover both forms of a location, a full address and a bare path, and two status
    // codes. What the hops sent must not mix into the headers of the final response.
    m_Server.ServeRedirect("/hop2", 302, "/target");
    m_Server.ServeRedirect("/hop1", 301, m_Server.Url("/hop2"));
    RequestPtr request = Get("/hop1");
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(Body(*request), "arrived");
    const std::string headers = request->GetResponseHeaders();
    EXPECT_NE(headers.find("X-Final: 1"), std::string::npos);
    EXPECT_EQ(headers.find("X-Redirect-Hop"), std::string::npos) << headers;
    EXPECT_EQ(m_Server.RequestCount("/target"), 1u);
}

TEST_F(iPhoneWWWTest, ProgressRisesWhileASlowBodyArrives)
{
    LoopbackHttpResponse slow;
    slow.body = std::string(40000, 'p');
    slow.chunkSize = 10000;
    slow.chunkDelaySeconds = 0.05;
    m_Server.Serve("/slow", slow);
    RequestPtr request = Get("/slow");
    std::vector<float> seen;
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            seen.push_back(request->GetProgress());
            return request->IsDone();
        }));
    bool partial = false;
    // 0.5 is left out because it is also the value reported while no length is known. The body
    // comes in four pieces, so 0.25 and 0.75 remain as proof of real progress.
    for (float progress : seen)
        partial = partial || (progress > 0.0f && progress < 1.0f && progress != 0.5f);
    EXPECT_TRUE(partial);
    EXPECT_EQ(request->GetSize(), 40000u);
    // The announced length was taken as the capacity, with no slack from growing.
    EXPECT_EQ(static_cast<iPhoneWWW&>(*request).GetBufferCapacity(), 40000u);
    EXPECT_EQ(request->GetETA(), 0.0);
}

// Off the main thread the wait blocks on the connection's condition until the
// main loop's delivery of the last chunk wakes it.
TEST_F(iPhoneWWWTest, AWaitOffTheMainThreadReturnsOnceTheMainLoopHasFinishedTheRequest)
{
    LoopbackHttpResponse slow;
    slow.body = std::string(30000, 'w');
    slow.chunkSize = 10000;
    slow.chunkDelaySeconds = 0.05;
    m_Server.Serve("/waited", slow);
    RequestPtr request = Get("/waited");
    std::atomic<bool> waited{false};
    std::thread waiter(
        [&]
        {
            request->WaitUntilDone();
            waited.store(true);
        });
    const bool returned = FramesUntil([&] { return waited.load(); });
    // A waiter that never woke has to be freed before the join, or the test would hang instead of
    // fail.
    if (!returned)
    {
        // The cancellation completes on the main loop, which must turn for the waiter to wake.
        request->Cancel();
        FramesUntil([&] { return waited.load(); });
    }
    waiter.join();
    // Asserted only after the join: leaving the test with a joinable thread would terminate the
    // process.
    ASSERT_TRUE(returned);
    EXPECT_TRUE(request->HasDownloadFinished());
    EXPECT_EQ(request->GetSize(), 30000u);
}

TEST_F(iPhoneWWWTest, CancelledStalledRequestCompletesAndReleasesWithoutHanging)
{
    LoopbackHttpResponse stall;
    stall.stallAfterHeaders = true;
    stall.body = "never sent";
    m_Server.Serve("/stall", stall);
    RequestPtr request = Get("/stall");
    ASSERT_TRUE(FramesUntil([&] { return m_Server.RequestCount("/stall") == 1; }));
    // Gives the headers time to arrive. The body never comes, so the request must still be open
    // after these frames.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(request->IsDone());
    request->Cancel();
    // No frame runs between the cancellation and this check, so Cancel itself has to mark the
    // request done. The wait below must then return at once.
    EXPECT_TRUE(request->IsDone());
    request->WaitUntilDone();

    RequestPtr dropped = Get("/stall");
    ASSERT_TRUE(FramesUntil([&] { return m_Server.RequestCount("/stall") == 2; }));
    const auto start = std::chrono::steady_clock::now();
    // Drops the last reference while the transfer is still stalled. Releasing has to end the
    // transfer and not wait for a body that will not come.
    dropped.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(iPhoneWWWTest, TruncatedBodyAndRefusedSchemesFail)
{
    LoopbackHttpResponse cut;
    cut.body = std::string(1000, 'c');
    // The connection closes after 300 of 1000 bytes, which must count as a lost connection and not
    // as a short but finished download. The other two cases use schemes that are refused, so no
    // file is read and no other server contacted.
    cut.truncateAfter = 300;
    m_Server.Serve("/cut", cut);
    struct Case
    {
        std::string url;
        const char* error;
    } cases[] = {{m_Server.Url("/cut"), "The network connection was lost."},
                 {"file:///etc/passwd", "unsupported URL"},
                 {"ftp://127.0.0.1/x", "unsupported URL"}};
    for (const Case& c : cases)
    {
        RequestPtr request(WWW::Create(c.url.c_str(), nullptr, -1, {}, false, 0, 0, 0));
        ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); })) << c.url;
        ASSERT_NE(request->GetError(), nullptr) << c.url;
        EXPECT_STREQ(request->GetError(), c.error);
        EXPECT_FALSE(request->HasDownloadFinished());
    }
}

TEST_F(iPhoneWWWTest, ArchiveBodyStreamsIntoABundleDoneAFrameAfterItsLastByte)
{
    const std::string data(300000, 'b');
    LoopbackHttpResponse response;
    response.body = BundleArchive(data);
    response.chunkSize = 50000;
    response.chunkDelaySeconds = 0.01;
    m_Server.Serve("/bundle", response);
    RequestPtr request = Get("/bundle");
    ASSERT_TRUE(FramesUntil([&] { return request->HasDownloadFinished(); }));
    WWWBundleStream* stream = request->GetAssetBundleStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsStreamFinished());
    // The download ends in the main loop's turn, but the bundle is done only when its stream is
    // polled. If the frame's own poll did not finish it, one more must be enough.
    if (!request->IsDone())
        WWWBundleStream::PollAll();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_FALSE(request->IsCached());
    AssetBundleLoadFromStreamAsyncOperation* operation = stream->GetOperation();
    ASSERT_NE(operation->GetArchive(), nullptr);
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNone);
    EXPECT_EQ(std::string(operation->GetArchive()->GetDirectory()[0].m_Path.c_str()), "CAB-web");
}

TEST_F(iPhoneWWWTest, BundleWithTheWrongCrcIsRefused)
{
    LoopbackHttpResponse response;
    response.body = BundleArchive("content");
    m_Server.Serve("/bundle", response);
    LogCapture capture;
    capture.Expect("CRC Mismatch. Provided 1234, calculated");
    // The checksum is wrong on purpose. The archive itself is sound, so the refusal comes from the
    // comparison alone, and the error has to name the address as well.
    RequestPtr request = Get("/bundle", {}, 0x1234);
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_NE(std::string(request->GetError()).find(" URL: " + m_Server.Url("/bundle")), std::string::npos);
    EXPECT_EQ(request->GetAssetBundleStream()->GetOperation()->GetResult(), kAssetBundleLoadCRCMismatch);
}

TEST_F(iPhoneWWWTest, CachedBundleIsFoundAgainAndExpiresAfter150Days)
{
    LoopbackHttpResponse response;
    response.body = BundleArchive(std::string(5000, 'k'));
    m_Server.Serve("/cached.bundle", response);
    std::string entry;
    {
        // The request lives in an inner block, so it has let go of the entry before the cache
        // manager is reset below.
        RequestPtr request = Get("/cached.bundle?v=3", {}, 0, true);
        ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
        ASSERT_EQ(request->GetError(), nullptr);
        EXPECT_TRUE(request->IsCached());
        entry = request->GetAssetBundleStream()->GetOperation()->GetOutputFolder();
    }
    // The folder name is derived from the last part of the address without its query: ?v=3 plays
    // no part in it.
    EXPECT_EQ(entry, m_Folder + "/orvex3d/Library/OrvexCache/Shared/" +
                         GetCachingManager().GetCurrentCache().GetFolderNameForURL("cached.bundle", 0, 0));
    EXPECT_TRUE(FileExists((entry + "/__data").c_str()));

    // A new manager must find the entry by reading the folder again. At 149 days it is still
    // within the limit, and the index is waited for before the entries are read.
    ResetCachingManager();
    s_Now += 149 * 24 * 3600;
    Cache& again = GetCachingManager().GetCurrentCache();
    again.WaitForIndex();
    ASSERT_EQ(again.GetEntries().size(), 1u);
    EXPECT_EQ(again.GetEntries()[0].path, entry);

    ResetCachingManager();
    // Now 149 + 2 = 151 days have passed since the entry was written. It goes from the index and
    // from the disk, so being indexed at day 149 did not renew it.
    s_Now += 2 * 24 * 3600;
    Cache& expired = GetCachingManager().GetCurrentCache();
    expired.WaitForIndex();
    EXPECT_TRUE(expired.GetEntries().empty());
    EXPECT_FALSE(DirectoryExists(entry.c_str()));
}

TEST(HeaderTextTest, ParsingKeepsOneEntryPerNameIgnoringCase)
{
    HeaderMapNoCase map;
    // Leading blanks of a value are dropped and trailing ones kept, and a line without a colon is
    // skipped. The later content type replaces the value but keeps the first spelling of the name,
    // which leaves five entries.
    ParseHeaderText(map, "Status: HTTP/1.1 200 no error\nContent-Type:   text/plain  \r\nno colon line\n"
                         "content-type: later\nEmpty:\nX-B: 1\nX-A:  kept  \n");
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map["X-A"], "kept  ");
    EXPECT_EQ(map["CONTENT-TYPE"], "later");
    EXPECT_EQ(map["Empty"], "");
    EXPECT_EQ(FormatHeaderText(map),
              "Content-Type: later\r\nEmpty: \r\nStatus: HTTP/1.1 200 no error\r\nX-A: kept  \r\nX-B: 1\r\n");
}

// The connection is handed the request's fields as a dictionary of strings
// in the map's order, sized for every entry; no map gives no dictionary.
TEST(HeaderTextTest, HeadersBecomeADictionaryOfStringsInMapOrder)
{
    EXPECT_EQ(HeadersToDictionary(nullptr), nullptr);
    // The value of X-C contains a line break, so that entry is logged and left out. The dictionary
    // still has room for 3 entries but holds 2, ordered without regard to case: X-A before x-b.
    HeaderMapNoCase map{{"x-b", "2"}, {"X-A", "1"}, {"X-C", "3\nX-D: 4"}};
    LogCapture capture;
    capture.Expect("X-C", 1);
    const std::shared_ptr<ios::NSMutableDictionary> dictionary = HeadersToDictionary(&map);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_GE(dictionary->GetCapacity(), 3u);
    ASSERT_EQ(dictionary->GetCount(), 2u);
    const char* const expected[2][2] = {{"X-A", "1"}, {"x-b", "2"}};
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(ios::StringOf(dictionary->KeyAt(i)), nullptr);
        ASSERT_NE(ios::StringOf(dictionary->ValueAt(i)), nullptr);
        EXPECT_EQ(*ios::StringOf(dictionary->KeyAt(i)), expected[i][0]);
        EXPECT_EQ(*ios::StringOf(dictionary->ValueAt(i)), expected[i][1]);
    }
    const HeaderMapNoCase empty;
    EXPECT_EQ(HeadersToDictionary(&empty)->GetCount(), 0u);
}

// An announced length chooses nothing about memory up front: a server that
// announces 200 MiB or 3 GiB and sends 10 bytes costs a small reservation,
// and a body longer than that reservation still arrives whole.
TEST_F(iPhoneWWWTest, AnnouncedLengthReservesAtMostABoundedAmountUpFront)
{
    const size_t kUpFrontLimit = 16u << 20;
    // Whatever is taken under the buffer's label counts, touched or not: the
    // label's allocator never goes above what was in use before plus the
    // bound. Its peak never falls, so the check lives in a process of its own,
    // which joins the server's threads before it ends.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child process runs the test from its start instead of continuing a copy of
    // a process with threads. The former style is put back below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_IN_A_FRESH_PROCESS_THEN(
        [&] { m_Server.Stop(); },
        [&]
        {
            const BaseAllocator& heap = *GetMemoryManager().GetAllocatorForLabel(kMemWebRequest);
            for (const char* announced : {"209715200", "3221225472"})
            {
                SCOPED_TRACE(announced);
                LoopbackHttpResponse liar;
                liar.body = "ten bytes!";
                // The server's own correct length is suppressed, so the announced one in the
                // header list is the only one the client sees.
                liar.omitContentLength = true;
                liar.headers = {{"Content-Length", announced}};
                m_Server.Serve("/liar", liar);

                const size_t usedBefore = heap.GetUsedBytes();
                // 1 MiB on top of the bound leaves room for other allocations under the same
                // label. Either announced length, 200 MiB or 3 GiB, would go far past it if it
                // were reserved at once.
                const size_t ceiling = usedBefore + kUpFrontLimit + (1u << 20);
                ASSERT_LT(heap.GetPeakUsedBytes(), ceiling) << "an earlier peak would hide a reservation";
                RequestPtr lying = Get("/liar");
                ASSERT_TRUE(FramesUntil([&] { return lying->IsDone(); }));
                EXPECT_LE(static_cast<iPhoneWWW&>(*lying).GetBufferCapacity(), kUpFrontLimit);
                // The body ends short of its announced length, so an error is allowed here. What
                // matters is that no more than the ten sent bytes are counted.
                if (lying->GetError() == nullptr)
                    EXPECT_EQ(Body(*lying), "ten bytes!");
                else
                    EXPECT_LE(lying->GetSize(), 10u);
                EXPECT_LT(heap.GetPeakUsedBytes(), ceiling) << "peak bytes under the label";
            }
        });
    GTEST_FLAG_SET(death_test_style, style);
    LoopbackHttpResponse large;
    // 16 + 4 = 20 MiB, more than is reserved up front, so the buffer has to grow while the body
    // arrives.
    large.body = std::string(kUpFrontLimit + (4u << 20), 'L');
    m_Server.Serve("/large", large);

    RequestPtr big = Get("/large");
    ASSERT_TRUE(FramesUntil([&] { return big->IsDone(); }));
    EXPECT_EQ(big->GetError(), nullptr);
    ASSERT_EQ(big->GetSize(), large.body.size());
    EXPECT_TRUE(Body(*big) == large.body);
    EXPECT_FLOAT_EQ(big->GetProgress(), 1.0f);
    // A plausible announced length bounds the growth: the buffer ends at it exactly.
    EXPECT_EQ(static_cast<iPhoneWWW&>(*big).GetBufferCapacity(), large.body.size());
}

// A body announced past the up-front bound grows after its first bytes; a
// repeated download of it lands in the region the last one left and grows
// there without moving (no copy of what arrived), its bytes whole.
TEST_F(iPhoneWWWTest, RepeatedLargeDownloadGrowsItsBufferInPlace)
{
    // The server holds the body after its first piece until the frames have
    // seen where it landed, so the test does not depend on how fast they run.
    const std::shared_ptr<std::atomic<bool>> seen = std::make_shared<std::atomic<bool>>(false);
    LoopbackHttpResponse large;
    // Twice the up-front reservation forces growth. The different last byte makes a body whose end
    // is missing or misplaced fail the comparison.
    large.body = std::string(2 * iPhoneWWWDownloadBuffer::kUpFrontReservation, 'R');
    large.body[large.body.size() - 1] = 'E';
    large.chunkSize = 4u << 20;
    large.mayContinue = [seen](size_t) { return seen->load(); };
    m_Server.Serve("/again", large);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        seen->store(false);
        // The request is released at the end of each round, which leaves its memory free for the
        // next round to land in.
        RequestPtr request = Get("/again");
        int moves = 0;
        const uint8_t* buffer = nullptr;
        ASSERT_TRUE(FramesUntil(
            [&]
            {
                // The address counts only once there are bytes behind it. From then on a changed
                // address is a move, meaning the bytes so far were copied elsewhere.
                const uint8_t* now = request->GetSize() != 0 ? request->GetData() : nullptr;
                if (buffer != nullptr && now != buffer)
                    ++moves;
                if (now != nullptr)
                {
                    buffer = now;
                    // Lets the server send the rest, and only after the address has been noted, so
                    // growth cannot happen unseen.
                    seen->store(true);
                }
                return request->IsDone();
            }));
        if (request->GetData() != buffer)
            ++moves;
        EXPECT_TRUE(seen->load()) << "the frames saw the first piece before the rest was sent";
        EXPECT_EQ(request->GetError(), nullptr);
        ASSERT_EQ(request->GetSize(), large.body.size());
        EXPECT_TRUE(Body(*request) == large.body);
        if (round == 0)
        {
            EXPECT_GE(moves, 1) << "the first download grows past its up-front reservation";
        }
        else
        {
            EXPECT_EQ(moves, 0) << "the buffer moved while the body arrived";
        }
    }
}

// Announced lengths past 32 bits reach the buffer whole: the progress and the
// estimate count against them, while the reservation stays bounded.
TEST_F(iPhoneWWWTest, AnnouncedLengthsOf4GiBAndMoreKeepAll64Bits)
{
    // The largest 32-bit value, the first one past it, and 5 GiB. Cut to 32 bits, the second would
    // become 0 and the third 1 GiB, so a narrowing anywhere on the way shows up.
    for (const uint64_t announced : {uint64_t(0xFFFFFFFFu), uint64_t(1) << 32, uint64_t(5) << 30})
    {
        SCOPED_TRACE(announced);
        LoopbackHttpResponse liar;
        liar.body = "ten bytes!";
        liar.omitContentLength = true;
        liar.headers = {{"Content-Length", std::to_string(announced)}};
        m_Server.Serve("/huge", liar);
        RequestPtr request = Get("/huge");
        ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
        iPhoneWWW& www = static_cast<iPhoneWWW&>(*request);
        EXPECT_EQ(announced, www.GetExpectedLength());
        EXPECT_LE(www.GetBufferCapacity(), iPhoneWWWDownloadBuffer::kUpFrontReservation);
        ASSERT_FALSE(www.HasDownloadFinished()) << "the body ends short of its length";
        // Ten bytes over the announced length, computed in floats just as the expected progress
        // is, so the tiny ratio compares equal.
        EXPECT_FLOAT_EQ(static_cast<float>(www.GetSize()) / static_cast<float>(announced), www.GetProgress());
        EXPECT_GT(www.GetETA(), 1e6) << "the remaining bytes at no more than 100 bytes a second";
    }
}

// Header names and values come from scripts: a line break in either would
// let them add headers of their own. Such a header is refused with an error
// naming it, and the request goes on without it.
TEST_F(iPhoneWWWTest, HeaderWithALineBreakIsRefusedAndTheRequestGoesOn)
{
    m_Server.Serve("/headers", LoopbackHttpResponse());
    LogCapture capture;
    // The message shows the line break as backslash escapes, so a refused name cannot start a line
    // of its own in the log either.
    capture.Expect("X-Name\\r\\nX-Injected", 1);
    capture.Expect("X-Value", 1);
    capture.Expect("X-Lf", 1);
    RequestPtr request = Get("/headers", {{"X-Good", "yes"},
                                          {"X-Name\r\nX-Injected", "1"},
                                          {"X-Value", "a\r\nX-Injected: 2"},
                                          {"X-Lf", "b\nX-Injected: 3"}});
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetError(), nullptr);
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Header("X-Good"), "yes");
    // The three refused headers all try to add this same field, so one check covers the carriage
    // return with line feed in a name and in a value, and the lone line feed.
    EXPECT_FALSE(sent[0].HasHeader("X-Injected"));
    EXPECT_FALSE(sent[0].HasHeader("X-Value"));
    EXPECT_FALSE(sent[0].HasHeader("X-Lf"));
}

// Credentials never travel over plain http: a redirect whose target carries
// user information ends the request with an error naming the reason, and the
// target never sees them.
TEST_F(iPhoneWWWTest, RedirectCarryingCredentialsOverPlainHttpFailsAndSendsNone)
{
    LoopbackHttpResponse target;
    target.body = "secret";
    m_Server.Serve("/target", target);
    const std::string withUser = "http://user:pw@127.0.0.1:" + std::to_string(m_Server.Port()) + "/target";
    struct Case
    {
        const char* path;
        std::string location;
    };
    // The second location leaves out the scheme and starts with two slashes, so it takes http from
    // the address that redirected. Both forms have to be caught.
    const Case cases[] = {{"/absolute", withUser},
                          {"/schemeless", withUser.substr(std::string("http:").size())}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        m_Server.ServeRedirect(c.path, 302, c.location);
        RequestPtr request = Get(c.path);
        ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
        EXPECT_NE(request->GetError(), nullptr);
        // The expectation above does not stop the test, and building a string from a null pointer
        // would crash.
        if (request->GetError() != nullptr)
        {
            EXPECT_NE(std::string(request->GetError()).find("credentials"), std::string::npos)
                << request->GetError();
        }
        EXPECT_NE(Body(*request), "secret");
    }
    for (const LoopbackHttpRequest& sent : m_Server.Requests())
        EXPECT_FALSE(sent.HasHeader("Authorization")) << sent.target;
    // The redirect is refused before the target is contacted at all, not merely stripped of its
    // user information.
    EXPECT_EQ(m_Server.RequestCount("/target"), 0u);
}

// A field continued on a line that starts with a space or a tab (an obsolete
// fold) is one value: the continuation joins the value before it with a space.
TEST_F(iPhoneWWWTest, FoldedResponseHeaderLinesJoinThePreviousValue)
{
    LoopbackHttpResponse response;
    // The last continuation contains a colon. Being indented, it still belongs to the value before
    // it and must not become a header named third. Each fold shrinks to one space, which gives:
    // first second third: part.
    response.headers = {{"X-Folded", "first\r\n  second\r\n\tthird: part"}, {"X-After", "plain"}};
    m_Server.Serve("/folded", response);
    RequestPtr request = Get("/folded");
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetError(), nullptr);
    const std::string headers = request->GetResponseHeaders();
    EXPECT_NE(headers.find("X-Folded: first second third: part\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("X-After: plain\r\n"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("\r\n  second"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("\r\nthird: "), std::string::npos) << headers;
}

// A 204 has no body by definition, so an empty result must count as finished and not as a failed
// or cut download.
TEST_F(iPhoneWWWTest, NoContentIsASuccessWithAnEmptyBody)
{
    LoopbackHttpResponse none;
    none.status = 204;
    m_Server.Serve("/none", none);
    RequestPtr request = Get("/none");
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(static_cast<iPhoneWWW&>(*request).GetStatusCode(), 204);
    EXPECT_EQ(request->GetSize(), 0u);
    EXPECT_TRUE(request->HasDownloadFinished());
}

TEST_F(iPhoneWWWTest, ResponseHeadersAreListedInCaseInsensitiveOrderWithTheStatus)
{
    LoopbackHttpResponse response;
    response.headers = {{"b-second", "2"}, {"A-First", "1"}, {"c-Third", "3"}};
    m_Server.Serve("/order", response);
    RequestPtr request = Get("/order");
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    const std::string text = request->GetResponseHeaders();
    const size_t a = text.find("A-First: 1\r\n");
    const size_t b = text.find("b-second: 2\r\n");
    const size_t c = text.find("c-Third: 3\r\n");
    const size_t status = text.find("Status: HTTP/1.1 200 no error\r\n");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    ASSERT_NE(c, std::string::npos) << text;
    ASSERT_NE(status, std::string::npos) << text;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Status is sorted like any other name. An order by character codes would put its capital S
    // before b-second and c-Third, so finding it last proves that case is ignored.
    EXPECT_LT(c, status);
}

TEST_F(iPhoneWWWTest, UploadProgressIsFullFromTheFirstResponseByte)
{
    LoopbackHttpResponse slow;
    slow.body = std::string(30000, 'u');
    slow.chunkSize = 10000;
    slow.chunkDelaySeconds = 0.05;
    m_Server.Serve("/upload", slow);
    const std::string form(5000, 'f');
    RequestPtr post(WWW::Create(m_Server.Url("/upload").c_str(),
                                reinterpret_cast<const uint8_t*>(form.data()), int32_t(form.size()), {},
                                false, 0, 0, 0));
    iPhoneWWW& request = static_cast<iPhoneWWW&>(*post);
    ASSERT_NE(request.GetUploadHandler(), nullptr);
    EXPECT_EQ(request.GetUploadHandler()->GetLength(), form.size());
    // No frame has run since the request was made, so nothing can have been reported as sent yet.
    EXPECT_FLOAT_EQ(post->GetUploadProgress(), 0.0f);
    ASSERT_TRUE(FramesUntil([&] { return post->GetSize() > 0; }));
    // The response is still arriving in pieces at this point. Its first byte is enough to call the
    // upload complete.
    EXPECT_FLOAT_EQ(post->GetUploadProgress(), 1.0f);
    ASSERT_TRUE(FramesUntil([&] { return post->IsDone(); }));
    EXPECT_EQ(post->GetSize(), 30000u);
}

TEST_F(iPhoneWWWTest, CancelBeforeTheResponseIsDoneAtOnceAndNothingArrives)
{
    LoopbackHttpResponse late;
    late.body = "too late";
    late.chunkSize = 4;
    late.chunkDelaySeconds = 0.05;
    m_Server.Serve("/late", late);
    RequestPtr request = Get("/late");
    request->Cancel();
    EXPECT_TRUE(request->IsDone());
    // These frames give a delivery already on its way the chance to arrive. It must be discarded,
    // so the size stays 0 and the download does not count as finished even though the request is
    // done.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(request->GetSize(), 0u);
    EXPECT_FALSE(request->HasDownloadFinished());
    request->WaitUntilDone();
}

namespace
{
int s_PlainHttpNotices = 0;
// Counts only messages with the notice's wording, so other log output during the test does not
// disturb the number.
int CountPlainHttpNotices(int, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, args);
    if (strstr(text, "You are using download over http. Currently orvex adds NSAllowsArbitraryLoads") !=
        nullptr)
        ++s_PlainHttpNotices;
    return 1;
}
} // namespace

TEST_F(iPhoneWWWTest, PlainHttpIsNoticedOncePerRequestAndHttpsNever)
{
    m_Server.Serve("/plain", LoopbackHttpResponse());
    s_PlainHttpNotices = 0;
    SetConsoleCallback(&CountPlainHttpNotices);
    {
        RequestPtr first = Get("/plain");
        // The scheme is in capitals, so the check for plain http has to ignore case to bring the
        // count to 2.
        RequestPtr second(
            WWW::Create(("HTTP://127.0.0.1:" + std::to_string(m_Server.Port()) + "/plain").c_str(), nullptr,
                        -1, {}, false, 0, 0, 0));
        ASSERT_TRUE(FramesUntil([&] { return first->IsDone() && second->IsDone(); }));
        EXPECT_EQ(s_PlainHttpNotices, 2);
        // This request is only expected to end, with or without an error. It must leave the count
        // where it was.
        RequestPtr secure(WWW::Create("https://127.0.0.1:1/none", nullptr, -1, {}, false, 0, 0, 0));
        ASSERT_TRUE(FramesUntil([&] { return secure->IsDone(); }));
    }
    InstallTestLogListener();
    // Checked again after the three requests were released, so their clean-up adds no notice
    // either.
    EXPECT_EQ(s_PlainHttpNotices, 2);
}

namespace
{
// A provider of the application that marks every request it makes.
class MarkingRequestProvider : public ios::ObjectClass, public OrvexWWWRequestProvider
{
public:
    // Classes are looked up by this name, so it has to match the string given to
    // SetWebRequestProviderClassName.
    const char* GetName() const override { return "MarkingRequestProvider"; }
    ios::NSMutableURLRequest allocRequestForHTTPMethod(const char* method, const std::string& url,
                                                       const ios::NSMutableDictionary* headers) const override
    {
        // The built-in provider does the real work, so method, address and caller headers stay as
        // usual and the mark is the only difference the server sees.
        ios::NSMutableURLRequest request =
            OrvexWWWRequestDefaultProvider().allocRequestForHTTPMethod(method, url, headers);
        request.headers.emplace_back("X-Provider", "marking");
        return request;
    }
};

// A registered class that is neither a delegate record nor a provider.
class UnrelatedClass : public ios::ObjectClass
{
public:
    const char* GetName() const override { return "UnrelatedWWWClass"; }
};

// Puts the initial class names back whatever the test did.
struct ClassNameScope
{
    // Runs on every way out of the test, including a failed assertion. The names are global, so
    // later tests would otherwise keep using the test's classes.
    ~ClassNameScope()
    {
        SetWebConnectionDelegateClassName("OrvexWWWConnectionDelegate");
        SetWebRequestProviderClassName("OrvexWWWRequestDefaultProvider");
    }
};
} // namespace

TEST_F(iPhoneWWWTest, RequestsAreMadeByTheProviderTheSettingNames)
{
    EXPECT_EQ(GetWebConnectionDelegateClassName(), "OrvexWWWConnectionDelegate");
    EXPECT_EQ(GetWebRequestProviderClassName(), "OrvexWWWRequestDefaultProvider");
    ClassNameScope scope;
    ios::RegisterApplicationClass(std::make_shared<MarkingRequestProvider>());
    m_Server.Serve("/made", LoopbackHttpResponse());

    RequestPtr plain = Get("/made", {{"X-Custom", "yes"}});
    // Waiting for the first request before the name changes fixes the order in which the server
    // sees the two, so sent[0] is the plain one and sent[1] the marked one.
    ASSERT_TRUE(FramesUntil([&] { return plain->IsDone(); }));
    SetWebRequestProviderClassName("MarkingRequestProvider");
    RequestPtr marked = Get("/made", {{"X-Custom", "yes"}});
    ASSERT_TRUE(FramesUntil([&] { return marked->IsDone(); }));

    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].HasHeader("X-Provider"));
    EXPECT_EQ(sent[0].Header("X-Custom"), "yes");
    EXPECT_EQ(sent[1].Header("X-Provider"), "marking");
    EXPECT_EQ(sent[1].Header("X-Custom"), "yes");
    EXPECT_EQ(sent[1].method, "GET");
}

// A class name only ever picks a class the application registered, of the
// kind the setting asks for; any other name is an assertion and the built-in
// class serves the request.
TEST_F(iPhoneWWWTest, ClassNamesThatFindNoClassOfTheirKindFallBackToTheBuiltInClasses)
{
    ClassNameScope scope;
    ios::RegisterApplicationClass(std::make_shared<UnrelatedClass>());
    m_Server.Serve("/fallback", LoopbackHttpResponse());
    // The first three rows break the provider name: unknown, registered but unrelated, and the
    // delegate class. The last two break the delegate name in the same way. Each row has one wrong
    // name, so exactly one message is expected.
    const struct
    {
        const char* delegateName;
        const char* providerName;
        const char* expected;
    } cases[] = {
        {"OrvexWWWConnectionDelegate", "NoSuchProvider",
         "You MUST implement OrvexWWWRequestProvider protocol"},
        {"OrvexWWWConnectionDelegate", "UnrelatedWWWClass",
         "You MUST implement OrvexWWWRequestProvider protocol"},
        {"OrvexWWWConnectionDelegate", "OrvexWWWConnectionDelegate",
         "You MUST implement OrvexWWWRequestProvider protocol"},
        {"UnrelatedWWWClass", "OrvexWWWRequestDefaultProvider",
         "You MUST subclass OrvexWWWConnectionDelegate"},
        {"OrvexWWWRequestDefaultProvider", "OrvexWWWRequestDefaultProvider",
         "You MUST subclass OrvexWWWConnectionDelegate"},
    };
    size_t served = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.delegateName) + " / " + c.providerName);
        SetWebConnectionDelegateClassName(c.delegateName);
        SetWebRequestProviderClassName(c.providerName);
        LogCapture capture;
        capture.Expect(c.expected, 1);
        RequestPtr request = Get("/fallback", {{"X-Custom", "kept"}});
        ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
        EXPECT_EQ(request->GetError(), nullptr);
        const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
        // One more request than in the row before: the fallback still sends it, and sends it once.
        ASSERT_EQ(sent.size(), ++served);
        EXPECT_EQ(sent.back().Header("X-Custom"), "kept");
    }
}

namespace
{
// Notes the pieces it is handed without reading them.
class PieceCountingDownload : public DownloadHandler
{
public:
    ~PieceCountingDownload() override = default;
    uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) override
    {
        // Only the address and length are kept, because reading the memory used in the test below
        // would fault. Returning the full length reports the piece as taken.
        pieces.emplace_back(bytes, length);
        return length;
    }
    void OnContentLength(uint64_t) override {}
    void OnComplete() override {}
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetContentLength() override { return 0; }
    uint64_t GetSize() override { return 0; }
    float GetProgress() override { return 0.0f; }

    std::vector<std::pair<const uint8_t*, uint32_t>> pieces;
};
} // namespace

// A chunk of 4 GiB or more reaches the download handler whole, in order and
// in pieces its 32-bit lengths hold; the chunk is address space no page backs.
TEST_F(iPhoneWWWTest, ChunksOf4GiBAndMoreReachTheHandlerWhole)
{
    const uint64_t span = (uint64_t(5) << 30) + 7;
    // Pages without access rights reserve addresses but no memory, so a chunk of more than 5 GiB
    // costs next to nothing. A read of any byte on the way to the handler would crash the test.
    void* mapping = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(MAP_FAILED, mapping);
    const uint8_t* chunk = static_cast<const uint8_t*>(mapping);
    m_Server.Serve("/idle", LoopbackHttpResponse());
    // Nothing, the most a 32-bit length can hold, one byte more than that, and a span of 5 GiB and
    // 7 bytes. The last two cannot fit in one piece.
    for (const uint64_t length : {uint64_t(0), uint64_t(UINT32_MAX), uint64_t(1) << 32, span})
    {
        SCOPED_TRACE(length);
        PieceCountingDownload download;
        {
            // The transfer lives in an inner block, so it is gone before the pieces are examined
            // and before the handler it points to is destroyed.
            WebRequestTransfer transfer;
            ASSERT_EQ(0, transfer.Start(m_Server.Url("/idle").c_str(), 0, 0, nullptr, HeaderMapNoCase(),
                                        nullptr, &download, nullptr));
            // The chunk is handed over directly instead of coming from the server, which could not
            // send one this large in a test.
            transfer.OnData(chunk, length, length);
        }
        uint64_t delivered = 0;
        for (const auto& [bytes, pieceLength] : download.pieces)
        {
            // Each piece must start where the one before ended, so a gap, an overlap or a wrong
            // order fails here. The sum below then shows that the end was reached.
            EXPECT_EQ(chunk + delivered, bytes);
            delivered += pieceLength;
        }
        EXPECT_EQ(length, delivered);
        EXPECT_LE(download.pieces.size(), size_t(2));
    }
    munmap(mapping, span);
}
