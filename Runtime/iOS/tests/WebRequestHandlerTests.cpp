/*
 * Tests the two memory-backed bodies of a web request: the upload handler that is read in chunks
 * and the download handler that collects received bytes. Both are reference counted and are
 * allocated under the web request label, so the tests hold them in pointers that call Release. An
 * upload copies its body when it is made and then moves a read position through it. A download
 * reserves by the announced length, appends what arrives, and counts as complete only after
 * OnComplete.
 */
#include "Runtime/iOS/WebRequest/DownloadHandler.h"
#include "Runtime/iOS/WebRequest/UploadHandler.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Gives up one reference instead of deleting, because another holder may still keep the handler
// alive.
template <class T> struct HandlerRelease
{
    void operator()(T* handler) const { handler->Release(); }
};
typedef std::unique_ptr<UploadHandlerRaw, HandlerRelease<UploadHandlerRaw>> UploadPtr;
typedef std::unique_ptr<DownloadHandlerBuffer, HandlerRelease<DownloadHandlerBuffer>> DownloadPtr;

UploadPtr MakeUpload(const uint8_t* data, uint64_t length)
{
    return UploadPtr(ORVEX_NEW_ALIGNED(UploadHandlerRaw, kMemWebRequest, 16)(data, length));
}
DownloadPtr MakeDownload()
{
    return DownloadPtr(ORVEX_NEW_ALIGNED(DownloadHandlerBuffer, kMemWebRequest, 16)());
}
} // namespace

TEST(UploadHandlerRawTest, EmptyBodyFailsToReadWithNothingRemainingAndFullProgress)
{
    const uint8_t byte = 7;
    // A null pointer and a valid pointer, both with length 0, must count as the same empty body.
    for (const uint8_t* data : {static_cast<const uint8_t*>(nullptr), &byte})
    {
        UploadPtr upload = MakeUpload(data, 0);
        uint8_t destination[4];
        // An empty body answers a read with 0xFFFFFFFF, unlike a body read to its end, which
        // answers 0.
        EXPECT_EQ(upload->Read(destination, 1, 4), uint64_t(0xFFFFFFFFu));
        EXPECT_EQ(upload->GetRemaining(), 0u);
        EXPECT_FLOAT_EQ(upload->GetProgress(), 1.0f);
        EXPECT_EQ(upload->GetData(), nullptr);
    }
}

TEST(UploadHandlerRawTest, ReadsACopyInChunksUntilTheEndAndRewinds)
{
    std::vector<uint8_t> body = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    UploadPtr upload = MakeUpload(body.data(), body.size());
    body[0] = 99; // the handler keeps its own copy
    std::vector<uint8_t> received;
    std::vector<uint64_t> counts;
    for (int i = 0; i < 4; ++i)
    {
        uint8_t chunk[4] = {};
        // Asks for 2 items of 2 bytes. Ten bytes therefore come out as 4, 4 and 2, and the fourth
        // read finds the end and returns 0.
        const uint64_t count = upload->Read(chunk, 2, 2);
        counts.push_back(count);
        received.insert(received.end(), chunk, chunk + count);
    }
    EXPECT_EQ(counts, (std::vector<uint64_t>{4, 4, 2, 0}));
    EXPECT_EQ(received, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(upload->GetRemaining(), 0u);
    EXPECT_FLOAT_EQ(upload->GetProgress(), 1.0f);
    upload->Rewind();
    EXPECT_EQ(upload->GetPosition(), 0u);
    EXPECT_EQ(upload->GetRemaining(), 10u);
    EXPECT_FLOAT_EQ(upload->GetProgress(), 0.0f);
}

TEST(UploadHandlerRawTest, ASecondHolderKeepsTheHandlerAlive)
{
    const uint8_t body[3] = {1, 2, 3};
    UploadHandlerRaw* upload = ORVEX_NEW_ALIGNED(UploadHandlerRaw, kMemWebRequest, 16)(body, 3);
    // The count goes from 1 to 2 and back to 1, so the first Release must leave the data readable.
    upload->Retain();
    upload->Release();
    EXPECT_EQ(upload->GetRefCount(), 1);
    EXPECT_EQ(upload->GetData()[2], 3);
    upload->Release(); // frees it; ASan reports a leak or a double free otherwise
}

// Progress is 0.5 while no length is known, then received over announced: 25 of 100 bytes give
// 0.25. Having all 100 bytes does not complete the download; only OnComplete does that.
TEST(DownloadHandlerBufferTest, ProgressFollowsTheReservationAndIsFullOnceComplete)
{
    DownloadPtr download = MakeDownload();
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.5f);
    download->OnContentLength(100);
    const uint8_t* reserved = download->GetData();
    EXPECT_EQ(download->GetContentLength(), 100u);
    const std::vector<uint8_t> chunk(25, 0xAB);
    EXPECT_EQ(download->OnReceiveData(chunk.data(), 25), 25u);
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.25f);
    download->OnContentLength(10); // never shrinks
    EXPECT_EQ(download->GetContentLength(), 100u);
    for (int i = 0; i < 3; ++i)
        download->OnReceiveData(chunk.data(), 25);
    EXPECT_EQ(download->GetData(), reserved); // no reallocation within the announced length
    EXPECT_EQ(download->GetSize(), 100u);
    EXPECT_EQ(download->GetReceived(), 100);
    EXPECT_FALSE(download->IsComplete());
    download->OnComplete();
    EXPECT_TRUE(download->IsComplete());
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
}

// The chunks are 1 to 50 bytes long, 1275 in all, and chunk i is filled with the value i, so a
// chunk lost or repeated during growth changes the result. The reported content length has to keep
// up with the size, or progress would pass 1.
TEST(DownloadHandlerBufferTest, BodyWithoutAnnouncedLengthGrowsAndKeepsEveryByte)
{
    DownloadPtr download = MakeDownload();
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 50; ++i)
    {
        std::vector<uint8_t> chunk(i + 1, static_cast<uint8_t>(i));
        download->OnReceiveData(chunk.data(), static_cast<uint32_t>(chunk.size()));
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    ASSERT_EQ(download->GetSize(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), download->GetData()));
    EXPECT_GE(download->GetContentLength(), expected.size());
    EXPECT_LE(download->GetProgress(), 1.0f);
}
