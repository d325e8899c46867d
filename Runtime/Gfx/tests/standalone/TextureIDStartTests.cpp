#include <gtest/gtest.h>

#include "Testing/Graphics/RecordingGfxDevice.h"

// In a fresh process the first texture ID is 11. IDs are never reused, so a
// repeat of the test in the same process only sees them count on.
TEST(TextureIDStartTests, FirstTextureIDIsEleven)
{
    static bool s_FreshProcess = true;
    RecordingGfxDevice device;
    const TextureID first = device.GfxDevice::CreateTextureID();
    if (s_FreshProcess)
    {
        EXPECT_EQ(11, first);
    }
    s_FreshProcess = false;
    EXPECT_EQ(first + 1, device.GfxDevice::CreateTextureID());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
