/*
 * Checks the texture and updater objects through which the kit writes GI output into plain memory:
 * the values they report, who owns whom, what happens when memory is refused, and the lock held
 * during a publish. The fixture routes the kit's allocations through a recording allocator, so
 * creation order and frees can be counted.
 */
#include "Runtime/Lighting/GI/OrvexGPUTexture.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// Records what the kit takes and frees; refuses every request when asked.
class RecordingAllocator final : public gikit::Geo::IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* what) override
    {
        // A refused request is not recorded, so `taken` lists only the requests passed on to the
        // real allocator.
        if (refuse)
            return nullptr;
        taken.push_back(what);
        return gikit::Geo::AnsiAllocator().Allocate(size, alignment, what);
    }
    void Free(void* block) override
    {
        ++frees;
        gikit::Geo::AnsiAllocator().Free(block);
    }
    bool refuse = false;
    std::vector<std::string> taken;
    int frees = 0;
};

class OrvexGPUTextureTest : public ::testing::Test
{
protected:
    void SetUp() override { gikit::Geo::SetMemoryAllocator(&allocator); }
    // The kit's allocator is global and points into this fixture, so it is reset before the
    // fixture goes. Each test must release its objects before that.
    void TearDown() override { gikit::Geo::SetMemoryAllocator(nullptr); }
    RecordingAllocator allocator;
};

TEST_F(OrvexGPUTextureTest, TheUpdaterPointsTheKitAtTheRectangleAndAnswersTheFixedSlots)
{
    // 8 rows of 64 four-byte pixels, a row pitch of 256. The rectangle starts at row 2, pixel 3,
    // byte 524; being 12 wide and 5 high it ends inside the buffer.
    uint8_t pixels[64 * 4 * 8] = {};
    uint8_t* first = pixels + 2 * 256 + 3 * 4;
    OrvexGPUTextureUpdater* updater = CreateOrvexGPUTextureUpdater(6, 256, first, 12, 5, 1, 5, 3);
    ASSERT_NE(nullptr, updater);
    OrvexGPUTexture* texture = CreateOrvexGPUTexture(updater);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ((std::vector<std::string>{"OrvexGPUTextureUpdater", "OrvexGPUTexture"}), allocator.taken);

    gikit::Enlighten::IGpuTextureUpdater* seen = texture->GetTextureUpdater();
    ASSERT_EQ(updater, seen);
    EXPECT_EQ(first, seen->GetData());
    EXPECT_EQ(256, seen->GetRowPitch());
    EXPECT_EQ(0, seen->GetUpdateFlags());
    EXPECT_TRUE(seen->IsCpuAccessible());
    EXPECT_TRUE(seen->SupportsFormat(6));
    EXPECT_FALSE(seen->SupportsFormat(5));
    EXPECT_EQ(12, updater->GetWidth());
    EXPECT_EQ(5, updater->GetHeight());
    EXPECT_EQ(1, updater->GetColorSpace());
    EXPECT_EQ(5, updater->GetUpdateMode());
    EXPECT_EQ(3, updater->GetOutputIndex());

    // The texture owns its updater: one release frees both.
    texture->Release();
    EXPECT_EQ(2, allocator.frees);
}

TEST_F(OrvexGPUTextureTest, NoTextureWithoutAnUpdaterOrMemory)
{
    // The missing updater is noticed before memory is requested: the allocator sees no call.
    EXPECT_EQ(nullptr, CreateOrvexGPUTexture(nullptr));
    EXPECT_TRUE(allocator.taken.empty());

    uint8_t pixel[4] = {};
    OrvexGPUTextureUpdater* updater = CreateOrvexGPUTextureUpdater(6, 4, pixel, 1, 1, 0, 5, 0);
    ASSERT_NE(nullptr, updater);
    allocator.refuse = true;
    // A failed creation does not take the updater: it stays the caller's and is released below,
    // which makes the single free.
    EXPECT_EQ(nullptr, CreateOrvexGPUTexture(updater));
    EXPECT_EQ(nullptr, CreateOrvexGPUTextureUpdater(6, 4, pixel, 1, 1, 0, 5, 0));
    updater->Release();
    EXPECT_EQ(1, allocator.frees);
}
// A publish from the kit's side waits while the upload holds the set's lock.
TEST_F(OrvexGPUTextureTest, PublishingHoldsThePublishLock)
{
    uint8_t pixel[4] = {};
    OrvexGPUTextureUpdater* updater = CreateOrvexGPUTextureUpdater(6, 4, pixel, 1, 1, 0, 5, 0);
    ASSERT_NE(nullptr, updater);
    std::mutex setLock;
    updater->SetPublishLock(&setLock);
    std::atomic<bool> published{false};
    // Taken before the thread starts, so the thread's BeginUpdate cannot get past it until the
    // unlock.
    std::unique_lock<std::mutex> upload(setLock);
    std::thread kit(
        [&]
        {
            updater->BeginUpdate();
            static_cast<uint8_t*>(updater->GetData())[0] = 200;
            updater->EndUpdate();
            published.store(true);
        });
    // Gives the thread time to reach the lock; `published` must still be false then.
    Thread::Sleep(0.02);
    EXPECT_FALSE(published.load());
    upload.unlock();
    kit.join();
    EXPECT_TRUE(published.load());
    // Read after the join, which makes the thread's write visible here.
    EXPECT_EQ(200, pixel[0]);
    // Without a lock the calls only bracket the write.
    updater->SetPublishLock(nullptr);
    updater->BeginUpdate();
    updater->EndUpdate();
    updater->Release();
}
} // namespace
