#include "Runtime/Lighting/GI/GIImageDilation.h"

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Testing/LogCapture.h"

namespace
{
using Pixels = std::vector<uint8_t>;
const Hash128 kSystem{{0xab, 0}};

TEST(GIImageDilation, DownsamplingAveragesEachBlockTruncating)
{
    struct Case
    {
        uint8_t block[4];
        uint8_t expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 25}, {{1, 1, 1, 2}, 1}, {{255, 255, 255, 255}, 255}, {{0, 0, 0, 3}, 0}};
    for (const Case& c : cases)
    {
        Pixels image(16, 255);
        for (int i = 0; i < 4; ++i)
            image[size_t(i) * 4 + 1] = c.block[i];
        Pixels out(4, 0);
        ASSERT_TRUE(DilateAndDownsampleGIImage(image.data(), 2, 2, 1, 0, out.data(), nullptr, kSystem));
        EXPECT_EQ(c.expected, out[1]);
        EXPECT_EQ(255, out[0]);
    }
    // Two steps of a 4 x 4 image give one pixel; an odd size cannot be halved.
    Pixels image(64, 8);
    Pixels out(4, 0);
    ASSERT_TRUE(DilateAndDownsampleGIImage(image.data(), 4, 4, 2, 0, out.data(), nullptr, kSystem));
    EXPECT_EQ(8, out[2]);
    EXPECT_FALSE(DilateAndDownsampleGIImage(image.data(), 4, 3, 1, 0, out.data(), nullptr, kSystem));
    EXPECT_FALSE(DilateAndDownsampleGIImage(nullptr, 4, 4, 1, 0, out.data(), nullptr, kSystem));
}

// Three columns, two rows: red in chart 1, a gap in chart 2, blue in chart 2.
TEST(GIImageDilation, GapsTakeColourOnlyFromTheirOwnChartAndAMisfitChartMapIsNotUsed)
{
    Pixels image(3 * 2 * 4, 0);
    for (int y = 0; y < 2; ++y)
    {
        uint8_t* row = image.data() + size_t(y) * 12;
        row[0] = 255;
        row[3] = 255;
        row[8 + 2] = 255;
        row[8 + 3] = 128;
    }
    std::vector<int32_t> charts = {1, 2, 2, 1, 2, 2};
    GIChartMap map{charts.data(), 3, 2};
    Pixels own(image.size(), 0);
    ASSERT_TRUE(DilateAndDownsampleGIImage(image.data(), 3, 2, 0, 1, own.data(), &map, kSystem));
    EXPECT_EQ(0, own[4]);
    EXPECT_EQ(255, own[6]); // the alpha weights cancel: full blue
    EXPECT_EQ(128, own[7]);
    EXPECT_EQ(255, own[0]);

    // Without charts the gap mixes both neighbours by their alpha.
    Pixels mixed(image.size(), 0);
    ASSERT_TRUE(DilateAndDownsampleGIImage(image.data(), 3, 2, 0, 1, mixed.data(), nullptr, kSystem));
    EXPECT_GT(mixed[4], 150);
    EXPECT_GT(mixed[6], 70);
    EXPECT_EQ(191, mixed[7]); // (1 + 128/255) / 2

    // A gap whose chart has no covered neighbour stays uncovered after a pass.
    std::vector<int32_t> lonely = {1, 3, 2, 1, 3, 2};
    GIChartMap lonelyMap{lonely.data(), 3, 2};
    Pixels kept(image.size(), 0);
    ASSERT_TRUE(DilateAndDownsampleGIImage(image.data(), 3, 2, 0, 1, kept.data(), &lonelyMap, kSystem));
    EXPECT_EQ(0, kept[7]);

    // A damaged chart map of another size is refused with one error naming the system.
    GIChartMap wrong{charts.data(), 2, 2};
    Pixels unmapped(image.size(), 0);
    LogCapture errors;
    errors.Expect("0xab000000000000000000000000000000", 1);
    ASSERT_TRUE(DilateAndDownsampleGIImage(image.data(), 3, 2, 0, 1, unmapped.data(), &wrong, kSystem));
    EXPECT_EQ(mixed, unmapped);
}
} // namespace
