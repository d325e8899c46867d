/*
 * Drives the download request class without a network: a fake request receives its body in pieces
 * and passes each state of it to the asset bundle stream code. The tests follow a body from its
 * first piece, which decides whether a stream is made, through the last byte to the request being
 * done, refused or failed. Successful streams need WWWBundleStream::PollAll after the last byte
 * before the request counts as done. The list of streams and the caching manager are shared by the
 * whole process, so requests are released and the manager is reset around each stream test.
 */
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Files/tests/ArchiveTestSupport.h"
#include "Testing/LogCapture.h"

#include <cstdlib>

namespace
{
// A request whose body is handed in by the test, piece by piece.
class FakeWWW : public WWW
{
public:
    FakeWWW() : WWW(false, 0, 0, 0) {}
    // Completion is set only after the feed, so while the last piece is being fed
    // HasDownloadFinished still answers false. Appending may move the string's storage, so a
    // pointer taken from GetData must not be kept across calls.
    void Arrive(const std::string& bytes, bool complete)
    {
        m_Body += bytes;
        FeedAssetBundleStream(complete);
        if (complete)
            m_Complete = true;
    }
    const uint8_t* GetData() override { return reinterpret_cast<const uint8_t*>(m_Body.data()); }
    // Partial data is the whole body so far, not just the newest piece; the stream has to track
    // for itself how much it has consumed.
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override { return m_Body.size(); }
    size_t GetPartialSize() override { return m_Body.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return 0.0f; }
    float GetUploadProgress() override { return 0.0f; }
    const char* GetUrl() override { return "http://host/file.bundle"; }
    bool HasDownloadFinished() override { return m_Complete; }
    void WaitUntilDone() override {}
    int32_t GetKind() override { return 1; }
    bool IsDownloadingDone() override { return m_Complete; }

private:
    // Being private, it keeps tests from deleting a request or placing one on the stack; they give
    // it up through Release.
    ~FakeWWW() override = default;
    std::string m_Body;
    bool m_Complete = false;
};
} // namespace

// The prefix test is case-sensitive, and addresses shorter than the prefix, such as "htt" and the
// empty one, must be handled too.
TEST(WWWTest, VersionHeaderGoesOnlyToAddressesBeginningWithLowerCaseHttp)
{
    const struct
    {
        const char* url;
        bool added;
    } cases[] = {{"http://a/b", true}, {"https://a/b", true}, {"HTTP://a/b", false},
                 {"ftp://a/b", false}, {"htt", false},        {"", false}};
    for (const auto& c : cases)
    {
        const WWWHeaders headers = WWW::MakeRequestHeaders(c.url, WWWHeaders{{"A", "1"}});
        EXPECT_EQ(headers.count("X-Orvex-Version"), c.added ? 1u : 0u) << c.url;
        EXPECT_EQ(headers.at("A"), "1");
    }
    // Header names are compared with their case: the caller's "X-Orvex-Version" is overwritten,
    // while the lower-case spelling is a separate key and stays.
    const WWWHeaders replaced = WWW::MakeRequestHeaders(
        "http://a", WWWHeaders{{"X-Orvex-Version", "mine"}, {"x-orvex-version", "kept"}});
    EXPECT_EQ(replaced.at("X-Orvex-Version"), "5.3.0p0");
    EXPECT_EQ(replaced.at("x-orvex-version"), "kept");
}

class WWWStreamTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // Set before the reset, so that a caching manager created afterwards finds the test's own
        // folder as the data directory.
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        ResetCachingManager();
    }
    // The caching manager's index thread must not outlive the test's file system.
    void TearDown() override
    {
        ResetCachingManager();
        ArchiveTest::TearDown();
    }
};

TEST_F(WWWStreamTest, ArchiveBodyGetsABundleStreamDoneOnlyAFrameAfterItsLastByte)
{
    const std::string data = Sample(20000, 1);
    const std::string archive =
        WriteArchiveFixtureFS({{kCompressionLz4, false, data}}, {{"CAB-a", 0, int64_t(data.size()), 4}});
    FakeWWW* request = new FakeWWW();
    // The first 100 bytes are enough to recognise the archive and create the stream, long before
    // any block is complete.
    request->Arrive(archive.substr(0, 100), false);
    ASSERT_NE(request->GetAssetBundleStream(), nullptr);
    request->Arrive(archive.substr(100), true);
    EXPECT_TRUE(request->GetAssetBundleStream()->IsStreamFinished());
    // The stream has finished, yet the request is not done until the next poll.
    EXPECT_FALSE(request->IsDone());
    // Both calls expose the body from its start, so equality with the archive size shows that the
    // first 100 bytes were not fed twice.
    EXPECT_EQ(request->GetAssetBundleStream()->GetFedBytes(), int64_t(archive.size()));
    WWWBundleStream::PollAll();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_FALSE(request->GetAssetBundleStream()->IsListed());
    request->Release();
    EXPECT_EQ(WWWBundleStream::GetListedCount(), 0u);
}

TEST_F(WWWStreamTest, ShortFirstPieceOrOtherBodyGetsNoStream)
{
    // "Orv" and "exFS" together spell a full signature, yet no stream appears: the decision falls
    // on the first piece and is not taken again. Without a stream the request is done as soon as
    // the body is complete, with no poll.
    for (const char* first : {"Orv", "<html>"})
    {
        FakeWWW* request = new FakeWWW();
        request->Arrive(first, false);
        request->Arrive("exFS", true);
        EXPECT_EQ(request->GetAssetBundleStream(), nullptr) << first;
        EXPECT_TRUE(request->IsDone());
        request->Release();
    }
}

TEST_F(WWWStreamTest, FailedStreamReportsItsTextWithTheAddressEveryTime)
{
    const std::string archive =
        WriteArchiveFixtureFS({{kCompressionNone, false, "xyz"}}, {{"CAB-a", 0, 3, 0}});
    FakeWWW* request = new FakeWWW();
    {
        // The capture covers just the two feeds, so the message is expected from them and not from
        // the later GetError calls.
        LogCapture capture;
        capture.Expect("is not a valid AssetBundle");
        request->Arrive(archive.substr(0, 20), false);
        request->Arrive(archive.substr(20), true);
    }
    // Unlike a successful stream, a failed one makes the request done without a poll.
    EXPECT_TRUE(request->IsDone());
    const std::string expected =
        "The 'http://host/file.bundle' file is not a valid AssetBundle. URL: http://host/file.bundle";
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_EQ(std::string(request->GetError()), expected);
    // Asked twice because the address is added to the stream's text; a second call must not append
    // it again.
    EXPECT_EQ(std::string(request->GetError()), expected);
    // No poll has run, so the stream is still listed and the request is released in that state.
    EXPECT_TRUE(request->GetAssetBundleStream()->IsListed());
    request->Release();
}
