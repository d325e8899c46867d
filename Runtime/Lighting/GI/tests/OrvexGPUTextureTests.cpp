#include "Runtime/Lighting/GI/OrvexGPUTexture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GeoMemory.h"

namespace
{
// Records what the kit takes and frees; refuses every request when asked.
class RecordingAllocator final : public gikit::Geo::IGeoAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* what) override
    {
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
    void TearDown() override { gikit::Geo::SetMemoryAllocator(nullptr); }
    RecordingAllocator allocator;
};

TEST_F(OrvexGPUTextureTest, TheUpdaterPointsTheKitAtTheRectangleAndAnswersTheFixedSlots)
{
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
    EXPECT_EQ(nullptr, CreateOrvexGPUTexture(nullptr));
    EXPECT_TRUE(allocator.taken.empty());

    uint8_t pixel[4] = {};
    OrvexGPUTextureUpdater* updater = CreateOrvexGPUTextureUpdater(6, 4, pixel, 1, 1, 0, 5, 0);
    ASSERT_NE(nullptr, updater);
    allocator.refuse = true;
    EXPECT_EQ(nullptr, CreateOrvexGPUTexture(updater));
    EXPECT_EQ(nullptr, CreateOrvexGPUTextureUpdater(6, 4, pixel, 1, 1, 0, 5, 0));
    updater->Release();
    EXPECT_EQ(1, allocator.frees);
}
} // namespace
